#pragma once

// The editor page's own modes without widgets: which nodes focus and test mode pick out, how
// test answers are judged, and the create-connection dialog's colours.

#include <QHash>
#include <QList>
#include <QRgb>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmaps {

// Link, focus and test mode as the page holds them; all start off with every page.
struct EditorModes {
    bool link = false;
    bool focus = false;
    bool test = false;
    std::optional<QString> linkSource;   // none whenever link mode is off
    QHash<QString, QString> testAnswers; // empty whenever test mode is off
};

// The selected node and its whole branch while focus or test mode is on and a node is
// selected; none otherwise (nothing is dimmed).
std::optional<QSet<QString>> focusedNodeIds(const mindmap::MindMapData& map,
                                            const std::optional<QString>& selected,
                                            const EditorModes& modes);
// The selected node's children, in their order, while test mode is on and the node exists;
// none otherwise.
std::optional<QStringList> testNodeIds(const mindmap::MindMapData& map,
                                       const std::optional<QString>& selected,
                                       const EditorModes& modes);

// An answer is right when it equals the label once both are trimmed and lower-cased.
bool answerMatches(const QString& answer, const QString& label);

struct VerifyRow {
    QString label;  // the visible label, or the id of a node that has gone
    QString answer; // "(no answer)" when none was given
    bool correct = false;
};
QList<VerifyRow> verifyRows(const mindmap::MindMapData& map, const QStringList& ids,
                            const QHash<QString, QString>& answers);

// "#RRGGBB" or "#AARRGGBB" (the first "#" optional); grey for anything else.
QRgb hexToColor(const QString& text);

} // namespace tavora::mindmaps
