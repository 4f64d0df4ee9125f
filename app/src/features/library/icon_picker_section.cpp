/*
 * Lets the user choose one optional icon through a text field and grids of checkable chips, and
 * keeps the chips in step with that value. Typing and chip clicks both end in report, which stores
 * the value, marks the matching chip and then calls the owner's handler. setValue is the way back
 * in: it stores and marks too, but calls nobody. The "iconValue" property on a chip is what its
 * mark is compared with, so every new chip needs it.
 */
#include "icon_picker_section.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "library_look.h"
#include "library_rules.h"
#include "src/core/text.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::library {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    styleLibraryWidget(label, LibrarySheet::caption);
    return label;
}

QIcon assetIcon(const QString& path)
{
    // The leading colon makes this a Qt resource path. A path that does not load gives a null
    // pixmap, and the chip then gets a grey placeholder glyph.
    QPixmap picture(u':' + path);
    if (picture.isNull())
        return makeIcon(u"image", QColor::fromRgba(kLibraryGrey500), 28);
    // Twice the 28 pixel icon size of the chip, so the picture stays sharp on a 2x screen.
    return QIcon(picture.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

QToolButton* IconPickerSection::makeChip(QWidget* parent, const QString& icon, bool picture)
{
    auto* chip = new QToolButton(parent);
    chip->setCheckable(true);
    chip->setProperty("iconValue", icon);
    chip->setAutoRaise(true);
    chip->setFixedSize(40, 40);
    if (picture) {
        chip->setIcon(assetIcon(icon));
        chip->setIconSize(QSize(28, 28));
        // The file name up to its first dot: "icons/cell.svg" gives "cell".
        chip->setToolTip(icon.section(u'/', -1).section(u'.', 0, 0));
    } else {
        QFont emojiFont = chip->font();
        emojiFont.setPixelSize(18);
        chip->setFont(emojiFont);
        chip->setText(icon);
    }
    return chip;
}

IconPickerSection::IconPickerSection(std::optional<QString> value, QStringList assets,
                                     ChangeHandler onChanged, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_onChanged(std::move(onChanged)),
      m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("iconPickerSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Icon"), this);
    styleLibraryWidget(title, LibrarySheet::semiBold);
    column->addWidget(title);
    m_field->setObjectName(QStringLiteral("iconEmojiField"));
    m_field->setPlaceholderText(QStringLiteral("Type any emoji…"));
    QFont big = m_field->font();
    big.setPixelSize(22);
    m_field->setFont(big);
    // A subject icon's path is not text to edit, so it shows only as a checked chip.
    if (m_value && !isAssetIcon(*m_value))
        m_field->setText(*m_value);
    // textEdited fires for the user's edits only, so the setText calls here and in pick do not
    // come back through this handler.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // At most eight characters, never cutting an emoji in two.
        if (graphemeCount(text) > kMaxEmojiLength) {
            const QSignalBlocker quiet(m_field);
            m_field->setText(graphemeLeft(text, kMaxEmojiLength));
        }
        // Read from the field, not from `text`, because the field may just have been shortened.
        // Blanks alone count as no icon.
        const QString trimmed = m_field->text().trimmed();
        report(trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
    });
    column->addWidget(m_field);
    const auto addChips = [&](const QStringList& icons, bool pictures) {
        auto* grid = new WrapGrid(this, 0, 6);
        for (const QString& icon : icons) {
            auto* chip = makeChip(grid, icon, pictures);
            connect(chip, &QToolButton::clicked, this, [this, icon] { pick(icon); });
            m_chips << chip;
            grid->addTile(chip);
        }
        column->addWidget(grid);
    };
    if (!assets.isEmpty()) {
        column->addWidget(caption(QStringLiteral("Subject icons"), this));
        addChips(assets, true);
    }
    column->addWidget(caption(QStringLiteral("Suggestions"), this));
    addChips(suggestedEmoji(), false);
    // Marks the starting value without going through report, so the handler is not called during
    // construction.
    refreshChips();
}

void IconPickerSection::pick(const QString& icon)
{
    if (isAssetIcon(icon))
        m_field->clear();
    else
        m_field->setText(icon);
    report(icon);
}

// Leaves the field's text alone and does not call the handler, so an owner can hand back a value
// it was just told about without starting a loop.
void IconPickerSection::setValue(const std::optional<QString>& value)
{
    m_value = value;
    refreshChips();
}

void IconPickerSection::report(const std::optional<QString>& value)
{
    m_value = value;
    refreshChips();
    // Called last, so a handler that reads value() or calls setValue finds the new state in place.
    if (m_onChanged)
        m_onChanged(value);
}

void IconPickerSection::refreshChips()
{
    // A click toggles a checkable button by itself. Setting every chip from the value undoes that,
    // so a second click on the chosen chip leaves it checked.
    for (QToolButton* chip : m_chips)
        chip->setChecked(m_value && chip->property("iconValue").toString() == *m_value);
}

} // namespace tavora::library
