#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace tavora::home {

// Loads the fonts the home and its first questions draw with, and draws a sample of their
// scripts once, one font per turn of the event loop. Finding a font and its fallbacks (CJK,
// the colour emoji, the icon font) costs milliseconds the first time, and that first time
// would otherwise fall into the turn that shows the library; the home runs this while its
// spinner shows.
class FontWarmup : public QObject {
    Q_OBJECT
public:
    // The fonts of `page`'s theme and its own font, at the sizes the home uses.
    explicit FontWarmup(QWidget* page);

    static QList<QFont> fontsFor(const QWidget* page);

    void start();
    // No more turns; what is loaded stays loaded.
    void stop();
    bool isRunning() const { return m_running; }
    qsizetype remaining() const
    {
        return m_fonts.size() - m_next + m_iconSizes.size() - m_nextIcon;
    }

private:
    void step();

    QPointer<QWidget> m_page;
    QList<QFont> m_fonts;
    QList<int> m_iconSizes;
    qsizetype m_next = 0;
    qsizetype m_nextIcon = 0;
    bool m_running = false;
};

} // namespace tavora::home
