#pragma once

#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace tavora::landing {

// The story's top bar: the brand mark (back to the first scene) and the account control,
// "Sign in" or, when the story was opened over another page, a close button.
class C6TopBar : public QWidget {
    Q_OBJECT
public:
    C6TopBar(bool withClose, bool withDownload, QWidget* parent = nullptr);

    QAbstractButton* brandMark() const { return m_brand; }
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* downloadButton() const { return m_download; }
    void setSideInset(int inset);

signals:
    void brandClicked();
    void signInClicked();
    void closeClicked();
    void downloadClicked();

private:
    QAbstractButton* m_brand = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_download = nullptr;
};

} // namespace tavora::landing
