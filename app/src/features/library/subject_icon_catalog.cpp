/*
 * Reads the subject pictures compiled into the Qt resources on first use and keeps one list per
 * caller, where the flag passed to subjectIconPaths tells the editors' list from the picker's.
 */
#include "subject_icon_catalog.h"

#include <QDirIterator>

#include "library_rules.h"

namespace tavora::library {

QStringList SubjectIconCatalog::resourcePaths()
{
    QStringList paths;
    QDirIterator it(QStringLiteral(":/lib/assets/subject_icons"), QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next().mid(2); // without ":/"
    return paths;
}

const QStringList& SubjectIconCatalog::editorIcons()
{
    // The returned reference points into this object, so it must not be kept longer than the
    // catalog.
    if (!m_editorIcons)
        m_editorIcons = subjectIconPaths(resourcePaths(), true);
    return *m_editorIcons;
}

const QStringList& SubjectIconCatalog::pickerIcons()
{
    if (!m_pickerIcons)
        m_pickerIcons = subjectIconPaths(resourcePaths(), false);
    return *m_pickerIcons;
}

} // namespace tavora::library
