#pragma once

#include <QStringList>
#include <optional>

namespace tavora::library {

// The subject icons among the App's own resources ("lib/assets/subject_icons/..."), read
// once per engine and kept, also when the read found none.
class SubjectIconCatalog {
public:
    // With ".svg" pictures (the editors).
    const QStringList& editorIcons();
    // Without ".svg" pictures (the stand-alone icon picker).
    const QStringList& pickerIcons();

    // The resource paths below ":/lib/assets/subject_icons", as "lib/assets/..." names.
    static QStringList resourcePaths();

private:
    std::optional<QStringList> m_editorIcons;
    std::optional<QStringList> m_pickerIcons;
};

} // namespace tavora::library
