#include "keyboard_shortcuts_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "panels_look.h"
#include "src/features/notes/editor/editor_commands.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes {

namespace {

constexpr int kInset = 24;

} // namespace

KeyboardShortcutsSheet::KeyboardShortcutsSheet(QWidget* anchor)
    : ModalOverlay(anchor), m_card(new QWidget(this))
{
    setObjectName(QStringLiteral("keyboardShortcutsSheet"));
    styleShortcutsCard(m_card);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);

    auto* header = new QWidget(m_card);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 14, 10, 14);
    headerRow->setSpacing(10);
    auto* icon = new QLabel(iconText(u"keyboard"), header);
    icon->setFont(iconFont(22));
    headerRow->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Keyboard shortcuts"), header);
    title->setObjectName(QStringLiteral("shortcutsTitle"));
    headerRow->addWidget(title, 1);
    m_close = new QToolButton(header);
    m_close->setObjectName(QStringLiteral("shortcutsClose"));
    m_close->setText(iconText(u"close"));
    m_close->setFont(iconFont(20));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, [this] { dismiss(); });
    headerRow->addWidget(m_close);
    styleShortcutsHeader(header);
    column->addWidget(header);

    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(18, 10, 18, 4);
    noteRow->setSpacing(6);
    auto* info = new QLabel(iconText(u"info"), m_card);
    info->setFont(iconFont(14));
    styleShortcutsNote(info);
    noteRow->addWidget(info);
    // Keys are shown as pressed on this system; Mac users read Ctrl as their Command key.
    m_note = new QLabel(QStringLiteral("On Mac, use \u2318 where you see Ctrl."), m_card);
    m_note->setObjectName(QStringLiteral("shortcutsNote"));
    styleShortcutsNote(m_note);
    noteRow->addWidget(m_note, 1);
    column->addLayout(noteRow);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setObjectName(QStringLiteral("shortcutsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(18, 0, 18, 0);
    rows->setSpacing(0);
    QString section;
    for (const ShortcutSheetRow& sc : shortcutSheetRows()) {
        if (sc.section != section) {
            section = sc.section;
            rows->addSpacing(10);
            auto* heading = new QLabel(section.toUpper(), list);
            styleShortcutsSection(heading);
            rows->addWidget(heading);
            rows->addSpacing(6);
            m_sections << heading->text();
        }
        auto* line = new QWidget(list);
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 5, 0, 5);
        lineRow->setSpacing(4);
        auto* label = new QLabel(sc.label, line);
        styleShortcutsLabel(label);
        lineRow->addWidget(label, 1);
        QStringList shown{sc.label};
        const QStringList caps = editorKeyCaps(sc.keys);
        for (int i = 0; i < caps.size(); ++i) {
            if (i > 0) {
                auto* plus = new QLabel(QStringLiteral("+"), line);
                styleShortcutsPlus(plus);
                lineRow->addWidget(plus);
            }
            auto* cap = new QLabel(caps[i], line);
            styleKeyCap(cap);
            lineRow->addWidget(cap);
            shown << caps[i];
        }
        rows->addWidget(line);
        m_rows.append(shown);
    }
    rows->addStretch();
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);
}

QRect KeyboardShortcutsSheet::contentRect() const
{
    // The rows are taller than the cap; the list scrolls inside it.
    const int w = std::min(kMaxWidth, std::max(0, width() - 2 * kInset));
    const int h = std::min(kMaxHeight, std::max(0, height() - 2 * kInset));
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void KeyboardShortcutsSheet::layoutContent()
{
    m_card->setGeometry(contentRect());
}

KeyboardShortcutsSheet* openKeyboardShortcutsSheet(QWidget* anchor)
{
    auto* sheet = new KeyboardShortcutsSheet(anchor);
    sheet->open();
    return sheet;
}

} // namespace tavora::notes
