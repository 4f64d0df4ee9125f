/*
 * Builds the editing tile for one card and writes each edit straight into the shared draft. Typing
 * updates the draft and reports the change but leaves the widgets alone. Changes of structure,
 * such as another mode, a removed option or a swap of sides, replace the whole content widget with
 * one built anew from the draft. Picking files, generating content, editing tables and importing
 * are handed to the callbacks in DraftActions. The screen width chooses between a row of labelled
 * buttons and compact menus.
 */
#include "card_draft_tile.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "attachment_chip.h"
#include "cards_look.h"
#include "src/shared/models/attachment_kinds.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/wrap_grid.h"

namespace tavora::cards {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The height is fixed to the given number of text lines plus 14 pixels, so longer text scrolls
// inside the field and does not stretch the tile.
QPlainTextEdit* textField(const QString& text, const QString& hint, int lines, QWidget* parent)
{
    auto* field = new QPlainTextEdit(text, parent);
    field->setPlaceholderText(hint);
    // Tab moves on to the next field and does not insert a tab character.
    field->setTabChangesFocus(true);
    const int lineHeight = field->fontMetrics().lineSpacing();
    field->setFixedHeight(lineHeight * lines + 14);
    return field;
}

QPushButton* button(const QString& icon, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // An empty icon name gives a button with text only.
    if (!icon.isEmpty())
        b->setIcon(makeIcon(icon, QColor::fromRgba(kCardsInk), 18));
    return b;
}

} // namespace

// Sums up what one side already holds, so that the row can decide which buttons to enable. The
// lookup matches the side exactly, so an attachment on both sides sets no flag.
AttachRowState AttachRowState::of(const CardDraft& draft, AttachmentSide side)
{
    AttachRowState state;
    for (qsizetype i : draft.attachmentIndicesFor(side)) {
        const AttachmentType type = draft.attachments[i].type;
        const AttachmentView view = attachmentKind(type).view;
        // The flags add up over the loop, so one matching attachment is enough to set each of
        // them.
        state.hasVisual |= view == AttachmentView::picture;
        state.hasAudio |= view == AttachmentView::sound;
        state.hasDiagram |= view == AttachmentView::diagram;
    }
    state.generating = draft.generatingImageSides.contains(side);
    return state;
}

CardDraftTile::CardDraftTile(std::shared_ptr<CardDraft> draft, DraftActions actions,
                             CardMedia media, QWidget* parent)
    : QFrame(parent), m_draft(std::move(draft)), m_actions(std::move(actions)),
      m_media(std::move(media))
{
    setObjectName(QStringLiteral("cardDraftTile"));
    styleCards(this, CardsStyle::draftTile);
    // This layout lives as long as the tile; rebuild() only exchanges the content widget inside it
    // and therefore needs the layout to exist first.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    rebuild();
}

void CardDraftTile::changed()
{
    if (m_actions.changed)
        m_actions.changed();
}

// The widgets are rebuilt before the callback runs, so whoever is notified finds the tile already
// matching the draft.
void CardDraftTile::changedAndRebuild()
{
    rebuild();
    changed();
}

// Rebuilds only when the width crosses one of the two limits. Resizing within the same range keeps
// the fields, and with them the cursor and focus. Both flags must be stored before rebuild(),
// which reads them.
void CardDraftTile::fitScreenWidth(int width)
{
    const bool wide = width >= kWideRow;
    const bool ankiRoom = width >= kAnkiImportRow;
    if (wide != m_wide || ankiRoom != m_ankiRoom) {
        m_wide = wide;
        m_ankiRoom = ankiRoom;
        rebuild();
    }
}

