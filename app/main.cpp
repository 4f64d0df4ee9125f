#include "main.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "src/core/engine_context.h"

namespace tavora::app {

namespace {

// Until the shell's screens exist, a window shows that its library is on its way.
void showLoadingRoot(EngineContext& engine)
{
    QWidget* view = engine.view();
    if (!view)
        return;
    auto* root = new QWidget(view);
    root->setObjectName(QStringLiteral("tavoraRoot"));
    auto* layout = new QVBoxLayout(root);
    auto* title = new QLabel(QStringLiteral("Tavora"), root);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    auto* status = new QLabel(QStringLiteral("Loading your library…"), root);
    status->setObjectName(QStringLiteral("loadingLabel"));
    status->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(status);
    layout->addStretch();

    if (!view->layout()) {
        auto* host = new QVBoxLayout(view);
        host->setContentsMargins(0, 0, 0, 0);
    }
    view->layout()->addWidget(root);
}

} // namespace

QCoro::Task<> main(EngineContext& engine)
{
    showLoadingRoot(engine);
    co_return;
}

QCoro::Task<> secondaryWindowMain(EngineContext& engine)
{
    showLoadingRoot(engine);
    co_return;
}

EntryPoint findEntryPoint(QStringView name)
{
    if (name == u"main")
        return &main;
    if (name == u"secondaryWindowMain")
        return &secondaryWindowMain;
    return nullptr;
}

} // namespace tavora::app
