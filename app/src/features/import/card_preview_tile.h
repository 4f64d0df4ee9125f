/*
 * Declares the tile that shows one generated card and reports taps through a callback, leaving the
 * selection itself to its owner.
 */
#pragma once

#include <QFrame>
#include <functional>
#include <optional>

#include "src/shared/services/ai_results.h"

class QCheckBox;
class QLabel;

namespace tavora::cards {
class ImageLoader;
}

namespace tavora::import {

// One generated card in the preview: a tap anywhere toggles it in the selection.
class CardPreviewTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kImageHeight = 100;

    // `index` counts from zero and is shown one higher. An empty callback, a missing address or a
    // null loader is accepted.
    CardPreviewTile(const GeneratedCard& card, int index, bool selected,
                    std::optional<QString> imageUrl, cards::ImageLoader* images,
                    std::function<void()> onToggle, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QCheckBox* checkBox() const { return m_check; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showPicture(const QByteArray& bytes);

    bool m_selected;
    QColor m_surface;
    QColor m_primary;
    std::function<void()> m_onToggle;
    QCheckBox* m_check;
    // Stays null for a tile without a picture.
    QLabel* m_picture = nullptr;
};

} // namespace tavora::import
