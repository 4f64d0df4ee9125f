#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace tavora::typing {

enum class Hand { left, right };
enum class Finger { pinky, ring, middle, indexFinger, thumb };
enum class OsVariant { windows, mac };
enum class LayoutId {
    qwerty,
    qwertyUk,
    azerty,
    qwertz,
    qwertzCh,
    qwertyEs,
    qwertyLatam,
    qwertyIt,
    qwertyPl,
    qwertyPt,
    qwertyBr,
    korean,
    arabic,
    hebrew,
};
inline constexpr int kLayoutIdCount = 14;

// "Hand.left", "Finger.indexFinger", "OsVariant.mac", "LayoutId.qwertz".
QString toString(Hand value);
QString toString(Finger value);
QString toString(OsVariant value);
QString toString(LayoutId value);

// The trainer's "setting_keyboard_os" value as a variant: "windows" picks the Windows variant
// (AltGr), "mac" the Mac one (Option). "auto" and any other value pick the variant of the
// desktop the App runs on: Linux keyboards type the third level with AltGr, as Windows does.
OsVariant osVariantForSetting(const QString& setting);

struct FingerId {
    Hand hand = Hand::left;
    Finger finger = Finger::pinky;

    bool operator==(const FingerId&) const = default;
};
size_t qHash(const FingerId& id, size_t seed = 0) noexcept;

// One key: what it types on each of its four levels and who presses it.
struct KeyCap {
    QString id;
    QString label;
    QString shift; // empty: none (a letter's capital is not written here)
    QString alt;   // AltGr on Windows, Option on Mac
    QString altShift;
    Hand hand = Hand::left;
    Finger finger = Finger::pinky;
    double width = 1;
    bool isModifier = false;

    FingerId fingerId() const { return {hand, finger}; }
    bool operator==(const KeyCap&) const = default;
};

// The key to press for a character, and the modifiers to hold.
struct KeyTarget {
    const KeyCap* key = nullptr; // owned by the layout
    bool shift = false;
    bool alt = false;
};

// An accented letter typed as a dead key followed by its base letter.
struct ComposeSeq {
    QString deadKeyId;
    bool shift = false;
    QString deadChar;
    QString base;

    bool operator==(const ComposeSeq&) const = default;
};

using KeyRow = QList<KeyCap>;

// A physical keyboard. Immutable; the indexes are built with it, so every lookup is one hash
// lookup. Pointers and references it hands out live as long as the layout.
class KeyboardLayout {
public:
    struct ComposeEntry {
        QString composed;
        ComposeSeq seq;
    };

    KeyboardLayout(QString name, QList<KeyRow> rows, QList<ComposeEntry> composeMap = {});
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // The instance for a layout and variant; built on first use, then shared (immutable).
    static const KeyboardLayout& forCourse(LayoutId id, OsVariant variant);
    // The Windows variant, the default where a layout has two.
    static const KeyboardLayout& byId(LayoutId id);

    const QString& name() const { return m_name; }
    const QList<KeyRow>& rows() const { return m_rows; }
    const QList<ComposeEntry>& composeMap() const { return m_compose; }
    const QList<const KeyCap*>& allKeys() const { return m_allKeys; }

    std::optional<KeyTarget> resolve(const QString& character) const;
    const KeyCap* keyById(const QString& id) const;
    std::optional<ComposeSeq> composeFor(const QString& character) const;
    std::optional<QString> compose(const QString& deadChar, const QString& base) const;
    const QSet<QString>& deadKeyIds() const { return m_deadKeyIds; }

private:
    void buildCharIndex();

    QString m_name;
    QList<KeyRow> m_rows;
    QList<ComposeEntry> m_compose;
    QList<const KeyCap*> m_allKeys;
    QHash<QString, const KeyCap*> m_byId;
    QHash<QString, KeyTarget> m_byChar;
    QHash<QString, qsizetype> m_composeByChar;
    QHash<QString, QString> m_composeForward;
    QSet<QString> m_deadKeyIds;
};

} // namespace tavora::typing
