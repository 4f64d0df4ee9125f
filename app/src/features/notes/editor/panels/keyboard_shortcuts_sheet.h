#pragma once

#include <QStringList>

#include "src/shared/widgets/modal_overlay.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace tavora::notes {

// The dialog that lists the editor's most useful key combinations in four sections, with the
// keys drawn as key caps. Its rows come from the editor's key bindings, so it shows exactly
// the keys that work here.
class KeyboardShortcutsSheet : public ModalOverlay {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 520;
    static constexpr int kMaxHeight = 640;

    explicit KeyboardShortcutsSheet(QWidget* anchor);

    // Each shown row as its label followed by its key caps, in order.
    QList<QStringList> shownRows() const { return m_rows; }
    // The section titles as shown.
    QStringList shownSections() const { return m_sections; }
    QLabel* note() const { return m_note; }
    QToolButton* closeButton() const { return m_close; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    QRect contentRect() const override;
    void layoutContent() override;

private:
    QWidget* m_card;
    QLabel* m_note;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QList<QStringList> m_rows;
    QStringList m_sections;
};

// Opens the sheet over the window of `anchor`.
KeyboardShortcutsSheet* openKeyboardShortcutsSheet(QWidget* anchor);

} // namespace tavora::notes
