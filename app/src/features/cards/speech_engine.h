#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace tavora::cards {

// Text-to-speech for pronunciation notes. Without a working engine on the system the
// fallback says so instead of speaking.
class SpeechEngine {
public:
    virtual ~SpeechEngine();
    virtual bool isAvailable() const = 0;
    // `finished` runs once when speaking ends, is stopped or fails.
    virtual void say(const QString& text, std::function<void()> finished) = 0;
    virtual void stop() = 0;
};

// The system's engine, or the fallback when none can speak.
std::unique_ptr<SpeechEngine> createSpeechEngine();

} // namespace tavora::cards
