#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace tavora {

// The picture of a share mode ("lib/assets/share_modes/..."), the mode compared in lower case;
// empty for any other mode or none.
QString shareModeAsset(const std::optional<QString>& mode);

// One chip of the badge: the mode's picture, or a label in its colour.
struct ShareBadgeChip {
    QString asset; // set for the picture chip
    QString label; // "Shared" or "Published" otherwise
    QRgb color = 0;
    double gapBefore = 0;

    bool operator==(const ShareBadgeChip&) const = default;
};

// The chips of a set's share state, in order; none when nothing applies.
QList<ShareBadgeChip> shareBadgeChips(bool shared, const std::optional<QString>& mode,
                                      bool published);

// The small row of chips that tells a set's share state: the mode's picture, "Shared" for a
// set this user shares, "Published" for a public one. Empty (no size) when none applies.
class ShareStatusBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChipHeight = 28;

    ShareStatusBadge(bool shared, std::optional<QString> mode, bool published,
                     QWidget* parent = nullptr);

    const QList<ShareBadgeChip>& chips() const { return m_chips; }
    bool isEmpty() const { return m_chips.isEmpty(); }
    QSize sizeHint() const override;

    // For painted tiles: the badge's width, and the badge drawn from `topLeft`.
    static double widthOf(const QList<ShareBadgeChip>& chips);
    static void paint(QPainter& painter, const QPointF& topLeft,
                      const QList<ShareBadgeChip>& chips);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ShareBadgeChip> m_chips;
};

} // namespace tavora
