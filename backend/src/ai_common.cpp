/*
 * Reads typed fields out of a JSON request and measures how alike two texts are. The field readers
 * treat an absent field and a JSON null alike, and refuse a wrong type by throwing AiFailure with
 * status 400; textsField builds on arrayField and so follows the same rules. textSimilarity
 * normalises both arguments itself, so callers may pass raw text. Nothing is kept between calls.
 */
#include "ai_common.h"

#include <algorithm>
#include <vector>

namespace tavora::backend {

namespace {

AiFailure badField(const QString& key, const char* expected)
{
    return AiFailure(QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(expected)), 400);
}

} // namespace

QString textField(const QJsonObject& object, const QString& key, bool required)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required) {
            throw AiFailure(QStringLiteral("\"%1\" is missing").arg(key), 400);
        }
        return {};
    }
    if (!value.isString()) {
        throw badField(key, "a text");
    }
    return value.toString();
}

QJsonArray arrayField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        throw badField(key, "an array");
    }
    return value.toArray();
}

QStringList textsField(const QJsonObject& object, const QString& key)
{
    QStringList texts;
    for (const QJsonValue& entry : arrayField(object, key)) {
        if (!entry.isString()) {
            throw badField(key, "an array of texts");
        }
        texts.append(entry.toString());
    }
    return texts;
}

QString normalisedText(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // Starting as blank keeps a leading separator out, and a run of separators adds one space:
    // "Crème-brûlée!" becomes "creme brulee".
    bool blank = true;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.isMark()) {
            continue; // the accent of a decomposed letter
        }
        if (c.isLetterOrNumber()) {
            plain.append(c.toLower());
            blank = false;
        } else if (!blank) {
            plain.append(QLatin1Char(' '));
            blank = true;
        }
    }
    return plain.trimmed();
}

double textSimilarity(const QString& a, const QString& b)
{
    const QString left = normalisedText(a);
    const QString right = normalisedText(b);
    const qsizetype longest = std::max(left.size(), right.size());
    if (longest == 0) {
        // Two texts without letters or digits count as equal, which also avoids dividing by zero
        // below.
        return 1.0;
    }
    // Two rows of the edit-distance table are enough.
    std::vector<qsizetype> previous(right.size() + 1);
    std::vector<qsizetype> current(right.size() + 1);
    for (qsizetype j = 0; j <= right.size(); ++j) {
        previous[j] = j;
    }
    for (qsizetype i = 1; i <= left.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= right.size(); ++j) {
            // A diagonal step is free when the letters match and costs one edit when they differ.
            const qsizetype change = previous[j - 1] + (left[i - 1] == right[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, change});
        }
        std::swap(previous, current);
    }
    // The last swap left the finished row in `previous`. "cat" and "cart" are one edit apart, so
    // they score 1 - 1/4 = 0.75.
    return 1.0 - double(previous[right.size()]) / double(longest);
}

} // namespace tavora::backend
