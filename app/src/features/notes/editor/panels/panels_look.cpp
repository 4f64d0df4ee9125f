#include "panels_look.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes {

namespace {

constexpr QRgb kDarkGrey = 0xFF424242;
constexpr QRgb kLightGrey = 0xFFE0E0E0;
constexpr QRgb kFaintGrey = 0xFFBDBDBD;
constexpr QRgb kCaptionGrey = 0xFF757575;
constexpr QRgb kDeepPurple = 0xFF5E35B1;
constexpr QRgb kLightPurple = 0xFFEDE7F6;
constexpr QRgb kRecordRed = 0xFFE53935;
constexpr QRgb kPaleRed = 0xFFFFEBEE;
constexpr QRgb kRoundGrey = 0xFFF1F3F4;
constexpr QRgb kSectionFill = 0xFFF8F9FB;
constexpr QRgb kSectionBorder = 0xFFE6E8EC;
constexpr QRgb kBarActiveFill = 0xFFE3F2FD;
constexpr QRgb kBarActiveInk = 0xFF1976D2;

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

} // namespace

QColor panelPrimary(const QWidget* widget)
{
    return Theme::of(widget).palette.primary;
}

QColor toolbarIconColor(const QWidget* widget, ToolbarTone tone, bool enabled)
{
    if (!enabled)
        return QColor::fromRgba(kFaintGrey);
    switch (tone) {
    case ToolbarTone::active:
        return panelPrimary(widget);
    case ToolbarTone::recording:
        return QColor::fromRgba(kRecordRed);
    case ToolbarTone::accent:
        return QColor::fromRgba(kDeepPurple);
    case ToolbarTone::plain:
        break;
    }
    return QColor::fromRgba(kDarkGrey);
}

namespace {

QString toneName(ToolbarTone tone)
{
    switch (tone) {
    case ToolbarTone::active:
        return QStringLiteral("active");
    case ToolbarTone::recording:
        return QStringLiteral("recording");
    case ToolbarTone::accent:
        return QStringLiteral("accent");
    case ToolbarTone::plain:
        break;
    }
    return QStringLiteral("plain");
}

// The rules of a box in `tone` for the buttons `selector` picks.
QString toolbarBoxRules(const QString& selector, ToolbarTone tone, const QColor& primary)
{
    QColor fill = Qt::white;
    QColor border = QColor::fromRgba(kLightGrey);
    QString width = QStringLiteral("1px");
    QString ink;
    switch (tone) {
    case ToolbarTone::active: {
        fill = primary;
        fill.setAlphaF(0.12);
        border = primary;
        width = QStringLiteral("1.4px");
        break;
    }
    case ToolbarTone::recording:
        // The chip of a running recording: its time in red beside the stop mark.
        fill = QColor::fromRgba(kPaleRed);
        border = QColor::fromRgba(kRecordRed);
        ink =
            QStringLiteral("color: %1; font-weight: 600; ").arg(rgba(QColor::fromRgba(kRecordRed)));
        break;
    case ToolbarTone::accent:
        fill = QColor::fromRgba(kLightPurple);
        break;
    case ToolbarTone::plain:
        break;
    }
    return QStringLiteral("%6 { background: %1; border: %2 solid %3; "
                          "border-radius: 10px; padding: 8px; %5}"
                          "%6:hover { border-color: %4; }"
                          "%6:disabled { background: transparent; "
                          "border-color: transparent; }"
                          "%6::menu-indicator { image: none; }")
        .arg(rgba(fill), width, rgba(border), rgba(primary), ink, selector);
}

} // namespace

void styleToolbarBox(QAbstractButton* button, ToolbarTone tone)
{
    button->setStyleSheet(
        toolbarBoxRules(QStringLiteral("QToolButton"), tone, panelPrimary(button)));
}

