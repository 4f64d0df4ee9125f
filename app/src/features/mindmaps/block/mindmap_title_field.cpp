/*
 * Sets up the one-line title editor and separates the user's edits from titles set by the owner.
 * Typing reaches the owner's callback, while setTitle() reports nothing back, so a rename that
 * leads to a rebuild does not trigger another rename.
 */
#include "mindmap_title_field.h"

#include "mindmap_block_look.h"

namespace tavora::mindmaps {

MapTitleField::MapTitleField(const QString& title, std::function<void(const QString&)> onChanged,
                             int pixelSize, int verticalSpace, QWidget* parent)
    : QLineEdit(title, parent), m_onChanged(std::move(onChanged))
{
    setPlaceholderText(QString::fromLatin1(kHint));
    styleMapTitleField(this);
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Bold);
    setFont(f);
    setTextMargins(0, verticalSpace, 0, verticalSpace);
    setAccessibleName(QStringLiteral("Mind map title"));
    // Only the user's typing is an edit; setTitle below is not.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_onChanged)
            m_onChanged(text);
    });
}

// Setting an equal text is skipped because setText() would still move the cursor and clear the
// undo history.
void MapTitleField::setTitle(const QString& title)
{
    if (hasFocus() || text() == title)
        return;
    setText(title);
}

} // namespace tavora::mindmaps
