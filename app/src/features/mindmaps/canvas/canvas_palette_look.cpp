/*
 * Gives the command palette its category marks and widget styles. Tint and icon come from one
 * table keyed by the category word, with a fallback for words it lacks.
 */
#include "canvas_palette_look.h"

#include <QHash>
#include <QLineEdit>
#include <QPushButton>

namespace tavora::mindmaps::look {

namespace {

struct CategoryLook {
    QRgb tint;
    const char* icon;
};

// Built on first use and returned by reference, so the separate calls for constFind and constEnd
// below refer to the same hash and can be compared.
const QHash<QString, CategoryLook>& categoryLooks()
{
    static const QHash<QString, CategoryLook> looks = {
        {QStringLiteral("create"), {0xFFE3F2FD, "add_box"}},
        {QStringLiteral("view"), {0xFFE8F5E9, "visibility"}},
        {QStringLiteral("format"), {0xFFFFF3E0, "brush"}},
        {QStringLiteral("history"), {0xFFF3E5F5, "undo"}},
        {QStringLiteral("edit"), {0xFFFFEBEE, "edit"}},
        {QStringLiteral("mode"), {0xFFE0F2F1, "tune"}},
        {QStringLiteral("open"), {0xFFE8EAF6, "open_in_new"}},
    };
    return looks;
}

} // namespace

QRgb paletteCategoryTint(const QString& category, bool enabled)
{
    const auto it = categoryLooks().constFind(category);
    // The iterator is read only after both tests pass, so an unknown category never dereferences
    // the end.
    return enabled && it != categoryLooks().constEnd() ? it->tint : kPaletteDisabledTint;
}

QString paletteCategoryIcon(const QString& category)
{
    const auto it = categoryLooks().constFind(category);
    return QString::fromLatin1(it != categoryLooks().constEnd() ? it->icon : "bolt");
}

void stylePaletteField(QLineEdit* field)
{
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; font-size: 15pt; }"));
}

// The background and text colours repeat kPaletteChip and kPaletteHint as text; change them
// together.
void stylePaletteChip(QPushButton* chip)
{
    chip->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 4px; background: #EEEEEE;"
                       " color: #757575; padding: 2px 6px; font-size: 10pt; }"));
}

} // namespace tavora::mindmaps::look
