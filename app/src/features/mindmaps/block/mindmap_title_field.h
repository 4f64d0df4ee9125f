#pragma once

#include <QLineEdit>
#include <functional>

namespace tavora::mindmaps {

// A single-line field that edits a map's title in place: every change of its text goes to
// the owner's callback whole; a title from outside replaces the text only while the user is
// not typing in it.
class MapTitleField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr auto kHint = "Untitled mind map";

    MapTitleField(const QString& title, std::function<void(const QString&)> onChanged,
                  int pixelSize, int verticalSpace, QWidget* parent);

    // The owner's rebuild with the map's current title.
    void setTitle(const QString& title);

private:
    std::function<void(const QString&)> m_onChanged;
};

// The title line of a diagram block.
class DiagramTitleField : public MapTitleField {
    Q_OBJECT
public:
    DiagramTitleField(const QString& title, std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr)
        : MapTitleField(title, std::move(onChanged), 16, 4, parent)
    {
    }
};

// The title in the header of an embedded block's card.
class EditableMindMapTitle : public MapTitleField {
    Q_OBJECT
public:
    EditableMindMapTitle(const QString& title, std::function<void(const QString&)> onChanged,
                         QWidget* parent = nullptr)
        : MapTitleField(title, std::move(onChanged), 14, 0, parent)
    {
    }
};

} // namespace tavora::mindmaps
