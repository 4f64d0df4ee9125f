/*
 * Turns a press on a canvas line into a menu, then a dialog, then a change to the map. The hit
 * test supplies the line, which is reduced to a LineRef; the entries and dialogs carry copies of
 * it, since they run after the call that opened them has returned. The current values are read
 * through ConnectionActions when a dialog opens and written back through it on confirmation, after
 * which applied() is emitted. At most one menu and one dialog are kept open, and each deletes
 * itself on closing.
 */
#include "connection_menu.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "src/core/log.h"

namespace tavora::mindmaps {

using mindmap::ConnectionArrowStyle;
using mindmap::ConnectionLinePattern;

namespace {

// The order here is the order in the box. The value travels as item data, so rows can be moved
// without changing what is saved.
const std::array<std::pair<const char*, ConnectionArrowStyle>, 4> kArrowWords = {{
    {"Line (no arrow)", ConnectionArrowStyle::none},
    {"Arrow to right/top", ConnectionArrowStyle::forward},
    {"Arrow to left/bottom", ConnectionArrowStyle::backward},
    {"Double arrow", ConnectionArrowStyle::both},
}};
const std::array<std::pair<const char*, ConnectionLinePattern>, 3> kPatternWords = {{
    {"Solid line", ConnectionLinePattern::solid},
    {"Dashed ---", ConnectionLinePattern::dashed},
    {"Dotted ...", ConnectionLinePattern::dotted},
}};

// The row belongs to the dialog. `confirmOut` may be null when the caller has no need to enable or
// disable the confirming button.
QDialogButtonBox* buttonRow(QDialog* dialog, const QString& confirm, QPushButton** confirmOut)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // The button box only emits signals; without these two connections neither button would close
    // the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (confirmOut)
        *confirmOut = ok;
    return buttons;
}

// Both coordinates get one decimal, so (12.34, 5) reads "Offset(12.3, 5.0)".
QString pointText(QPointF p)
{
    return QStringLiteral("Offset(%1, %2)").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
}

} // namespace