void setToolbarTone(QAbstractButton* button, ToolbarTone tone)
{
    const QString name = toneName(tone);
    if (button->property("tone").toString() == name)
        return;
    button->setProperty("tone", name);
    if (!button->testAttribute(Qt::WA_WState_Polished))
        return; // the first polish reads it
    // Dynamic properties take effect in style sheets only after a re-polish.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void styleRecordControl(QAbstractButton* button, bool recording)
{
    if (recording) {
        styleToolbarBox(button, ToolbarTone::recording);
        button->setStyleSheet(
            button->styleSheet() +
            QStringLiteral("QToolButton { border-radius: 16px; padding: 4px 10px; }"));
    } else {
        button->setStyleSheet(
            QStringLiteral("QToolButton { background: transparent; border: none; padding: 6px; }"));
    }
}

void styleToolbarRoundButton(QAbstractButton* button)
{
    button->setProperty("round", true);
}

void styleToolbarBar(QWidget* bar)
{
    bar->setObjectName(QStringLiteral("notesEditorToolbar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // One sheet for the whole bar: a sheet of each button's own would be parsed and polished
    // button by button.
    const QColor primary = panelPrimary(bar);
    QColor tint = primary;
    tint.setAlphaF(0.12);
    QString sheet = QStringLiteral("#notesEditorToolbar { background: white; "
                                   "border-bottom: 1px solid #ECEEF2; }");
    for (const ToolbarTone tone :
         {ToolbarTone::plain, ToolbarTone::active, ToolbarTone::recording, ToolbarTone::accent})
        sheet += toolbarBoxRules(QStringLiteral("QToolButton[tone=\"%1\"]").arg(toneName(tone)),
                                 tone, primary);
    sheet += QStringLiteral("QToolButton[round=\"true\"] { background: %1; border: none; "
                            "border-radius: 18px; padding: 8px; }"
                            "QToolButton[round=\"true\"]:disabled { background: transparent; }"
                            "QLabel[toolbarText=\"true\"] { color: %2; }"
                            "QLabel#toolbarLogo { background: %3; border-radius: 10px; "
                            "color: %4; }"
                            "#toolbarScroll { background: transparent; border: none; }"
                            "#toolbarScroll > QWidget > QWidget { background: transparent; }")
                 .arg(rgba(QColor::fromRgba(kRoundGrey)), rgba(QColor::fromRgba(kCaptionGrey)),
                      rgba(tint), rgba(primary));
    bar->setStyleSheet(sheet);
}

void styleToolbarCaption(QLabel* caption)
{
    QFont f = caption->font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    caption->setFont(f);
    caption->setProperty("toolbarText", true);
}

void styleToolbarSubtitle(QLabel* label)
{
    QFont f = label->font();
    f.setWeight(QFont::Medium);
    label->setFont(f);
    label->setProperty("toolbarText", true);
}

void styleToolbarLogo(QLabel* logo)
{
    logo->setObjectName(QStringLiteral("toolbarLogo"));
}

void styleInspectorPanel(QWidget* panel)
{
    panel->setObjectName(QStringLiteral("inspectorPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#inspectorPanel { background: white; "
                                        "border-left: 1px solid #E5E7EB; }"));
}

void styleInspectorScroll(QWidget* scroll)
{
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; border: none; }"
                       "QScrollArea > QWidget > QWidget { background: transparent; }"));
}

void styleInspectorCard(QFrame* card)
{
    card->setObjectName(QStringLiteral("inspectorSection"));
    card->setStyleSheet(
        QStringLiteral("#inspectorSection { background: %1; border: 1px solid %2; "
                       "border-radius: 14px; }")
            .arg(rgba(QColor::fromRgba(kSectionFill)), rgba(QColor::fromRgba(kSectionBorder))));
}

void styleInspectorMuted(QLabel* label)
{
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(rgba(QColor::fromRgba(kCaptionGrey))));
}

void styleMiniButton(QAbstractButton* button, bool active)
{
    const QColor primary = panelPrimary(button);
    QColor fill = primary;
    fill.setAlphaF(0.14);
    button->setStyleSheet(
        active ? QStringLiteral("QToolButton { background: %1; border: 1.4px solid %2; "
                                "border-radius: 10px; padding: 8px 10px; color: %2; "
                                "font-weight: bold; }")
                     .arg(rgba(fill), rgba(primary))
               : QStringLiteral("QToolButton { background: white; border: 1px solid %1; "
                                "border-radius: 10px; padding: 8px 10px; color: %2; "
                                "font-weight: bold; }")
                     .arg(rgba(QColor::fromRgba(kLightGrey)), rgba(QColor::fromRgba(kDarkGrey))));
    button->setIcon(makeIcon(button->property("iconName").toString(),
                             active ? primary : QColor::fromRgba(kDarkGrey), 16));
}

