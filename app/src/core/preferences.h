#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavora {

// The key-value preferences store. Every engine makes its own over the same file; QSettings
// shares one in-memory copy per file within the process, so all windows see each write at
// once. Values keep their type across restarts; a getter of another type reads nothing.
class Preferences : public QObject {
    Q_OBJECT
public:
    explicit Preferences(const QString& filePath, QObject* parent = nullptr);
    ~Preferences() override;

    std::optional<QString> getString(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    // Each write reaches the file before it returns; false when the file cannot be written.
    bool setString(const QString& key, const QString& value);
    bool setInt(const QString& key, qint64 value);
    bool setDouble(const QString& key, double value);
    bool setBool(const QString& key, bool value);
    bool setStringList(const QString& key, const QStringList& value);
    bool remove(const QString& key);

    bool contains(const QString& key) const;
    QStringList keys() const;
    const QString& filePath() const { return m_filePath; }

signals:
    void changed(const QString& key);

private:
    std::optional<QString> raw(const QString& key, QChar type) const;
    bool write(const QString& key, const QString& encoded);

    QString m_filePath;
    mutable QSettings m_settings;
};

} // namespace tavora
