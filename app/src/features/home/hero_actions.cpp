#include "hero_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "home_look.h"
#include "join_session_dialog.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_font.h"
#include "tap_frame.h"

namespace tavora::home {

namespace {

void styleTile(QFrame* tile, const DashboardLook& look, homelook::HeroTile which)
{
    tile->setAttribute(Qt::WA_StyledBackground);
    if (look.flat())
        look.styleBox(tile, 3);
    else
        homelook::styleHeroTile(tile, which);
}

QLabel* tileTitle(const QString& text, const QColor& color, bool compact, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    font.setPixelSize(compact ? 17 : 21);
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    title->setFont(font);
    homelook::styleTileText(title, color);
    return title;
}

QLabel* tileText(const QString& text, QColor color, double opacity, bool compact, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    color.setAlphaF(float(opacity));
    QFont font = label->font();
    font.setPixelSize(compact ? 12 : 14);
    label->setFont(font);
    homelook::styleTileText(label, color);
    return label;
}

} // namespace

HeroGlassActions::HeroGlassActions(const DashboardLook& look, bool compact,
                                   std::function<void(const QString&)> onJoin,
                                   std::function<void()> onCreate, QWidget* parent)
    : QFrame(parent), m_onJoin(std::move(onJoin))
{
    setObjectName(QStringLiteral("heroActions"));
    if (look.warm())
        homelook::styleWarmBox(this, 36);
    else
        look.styleBox(this, 36, 45);
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    const int inset = compact ? 14 : 24;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(compact ? 12 : 24);
    const int tileInset = compact ? 14 : 18;

    // Join tile.
    m_joinTile = new TapFrame([this] { openJoinDialog(); }, this);
    m_joinTile->setObjectName(QStringLiteral("joinMultiplayerTile"));
    styleTile(m_joinTile, look, homelook::HeroTile::join);
    const QColor joinInk = look.flat() ? DashboardLook::flatText() : homelook::onAccent();
    auto* joinRow = new QHBoxLayout(m_joinTile);
    joinRow->setContentsMargins(tileInset, tileInset, tileInset, tileInset);
    joinRow->setSpacing(compact ? 12 : 16);
    const int box = compact ? 42 : 52;
    auto* picture = new QLabel(m_joinTile);
    picture->setFixedSize(box, box);
    picture->setAlignment(Qt::AlignCenter);
    homelook::styleJoinPicture(picture, compact);
    // The picture fitted inside a margin of 6; the group glyph stands in if it is missing.
    const QPixmap multiplayer(QStringLiteral(":/lib/assets/share_modes/multiplayer.png"));
    const int inner = box - 12 - 2;
    if (multiplayer.isNull()) {
        picture->setPixmap(makeIcon(u"groups", joinInk, inner).pixmap(inner, inner));
    } else {
        const qreal ratio = devicePixelRatioF();
        QPixmap fitted = multiplayer.scaled(QSize(inner, inner) * ratio, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation);
        fitted.setDevicePixelRatio(ratio);
        picture->setPixmap(fitted);
    }
    picture->setObjectName(QStringLiteral("joinTilePicture"));
    joinRow->addWidget(picture);
    auto* joinTexts = new QVBoxLayout;
    joinTexts->setSpacing(compact ? 3 : 6);
    joinTexts->addWidget(
        tileTitle(QStringLiteral("Join multiplayer"), joinInk, compact, m_joinTile));
    joinTexts->addWidget(tileText(QStringLiteral("Enter a session code • play & compare scores"),
                                  joinInk, 0.9, compact, m_joinTile));
    joinRow->addLayout(joinTexts, 1);
    QColor chevron = joinInk;
    chevron.setAlphaF(0.8f);
    auto* arrow = new QLabel(m_joinTile);
    const int arrowSize = compact ? 20 : 22;
    arrow->setPixmap(makeIcon(u"chevron_right", chevron, arrowSize).pixmap(arrowSize, arrowSize));
    homelook::style(arrow, homelook::Sheet::transparent);
    joinRow->addWidget(arrow);
    column->addWidget(m_joinTile);

    // Create tile.
    m_createTile = new QFrame(this);
    m_createTile->setObjectName(QStringLiteral("homeCreateTile"));
    styleTile(m_createTile, look, homelook::HeroTile::create);
    const QColor ink = look.flat() ? DashboardLook::flatText() : homelook::createInk();
    auto* createRow = new QHBoxLayout(m_createTile);
    createRow->setContentsMargins(tileInset, tileInset, tileInset, tileInset);
    createRow->setSpacing(12);
    auto* cluster = new QWidget(m_createTile);
    cluster->setFixedSize(72, 64);
    const struct {
        const char16_t* icon;
        int left;
        int top;
    } minis[] = {{u"folder", 0, 14}, {u"view_module", 26, 0}, {u"style", 36, 28}};
    for (const auto& mini : minis) {
        auto* tile = new QLabel(cluster);
        tile->setGeometry(mini.left, mini.top, 32, 32);
        tile->setAlignment(Qt::AlignCenter);
        homelook::styleCreateMini(tile);
        tile->setPixmap(makeIcon(mini.icon, ink, 18).pixmap(18, 18));
    }
    auto* plus = new QLabel(cluster);
    plus->setGeometry(72 - 22 + 6 - 6, 0, 22, 22);
    plus->setAlignment(Qt::AlignCenter);
    homelook::styleCreatePlus(plus);
    plus->setPixmap(makeIcon(u"add", ink, 16).pixmap(16, 16));
    createRow->addWidget(cluster);
    auto* createTexts = new QVBoxLayout;
    createTexts->setSpacing(compact ? 3 : 6);
    createTexts->addWidget(tileTitle(QStringLiteral("Create"),
                                     look.flat() ? ink : homelook::createTitle(), compact,
                                     m_createTile));
    createTexts->addWidget(
        tileText(QStringLiteral("Set • Folder • Card"), ink, 0.85, compact, m_createTile));
    createRow->addLayout(createTexts, 1);
    m_new = new QPushButton(QStringLiteral("New"), m_createTile);
    m_new->setObjectName(QStringLiteral("createNewButton"));
    m_new->setCursor(Qt::PointingHandCursor);
    homelook::styleNewButton(m_new, look.flat(), compact);
    connect(m_new, &QPushButton::clicked, this, [onCreate = std::move(onCreate)] {
        if (onCreate)
            onCreate();
    });
    createRow->addWidget(m_new);
    column->addWidget(m_createTile);
}

void HeroGlassActions::openJoinDialog()
{
    auto* dialog = new JoinSessionDialog(this);
    dialog->open();
    const QPointer<HeroGlassActions> self(this);
    connect(dialog, &ModalOverlay::finished, this, [self](const QVariant& result) {
        // The dialog has closed by now; the join page opens over the home page.
        if (self && result.typeId() == QMetaType::QString && self->m_onJoin)
            self->m_onJoin(result.toString());
    });
}

} // namespace tavora::home
