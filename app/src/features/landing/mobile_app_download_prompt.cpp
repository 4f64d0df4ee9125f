/*
 * Keeps one child widget stretched over the wrapper and builds a download banner on top of it the
 * first time the banner is to be shown. Visibility changes go through setBannerVisible, which
 * notes the state, makes the banner if needed and places it. No layout manages the wrapper, so
 * resizeEvent sets the geometry of both the child and the banner. The close button runs dismiss,
 * which also stores the time; the download button only runs the caller's callback.
 */
#include "mobile_app_download_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "landing_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::landing {

namespace {

constexpr int kBannerMargin = 12;

// The parent owns the banner and the banner owns its parts; the two buttons come back through the
// reference parameters so that the caller can connect them.
QWidget* makeBanner(QWidget* parent, QPushButton*& download, QToolButton*& close)
{
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("downloadPromptBanner"));
    landinglook::style(banner, landinglook::Sheet::promptBanner);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* logo = new QLabel(banner);
    // The fixed size keeps the logo's place in the row even when the picture fails to load.
    logo->setFixedSize(48, 48);
    const QPixmap picture(QStringLiteral(":/lib/assets/Logo/IOSLOGO_512.png"));
    if (!picture.isNull())
        logo->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(logo);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Take Tavora with you"), banner);
    landinglook::style(title, landinglook::Sheet::promptTitle);
    auto* line = new QLabel(QStringLiteral("Get the native apps for Linux and Windows."), banner);
    landinglook::style(line, landinglook::Sheet::promptLine);
    texts->addWidget(title);
    texts->addWidget(line);
    // Stretch 1 gives the texts the spare width and so pushes the buttons to the right edge.
    row->addLayout(texts, 1);
    download = new QPushButton(QStringLiteral("Get the app"), banner);
    landinglook::style(download, landinglook::Sheet::promptButton);
    row->addWidget(download);
    close = new QToolButton(banner);
    close->setIcon(makeIcon(u"close", landinglook::onDark(), 18));
    close->setAutoRaise(true);
    close->setAccessibleName(QStringLiteral("Not now"));
    close->setToolTip(QStringLiteral("Not now"));
    row->addWidget(close);
    return banner;
}

} // namespace

// The wrapper becomes the child's parent and so deletes it; `prefs` and `clock` are kept by
// reference and must outlive the wrapper.
MobileAppDownloadPrompt::MobileAppDownloadPrompt(QWidget* child, std::function<void()> onDownload,
                                                 Preferences& prefs, Clock& clock, QWidget* parent)
    : QWidget(parent), m_child(child), m_onDownload(std::move(onDownload)), m_prefs(prefs),
      m_clock(clock)
{
    setObjectName(QStringLiteral("downloadPrompt"));
    // The stack fills the wrapper whatever its own size policy says.
    if (child)
        child->setParent(this);
    // The start-up step of the browser edition would decide here; the desktop keeps it hidden
    // and never makes it (its logo and icon font would only delay the window's first paint).
    setBannerVisible(false);
}

void MobileAppDownloadPrompt::dismiss()
{
    setBannerVisible(false);
    m_prefs.setInt(QString::fromLatin1(kDismissedKey), m_clock.nowUtc().millisecondsSinceEpoch());
}

void MobileAppDownloadPrompt::setBannerVisible(bool visible)
{
    // This flag is what isBannerVisible() reports; it can be true while the wrapper itself is
    // still hidden.
    m_visible = visible;
    // Building once also connects once, so a click never runs its handler twice.
    if (visible && !m_banner) {
        QPushButton* download = nullptr;
        QToolButton* close = nullptr;
        m_banner = makeBanner(this, download, close);
        connect(download, &QPushButton::clicked, this, [this] {
            if (m_onDownload)
                m_onDownload();
        });
        connect(close, &QToolButton::clicked, this, &MobileAppDownloadPrompt::dismiss);
    }
    // Hiding a banner that was never made ends here, as it does in the constructor.
    if (!m_banner)
        return;
    m_banner->setVisible(visible);
    if (visible) {
        placeBanner();
        m_banner->raise();
    }
}

QSize MobileAppDownloadPrompt::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QWidget::sizeHint();
}

QSize MobileAppDownloadPrompt::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QWidget::minimumSizeHint();
}

void MobileAppDownloadPrompt::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
    placeBanner();
}

void MobileAppDownloadPrompt::placeBanner()
{
    if (!m_banner)
        return;
    // The local name hides QWidget::height(), hence this->height() below. In a 600 x 400 wrapper a
    // 72 high banner lands at (12, 316) and is 576 wide.
    const int height = m_banner->sizeHint().height();
    m_banner->setGeometry(kBannerMargin, this->height() - kBannerMargin - height,
                          width() - 2 * kBannerMargin, height);
}

} // namespace tavora::landing