void styleFloatingCard(QFrame* card)
{
    card->setObjectName(QStringLiteral("floatingPanelCard"));
    card->setStyleSheet(QStringLiteral("#floatingPanelCard { background: white; "
                                       "border: 1px solid #E5E7EB; border-radius: 14px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);
}

void paintColorDot(QPainter& painter, const QRectF& box, QColor color, bool ring, bool marked,
                   bool clear)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    if (ring) {
        if (marked) {
            painter.setPen(QPen(Qt::black, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c, 15, 15);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(c, 12, 12);
        return;
    }
    painter.setPen(marked ? QPen(Qt::black, 2) : QPen(QColor::fromRgba(kLightGrey), 1));
    painter.setBrush(clear ? QColor(Qt::white) : color);
    painter.drawEllipse(c, 12.5, 12.5);
    if (clear) {
        painter.setPen(QPen(QColor::fromRgba(kCaptionGrey), 1.5));
        painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
        painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
    }
}

void styleFormattingBar(QWidget* bar)
{
    bar->setObjectName(QStringLiteral("mobileFormattingBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#mobileFormattingBar { background: white; "
                                      "border-top: 1px solid #E5E7EB; }"));
}

void styleBarButton(QAbstractButton* button, bool active)
{
    const QColor ink = QColor::fromRgba(active ? kBarActiveInk : kDarkGrey);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; "
                       "color: %2; font-weight: bold; font-size: 15px; }"
                       "QToolButton:disabled { color: %3; }")
            .arg(active ? rgba(QColor::fromRgba(kBarActiveFill)) : QStringLiteral("transparent"),
                 rgba(ink), rgba(QColor::fromRgba(kFaintGrey))));
    const QString icon = button->property("iconName").toString();
    if (!icon.isEmpty())
        button->setIcon(makeIcon(icon, ink, 22));
}

void paintBarSwatch(QPainter& painter, const QRectF& box, QColor color, bool highlight)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(box.center() - QPointF(11, 11), QSizeF(22, 22));
    painter.setPen(QPen(QColor::fromRgba(highlight ? kCaptionGrey : kLightGrey), 1));
    painter.setBrush(color);
    if (highlight)
        painter.drawRoundedRect(swatch, 4, 4);
    else
        painter.drawEllipse(swatch);
    painter.setFont(iconFont(13));
    painter.setPen(highlight ? QColor::fromRgba(kDarkGrey) : QColor(Qt::white));
    painter.drawText(swatch, Qt::AlignCenter, iconText(highlight ? u"brush" : u"title"));
}

void styleBarDivider(QFrame* line)
{
    line->setFixedSize(1, 26);
    line->setStyleSheet(QStringLiteral("QFrame { background: %1; border: none; }")
                            .arg(rgba(QColor::fromRgba(kLightGrey))));
}

// ---- Find bar

void styleFindBar(QFrame* card)
{
    card->setObjectName(QStringLiteral("findBar"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#findBar { background: white; border: 1px solid %1; "
                                       "border-radius: 12px; }")
                            .arg(rgba(QColor::fromRgba(kLightGrey))));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 50));
    card->setGraphicsEffect(shadow);
}

void styleFindField(QWidget* field)
{
    QFont f = field->font();
    f.setPixelSize(14);
    field->setFont(f);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; color: %1; }")
            .arg(rgba(QColor::fromRgba(kDarkGrey))));
}

void styleFindStatus(QLabel* status, bool noResults)
{
    const QColor ink =
        noResults ? Theme::of(status).palette.danger : QColor::fromRgba(kCaptionGrey);
    status->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 12px; }").arg(rgba(ink)));
}

void styleFindIcon(QLabel* icon)
{
    icon->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(rgba(QColor::fromRgba(kCaptionGrey))));
}

// ---- Symbol palette

namespace {
constexpr QRgb kGripFill = 0xFFEDEFF3;
constexpr QRgb kGripBar = 0xFFB0B5BD;
constexpr QRgb kChipFill = 0xFFF1F3F4;
} // namespace

void styleSymbolGrip(QWidget* grip)
{
    grip->setObjectName(QStringLiteral("symbolGrip"));
    grip->setAttribute(Qt::WA_StyledBackground);
    grip->setStyleSheet(
        QStringLiteral("#symbolGrip { background: %1; border-top-left-radius: 14px; "
                       "border-top-right-radius: 14px; }")
            .arg(rgba(QColor::fromRgba(kGripFill))));
}

QColor symbolGripBarColor()
{
    return QColor::fromRgba(kGripBar);
}

void styleSymbolCard(QFrame* card)
{
    card->setObjectName(QStringLiteral("symbolCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#symbolCard { background: white; border-radius: 14px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);
}

void styleSymbolTitle(QLabel* title)
{
    title->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 14px; font-weight: bold; }")
                             .arg(rgba(QColor::fromRgba(kDarkGrey))));
}

