/*
 * Builds a single page that shows the widget kit in three grid columns, each with a fixed
 * selection, text or state. All the work is done in the WidgetGallery constructor: it copies
 * fonts, colours and spacing out of the parent's theme, fills one vertical layout per column and
 * hands each to the grid. Pieces that open over other content are given a small frame inside the
 * page as their host, so they show up next to the rest instead of covering it. Nothing is kept in
 * members; Qt's parent links hold the widgets together, and the clock passed in goes to the two
 * pieces that show timed messages.
 */
#include "src/shared/widgets/gallery.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/frosted_panel.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/overlay_toast.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora {

namespace {

// A bordered stand-in for a window, so that overlays show inside the gallery.
class PreviewFrame final : public QWidget {
public:
    // The size is fixed at once, so code that runs right after construction can already rely on
    // rect(), as the page stack in the gallery does.
    PreviewFrame(QSize size, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(size);
        ModalOverlay::setOverlayHost(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& theme = Theme::of(this);
        QPainter p(this);
        p.fillRect(rect(), theme.palette.background);
        p.setPen(QPen(theme.palette.outline, 1));
        // A one pixel pen without antialiasing draws one pixel beyond the rectangle's width and
        // height. Taking one off each keeps the right and bottom edges visible: for a frame 380
        // wide the last line falls on x = 379.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A colour sample with its name below. The sample colour is copied when the swatch is made, while
// the outline and the caption colour are looked up at each paint, so a later change of theme
// reaches only those two.
class Swatch final : public QWidget {
public:
    Swatch(QColor color, QString name, QWidget* parent)
        : QWidget(parent), m_color(color), m_name(std::move(name))
    {
        setFixedSize(88, 56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& theme = Theme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme.palette.outline, 1));
        p.setBrush(m_color);
        // The half pixel offsets put the middle of the one pixel pen on pixel centres, which keeps
        // the antialiased outline crisp. With a width of 88 the box runs from 0.5 to 87.5, and
        // down to 32.5; the caption then takes the rows from 36 to 56.
        p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, 32), 8, 8);
        p.setPen(theme.palette.textMuted);
        p.setFont(theme.font(TextRole::Caption));
        p.drawText(QRect(0, 36, width(), 20), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    }

private:
    QColor m_color;
    QString m_name;
};

// The font is taken from the parent's theme once, at creation; the caller still has to place the
// label in a layout.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::of(parent).font(TextRole::Title, QFont::DemiBold));
    return label;
}

// Stacks a glyph over its own name. The glyph label holds a single character that has a picture
// only in the icon font, so it needs iconFont() while the caption keeps a text font. A name
// missing from the icon table would leave the upper label empty, but the names passed here come
// from that same table.
QWidget* iconTile(const QString& name, QWidget* parent)
{
    const auto& theme = Theme::of(parent);
    auto* tile = new QWidget(parent);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* glyph = new QLabel(iconText(name), tile);
    glyph->setFont(iconFont(24));
    glyph->setAlignment(Qt::AlignCenter);
    auto* caption = new QLabel(name, tile);
    caption->setFont(theme.font(TextRole::Caption));
    caption->setAlignment(Qt::AlignCenter);
    setTextTone(caption, TextTone::Muted);
    layout->addWidget(glyph);
    layout->addWidget(caption);
    return tile;
}

} // namespace

