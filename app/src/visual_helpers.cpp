/*
 * Turns a stored icon value into a label: a folder glyph, a bundled picture or the text itself.
 * buildIconWidget picks the form and has bundledAssetPath translate a prefixed name into a
 * resource path. A refused name and a picture that fails to load both end at the same folder
 * glyph, so a widget comes back for any input.
 */
#include "src/visual_helpers.h"

#include <QLabel>
#include <QPixmap>

#include "src/shared/widgets/icon_font.h"

namespace tavora {

namespace {

const QString kAssetPrefix = QStringLiteral("lib/assets/");

QLabel* folderIcon(const QColor& color, int size, QWidget* parent)
{
    ensureIconFont();
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("folderIcon"));
    label->setPixmap(makeIcon(u"folder", color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

std::optional<QString> bundledAssetPath(const QString& icon)
{
    if (!icon.startsWith(kAssetPrefix))
        return std::nullopt;
    // The name comes with library records (also other users' shared sets): it must not
    // reach files outside the bundled assets.
    const QString rest = icon.mid(kAssetPrefix.size());
    // The loop below splits on forward slashes only, so "a\..\b.png" would pass it as one
    // harmless-looking segment; a backslash is therefore refused here.
    if (rest.isEmpty() || rest.contains(u'\\') || rest.startsWith(u'/'))
        return std::nullopt;
    for (const auto& segment : rest.split(u'/')) {
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return std::nullopt;
    }
    return QStringLiteral(":/assets/") + rest;
}

QWidget* buildIconWidget(const std::optional<QString>& icon, const QColor& color, int size,
                         QWidget* parent)
{
    if (!icon)
        return folderIcon(color, size, parent);
    if (icon->startsWith(kAssetPrefix)) {
        // A refused name falls back to the folder here instead of reaching the text case, which
        // would show the raw path.
        const auto path = bundledAssetPath(*icon);
        QPixmap picture;
        if (!path || !picture.load(*path))
            return folderIcon(color, size, parent);
        auto* label = new QLabel(parent);
        label->setObjectName(QStringLiteral("assetIcon"));
        label->setPixmap(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        label->setFixedSize(size, size);
        return label;
    }
    auto* label = new QLabel(*icon, parent);
    label->setObjectName(QStringLiteral("emojiIcon"));
    QFont font = label->font();
    // No fixed size is set on this label, unlike the other two, so its extent follows the text and
    // font.
    font.setPixelSize(qRound(size * 0.85));
    label->setFont(font);
    return label;
}

} // namespace tavora
