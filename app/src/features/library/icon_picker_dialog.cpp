/*
 * Lets the user type an emoji or pick an icon chip, and reports the choice, a removal or a cancel.
 * Typing and chips both end in select, which holds the one current selection and keeps the chips
 * and the "Set" button in step with it. The buttons close the dialog with a small map, or with an
 * empty value for cancel, and resultOf translates that into the result the awaiting caller gets.
 */
#include "icon_picker_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "icon_picker_section.h"
#include "library_look.h"
#include "library_rules.h"
#include "src/core/text.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::library {

namespace {

// The constructor's buttons write these keys and resultOf reads them; they are the whole agreement
// between the two.
const QString kClearedKey = QStringLiteral("cleared");
const QString kValueKey = QStringLiteral("value");

QLabel* pickerCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    styleLibraryWidget(label, LibrarySheet::caption);
    return label;
}

} // namespace

IconPickerDialog::IconPickerDialog(QWidget* anchor, std::optional<QString> current,
                                   const QString& title, QStringList assets)
    : DialogCard(anchor, title, QString()), m_selected(current), m_field(new QLineEdit)
{
    setObjectName(QStringLiteral("iconPickerDialog"));
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The field is created in the initializer list, before its container exists, so it gets its
    // parent here.
    m_field->setParent(content);
    m_field->setObjectName(QStringLiteral("iconPickerEmojiField"));
    m_field->setPlaceholderText(QStringLiteral("Type any emoji…"));
    QFont big = m_field->font();
    big.setPixelSize(22);
    m_field->setFont(big);
    // An asset icon is not text to edit, so the field stays empty and only the chip shows the
    // selection.
    if (current && !isAssetIcon(*current))
        m_field->setText(*current);
    // textEdited fires for the user's typing but not for setText, so filling the field from the
    // code does not come back through here and change the selection.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // At most eight characters, never cutting an emoji in two.
        if (graphemeCount(text) > IconPickerSection::kMaxEmojiLength) {
            const QSignalBlocker quiet(m_field);
            m_field->setText(graphemeLeft(text, IconPickerSection::kMaxEmojiLength));
        }
        const QString trimmed = m_field->text().trimmed();
        // A field that is empty or holds only spaces means no selection, which turns "Set" off.
        select(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
    });
    column->addWidget(m_field);
    const auto addChips = [&](const QStringList& icons, bool pictures) {
        auto* grid = new WrapGrid(content, 0, 6);
        for (const QString& icon : icons) {
            auto* chip = IconPickerSection::makeChip(grid, icon, pictures);
            connect(chip, &QToolButton::clicked, this, [this, icon] { pick(icon); });
            m_chips << chip;
            grid->addTile(chip);
        }
        column->addWidget(grid);
    };
    column->addWidget(pickerCaption(QStringLiteral("Suggestions"), content));
    addChips(iconPickerEmoji(), false);
    if (!assets.isEmpty()) {
        column->addWidget(pickerCaption(QStringLiteral("Subject icons"), content));
        addChips(assets, true);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->setMinimumSize(kContentWidth + 12, 320);
    body()->addWidget(scroll);

    // Removing makes sense only when there is an icon to remove.
    if (current) {
        m_remove = addButton(QStringLiteral("Remove"), QVariantMap{{kClearedKey, true}}, false);
        m_remove->setObjectName(QStringLiteral("iconPickerRemove"));
        styleDangerTextButton(m_remove, Theme::of(anchor).palette.danger);
    }
    addButton(l10n(this)->cancel(), QVariant(), false);
    m_set = addButton(QStringLiteral("Set"), QVariant(), true);
    m_set->setObjectName(QStringLiteral("iconPickerSet"));
    // "Set" answers with the selection as it is when pressed.
    m_set->disconnect(this);
    connect(m_set, &QPushButton::clicked, this, [this] {
        if (m_selected)
            done(QVariantMap{{kValueKey, *m_selected}});
    });
    // Needs the chips and the "Set" button, so it comes after both have been created.
    select(m_selected);
}

// Keeps the field and the chips from contradicting each other: an asset empties the field, an
// emoji is written into it. select must be called explicitly, as changing the field from code does
// not trigger the typing handler.
void IconPickerDialog::pick(const QString& icon)
{
    if (isAssetIcon(icon))
        m_field->clear();
    else
        m_field->setText(icon);
    select(icon);
}

// Goes through all chips, so the earlier one is unchecked, and a second click on the selected chip
// leaves it checked. Typing an emoji that is also a suggestion checks its chip.
void IconPickerDialog::select(const std::optional<QString>& icon)
{
    m_selected = icon;
    for (QToolButton* chip : m_chips)
        chip->setChecked(m_selected && chip->property("iconValue").toString() == *m_selected);
    m_set->setEnabled(m_selected.has_value());
}

// "Remove" gives a result with cleared set and no value, and "Set" gives one with the value.
// Cancel answers with an empty QVariant, which becomes an empty map and so nullopt, meaning no
// change was asked for.
std::optional<IconPickResult> IconPickerDialog::resultOf(const QVariant& answer)
{
    const QVariantMap map = answer.toMap();
    if (map.value(kClearedKey).toBool())
        return IconPickResult{.value = std::nullopt, .cleared = true};
    if (map.contains(kValueKey))
        return IconPickResult{.value = map.value(kValueKey).toString(), .cleared = false};
    return std::nullopt;
}

QCoro::Task<std::optional<IconPickResult>> showIconPickerDialog(QWidget* anchor,
                                                                std::optional<QString> current,
                                                                QString title, QStringList assets)
{
    auto* dialog = new IconPickerDialog(anchor, std::move(current), title, std::move(assets));
    dialog->open();
    dialog->emojiField()->setFocus();
    const QVariant answer = co_await dialog->result();
    co_return IconPickerDialog::resultOf(answer);
}

} // namespace tavora::library
