/*
 * Builds segments for text typed exactly as shown, and gives enum values their qualified names as
 * text.
 */
#include "typing_content.h"

namespace tavora::typing {

QList<TypeSegment> charSegments(const QString& text)
{
    QList<TypeSegment> out;
    out.reserve(text.size());
    // Goes by UTF-16 code unit, so a character outside the basic plane becomes two segments. The
    // character is its own only accepted spelling.
    for (const QChar c : text)
        out.append(TypeSegment{QString(c), QStringList{QString(c)}, std::nullopt});
    return out;
}

QString toString(LessonType value)
{
    switch (value) {
    case LessonType::newKeys:
        return QStringLiteral("LessonType.newKeys");
    case LessonType::drill:
        return QStringLiteral("LessonType.drill");
    case LessonType::words:
        return QStringLiteral("LessonType.words");
    case LessonType::numbers:
        return QStringLiteral("LessonType.numbers");
    case LessonType::symbols:
        return QStringLiteral("LessonType.symbols");
    case LessonType::test:
        return QStringLiteral("LessonType.test");
    case LessonType::speed:
        return QStringLiteral("LessonType.speed");
    }
    // Reached only by a value that is no enumerator. The switch has no default, so a compiler can
    // warn when a new enumerator lacks its case.
    return {};
}

QString toString(CharStatus value)
{
    switch (value) {
    case CharStatus::pending:
        return QStringLiteral("CharStatus.pending");
    case CharStatus::current:
        return QStringLiteral("CharStatus.current");
    case CharStatus::correct:
        return QStringLiteral("CharStatus.correct");
    case CharStatus::corrected:
        return QStringLiteral("CharStatus.corrected");
    }
    return {};
}

} // namespace tavora::typing
