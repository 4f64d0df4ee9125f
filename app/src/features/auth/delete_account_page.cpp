/*
 * Builds a static page of instructions: an optional back button, the brand row, three numbered
 * steps, a card listing what is deleted, and a help paragraph. The constructor does all the work,
 * adding each block from top to bottom to one column inside a scroll area. Small helpers make the
 * styled labels, step rows and bullets, so that the wording stays together in the constructor.
 * After that the page holds no state, and its one possible action is the callback behind the back
 * button.
 */
#include "delete_account_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth_look.h"
#include "site_links.h"
#include "src/visual_helpers.h"

namespace tavora::auth {

namespace {

// Makes a wrapping label in the given look. Plain text is forced because QLabel otherwise guesses
// the format, and wording that looks like markup would be rendered as such.
QLabel* text(const QString& content, authlook::Sheet sheet, QWidget* parent)
{
    auto* label = new QLabel(content, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    authlook::style(label, sheet);
    return label;
}

// One numbered step: a badge on the left, with the title above the body on its right. The labels
// get the row as parent, so they are deleted with it.
QWidget* section(const QString& number, const QString& title, const QString& body, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* badge = text(number, authlook::Sheet::deleteStepBadge, row);
    badge->setFixedSize(32, 32);
    badge->setAlignment(Qt::AlignCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    words->addWidget(text(title, authlook::Sheet::deleteStepTitle, row));
    words->addWidget(text(body, authlook::Sheet::deleteBody, row));
    // The badge stays level with the title however many lines the body wraps to, and the words
    // take all the remaining width.
    layout->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(words, 1);
    return row;
}

QLabel* bullet(const QString& line, QWidget* parent)
{
    // Rich text is needed to colour the dot apart from the line, so the line itself is escaped.
    // Both values go into one arg call, which keeps a "%1" inside the line from being replaced in
    // a second pass.
    auto* label = new QLabel(QStringLiteral("<span style=\"color:%1\">• </span>%2")
                                 .arg(authlook::deleteAccent().name(), line.toHtmlEscaped()),
                             parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    authlook::style(label, authlook::Sheet::deleteBody);
    return label;
}

} // namespace

DeleteAccountPage::DeleteAccountPage(std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deleteAccountPage"));
    // The page paints its own ground from the palette's Window colour. Child widgets inherit that
    // palette, so the scroll area matches it.
    setAutoFillBackground(true);
    QPalette light = palette();
    light.setColor(QPalette::Window, authlook::deletePageBackground());
    setPalette(light);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto* content = new QWidget;
    auto* centre = new QHBoxLayout(content);
    auto* column = new QWidget(content);
    // On a wide window the column stops at 640 and stays centred. Its side margins of 24 then
    // leave 592 for the text.
    column->setMaximumWidth(640);
    centre->addWidget(column, 1, Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 40, 24, 40);
    layout->setSpacing(0);

    // An empty callback means there is nowhere to go back to, so no button is made. Calling an
    // empty std::function would throw.
    if (onBack) {
        auto* back = new QPushButton(QStringLiteral("← Back"), column);
        back->setObjectName(QStringLiteral("deleteAccountBack"));
        back->setFlat(true);
        back->setCursor(Qt::PointingHandCursor);
        authlook::style(back, authlook::Sheet::deleteBack);
        // The callback is captured by copy, because the constructor's parameter is gone by the
        // time of a click.
        connect(back, &QPushButton::clicked, this, [onBack] { onBack(); });
        layout->addWidget(back, 0, Qt::AlignLeft);
        layout->addSpacing(16);
    }
    auto* brand = new QHBoxLayout;
    brand->setSpacing(12);
    auto* logo = new QLabel(column);
    logo->setObjectName(QStringLiteral("deleteAccountLogo"));
    // The size is fixed before the picture is looked up, so the brand row keeps its shape when the
    // file is absent or cannot be decoded.
    logo->setFixedSize(48, 48);
    if (const auto path = bundledAssetPath(QString::fromLatin1(kLogoAsset))) {
        const QPixmap picture(*path);
        if (!picture.isNull())
            logo->setPixmap(picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    brand->addWidget(logo);
    brand->addWidget(text(QStringLiteral("Tavora"), authlook::Sheet::deleteBrand, column));
    brand->addStretch();
    layout->addLayout(brand);
    layout->addSpacing(28);
    layout->addWidget(
        text(QStringLiteral("Delete your account"), authlook::Sheet::deleteTitle, column));
    layout->addSpacing(8);
    layout->addWidget(text(
        QStringLiteral("You can delete your Tavora account at any time directly from the app."),
        authlook::Sheet::deleteLead, column));
    layout->addSpacing(28);

    // This App's way to the danger zone: the Profile tab of the home screen.
    const QString steps[3][3] = {
        {QStringLiteral("1"), QStringLiteral("Open the app"),
         QStringLiteral("Open Tavora on your computer or phone, or at ") + productSiteDomain() +
             QStringLiteral(".")},
        {QStringLiteral("2"), QStringLiteral("Go to your profile"),
         QStringLiteral("Open the Profile tab of the home screen.")},
        {QStringLiteral("3"), QStringLiteral("Tap \"Delete account\""),
         QStringLiteral("Scroll down to the bottom of the profile panel and tap Delete account. "
                        "Confirm when prompted.")}};
    // Each row of the table is number, title and body, in the order section() takes them.
    for (const auto& step : steps) {
        layout->addWidget(section(step[0], step[1], step[2], column));
        layout->addSpacing(18);
    }
    // Adds to the 18 left after the last step, giving the same gap of 28 that parts the other
    // blocks.
    layout->addSpacing(10);

    auto* card = new QWidget(column);
    card->setObjectName(QStringLiteral("deletedDataCard"));
    // Lets a plain QWidget paint the background its style sheet gives it.
    card->setAttribute(Qt::WA_StyledBackground);
    authlook::style(card, authlook::Sheet::deleteCard);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(22, 20, 22, 20);
    cardLayout->setSpacing(8);
    const auto heading = authlook::Sheet::deleteHeading;
    cardLayout->addWidget(text(QStringLiteral("What gets deleted"), heading, card));
    for (const char* line :
         {"Your account and login credentials", "All your flashcard sets, folders, and cards",
          "All media attachments (images, audio, drawings)", "Your study history and progress data",
          "Any shared sets you created"})
        cardLayout->addWidget(bullet(QString::fromLatin1(line), card));
    cardLayout->addSpacing(10);
    cardLayout->addWidget(text(QStringLiteral("Data retention"), heading, card));
    cardLayout->addWidget(
        text(QStringLiteral("We do not retain any of your personal data after account deletion. "
                            "All data is permanently and immediately removed from our servers."),
             authlook::Sheet::deleteBody, card));
    layout->addWidget(card);
    layout->addSpacing(28);
    // From here on the parent is the column again, not the card, so the help text stands below the
    // card on the page's own ground.
    layout->addWidget(text(QStringLiteral("Need help?"), heading, column));
    layout->addSpacing(6);
    layout->addWidget(text(QStringLiteral("If you cannot access the app, contact us at ") +
                               supportEmail() +
                               QStringLiteral(" and we will delete your account manually within "
                                              "48 hours."),
                           authlook::Sheet::deleteBody, column));
    layout->addStretch();
}

} // namespace tavora::auth
