/*
 * Builds the notes sheet in three stacked parts: a title bar with dots and "Save", a plain text
 * editor, and a hidden bar that asks about unsaved changes. Saving emits the editor's text and
 * accepts the dialog. Closing runs through the overridden reject(), which compares the editor with
 * the text given at construction and either closes or shows the question. The discard button goes
 * straight to the base class, so it is not asked again.
 */
#include "text_block_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mindmap_canvas_look.h"

namespace tavora::mindmaps {

namespace {

class Dot : public QAbstractButton {
public:
    Dot(QRgb colour, QWidget* parent) : QAbstractButton(parent), m_colour(colour)
    {
        setFixedSize(12, 12);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so the dot must draw itself. The ellipse
    // fills the fixed 12 by 12 square, which makes it a circle.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_colour));
        p.drawEllipse(rect());
    }

private:
    QRgb m_colour;
};

} // namespace

TextBlockDialog::TextBlockDialog(const QString& nodeDisplayText, const QString& text,
                                 QWidget* parent)
    : QDialog(parent), m_initial(text)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Notes — ") + nodeDisplayText);
    if (parent) {
        // Sized from the parent's top-level window, with a lower bound: a 1280 by 800 window gives
        // 1120 by 680, while 400 by 300 gives the minimum of 320 by 240.
        const QSize area = parent->window()->size();
        resize(std::max(320, area.width() - 160), std::max(240, area.height() - 120));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("textBlockTitleBar"));
    // A plain QWidget does not paint its palette's Window colour unless auto fill is on.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgba(look::kTextBlockTitleBar));
    bar->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 8, 12, 8);
    auto* close = new Dot(look::kTextBlockCloseDot, bar);
    close->setObjectName(QStringLiteral("textBlockClose"));
    close->setToolTip(QStringLiteral("Close"));
    barLayout->addWidget(close);
    barLayout->addWidget(new Dot(look::kTextBlockIdleDot, bar));
    barLayout->addWidget(new Dot(look::kTextBlockIdleDot, bar));
    auto* title = new QLabel(bar);
    // Node text is user content; as plain text, markup in it shows literally instead of being
    // rendered.
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("textBlockTitle"));
    // Cuts to 200 units first, then simplified() turns line breaks and runs of spaces into single
    // spaces, so the title stays on one line.
    title->setText(QStringLiteral("Notes — ") + nodeDisplayText.left(200).simplified());
    title->setMinimumWidth(40);
    // Ignored drops the label's size hint, so a long title cannot push the dialog wider; the
    // minimum of 40 keeps some of it visible.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barLayout->addWidget(title, 1);
    auto* save = new QPushButton(QStringLiteral("Save"), bar);
    save->setObjectName(QStringLiteral("textBlockSave"));
    barLayout->addWidget(save);
    layout->addWidget(bar);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("textBlockEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setPlaceholderText(
        QStringLiteral("Write notes, details, or any long-form text here…"));
    m_editor->setPlainText(text);
    QFont font = m_editor->font();
    font.setPixelSize(14);
    m_editor->setFont(font);
    m_editor->document()->setDocumentMargin(16);
    layout->addWidget(m_editor, 1);
    m_editor->setFocus();

    m_discardBar = new QWidget(this);
    m_discardBar->setObjectName(QStringLiteral("textBlockDiscardBar"));
    auto* discardLayout = new QHBoxLayout(m_discardBar);
    discardLayout->setContentsMargins(16, 8, 16, 8);
    auto* question = new QLabel(QStringLiteral("Discard the changes to this text?"), m_discardBar);
    discardLayout->addWidget(question, 1);
    auto* keep = new QPushButton(QStringLiteral("Keep editing"), m_discardBar);
    keep->setObjectName(QStringLiteral("textBlockKeepEditing"));
    auto* discard = new QPushButton(QStringLiteral("Discard"), m_discardBar);
    discard->setObjectName(QStringLiteral("textBlockDiscard"));
    discardLayout->addWidget(keep);
    discardLayout->addWidget(discard);
    m_discardBar->hide();
    layout->addWidget(m_discardBar);
    connect(keep, &QPushButton::clicked, this, [this] {
        m_discardBar->hide();
        m_editor->setFocus();
    });
    // The qualified call skips the override below. A plain reject() would also close here, but
    // just because the question bar happens to be visible.
    connect(discard, &QPushButton::clicked, this, [this] { QDialog::reject(); });

    // The slot is named through QDialog, but reject() is virtual, so the close dot still reaches
    // the override and its question.
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        // The text is emitted before accept(), so directly connected receivers run while the
        // dialog is still open.
        emit saved(m_editor->toPlainText());
        accept();
    });
}

void TextBlockDialog::reject()
{
    // A stray Escape or close must not cost the user what they typed.
    if (m_editor->toPlainText() == m_initial || m_discardBar->isVisible()) {
        // Reached with unchanged text, or on a second close attempt while the question is showing:
        // pressing Escape twice therefore drops the changes. "Keep editing" hides the bar, so the
        // next attempt asks again.
        QDialog::reject();
        return;
    }
    m_discardBar->show();
    // Focus goes to the button that keeps the text, so a Space pressed next does not discard it.
    m_discardBar->findChild<QPushButton*>(QStringLiteral("textBlockKeepEditing"))->setFocus();
}

QString TextBlockDialog::text() const
{
    return m_editor->toPlainText();
}

} // namespace tavora::mindmaps
