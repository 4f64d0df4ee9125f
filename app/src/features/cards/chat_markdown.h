#pragma once

#include <QWidget>

namespace tavora::cards {

// An assistant reply with headings, bullets, bold and code spans, one line at a time.
class ChatMarkdown : public QWidget {
    Q_OBJECT
public:
    ChatMarkdown(const QString& text, double fontSize = 14, QWidget* parent = nullptr);
};

} // namespace tavora::cards
