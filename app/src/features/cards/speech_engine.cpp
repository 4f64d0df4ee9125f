/*
 * Wraps QTextToSpeech behind SpeechEngine and turns its state changes into a single finished call
 * per utterance. createSpeechEngine() picks the real engine or a silent fallback that finishes at
 * once.
 */
#include "speech_engine.h"

#include <QTextToSpeech>

namespace tavora::cards {

namespace {

class UnavailableSpeech final : public SpeechEngine {
public:
    bool isAvailable() const override { return false; }
    void say(const QString&, std::function<void()> finished) override
    {
        if (finished)
            finished();
    }
    void stop() override {}
};

class QtSpeech final : public SpeechEngine {
public:
    explicit QtSpeech(std::unique_ptr<QTextToSpeech> engine) : m_engine(std::move(engine))
    {
        // Ready covers a normal end and Error a failure; both release the waiting callback.
        QObject::connect(m_engine.get(), &QTextToSpeech::stateChanged, m_engine.get(),
                         [this](QTextToSpeech::State state) {
                             if (state == QTextToSpeech::Ready || state == QTextToSpeech::Error)
                                 finish();
                         });
    }
    // A state change caused by this stop() can still reach finish(), so it runs while m_finished
    // exists.
    ~QtSpeech() override { m_engine->stop(); }

    bool isAvailable() const override { return m_engine->state() != QTextToSpeech::Error; }
    void say(const QString& text, std::function<void()> finished) override
    {
        // An utterance that is replaced still gets its finished call, before its callback is
        // overwritten.
        finish();
        m_finished = std::move(finished);
        m_engine->say(text);
    }
    void stop() override
    {
        m_engine->stop();
        finish();
    }

private:
    void finish()
    {
        // The member is emptied before the call, so a callback that leads back into finish() does
        // not run twice.
        if (m_finished)
            std::exchange(m_finished, {})();
    }

    std::unique_ptr<QTextToSpeech> m_engine;
    std::function<void()> m_finished;
};

} // namespace

SpeechEngine::~SpeechEngine() = default;

std::unique_ptr<SpeechEngine> createSpeechEngine()
{
    if (QTextToSpeech::availableEngines().isEmpty())
        return std::make_unique<UnavailableSpeech>();
    auto engine = std::make_unique<QTextToSpeech>();
    if (engine->state() == QTextToSpeech::Error)
        return std::make_unique<UnavailableSpeech>();
    return std::make_unique<QtSpeech>(std::move(engine));
}

} // namespace tavora::cards
