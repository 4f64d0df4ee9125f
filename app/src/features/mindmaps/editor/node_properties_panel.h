#pragma once

// The side panel that edits the selected node field by field. Its text fields write when an
// edit ends (Enter, leaving the field, another node), so one edit is one undo step; its other
// controls write at once.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "node_properties_model.h"
#include "src/shared/widgets/dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace tavora::mindmaps {

class NodePropertiesPanel : public QWidget {
    Q_OBJECT
public:
    NodePropertiesPanel(mindmap::MindMapService* service, const QString& nodeId,
                        QWidget* parent = nullptr);
    ~NodePropertiesPanel() override;

    NodePropertiesModel& model() { return m_model; }
    void setNodeId(const QString& id);
    void setService(mindmap::MindMapService* service);
    // Writes text still being typed.
    void commitEdits();

    QLineEdit* labelField() const { return m_label; }
    QLineEdit* emojiField() const { return m_emoji; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QCheckBox* completedBox() const { return m_completed; }
    QSlider* fontSizeSlider() const { return m_fontSize; }
    QComboBox* shapeBox() const { return m_shape; }
    QToolButton* colourButton(bool text) const { return text ? m_textColour : m_background; }
    QWidget* tagsArea() const { return m_tags; }
    QToolButton* addTagButton() const { return m_addTag; }
    QLabel* notFoundLabel() const { return m_notFound; }
    // The open colour dialog, for tests; null when none.
    DialogCard* colourDialog() const { return m_colourDialog; }

signals:
    // After every edit that reached the map.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void render();
    void showFields();
    void afterEdit(bool wrote);
    void openColourDialog(bool text);
    void openAddTagDialog();

    NodePropertiesModel m_model;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_notFound = nullptr;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_emoji = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QCheckBox* m_completed = nullptr;
    QToolButton* m_background = nullptr;
    QToolButton* m_textColour = nullptr;
    QSlider* m_fontSize = nullptr;
    QLabel* m_fontSizeValue = nullptr;
    QComboBox* m_shape = nullptr;
    QWidget* m_tags = nullptr;
    QVBoxLayout* m_tagRows = nullptr;
    QToolButton* m_addTag = nullptr;
    QPointer<DialogCard> m_colourDialog;
    bool m_rendering = false;
    // The chips shown; the map changes on every step of a drag, the tags seldom.
    std::optional<QStringList> m_shownTags;
    std::optional<std::pair<QRgb, QRgb>> m_shownColours;
};

} // namespace tavora::mindmaps
