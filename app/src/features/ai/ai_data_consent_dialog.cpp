/*
 * Builds and lays out the card that asks whether AI features may be used. The constructor puts an
 * icon above the title, fills a scroll area with the explanation and a privacy link, and adds two
 * buttons whose result strings tell the answers apart. layoutContent() later finds that scroll
 * area by its object name, gives it as much height as the window allows, and then sizes and
 * centres the card around it.
 */
#include "ai_data_consent_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "src/features/auth/site_links.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::ai {

namespace {

// What the card needs besides its explanation: icon, title, buttons and margins.
constexpr int kAroundContent = 260;

// One point of the explanation: an icon in the accent colour, then its text.
QWidget* consentPoint(const QString& icon, const QString& text, const Theme& theme, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme.spacing.m);
    auto* glyph = new QLabel(row);
    glyph->setPixmap(makeIcon(icon, theme.palette.primary, 19).pixmap(19, 19));
    glyph->setAlignment(Qt::AlignTop);
    // The fixed width makes the texts of all points start at the same left edge.
    glyph->setFixedWidth(19);
    auto* label = new QLabel(text, row);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    // The stretch of 1 gives the text all remaining width, and the label wraps within it.
    layout->addWidget(label, 1, Qt::AlignTop);
    return row;
}

} // namespace

AiDataConsentDialog::AiDataConsentDialog(QWidget* anchor, bool allowDismiss,
                                         std::function<void(const QUrl&)> openUrl)
    : DialogCard(anchor, QStringLiteral("Choose whether to use AI features"), QString())
{
    setObjectName(QStringLiteral("aiDataConsentDialog"));
    // Whether the card can be closed without choosing a button is left to the caller.
    setDismissible(allowDismiss);
    const Theme& theme = Theme::of(anchor);

    auto* icon = new QLabel(card());
    icon->setObjectName(QStringLiteral("aiConsentIcon"));
    icon->setPixmap(makeIcon(u"auto_awesome", theme.palette.primary, 32).pixmap(32, 32));
    // Position 0 puts the icon above what the base class has already added. The cast is unchecked,
    // so the card's layout has to remain a QVBoxLayout.
    static_cast<QVBoxLayout*>(card()->layout())->insertWidget(0, icon);

    // Created without a parent because the scroll area takes ownership in setWidget() below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme.spacing.m);
    auto* intro = new QLabel(
        QStringLiteral("When you use an AI feature, Tavora sends only the content needed for "
                       "that request—such as card text, a document, image, or audio—to selected "
                       "third-party AI providers."),
        content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addWidget(consentPoint(
        QStringLiteral("hub"),
        QStringLiteral("Providers include Mistral AI, OpenAI, Anthropic, Black Forest Labs, "
                       "Deepgram, and Groq."),
        theme, content));
    column->addWidget(consentPoint(
        QStringLiteral("touch_app"),
        QStringLiteral(
            "Content is shared only when you start the corresponding AI or translation feature."),
        theme, content));
    column->addWidget(consentPoint(
        QStringLiteral("block"),
        QStringLiteral("Choosing “Not now” keeps AI features off. Flashcards, notes, study "
                       "sessions, and other non-AI features remain available."),
        theme, content));
    column->addWidget(consentPoint(
        QStringLiteral("settings"),
        QStringLiteral("You can change this choice later under Help & Legal."), theme, content));
    m_privacy = new QPushButton(makeIcon(u"open_in_new", theme.palette.primary, 18),
                                QStringLiteral("Read the Privacy Policy"), content);
    m_privacy->setObjectName(QStringLiteral("privacyPolicyButton"));
    m_privacy->setFlat(true);
    m_privacy->setCursor(Qt::PointingHandCursor);
    // The dialog stays open while the policy is read.
    connect(m_privacy, &QPushButton::clicked, this, [openUrl = std::move(openUrl)] {
        // Without a callback the button does nothing, as calling an empty std::function would
        // throw.
        if (openUrl)
            openUrl(auth::legalDocumentUrl(QStringLiteral("privacy-policy")));
    });
    column->addWidget(m_privacy, 0, Qt::AlignLeft);

    auto* scroll = new QScrollArea(card());
    // layoutContent() looks the area up by this name; if the two differ, the height step there is
    // silently skipped.
    scroll->setObjectName(QStringLiteral("aiConsentContent"));
    scroll->setWidget(content);
    // The content follows the viewport's width, so long texts wrap and no sideways scrolling is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // This must come after setWidget(), which turns background filling on for the widget it
    // receives; otherwise the content would paint over the card's own background.
    content->setAutoFillBackground(false);
    body()->addWidget(scroll);

    m_decline = addButton(QStringLiteral("Not now"), QString::fromLatin1(kDeclined), false);
    m_allow = addButton(QStringLiteral("Allow AI features"), QString::fromLatin1(kAllowed), true);
}

void AiDataConsentDialog::layoutContent()
{
    // Wider than the kit's dialogs, and as tall as the content unless the window is shorter:
    // then the explanation scrolls.
    auto* scroll = card()->findChild<QScrollArea*>(QStringLiteral("aiConsentContent"));
    // Keeps at least 24 pixels free on each side: a window 400 wide allows a card of at most 352.
    const int w = std::min(kMaxWidth, width() - 48);
    if (scroll && scroll->widget()) {
        const QMargins margins = card()->layout()->contentsMargins();
        QWidget* content = scroll->widget();
        const int contentWidth = w - margins.left() - margins.right();
        // Wrapped labels get taller as they get narrower, so the height is asked for at the exact
        // width inside the card's margins.
        const int contentHeight = content->hasHeightForWidth()
                                      ? content->heightForWidth(contentWidth)
                                      : content->sizeHint().height();
        // In a window 700 high there is room for 440: content of 300 gets 300, content of 600 gets
        // 440 and scrolls. The floor of 80 keeps some text visible in very low windows. This has
        // to precede measuring the card, whose height depends on it.
        scroll->setMinimumHeight(std::min(contentHeight, std::max(80, height() - kAroundContent)));
    }
    // A layout without height-for-width reports -1, and then the size hint is used.
    const int natural =
        card()->heightForWidth(w) > 0 ? card()->heightForWidth(w) : card()->sizeHint().height();
    // The whole card is capped as well, leaving at least 24 pixels above and below once it is
    // centred.
    const int h = std::min(natural, height() - 48);
    card()->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace tavora::ai
