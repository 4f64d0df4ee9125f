#pragma once

#include <QWidget>
#include <memory>

class QLabel;

namespace tavora::cards {

class SpeechEngine;

// A pronunciation note of plain text, spoken on request by its own engine.
class PronunciationTile : public QWidget {
    Q_OBJECT
public:
    PronunciationTile(const QString& text, std::unique_ptr<SpeechEngine> engine, bool isDark,
                      QWidget* parent = nullptr);
    ~PronunciationTile() override;

    bool isSpeaking() const { return m_speaking; }
    void toggleSpeak();

private:
    void refresh();

    QString m_text;
    std::unique_ptr<SpeechEngine> m_engine;
    bool m_speaking = false;
    QWidget* m_button;
};

} // namespace tavora::cards