TransformLinkDialog::TransformLinkDialog(TransformChoice initial, bool valueNames, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Transform link"));
    m_arrow = new QComboBox(this);
    // Whichever text is shown, the enum value is stored beside it as an int, and choice() reads
    // that back.
    for (const auto& [word, value] : kArrowWords)
        m_arrow->addItem(valueNames ? QString(mindmap::arrowStyleName(value))
                                    : QString::fromUtf8(word),
                         int(value));
    m_pattern = new QComboBox(this);
    for (const auto& [word, value] : kPatternWords)
        m_pattern->addItem(valueNames ? QString(mindmap::linePatternName(value))
                                      : QString::fromUtf8(word),
                           int(value));
    // The row is looked up by its stored value, not taken from the enum's number.
    m_arrow->setCurrentIndex(m_arrow->findData(int(initial.arrowStyle)));
    m_pattern->setCurrentIndex(m_pattern->findData(int(initial.linePattern)));
    m_label = new QLineEdit(initial.label, this);
    // Also shortens an initial label that is longer than the limit, as the text is already in the
    // field.
    m_label->setMaxLength(kMaxLabelChars);
    m_label->setPlaceholderText(QStringLiteral("No label"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Arrow direction"), m_arrow);
    form->addRow(QStringLiteral("Line style"), m_pattern);
    form->addRow(QStringLiteral("Label"), m_label);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttonRow(this, QStringLiteral("Save"), nullptr));
    // Emitted on acceptance only, while the fields still exist: deletion on close is deferred to
    // the event loop.
    connect(this, &QDialog::accepted, this, [this] { emit saved(choice()); });
}

TransformChoice TransformLinkDialog::choice() const
{
    return {ConnectionArrowStyle(m_arrow->currentData().toInt()),
            ConnectionLinePattern(m_pattern->currentData().toInt()), m_label->text()};
}

LinkColourDialog::LinkColourDialog(const QString& initial, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Link colour"));
    m_field = new QLineEdit(initial, this);
    // The limit applies to the initial text as well as to typing.
    m_field->setMaxLength(64);
    auto* label = new QLabel(QString::fromUtf8(look::kLinkColourFieldLabel), this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(m_field);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    // Fills m_apply, so it has to come before the first run of the check below.
    layout->addWidget(buttonRow(this, QStringLiteral("Apply"), &m_apply));
    // Only a colour the map can hold is taken.
    const auto check = [this] { m_apply->setEnabled(isAcceptedColourText(m_field->text())); };
    connect(m_field, &QLineEdit::textChanged, this, check);
    // textChanged reports later edits only, so the initial text is checked once by hand.
    check();
    connect(this, &QDialog::accepted, this, [this] {
        // Checked again because a disabled button does not stop accept() from being called in
        // another way; such a text closes the dialog without a signal.
        if (isAcceptedColourText(m_field->text()))
            emit applied(m_field->text());
    });
}

// The service is held by reference and must outlive this object, which the host widget owns as its
// QObject parent.
ConnectionMenu::ConnectionMenu(mindmap::MindMapService& service, HitTest hitTest, QWidget* host)
    : QObject(host), m_service(service), m_actions(service), m_hitTest(std::move(hitTest)),
      m_host(host)
{
}

void ConnectionMenu::showAt(QPointF canvasPoint, QPoint globalPosition)
{
    const ConnectionVisual* visual = m_hitTest(canvasPoint);
    if (!visual) {
        logPlain(QStringLiteral("[LINK] no connection hit at ") + pointText(canvasPoint));
        return;
    }
    logPlain(connectionHitLog(*visual));
    // The visual's pointer is not kept beyond this call; from here on the LineRef identifies the
    // line, even if the visuals are rebuilt while the menu is open.
    const LineRef line = LineRef::of(*visual);
    if (line.usesTreeMenu(m_service.data()))
        logPlain(QStringLiteral("[LINK] editing tree link ") + line.parentId.value_or("null") +
                 QStringLiteral("->") + line.childId.value_or("null"));
    // The old menu deletes itself on closing, and the QPointer then becomes null by itself.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(m_host);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTitle(kLinkActionsTitle);
    menu->addSection(kLinkActionsTitle);
    // Each entry opens its dialog after the menu has gone.
    const auto entry = [&](const QString& text, auto open) {
        // `open` is a pointer to one of the member functions below; it and the line are captured
        // by value because this function has returned by the time an entry is chosen.
        connect(menu->addAction(text), &QAction::triggered, this,
                [this, line, open] { (this->*open)(line); });
    };
    entry(kTransformEntry, &ConnectionMenu::openTransform);
    entry(kColourEntry, &ConnectionMenu::openColour);
    entry(kDeleteEntry, &ConnectionMenu::confirmRemove);
    m_menu = menu;
    // Unlike exec(), popup() returns at once.
    menu->popup(globalPosition);
}

// Callers connect their signals first and then hand the dialog over. One that is still open is
// closed before, which counts as rejecting it, so its change is not applied. open() does not wait
// for an answer, and the dialog deletes itself afterwards.
void ConnectionMenu::showDialog(QDialog* dialog)
{
    if (m_dialog)
        m_dialog->close();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    m_dialog = dialog;
    dialog->open();
}

void ConnectionMenu::openTransform(const LineRef& line)
{
    // The values are read now, not when the menu opened. Without any there is nothing to edit and
    // no dialog appears.
    const std::optional<TransformChoice> initial = m_actions.transformChoice(line);
    if (!initial)
        return;
    const bool tree = line.usesTreeMenu(m_service.data());
    auto* dialog = new TransformLinkDialog(*initial, tree, m_host);
    connect(dialog, &TransformLinkDialog::saved, this, [this, line](TransformChoice choice) {
        // The service is changed before the signal goes out, so listeners already see the new
        // state.
        m_actions.applyTransform(line, choice);
        emit applied();
    });
    showDialog(dialog);
}

void ConnectionMenu::openColour(const LineRef& line)
{
    // The same course as for the transform dialog, with the colour as text.
    const std::optional<QString> initial = m_actions.colourText(line);
    if (!initial)
        return;
    auto* dialog = new LinkColourDialog(*initial, m_host);
    connect(dialog, &LinkColourDialog::applied, this, [this, line](const QString& colour) {
        m_actions.applyColour(line, colour);
        emit applied();
    });
    showDialog(dialog);
}

void ConnectionMenu::confirmRemove(const LineRef& line)
{
    // Written when the question opens, so the entry records the request and not the removal.
    logPlain(removeLog(line));
    auto* box = new QMessageBox(m_host);
    box->setWindowTitle(QStringLiteral("Remove link?"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Do you want to remove this connection?"));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(QStringLiteral("Remove"), QMessageBox::AcceptRole);
    // Cancel also arrives here, so the button itself is compared; only the Remove button changes
    // the map.
    connect(box, &QMessageBox::buttonClicked, this, [this, line, remove](QAbstractButton* button) {
        if (button != remove)
            return;
        m_actions.remove(line);
        emit applied();
    });
    showDialog(box);
}

} // namespace tavora::mindmaps
