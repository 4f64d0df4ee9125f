/*
 * Holds the parts of an engine that need no template: its folders, the lazily made clock and
 * preferences, the guard against cyclic definitions, the link from a view to its engine, and the
 * shutdown. Objects find their engine by walking up their parents to a property that attachView()
 * sets. Shutdown removes that property again, so lookups through the view then give null.
 */
#include "src/core/engine_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tavora {

namespace {
constexpr char kContextProperty[] = "tavoraEngineContext";
}

AppPaths AppPaths::standard()
{
    AppPaths p;
    p.appSupport = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    p.documents = docs.isEmpty() ? p.appSupport + QStringLiteral("/documents") : docs;
    p.temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u'/' +
             QCoreApplication::applicationName();
    p.preferencesFile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                        QStringLiteral("/preferences.ini");
    return p;
}

AppPaths AppPaths::under(const QString& root)
{
    AppPaths p;
    p.appSupport = root + QStringLiteral("/support");
    p.documents = root + QStringLiteral("/documents");
    p.temp = root + QStringLiteral("/tmp");
    p.preferencesFile = root + QStringLiteral("/config/preferences.ini");
    return p;
}

bool AppPaths::ensureExist() const
{
    bool ok = true;
    // Calls mkpath before looking at ok, so one failure does not keep the remaining folders from
    // being created.
    for (const QString& dir : {appSupport, documents, temp, QFileInfo(preferencesFile).path()})
        ok = QDir().mkpath(dir) && ok;
    return ok;
}

EngineContext::EngineContext(QString name, AppPaths paths, std::shared_ptr<ProcessServices> process,
                             QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_paths(std::move(paths)),
      m_process(process ? std::move(process) : std::make_shared<ProcessServices>()),
      m_channels(std::make_unique<MethodChannels>())
{
}

EngineContext::~EngineContext()
{
    shutDown();
}

Preferences& EngineContext::preferences()
{
    if (!m_preferences)
        m_preferences = std::make_unique<Preferences>(m_paths.preferencesFile);
    return *m_preferences;
}

Clock& EngineContext::clock()
{
    if (!m_clock)
        m_clock = std::make_unique<SystemClock>();
    return *m_clock;
}

void EngineContext::setClock(std::unique_ptr<Clock> clock)
{
    // clock() hands out references, which a later replacement would leave dangling.
    if (m_clock)
        throw std::logic_error("the clock is already in use");
    m_clock = std::move(clock);
}

EngineContext::Making::Making(EngineContext& engine, std::type_index type)
    : m_engine(engine), m_type(type)
{
    // The list holds the types being made right now, outermost first. If A needs B and B needs A,
    // it reads A, B when A is asked for again. Throwing before the push is right, since the
    // destructor does not run for a guard whose constructor threw.
    for (const std::type_index& making : engine.m_making)
        if (making == type)
            throw std::logic_error(std::string("service definitions form a cycle at ") +
                                   type.name());
    engine.m_making.push_back(type);
}

EngineContext::Making::~Making()
{
    // Runs during unwinding too, so a failed definition does not block a later attempt.
    m_engine.m_making.pop_back();
}

void EngineContext::attachView(QObject* view)
{
    // An invalid QVariant removes the dynamic property, so the former view no longer leads here.
    if (m_view)
        m_view->setProperty(kContextProperty, QVariant());
    m_view = view;
    if (view)
        view->setProperty(kContextProperty, QVariant::fromValue<QObject*>(this));
}

EngineContext* EngineContext::of(const QObject* object)
{
    for (const QObject* w = object; w; w = w->parent()) {
        const QVariant v = w->property(kContextProperty);
        if (v.isValid())
            return qobject_cast<EngineContext*>(v.value<QObject*>());
    }
    return nullptr;
}

void EngineContext::shutDown()
{
    if (m_shutDown)
        return;
    // Set before the signal, so a handler that calls shutDown() again returns at once and no new
    // service can be made, while existing ones can still be found.
    m_shutDown = true;
    emit shuttingDown();
    m_services.clear();
    m_plugins.clear();
    // A fresh, empty object keeps channels() usable after shutdown.
    m_channels = std::make_unique<MethodChannels>();
    attachView(nullptr);
}

} // namespace tavora
