/*
 * Builds a row with the brand mark on the left and, behind a stretch, an optional download button
 * and either a close or a sign-in button. Clicks are only passed on as the bar's own signals. The
 * accessors of controls that were not asked for return null, so callers must check them.
 */
#include "c6_top_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "c6_scene.h"
#include "landing_look.h"
#include "mock_paint.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::landing {

namespace {

// The amber dot with its glow and the word mark; shrinks to fit when space is short.
class BrandMark : public QAbstractButton {
public:
    explicit BrandMark(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("landingBrandMark"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("TAVORA"));
        // Preferred lets the layout squeeze the mark from its natural width down to the 40 px of
        // minimumSizeHint; paintEvent scales the drawing to the width it gets.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {naturalWidth(), 30}; }
    QSize minimumSizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With a natural width of 120, a widget 60 wide draws at half size; a wider one stays at
        // scale 1 and leaves the rest empty.
        const double scale = std::min(1.0, double(width()) / naturalWidth());
        // With the origin at half height, the dot and the word stay vertically centred at every
        // scale.
        p.translate(0, height() / 2.0);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        // Radii 10.4, 8.8, 7.2 and 5.6, largest first, so that the smaller discs land on the
        // larger ones and the 4 px dot ends on top.
        for (int i = 4; i >= 1; --i) {
            p.setBrush(mock::tint(kAmber, 0.12));
            p.drawEllipse(QPointF(8, 0), 4 + i * 1.6, 4 + i * 1.6);
        }
        p.setBrush(kAmber);
        p.drawEllipse(QPointF(8, 0), 4, 4);
        p.setFont(wordFont());
        p.setPen(landinglook::onDark());
        p.drawText(QRectF(22, -12, naturalWidth(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("TAVORA"));
    }

private:
    static QFont wordFont()
    {
        QFont f = mock::font(13, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
        return f;
    }
    // The 22 is where paintEvent starts the word and the 4 is room after it. The size hint and the
    // paint scale both rest on this sum, so it must follow changes to the word, its font or its
    // position.
    int naturalWidth() const
    {
        return 22 + QFontMetrics(wordFont()).horizontalAdvance(QStringLiteral("TAVORA")) + 4;
    }
};

QPushButton* textButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    // The story keeps the keyboard: Space must step, not press the button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    landinglook::style(button, landinglook::Sheet::topBarText);
    return button;
}

} // namespace

C6TopBar::C6TopBar(bool withClose, bool withDownload, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("landingTopBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(32, 14, 32, 14);
    row->setSpacing(0);
    m_brand = new BrandMark(this);
    connect(m_brand, &QAbstractButton::clicked, this, &C6TopBar::brandClicked);
    row->addWidget(m_brand, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Keeps a gap of 12 px even when the stretch has shrunk to nothing.
    row->addSpacing(12);
    if (withDownload) {
        m_download =
            textButton(QStringLiteral("Get the app"), QStringLiteral("landingDownload"), this);
        connect(m_download, &QPushButton::clicked, this, &C6TopBar::downloadClicked);
        row->addWidget(m_download);
    }
    if (withClose) {
        m_close = new QPushButton(this);
        m_close->setObjectName(QStringLiteral("landingClose"));
        m_close->setAccessibleName(QStringLiteral("Close"));
        m_close->setFixedSize(38, 38);
        m_close->setFocusPolicy(Qt::NoFocus);
        m_close->setCursor(Qt::PointingHandCursor);
        m_close->setIcon(makeIcon(u"close", landinglook::onDark(), 18));
        landinglook::style(m_close, landinglook::Sheet::topBarClose);
        connect(m_close, &QPushButton::clicked, this, &C6TopBar::closeClicked);
        row->addWidget(m_close);
    } else {
        m_signIn = textButton(QStringLiteral("Sign in"), QStringLiteral("landingSignIn"), this);
        connect(m_signIn, &QPushButton::clicked, this, &C6TopBar::signInClicked);
        row->addWidget(m_signIn);
    }
    row->addSpacing(8);
}

// Replaces the constructor's side margins of 32; the 14 above and below is repeated from there and
// must change with it.
void C6TopBar::setSideInset(int inset)
{
    layout()->setContentsMargins(inset, 14, inset, 14);
}

} // namespace tavora::landing
