#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "src/shared/models/flash_entities.h"
#include "src/shared/services/ai_results.h"

class QLabel;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;

namespace tavora {
class AiService;
}

namespace tavora::sets {

// Asks for a memory aid for every card of a set, one card after the other, and lists them as
// they arrive. Nothing is stored: closing the sheet discards them and stops the asking.
class MnemonicsSheet final : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        FlashCard card;
        MnemonicResult result;
    };

    MnemonicsSheet(AiService& ai, FlashSet set, QWidget* parent = nullptr);

    QCoro::Task<> run();

    bool isRunning() const { return m_running; }
    int processed() const { return m_processed; }
    const QList<Entry>& results() const { return m_results; }
    QString progressText() const;
    QLabel* progressLabel() const { return m_progressText; }
    QProgressBar* progressBar() const { return m_bar; }

    static QColor qualityColor(const QString& quality);
    static QString qualityLabel(const QString& quality);

private:
    void refresh();
    QWidget* resultRow(const Entry& entry, QWidget* parent);

    AiService& m_ai;
    FlashSet m_set;
    QList<Entry> m_results;
    bool m_running = false;
    int m_processed = 0;
    QString m_tier = QStringLiteral("standard");

    QLabel* m_progressText;
    QProgressBar* m_bar;
    QStackedLayout* m_stack;
    QVBoxLayout* m_rows;
};

// Opens the sheet over `anchor` and starts asking.
void showMnemonicsSheet(QWidget* anchor, AiService& ai, FlashSet set);

} // namespace tavora::sets