// Creates every field from the current draft, so the draft must be up to date before the call.
// Cursor position and focus in the old fields are lost, which is why plain typing does not come
// through here.
void CardDraftTile::rebuild()
{
    if (m_content) {
        // A rebuild often starts from the click of a button inside the old content. Deleting that
        // content at once would destroy the sender while its signal is still running, so it is
        // hidden now and deleted later by the event loop.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(caption(QStringLiteral("Question"), m_content));
    auto* question =
        textField(m_draft->question, QStringLiteral("Type your question…"), 3, m_content);
    question->setObjectName(QStringLiteral("questionField"));
    // Connected after the initial text is set, so filling the field does not report a change.
    connect(question, &QPlainTextEdit::textChanged, this, [this, question] {
        m_draft->question = question->toPlainText();
        changed();
    });
    layout->addWidget(question);
    layout->addWidget(attachmentRow(AttachmentSide::question));

    // Table mode shows no answer text, and reverse() would swap the question with that hidden
    // text.
    if (m_draft->mode != AnswerMode::table) {
        auto* reverse = button(QStringLiteral("repeat"), QStringLiteral("Reverse"), m_content);
        connect(reverse, &QPushButton::clicked, this, [this] {
            m_draft->reverse();
            changedAndRebuild();
        });
        layout->addWidget(reverse, 0, Qt::AlignLeft);
    }
    auto* divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    styleCards(divider, CardsStyle::draftDivider);
    layout->addWidget(divider);

    auto* answerHeader = new QHBoxLayout;
    answerHeader->addWidget(caption(QStringLiteral("Answer"), m_content));
    answerHeader->addStretch(1);
    // The group makes the checkable buttons exclusive, so exactly one mode appears chosen.
    auto* group = new QButtonGroup(m_content);
    for (AnswerMode mode : {AnswerMode::text, AnswerMode::mcq, AnswerMode::table}) {
        auto* segment = new QPushButton(answerModeLabel(mode), m_content);
        segment->setObjectName(QStringLiteral("mode") + answerModeLabel(mode));
        segment->setCheckable(true);
        segment->setChecked(m_draft->mode == mode);
        // The window's button style fills every button alike; the chosen mode must stand out.
        styleCards(segment, CardsStyle::toggle);
        group->addButton(segment);
        connect(segment, &QPushButton::clicked, this, [this, mode] {
            // setMode() comes first because it may add the empty correct answer, which the rebuild
            // then shows as a field.
            m_draft->setMode(mode);
            changedAndRebuild();
        });
        answerHeader->addWidget(segment);
    }
    layout->addLayout(answerHeader);
    layout->addWidget(answerArea());

    // The Anki button needs both its callback and enough width, while the CSV button needs only
    // its callback. With neither to show, the row is left out.
    if (m_actions.importCsv || (m_actions.importAnki && m_ankiRoom)) {
        auto* imports = new QHBoxLayout;
        if (m_actions.importCsv) {
            auto* excel = new QPushButton(QStringLiteral("Turn Excel into flashcards"), m_content);
            excel->setObjectName(QStringLiteral("importCsv"));
            // The button exists only when the callback was set, so it is called here without
            // another check.
            connect(excel, &QPushButton::clicked, this, [this] { m_actions.importCsv(); });
            imports->addWidget(excel);
        }
        if (m_actions.importAnki && m_ankiRoom) {
            auto* anki = new QPushButton(QStringLiteral("Import Anki deck"), m_content);
            anki->setObjectName(QStringLiteral("importAnki"));
            connect(anki, &QPushButton::clicked, this, [this] { m_actions.importAnki(); });
            imports->addWidget(anki);
        }
        imports->addStretch(1);
        layout->addLayout(imports);
    }

    m_layout->addWidget(m_content);
}

// Shows only the fields of the current mode. What was entered under the other modes stays in the
// draft and reappears when the user switches back.
QWidget* CardDraftTile::answerArea()
{
    auto* area = new QWidget(m_content);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    switch (m_draft->mode) {
    case AnswerMode::text: {
        auto* answer = textField(m_draft->answer, QStringLiteral("Type your answer…"), 4, area);
        answer->setObjectName(QStringLiteral("answerField"));
        connect(answer, &QPlainTextEdit::textChanged, this, [this, answer] {
            m_draft->answer = answer->toPlainText();
            changed();
        });
        layout->addWidget(answer);
        // Only text mode has a row for the answer side; the question row is there in every mode.
        layout->addWidget(attachmentRow(AttachmentSide::answer));
        break;
    }
    case AnswerMode::mcq: {
        for (qsizetype i = 0; i < m_draft->options.size(); ++i) {
            auto* row = new QHBoxLayout;
            // Labels count from 1 and the first row is the correct answer, so index 1 reads
            // "Option 2".
            auto* label = new QLabel(i == 0 ? QStringLiteral("Correct answer")
                                            : QStringLiteral("Option ") + QString::number(i + 1),
                                     area);
            label->setMinimumWidth(110);
            if (i == 0)
                styleCards(label, CardsStyle::savedNote);
            row->addWidget(label);
            auto* field = new QLineEdit(m_draft->options[i], area);
            // Object names count from 0, so the field labelled "Option 2" is named option1.
            field->setObjectName(QStringLiteral("option%1").arg(i));
            connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                // The index was fixed when the row was built, and the draft is shared, so the list
                // may have become shorter since then.
                if (i < m_draft->options.size())
                    m_draft->options[i] = text;
                changed();
            });
            row->addWidget(field, 1);
            auto* remove = new QToolButton(area);
            remove->setText(QStringLiteral("✕"));
            remove->setToolTip(QStringLiteral("Remove option"));
            connect(remove, &QToolButton::clicked, this, [this, i] {
                // Removing an option shifts the ones after it, which leaves the indices held by
                // their rows out of date. The rebuild gives every row a fresh index. Removing the
                // first row turns the next option into the correct answer.
                m_draft->removeOption(i);
                changedAndRebuild();
            });
            row->addWidget(remove);
            layout->addLayout(row);
        }
        auto* buttons = new QHBoxLayout;
        auto* add = button(QStringLiteral("add"), QStringLiteral("Add option"), area);
        connect(add, &QPushButton::clicked, this, [this] {
            m_draft->addOption();
            changedAndRebuild();
        });
        auto* fill = button(QStringLiteral("auto_awesome"), QStringLiteral("Fill with AI"), area);
        // Passes the draft on without rebuilding or reporting a change here.
        connect(fill, &QPushButton::clicked, this, [this] {
            if (m_actions.fillMcqWithAi)
                m_actions.fillMcqWithAi(*m_draft);
        });
        buttons->addWidget(add);
        buttons->addWidget(fill);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        break;
    }
    case AnswerMode::table: {
        auto* buttons = new QHBoxLayout;
        // Adding and editing go through the same callback; what differs is whether the draft
        // already has a table.
        if (!m_draft->table) {
            auto* add = button(QStringLiteral("table_view"), QStringLiteral("Add table"), area);
            connect(add, &QPushButton::clicked, this, [this] {
                if (m_actions.editTable)
                    m_actions.editTable(*m_draft);
            });
            buttons->addWidget(add);
        } else {
            layout->addWidget(new QLabel(QStringLiteral("Table: %1 rows × %2 columns")
                                             .arg(m_draft->table->rows)
                                             .arg(m_draft->table->cols),
                                         area));
            auto* edit = button(QStringLiteral("edit"), QStringLiteral("Edit table"), area);
            connect(edit, &QPushButton::clicked, this, [this] {
                if (m_actions.editTable)
                    m_actions.editTable(*m_draft);
            });
            auto* remove = button(QStringLiteral("delete"), QStringLiteral("Remove table"), area);
            connect(remove, &QPushButton::clicked, this, [this] {
                // The mode stays at table, so the rebuild offers "Add table" again and the draft
                // is incomplete until a table is set.
                m_draft->table.reset();
                changedAndRebuild();
            });
            buttons->addWidget(edit);
            buttons->addWidget(remove);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
        break;
    }
    }
    return area;
}

