#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "src/core/json.h"

namespace tavora {
class Clock;
} // namespace tavora

namespace tavora::notes {

// The notes editor's boolean settings in "app_settings.json" of the documents directory
// ("showBlockHandles", "floatKbTipShown", "appTutorialShown") and lists of texts. Never throws:
// failures are logged as "[Settings] read error: ..." or "[Settings] write error: ...".
class AppSettings {
public:
    AppSettings(Clock& clock, QString documentsDir);

    // The stored boolean; none when absent or not a boolean.
    std::optional<bool> getBool(const QString& key) const;
    // Stores it; a file that could not be read is kept aside first, not overwritten. Returns
    // whether it was stored.
    bool setBool(const QString& key, bool value);
    // The stored list of texts; empty when absent or not a list of texts. At most
    // kMaxListSize entries are read.
    QStringList getStringList(const QString& key) const;
    bool setStringList(const QString& key, const QStringList& value);
    static constexpr int kMaxListSize = 256;

    QString filePath() const;

private:
    // The object; empty when there is no file or it cannot be read. `unreadable` tells which.
    Json read(bool* unreadable) const;
    bool store(const QString& key, Json value);

    Clock& m_clock;
    QString m_documentsDir;
};

} // namespace tavora::notes
