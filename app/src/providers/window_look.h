#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace tavora {

struct HomeBackdropOption;

// What pages read of the window's design for their backdrops, without the rest of the
// window's state: the chosen backdrop, whether light text reads better over it, and a way to
// choose another. `changed` comes when the backdrop changes. Made by HomeState.
class WindowLook : public QObject {
    Q_OBJECT
public:
    WindowLook(const HomeBackdropOption& backdrop, std::function<void(const QString&)> select,
               QObject* parent = nullptr);

    const HomeBackdropOption& backdrop() const { return m_backdrop; }
    bool prefersLightForeground() const;
    QList<HomeBackdropOption> backdropOptions() const;
    void selectBackdrop(const QString& id);

signals:
    void changed();

private:
    const HomeBackdropOption& m_backdrop;
    std::function<void(const QString&)> m_select;
};

} // namespace tavora