// Stacks the chips of one side above the buttons that add more. The button states come from the
// draft at build time, so they change only with a rebuild.
QWidget* CardDraftTile::attachmentRow(AttachmentSide side)
{
    auto* row = new QWidget(m_content);
    row->setObjectName(side == AttachmentSide::question ? QStringLiteral("questionAttachments")
                                                        : QStringLiteral("answerAttachments"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const AttachRowState state = AttachRowState::of(*m_draft, side);

    const QList<qsizetype> indices = m_draft->attachmentIndicesFor(side);
    // A running generation is reason enough to show the chip area, even when the side has no
    // attachment yet.
    if (!indices.isEmpty() || state.generating) {
        auto* chips = new QWidget(row);
        auto* flow = new WrapLayout(chips, 8, 8);
        for (qsizetype index : indices) {
            // The remove handler keeps a copy of the attachment, not its index, because indices
            // shift. Once the first of three is removed, the second moves from index 1 to 0.
            const CardAttachment attachment = m_draft->attachments[index];
            flow->addWidget(new AttachmentChip(
                attachment, m_media,
                [this, attachment] {
                    // Looks the attachment up by equality, so of two equal ones the first is
                    // removed. If it is already gone the result is -1 and the list stays as it is.
                    const qsizetype at = m_draft->attachments.indexOf(attachment);
                    if (at >= 0)
                        m_draft->attachments.removeAt(at);
                    // The handler is called from the chip that the rebuild will discard. Queuing
                    // lets it return first, and the call is dropped if the tile is destroyed
                    // before it runs. The attachment has already left the draft by then; only the
                    // redraw and the report wait.
                    QMetaObject::invokeMethod(this, &CardDraftTile::changedAndRebuild,
                                              Qt::QueuedConnection);
                },
                chips));
        }
        if (state.generating) {
            auto* generating = new QLabel(QStringLiteral("Generating…"), chips);
            generating->setFixedSize(80, 80);
            generating->setAlignment(Qt::AlignCenter);
            styleCards(generating, CardsStyle::generating);
            flow->addWidget(generating);
        }
        layout->addWidget(chips);
    }

    auto* buttons = new QWidget(row);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    // Wraps an action that takes the draft and a side into a handler without arguments. The action
    // is copied into the handler, and an empty one makes the click do nothing.
    auto act = [this, side](auto&& action) {
        return [this, side, action] {
            if (action)
                action(*m_draft, side);
        };
    };
    // pickFile also needs the attachment type, so the two file handlers are written out and not
    // made by act().
    auto pickImage = [this, side] {
        if (m_actions.pickFile)
            m_actions.pickFile(*m_draft, AttachmentType::image, side);
    };
    auto pickAudio = [this, side] {
        if (m_actions.pickFile)
            m_actions.pickFile(*m_draft, AttachmentType::audio, side);
    };
    if (m_wide) {
        struct Entry {
            QString icon, text;
            bool enabled;
            std::function<void()> run;
        };
        // Both image entries share one condition and both audio entries another, so a side that
        // may not take an image disables picking and generating together.
        const QList<Entry> entries = {
            {QStringLiteral("image"), QStringLiteral("Add image"), state.imageEnabled(), pickImage},
            {QStringLiteral("auto_awesome"),
             state.generating ? QStringLiteral("Generating…") : QStringLiteral("AI image"),
             state.imageEnabled(), act(m_actions.generateImage)},
            {QStringLiteral("audiotrack"), QStringLiteral("Add audio"), state.audioEnabled(),
             pickAudio},
            {QStringLiteral("record_voice_over"), QStringLiteral("Generate audio"),
             state.audioEnabled(), act(m_actions.generatePronunciation)},
            {QStringLiteral("gesture"), QStringLiteral("Add drawing"), state.drawingEnabled(),
             act(m_actions.pickDrawing)},
            {QStringLiteral("account_tree"), QStringLiteral("Add diagram"), state.diagramEnabled(),
             act(m_actions.pickDiagram)},
        };
        for (const Entry& entry : entries) {
            auto* b = button(entry.icon, entry.text, buttons);
            b->setEnabled(entry.enabled);
            // The connection keeps its own copy of the handler, so it goes on working after this
            // local list is gone.
            connect(b, &QPushButton::clicked, this, entry.run);
            buttonLayout->addWidget(b);
        }
        buttonLayout->addStretch(1);
    } else {
        // On narrow screens the six actions fold into three icon buttons, each opening a menu of
        // two.
        auto compact = [&](const QString& icon, bool enabled,
                           QList<std::tuple<QString, bool, std::function<void()>>> items) {
            auto* b = new QToolButton(buttons);
            b->setIcon(makeIcon(icon, QColor::fromRgba(kCardsInk), 20));
            b->setEnabled(enabled);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // The button has no action of its own, so a press opens the menu at once.
            b->setPopupMode(QToolButton::InstantPopup);
            // setMenu() does not take ownership, so the button is made the parent and the menu
            // goes away with it on a rebuild.
            auto* menu = new QMenu(b);
            for (const auto& [text, itemEnabled, run] : items) {
                QAction* action = menu->addAction(text);
                action->setEnabled(itemEnabled);
                connect(action, &QAction::triggered, this, run);
            }
            b->setMenu(menu);
            // Equal stretch and the expanding size policy divide the row evenly among the three
            // buttons.
            buttonLayout->addWidget(b, 1);
        };
        compact(QStringLiteral("image"), state.imageEnabled(),
                {{QStringLiteral("Choose from library"), true, pickImage},
                 {QStringLiteral("Generate with AI"), true, act(m_actions.generateImage)}});
        compact(QStringLiteral("audiotrack"), state.audioEnabled(),
                {{QStringLiteral("Upload audio file"), true, pickAudio},
                 {QStringLiteral("Generate pronunciation"), true,
                  act(m_actions.generatePronunciation)}});
        // Drawing and diagram share this button, which is disabled once the side has a picture or
        // a diagram. The diagram entry also has its own condition, while the drawing entry relies
        // on the button alone.
        compact(QStringLiteral("gesture"), !state.hasVisual && !state.hasDiagram,
                {{QStringLiteral("Drawing"), true, act(m_actions.pickDrawing)},
                 {QStringLiteral("Diagram"), state.diagramEnabled(), act(m_actions.pickDiagram)}});
    }
    layout->addWidget(buttons);
    return row;
}

} // namespace tavora::cards
