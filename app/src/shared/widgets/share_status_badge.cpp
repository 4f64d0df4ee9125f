/*
 * Turns a share state into a list of chips, then measures and paints that list as a row. The
 * widget builds its chips once in the constructor, while the static widthOf and paint take such a
 * list from any caller and need no widget. Both get chip widths from badgeChipWidth and add the
 * same gaps, so the measured size matches what is drawn.
 */
#include "src/shared/widgets/share_status_badge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <cmath>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/kit_look.h"

namespace tavora {

namespace {

constexpr double kBadgeChipGap = 4;
constexpr double kBadgeTextPadding = 8;
constexpr double kBadgeChipRadius = 8;

QFont badgeLabelFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

// A picture chip is a square of the chip height. A label chip is its text width rounded up plus
// padding on both sides, so a text of 35.3 gives 36 + 16 = 52.
double badgeChipWidth(const ShareBadgeChip& chip)
{
    if (!chip.asset.isEmpty())
        return ShareStatusBadge::kChipHeight;
    return std::ceil(QFontMetricsF(badgeLabelFont()).horizontalAdvance(chip.label)) +
           2 * kBadgeTextPadding;
}

// Pictures are cached under their asset path, and the leading colon makes that path a Qt resource
// path. A failed load is not cached, so it returns a null pixmap and is tried again at the next
// call.
QPixmap badgePicture(const QString& asset)
{
    QPixmap picture;
    if (!QPixmapCache::find(asset, &picture)) {
        picture.load(u':' + asset);
        if (!picture.isNull())
            QPixmapCache::insert(asset, picture);
    }
    return picture;
}

void paintBadgeBox(QPainter& painter, const QRectF& box)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitlook::shareBadgeShadow());
    painter.drawRoundedRect(box.translated(0, 1), kBadgeChipRadius, kBadgeChipRadius);
    painter.setPen(QPen(kitlook::shareBadgeShadow(), 1));
    painter.setBrush(kitlook::shareBadgeFill());
    // The half-pixel inset keeps the one-pixel outline inside the box instead of straddling its
    // edge.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kBadgeChipRadius, kBadgeChipRadius);
}

} // namespace

QString shareModeAsset(const std::optional<QString>& mode)
{
    if (!mode)
        return {};
    const QString lower = mode->toLower();
    // The file name does not always equal the mode: "test" uses "Eyes", whose capital must stay
    // because resource paths are case-sensitive.
    const char* name = lower == u"view"          ? "view"
                       : lower == u"share"       ? "share"
                       : lower == u"collaborate" ? "collaborate"
                       : lower == u"test"        ? "Eyes"
                       : lower == u"publish"     ? "publish"
                                                 : nullptr;
    if (!name)
        return {};
    return QStringLiteral("lib/assets/share_modes/") + QString::fromLatin1(name) +
           QStringLiteral(".png");
}

QList<ShareBadgeChip> shareBadgeChips(bool shared, const std::optional<QString>& mode,
                                      bool published)
{
    QList<ShareBadgeChip> chips;
    const QString asset = shareModeAsset(mode);
    if (!asset.isEmpty())
        chips.append(ShareBadgeChip{.asset = asset});
    // The gap is decided before the chip is appended, so the first chip of the row gets 0 and a
    // later one gets 4, whichever chips are missing.
    if (shared)
        chips.append(ShareBadgeChip{.label = QStringLiteral("Shared"),
                                    .color = kitlook::shareBadgeInk().rgba(),
                                    .gapBefore = chips.isEmpty() ? 0 : kBadgeChipGap});
    if (published)
        chips.append(ShareBadgeChip{.label = QStringLiteral("Published"),
                                    .color = kitlook::shareBadgePublishedInk().rgba(),
                                    .gapBefore = chips.isEmpty() ? 0 : kBadgeChipGap});
    return chips;
}

ShareStatusBadge::ShareStatusBadge(bool shared, std::optional<QString> mode, bool published,
                                   QWidget* parent)
    : QWidget(parent), m_chips(shareBadgeChips(shared, mode, published))
{
    setObjectName(QStringLiteral("shareStatusBadge"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The chips do not change after construction, so the size can be fixed here once.
    setFixedSize(sizeHint());
    QStringList names;
    for (const ShareBadgeChip& chip : m_chips)
        names << (chip.asset.isEmpty() ? chip.label : chip.asset);
    setAccessibleName(names.join(u", "));
}

QSize ShareStatusBadge::sizeHint() const
{
    if (m_chips.isEmpty())
        return {0, 0};
    // One more for the shadow below the chips.
    return {int(std::ceil(widthOf(m_chips))), kChipHeight + 1};
}

double ShareStatusBadge::widthOf(const QList<ShareBadgeChip>& chips)
{
    double width = 0;
    for (const ShareBadgeChip& chip : chips)
        width += chip.gapBefore + badgeChipWidth(chip);
    return width;
}

// Leaves the painter as it was found through save and restore. The row starts at `topLeft`, and
// the shadow reaches one pixel below the chip height.
void ShareStatusBadge::paint(QPainter& painter, const QPointF& topLeft,
                             const QList<ShareBadgeChip>& chips)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double x = topLeft.x();
    for (const ShareBadgeChip& chip : chips) {
        x += chip.gapBefore;
        const QRectF box(x, topLeft.y(), badgeChipWidth(chip), kChipHeight);
        paintBadgeBox(painter, box);
        if (!chip.asset.isEmpty()) {
            const QPixmap picture = badgePicture(chip.asset);
            const QRectF inner = box.adjusted(4, 4, -4, -4);
            // Without a picture the chip keeps its place and size and shows a share icon instead.
            if (picture.isNull()) {
                painter.setFont(iconFont(14));
                painter.setPen(kitlook::shareBadgeInk());
                painter.drawText(box, Qt::AlignCenter, iconText(u"share"));
            } else {
                // The margin of 4 leaves 20 by 20 for the picture, so one of 40 by 20 is drawn at
                // 20 by 10, centred.
                QSizeF fitted = QSizeF(picture.size()).scaled(inner.size(), Qt::KeepAspectRatio);
                QRectF target(QPointF(), fitted);
                target.moveCenter(inner.center());
                painter.drawPixmap(target, picture, QRectF(picture.rect()));
            }
        } else {
            painter.setFont(badgeLabelFont());
            painter.setPen(QColor::fromRgba(chip.color));
            painter.drawText(box, Qt::AlignCenter, chip.label);
        }
        // For a QRectF, right() is exactly x plus width, so the next chip starts there without a
        // correction of one.
        x = box.right();
    }
    painter.restore();
}

void ShareStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_chips);
}

} // namespace tavora
