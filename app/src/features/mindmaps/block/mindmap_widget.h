#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

namespace tavora::mindmap {
class MindMapService;
}

namespace tavora::mindmaps {

class EditableMindMapTitle;
class MindMapPreview;

// The card of an embedded mind-map block: the editable title with an "Open in full editor"
// button, the map's picture and three counts. It shows the map as at its last rebuild.
class MindMapWidget : public QWidget {
    Q_OBJECT
public:
    // The service must outlive the card.
    MindMapWidget(const mindmap::MindMapService& service, double height,
                  std::function<void()> onOpenFullEditor,
                  std::function<void(const QString&)> onRename, QWidget* parent = nullptr);

    // Title, picture and counts from the service's current map.
    void rebuild();
    void setCardHeight(double height);
    // Room kept free at the header's end for a host's own controls over the card (8 by
    // default).
    void setHeaderEndSpace(int px);

    EditableMindMapTitle* titleField() const { return m_title; }
    QAbstractButton* openButton() const { return m_open; }
    MindMapPreview* preview() const { return m_preview; }
    // "3 nodes", "0 links", "75%".
    QStringList statTexts() const;

    static QString nodesText(const mindmap::MindMapService& service);
    static QString linksText(const mindmap::MindMapService& service);
    static QString completionText(const mindmap::MindMapService& service);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    QWidget* buildStat(const QString& icon, QLabel** text);

    const mindmap::MindMapService& m_service;
    std::function<void()> m_onOpenFullEditor;
    std::function<void(const QString&)> m_onRename;
    EditableMindMapTitle* m_title = nullptr;
    QAbstractButton* m_open = nullptr;
    MindMapPreview* m_preview = nullptr;
    QLabel* m_nodes = nullptr;
    QLabel* m_links = nullptr;
    QLabel* m_completion = nullptr;
};

} // namespace tavora::mindmaps
