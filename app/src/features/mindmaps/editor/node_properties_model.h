#pragma once

// The node properties panel without widgets: the three text fields, edited as the user sees
// them and written back once per edit, and the panel's other controls, each one service call.

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "src/features/mindmaps/canvas/rich_label.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmaps {

inline const QString kNodePropertiesHeading = QStringLiteral("Node Properties");
inline const QString kNodeNotFound = QStringLiteral("Node not found");
inline const QString kEmojiHint = QStringLiteral("\U0001F3AF");

// What a reader takes for one character: a flag or a skin-toned emoji is one.
inline constexpr int kMaxEmojiGraphemes = 2;
int graphemeCount(QStringView text);
// The first `count` graphemes of the text.
QString leadingGraphemes(const QString& text, int count);

// The swatches of both colour rows, in display order.
const QStringList& propertySwatches();
// "#RRGGBB" (more digits: the first six), opaque; anything else white.
QRgb storedColor(QStringView value);

inline constexpr int kMinPanelFontSize = 10;
inline constexpr int kMaxPanelFontSize = 24;
// The slider's place for a stored size: rounded and held to the slider's range.
int fontSliderValue(double stored);

class NodePropertiesModel {
public:
    NodePropertiesModel(mindmap::MindMapService* service, QString nodeId);

    mindmap::MindMapService* service() const { return m_service; }
    const QString& nodeId() const { return m_nodeId; }
    // None when the node is gone.
    const mindmap::MindMapNode* node() const;

    // Another node (or map): text still being typed goes to the node it was typed for first.
    void setNodeId(const QString& id);
    // A new service replaces the map; unsaved typing belonged to the old one.
    void setService(mindmap::MindMapService* service);

    // The fields' texts. The label is its display text: its character styling stays stored.
    const QString& labelText() const { return m_label; }
    const QString& notesText() const { return m_notes; }
    const QString& emojiText() const { return m_emoji; }

    // Typing. Nothing is written until the edit is committed (the field is left or Enter is
    // pressed), so one edit is one undo step. The emoji text comes back held to its limit.
    void editLabel(const QString& text) { m_label = text; }
    void editNotes(const QString& text) { m_notes = text; }
    QString editEmoji(const QString& text);
    // Each writes its field when it differs from the node's; true when it wrote.
    bool commitLabel();
    bool commitNotes();
    bool commitEmoji();
    void commitAll();
    bool hasPendingEdit() const;
    qsizetype notesBaseLength() const { return m_notesBase.size(); }
    // After the map changed elsewhere (undo, the canvas): fields without pending typing show
    // the node's values again.
    void reload();

    // The other controls: one service call each, none when the value is already there.
    bool setCompleted(bool on);
    bool setBackgroundColor(const QString& value);
    bool setTextColor(const QString& value);
    bool setFontSize(int size);
    bool setShape(mindmap::NodeShape shape);
    // Empty text adds nothing; a tag the node has is left as it is.
    bool addTag(const QString& tag);
    bool removeTag(const QString& tag);

private:
    void fill();
    bool updateStyle(const mindmap::NodeStyle::Changes& changes);

    // The map may go before the panel does.
    QPointer<mindmap::MindMapService> m_service;
    QString m_nodeId;
    QString m_label;
    QString m_notes;
    QString m_emoji;
    // The node's values when the fields were last filled: a field that still shows its base
    // holds no typing of the user's.
    QString m_labelBase;
    QString m_notesBase;
    QString m_emojiBase;
};

} // namespace tavora::mindmaps