void styleSymbolSign(QLabel* sign)
{
    sign->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(rgba(panelPrimary(sign))));
}

void styleSymbolScroll(QWidget* scroll)
{
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
}

void styleSymbolChip(QAbstractButton* chip, bool selected)
{
    const QColor primary = panelPrimary(chip);
    const QColor fill = selected ? primary : QColor::fromRgba(kChipFill);
    const QColor ink = selected ? QColor(Qt::white) : QColor::fromRgba(kDarkGrey);
    chip->setStyleSheet(QStringLiteral("QAbstractButton { background: %1; color: %2; border: none; "
                                       "border-radius: 14px; padding: 4px 10px; font-size: 12px; "
                                       "font-weight: 600; }")
                            .arg(rgba(fill), rgba(ink)));
}

void styleSymbolKey(QAbstractButton* key)
{
    key->setStyleSheet(
        QStringLiteral("QAbstractButton { background: white; color: %1; border: 1px solid %2; "
                       "border-radius: 6px; font-size: 18px; }"
                       "QAbstractButton:hover { background: %3; }")
            .arg(rgba(QColor::fromRgba(kDarkGrey)), rgba(QColor::fromRgba(kLightGrey)),
                 rgba(QColor::fromRgba(kChipFill))));
}

QColor symbolCloseColor()
{
    return QColor::fromRgba(kCaptionGrey);
}

// ---- The editor's command palette.

void stylePalettePanel(QFrame* panel)
{
    panel->setObjectName(QStringLiteral("commandPalettePanel"));
    panel->setStyleSheet(QStringLiteral(
        "#commandPalettePanel { background: white; border: 1px solid #E5E7EB; "
        "border-radius: 14px; } QListView { background: transparent; border: none; }"));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, 70));
    panel->setGraphicsEffect(shadow);
}

void stylePaletteSearch(QWidget* field)
{
    QFont f = field->font();
    f.setPixelSize(16);
    field->setFont(f);
    field->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; padding: 4px; }"));
}

void stylePaletteSortSegment(QAbstractButton* segment, const QString& icon, bool selected)
{
    segment->setIcon(makeIcon(icon, QColor(selected ? 0xFF2563EBu : 0xFF6B7280u), 16));
    segment->setIconSize(QSize(16, 16));
    if (selected) {
        auto* shadow = new QGraphicsDropShadowEffect(segment);
        shadow->setBlurRadius(6);
        shadow->setOffset(0, 1);
        shadow->setColor(QColor(0, 0, 0, 30));
        segment->setGraphicsEffect(shadow);
    } else {
        segment->setGraphicsEffect(nullptr);
    }
    segment->setStyleSheet(
        selected ? QStringLiteral("QToolButton { background: white; color: #2563EB; border: 1px "
                                  "solid #E5E7EB; border-radius: 8px; padding: 3px 8px; }")
                 : QStringLiteral("QToolButton { background: transparent; color: #6B7280; "
                                  "border: 1px solid transparent; border-radius: 8px; "
                                  "padding: 3px 8px; }"));
}

void stylePaletteFooterRow(QAbstractButton* row)
{
    row->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; text-align: left; "
        "padding: 10px 14px; color: #1F2430; } QPushButton:hover { background: #F3F4F6; }"));
}

void stylePaletteMuted(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: #6B7280;"));
}

void stylePaletteDivider(QFrame* line)
{
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E5E7EB; border: none;"));
}

