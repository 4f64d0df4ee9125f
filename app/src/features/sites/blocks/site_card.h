#pragma once

// The pieces every study-site block and interaction is built from: capped plain-text labels,
// icons, the card surface and the empty-state card.

#include <QFrame>
#include <QString>
#include <cstdint>
#include <optional>

#include "site_block_context.h"
#include "site_blocks_look.h"

class QLabel;
class QVBoxLayout;

namespace tavora::sites {

// Caps on texts from another user.
inline constexpr int kMaxSiteTextLength = 20000;

QString siteCappedText(const QString& text);
// The text of a one-line button: cut to `maxLength` with an ellipsis, "&" shown as itself
// rather than as a keyboard shortcut.
QString siteButtonText(const QString& text, qsizetype maxLength = 60);
// Word-wrapped plain text: a site's texts are never read as markup.
QLabel* siteTextLabel(const QString& text, std::uint32_t color, QWidget* parent, int pixelSize = 0,
                      QFont::Weight weight = QFont::Normal);
// One glyph of the icon font; an empty label when the font lacks it.
QLabel* siteIconLabel(const QString& iconName, std::uint32_t color, int size, QWidget* parent);

// A card painted from a SiteCardLook, with `spaceBelow` of room under it that also takes its
// shadow. Children go into layout(), inset by `padding`.
class SiteCard : public QFrame {
    Q_OBJECT
public:
    SiteCard(const QString& kind, SiteCardLook look, int padding, int spaceBelow,
             QWidget* parent = nullptr);

    const SiteCardLook& look() const { return m_look; }
    QVBoxLayout* column() const { return m_column; }
    int spaceBelow() const { return m_spaceBelow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SiteCardLook m_look;
    int m_spaceBelow = 0;
    QVBoxLayout* m_column = nullptr;
};

// The card of a page block, `_space(16)` above the next one.
SiteCard* makeSitePanel(const SiteBlockContext& context, const QString& kind, QWidget* parent,
                        std::optional<std::uint32_t> fill = std::nullopt);
// The card of a learning interaction, 12 x scale above the next one; 18 x scale inside.
SiteCard* makeSiteInteractionCard(const SiteBlockContext& context, const QString& kind,
                                  QWidget* parent, std::optional<SiteGradient> gradient = {},
                                  std::optional<int> padding = std::nullopt);
// A block card with a badge holding `icon`, the title above the message.
SiteCard* makeSitePlaceholder(const SiteBlockContext& context, const QString& icon,
                              const QString& title, const QString& message, QWidget* parent);

// The spacing factor of the design, clamped.
double siteSpacing(const SiteBlockContext& context);

} // namespace tavora::sites
