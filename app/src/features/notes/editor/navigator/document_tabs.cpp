/*
 * Builds a row of tabs from a list of documents and passes clicks on to the callbacks in
 * DocumentTabActions. The constructor lays out a scrolling strip and a plus button beside it;
 * setView() then deletes and recreates the tabs whenever its input differs from the last one kept.
 * m_tabs finds a tab by document id, while m_order keeps the left-to-right order that a hash
 * cannot give. A click changes no tab by itself: the bar follows at the next setView().
 */
#include "document_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "navigator_look.h"
#include "navigator_model.h"
#include "navigator_widgets.h"
#include "src/shared/widgets/icon_button.h"

namespace tavora::notes {

DocumentTabBar::DocumentTabBar(DocumentTabActions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("documentTabBar"));
    styleTabBar(this);
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("documentTabStrip"));
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(6, 5, 6, 5);
    strip->setSpacing(4);
    // This stretch stays the last item of the strip: it packs the tabs to the left, and setView()
    // inserts in front of it.
    strip->addStretch(1);
    m_scroll->setWidget(m_strip);
    // Has to follow setWidget(), which turns on the background fill that this call turns off
    // again.
    styleSeeThroughScroll(m_scroll);
    row->addWidget(m_scroll, 1);
    auto* plus =
        nav::smallButton(QStringLiteral("add"), QStringLiteral("Open another document"), this, 20);
    plus->setObjectName(QStringLiteral("documentTabsPlus"));
    connect(plus, &QAbstractButton::clicked, this, [this] {
        // A callback may be left unset; calling an empty std::function would throw.
        if (m_actions.onShowDocuments)
            m_actions.onShowDocuments();
    });
    row->addWidget(plus);
}

void DocumentTabBar::setView(const QList<DocumentMeta>& documents, const QString& currentDocumentId)
{
    // m_hasView tells a first call with an empty list and id from a repeat, as both would equal
    // the initial members.
    if (m_hasView && documents == m_documents && currentDocumentId == m_current)
        return;
    m_hasView = true;
    m_documents = documents;
    m_current = currentDocumentId;
    // Direct deletion takes the old frames out of the layout at once, so strip->count() below
    // starts from the stretch alone.
    for (QFrame* tab : std::as_const(m_tabs))
        delete tab;
    m_tabs.clear();
    m_order.clear();
    auto* strip = static_cast<QHBoxLayout*>(m_strip->layout());
    const QColor primary = navigatorPrimary(this);
    for (const DocumentMeta& meta : documents) {
        // A repeated id keeps its first tab. A second insert would overwrite the pointer in
        // m_tabs, and later rebuilds would not delete the first frame.
        if (m_tabs.contains(meta.id))
            continue;
        // Copied because the click handlers outlive the loop and the caller's list.
        const QString id = meta.id;
        const bool selected = id == currentDocumentId;
        auto* tab = new nav::TapFrame(this, [this, id] {
            if (m_actions.onSwitchDocument)
                m_actions.onSwitchDocument(id);
        });
        tab->setParent(m_strip);
        tab->setObjectName(QStringLiteral("documentTab"));
        tab->setMaximumWidth(kMaxTabWidth);
        styleDocumentTab(tab, selected);
        auto* line = new QHBoxLayout(tab);
        line->setContentsMargins(12, 0, 4, 0);
        line->setSpacing(0);
        line->addWidget(nav::iconLabel(QStringLiteral("description"), 15,
                                       selected ? primary : navigatorMutedColor(), tab));
        line->addSpacing(6);
        const QString text = tabLabel(meta);
        auto* label = nav::textLabel(text, 13, selected ? QFont::DemiBold : QFont::Medium, tab);
        label->setObjectName(QStringLiteral("documentTabLabel"));
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // An explicit minimum replaces the label's own minimum size hint, so a long name can be
        // squeezed into kMaxTabWidth.
        label->setMinimumWidth(20);
        setLabelColor(label, selected ? QColor(0x1A, 0x1A, 0x1A) : navigatorMutedColor());
        line->addWidget(label, 1);
        line->addSpacing(2);
        auto* close = nav::smallButton(QStringLiteral("close"), QString(), tab, 14);
        close->setObjectName(QStringLiteral("documentTabClose"));
        close->setFixedSize(22, 22);
        // Later: closing rebuilds this bar.
        connect(close, &QAbstractButton::clicked, this, [this, id] {
            // Queued so that the button's clicked signal has returned before a rebuild can delete
            // the button. With the bar as context, the call is dropped if the bar is destroyed
            // first.
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (m_actions.onCloseTab)
                        m_actions.onCloseTab(id);
                },
                Qt::QueuedConnection);
        });
        line->addWidget(close);
        // With two tabs in place count() is 3 and the new tab goes in at index 2, just before the
        // stretch.
        strip->insertWidget(strip->count() - 1, tab);
        m_tabs.insert(id, tab);
        m_order.append(id);
    }
}

QWidget* DocumentTabBar::closeButton(const QString& documentId) const
{
    // value() gives a null pointer for an unknown id.
    QFrame* tab = m_tabs.value(documentId);
    return tab ? tab->findChild<QWidget*>(QStringLiteral("documentTabClose")) : nullptr;
}

QStringList DocumentTabBar::labels() const
{
    QStringList out;
    // Each id in m_order has a frame in m_tabs, since setView() fills and clears the two together.
    for (const QString& id : m_order)
        if (auto* label = m_tabs.value(id)->findChild<QLabel*>(QStringLiteral("documentTabLabel")))
            out << label->text();
    return out;
}

} // namespace tavora::notes