void paintPaletteRow(QPainter& painter, const QRect& box, const PaletteRowPaint& row,
                     const QFont& base)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (row.selected)
        painter.fillRect(box, QColor(0xFFEFF6FFu));
    const QColor accent = QColor::fromRgba(row.color);
    QColor tint = accent;
    tint.setAlphaF(0.12);
    const QRectF square(box.left() + 14, box.top() + (box.height() - 30) / 2.0, 30, 30);
    QPainterPath path;
    path.addRoundedRect(square, 8, 8);
    painter.fillPath(path, tint);
    painter.setFont(iconFont(17));
    painter.setPen(accent);
    painter.drawText(square, Qt::AlignCenter, iconText(row.icon));

    int right = box.right() - 14;
    if (row.selected) {
        QFont f = base;
        f.setPixelSize(14);
        painter.setFont(f);
        painter.setPen(QColor(0xFF6B7280u));
        const QRect glyph(right - 18, box.top(), 18, box.height());
        painter.drawText(glyph, Qt::AlignCenter, QStringLiteral("\u21B5"));
        right -= 26;
    }
    if (!row.shortcut.isEmpty()) {
        QFont f = base;
        f.setPixelSize(11);
        painter.setFont(f);
        const int w = QFontMetrics(f).horizontalAdvance(row.shortcut) + 12;
        const QRectF chip(right - w, box.top() + (box.height() - 20) / 2.0, w, 20);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, 6, 6);
        painter.fillPath(chipPath, QColor(0xFFF3F4F6u));
        painter.setPen(QColor(0xFF6B7280u));
        painter.drawText(chip, Qt::AlignCenter, row.shortcut);
        right = int(chip.left()) - 8;
    }
    const int textLeft = int(square.right()) + 12;
    const int textWidth = std::max(0, right - textLeft);
    QFont titleFont = base;
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::Medium);
    QFont subFont = base;
    subFont.setPixelSize(12);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    const bool two = !row.subtitle.isEmpty();
    const int total = tm.height() + (two ? sm.height() : 0);
    int y = box.top() + (box.height() - total) / 2;
    painter.setFont(titleFont);
    painter.setPen(QColor(0xFF1F2430u));
    painter.drawText(QRect(textLeft, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     tm.elidedText(row.title, Qt::ElideRight, textWidth));
    if (two) {
        y += tm.height();
        painter.setFont(subFont);
        painter.setPen(QColor(0xFF6B7280u));
        painter.drawText(QRect(textLeft, y, textWidth, sm.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         sm.elidedText(row.subtitle, Qt::ElideRight, textWidth));
    }
    painter.restore();
}

// ---- The keyboard shortcuts sheet.

void styleShortcutsCard(QWidget* card)
{
    card->setObjectName(QStringLiteral("shortcutsCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral(
        "#shortcutsCard { background: white; border-radius: 18px; } "
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
}

void styleShortcutsHeader(QWidget* header)
{
    header->setObjectName(QStringLiteral("shortcutsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("#shortcutsHeader { background: #6D5BD0; border-top-left-radius: 18px; "
                       "border-top-right-radius: 18px; } QLabel { color: white; } "
                       "QToolButton { color: white; border: none; background: transparent; }"));
    for (QLabel* label : header->findChildren<QLabel*>(QStringLiteral("shortcutsTitle"))) {
        QFont f = label->font();
        f.setPixelSize(18);
        f.setWeight(QFont::ExtraBold);
        label->setFont(f);
    }
}

void styleShortcutsSection(QLabel* label)
{
    QFont f = label->font();
    f.setPixelSize(11);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #6B7280;"));
}

void styleShortcutsLabel(QLabel* label)
{
    QFont f = label->font();
    f.setPixelSize(14);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #1F2430;"));
}

void styleShortcutsNote(QLabel* label)
{
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #6B7280;"));
}

void styleShortcutsPlus(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: #C0C4CC;"));
}

void styleKeyCap(QLabel* cap)
{
    QFont f = cap->font();
    f.setPixelSize(13);
    f.setBold(true);
    cap->setFont(f);
    cap->setAlignment(Qt::AlignCenter);
    cap->setMinimumWidth(26);
    cap->setStyleSheet(QStringLiteral(
        "QLabel { color: #3A3F4B; background: #F7F8FA; border: 1px solid #D9DCE3; "
        "border-bottom: 2px solid #C9CDD6; border-radius: 7px; padding: 4px 8px; }"));
}

// ---- Export sheet

void styleExportSheetPanel(QWidget* panel)
{
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral(
        "#exportSheet { background: white; } "
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }"));
}

void styleExportSheetRow(QAbstractButton* row)
{
    row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                      "border-radius: 10px; text-align: left; } "
                                      "QPushButton:hover { background: %1; }")
                           .arg(rgba(QColor::fromRgba(kSectionFill))));
}

void styleExportSheetTexts(QLabel* icon, QLabel* title, QLabel* subtitle)
{
    icon->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(rgba(QColor::fromRgba(kDeepPurple))));
    title->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 15px; font-weight: 600; }")
                             .arg(rgba(QColor::fromRgba(kDarkGrey))));
    if (subtitle)
        subtitle->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 12px; }")
                                    .arg(rgba(QColor::fromRgba(kCaptionGrey))));
}

} // namespace tavora::notes
