/*
 * Builds a page with a centred title, a muted note and an optional Back button; the children and
 * the layout belong to the page.
 */
#include "src/routing/placeholder_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora {

QWidget* makePlaceholderPage(const QString& title, std::function<void()> onBack, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("placeholderPage"));
    page->setAccessibleName(title);
    const auto& theme = Theme::of(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(theme.spacing.xl, theme.spacing.xl, theme.spacing.xl,
                               theme.spacing.xl);
    layout->setSpacing(theme.spacing.m);
    // The spare height is shared 1 to 2 with the stretch at the end, so the texts sit above the
    // middle: of 300 spare pixels, 100 go above and 200 below.
    layout->addStretch(1);
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setFont(theme.font(TextRole::Headline, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* note = new QLabel(QStringLiteral("Coming soon"), page);
    note->setAlignment(Qt::AlignCenter);
    setTextTone(note, TextTone::Muted);
    layout->addWidget(note);
    // Calling an empty std::function would throw, so without a callback there is no button at all.
    if (onBack) {
        auto* back = new QPushButton(QStringLiteral("Back"), page);
        back->setObjectName(QStringLiteral("placeholderBack"));
        QObject::connect(back, &QPushButton::clicked, page, [onBack] { onBack(); });
        layout->addWidget(back, 0, Qt::AlignHCenter);
    }
    layout->addStretch(2);
    return page;
}

} // namespace tavora
