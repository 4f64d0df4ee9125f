#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"

namespace tavora {

enum class RowChangeEvent { insert, update, remove };

// Which row changes a channel listener receives: one table and event of a schema, narrowed by
// a filter of the form "column=eq.value".
struct RowChangeFilter {
    QString schema;
    QString table;
    RowChangeEvent event = RowChangeEvent::insert;
    QString filter;
};

// One change of one row. Inserts and updates carry the new row, deletes at least the old
// row's key columns.
struct RowChange {
    QString table;
    RowChangeEvent event = RowChangeEvent::insert;
    Json newRow = Json::object();
    Json oldRow = Json::object();
};

// A realtime channel on the backend's websocket. Listeners are added before subscribe();
// callbacks arrive on the engine's event loop, each change once per matching listener.
class RealtimeChannel {
public:
    virtual ~RealtimeChannel() = default;

    virtual void onRowChange(RowChangeFilter filter,
                             std::function<void(const RowChange&)> callback) = 0;
    // Joins the channel; throws when the server refuses or cannot be reached.
    virtual QCoro::Task<> subscribe() = 0;
    // Leaves the channel and stops its callbacks; never throws.
    virtual QCoro::Task<> unsubscribe() = 0;
};

// The engine's realtime connection: a RealtimeSocket by the engine's definition, or a fake a
// test provided. Services are handed it and do without when there is none.
class RealtimeClient {
public:
    virtual ~RealtimeClient() = default;

    // A new, not yet subscribed channel with the given topic.
    virtual std::unique_ptr<RealtimeChannel> channel(const QString& topic) = 0;
};

} // namespace tavora