// The theme is read from the parent, and its fonts and spacing are copied into the children here.
// The parent therefore needs its theme applied before the gallery is built; applying it afterwards
// would not redo these values.
WidgetGallery::WidgetGallery(Clock& clock, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widgetGallery"));
    const auto& theme = Theme::of(parent);
    const auto& pal = theme.palette;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(theme.spacing.xl, theme.spacing.xl, theme.spacing.xl,
                             theme.spacing.xl);
    grid->setHorizontalSpacing(theme.spacing.xxl);
    grid->setVerticalSpacing(theme.spacing.l);

    // Left column: type, colours, icons, buttons, chips.
    auto* left = new QVBoxLayout;
    left->setSpacing(theme.spacing.m);
    // The sizes in these texts are plain words, not read from the theme, so they have to be edited
    // by hand when a role's size changes.
    const std::pair<TextRole, QString> roles[] = {
        {TextRole::Display, QStringLiteral("Display 28")},
        {TextRole::Headline, QStringLiteral("Headline 22")},
        {TextRole::Title, QStringLiteral("Title 18")},
        {TextRole::Body, QStringLiteral("Body 14: the quick brown fox jumps over the lazy dog")},
        {TextRole::Caption, QStringLiteral("Caption 12")},
    };
    for (const auto& [role, text] : roles) {
        auto* label = new QLabel(text, this);
        // The two running text roles are shown in normal weight and the three larger ones in
        // demi-bold.
        label->setFont(theme.font(role, role == TextRole::Body || role == TextRole::Caption
                                            ? QFont::Normal
                                            : QFont::DemiBold));
        left->addWidget(label);
    }
    auto* swatches = new WrapGrid(this, 0, theme.spacing.s);
    const std::pair<QColor, QString> colours[] = {
        {pal.primary, QStringLiteral("primary")},
        {pal.primaryStrong, QStringLiteral("strong")},
        {pal.primaryContainer, QStringLiteral("container")},
        {pal.background, QStringLiteral("background")},
        {pal.surfaceVariant, QStringLiteral("variant")},
        {pal.text, QStringLiteral("text")},
        {pal.danger, QStringLiteral("danger")},
        {pal.success, QStringLiteral("success")},
        {pal.warning, QStringLiteral("warning")},
    };
    for (const auto& [colour, name] : colours)
        swatches->addTile(new Swatch(colour, name, swatches));
    left->addWidget(swatches);

    left->addWidget(heading(QStringLiteral("Icons"), this));
    auto* icons = new WrapGrid(this, 96, theme.spacing.s);
    // The loop runs over the whole icon table, so a new entry there appears on this page with no
    // change here.
    for (const QString& name : iconNames())
        icons->addTile(iconTile(name, icons));
    left->addWidget(icons);

    left->addWidget(heading(QStringLiteral("Buttons and chips"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("Primary"), this));
    auto* flat = new QPushButton(QStringLiteral("Flat"), this);
    flat->setFlat(true);
    buttons->addWidget(flat);
    auto* danger = new QPushButton(QStringLiteral("Delete"), this);
    // This is a dynamic property, found only by its exact name: a misspelling would still compile
    // and set some other property.
    danger->setProperty("destructive", true);
    buttons->addWidget(danger);
    auto* disabled = new QPushButton(QStringLiteral("Disabled"), this);
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    buttons->addWidget(new IconButton(QStringLiteral("menu"), QStringLiteral("Menu"), this));
    buttons->addWidget(new IconButton(QStringLiteral("more_vert"), QStringLiteral("More"), this));
    buttons->addStretch();
    left->addLayout(buttons);
    auto* choice = new ChipGroup(ChipMode::Choice, this);
    // Only the first entry spells out std::pair. The list's element type is deduced from it, and
    // the bare braces after it are converted to that type.
    for (const auto& [text, icon] : {std::pair{QStringLiteral("Today"), QStringLiteral("today")},
                                     {QStringLiteral("Library"), QStringLiteral("folder")},
                                     {QStringLiteral("Search"), QStringLiteral("search")}})
        choice->addChip(text, icon);
    // The selection comes after the chips have been added, because it refers to them by number.
    choice->setSelection({0});
    left->addWidget(choice);
    auto* filter = new ChipGroup(ChipMode::Filter, this);
    for (const auto& text :
         {QStringLiteral("New"), QStringLiteral("Learning"), QStringLiteral("Due"),
          QStringLiteral("Mastered"), QStringLiteral("Starred")})
        filter->addChip(text);
    filter->setSelection({1, 2});
    left->addWidget(filter);
    left->addStretch();
    // The labels and buttons already belong to the gallery, so the column layout only positions
    // them. This call makes the grid the owner of the layout itself.
    grid->addLayout(left, 0, 0, 2, 1);

    // Middle column: a menu, a dialog, a page stack.
    auto* middle = new QVBoxLayout;
    middle->setSpacing(theme.spacing.m);
    middle->addWidget(heading(QStringLiteral("Menu"), this));
    auto* menu = new PopupMenu(this);
    menu->setWindowFlags(Qt::Widget); // embedded for the picture, not a popup
    menu->addItem(MenuItem{.text = QStringLiteral("Edit"), .iconName = QStringLiteral("edit")});
    menu->addItem(MenuItem{.text = QStringLiteral("Duplicate"),
                           .iconName = QStringLiteral("content_copy"),
                           .shortcutHint = QStringLiteral("Ctrl+D")});
    menu->addItem(MenuItem{
        .text = QStringLiteral("Share"), .iconName = QStringLiteral("share"), .enabled = false});
    menu->addSeparator();
    menu->addItem(MenuItem{.text = QStringLiteral("Delete"),
                           .iconName = QStringLiteral("delete"),
                           .destructive = true});
    // The size is frozen from the hint, so this has to follow the last addItem(); an entry added
    // later would not make the menu any taller.
    menu->setFixedSize(menu->sizeHint());
    middle->addWidget(menu);

    middle->addWidget(heading(QStringLiteral("Dialog"), this));
    auto* dialogFrame = new PreviewFrame(QSize(380, 250), this);
    middle->addWidget(dialogFrame);
    // Passing the frame rather than the gallery keeps the dialog within the 380 by 250 box.
    openConfirm(dialogFrame,
                ConfirmOptions{.title = QStringLiteral("Delete this set?"),
                               .message = QStringLiteral("Its 42 cards and their progress go too."),
                               .confirmLabel = QStringLiteral("Delete"),
                               .destructive = true});
    middle->addStretch();
    grid->addLayout(middle, 0, 1, 2, 1);

    // Right column: frosted glass, a sheet with a snack bar, a toast.
    auto* right = new QVBoxLayout;
    right->setSpacing(theme.spacing.m);
    right->addWidget(heading(QStringLiteral("Frosted panels"), this));
    auto* backdrop = new FrostedBackdrop(this);
    backdrop->setFixedSize(380, 200);
    auto* panelA = new FrostedPanel(backdrop);
    panelA->setGeometry(20, 24, 200, 120);
    auto* panelALabel = new QLabel(QStringLiteral("Streak: 12 days"), panelA);
    panelALabel->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    panelALabel->move(16, 16);
    auto* panelB = new FrostedPanel(backdrop);
    // The two panels overlap on purpose of their numbers: the first covers x 20 to 220 and y 24 to
    // 144, this one starts at 200, 90, so they share a patch of 20 by 54 pixels. As the later
    // sibling this one is drawn on top.
    panelB->setGeometry(200, 90, 160, 90);
    right->addWidget(backdrop);
    auto* toast = new OverlayToast(backdrop, clock);
    toast->showToast(QStringLiteral("Copied"), QStringLiteral("check"));

    right->addWidget(heading(QStringLiteral("Sheet and snack bar"), this));
    auto* sheetFrame = new PreviewFrame(QSize(380, 300), this);
    right->addWidget(sheetFrame);
    auto* stack = new PageStack(sheetFrame);
    // The frame has no layout, so the stack is placed by hand. One pixel is left free on each side
    // for the frame's outline, which makes the stack 378 by 298.
    stack->setGeometry(sheetFrame->rect().adjusted(1, 1, -1, -1));
    auto* page = new QLabel(QStringLiteral("  Page 1 of a page stack"), stack);
    page->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    page->setContentsMargins(0, 12, 0, 0);
    // With no transition asked for, the picture does not depend on how far an animation has run.
    stack->push(page, TransitionKind::None);
    // The body is filled first and has no parent until it is handed to the sheet below.
    auto* sheetBody = new QWidget;
    auto* sheetLayout = new QVBoxLayout(sheetBody);
    sheetLayout->setContentsMargins(theme.spacing.l, 0, theme.spacing.l, theme.spacing.l);
    auto* sheetTitle = new QLabel(QStringLiteral("Add to set"), sheetBody);
    sheetTitle->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    sheetLayout->addWidget(sheetTitle);
    sheetLayout->addWidget(new QLabel(QStringLiteral("Drag the handle: 50 % or 90 %"), sheetBody));
    sheetLayout->addStretch();
    auto* sheet = new Sheet(sheetFrame, sheetBody);
    // The stops are set before open(), so the sheet has them from the moment it opens.
    sheet->setSnapFractions({0.55, 0.9});
    sheet->open();
    auto* snacks = new SnackBarHost(sheetFrame, clock);
    snacks->showMessage(SnackBarMessage{.text = QStringLiteral("Card saved to Spanish › Verbs"),
                                        .actionLabel = QStringLiteral("Undo"),
                                        .persistent = true});
    right->addStretch();
    grid->addLayout(right, 0, 2, 2, 1);
    // The wrapping left column takes the spare width; the previews keep their own.
    grid->setColumnStretch(0, 1);
    // Column 0 is the only one with a stretch factor and so takes up extra width; this floor keeps
    // it from being squeezed in a narrow window.
    grid->setColumnMinimumWidth(0, 480);
}

} // namespace tavora
