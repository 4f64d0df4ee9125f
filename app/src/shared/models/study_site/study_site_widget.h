#pragma once

// One learning activity placed on a page of a study site, and the answers of a quiz.

#include <QString>
#include <QStringList>
#include <optional>

#include "src/core/json.h"
#include "src/shared/models/study_site/study_site_enums.h"

namespace tavora::studysite {

struct StudySiteWidgetOption {
    QString label;
    bool correct = false;

    Json toJson() const;
    static StudySiteWidgetOption fromJson(const Json& json);

    bool operator==(const StudySiteWidgetOption& other) const = default;
};

struct StudySiteWidget {
    // Lists longer than these are refused when read (JsonTypeError) and cut when written.
    static constexpr int kMaxItems = 10000;
    static constexpr int kMaxOptions = 1000;
    static constexpr int kMaxCardIds = 100000;

    QString id;
    StudySiteWidgetType type = StudySiteWidgetType::reveal;
    QString title;
    QString body;
    QStringList items;
    QList<StudySiteWidgetOption> options;
    std::optional<QString> deckId;       // the linked set
    std::optional<Json> deckSnapshot;    // an object: the linked set's JSON when it was linked
    QStringList cardIds;                 // the chosen cards of the linked set
    std::optional<QString> targetPageId; // a button's page
    std::optional<QString> targetUrl;    // a button's web address
    std::optional<QString> pageId;       // the page that shows the widget

    StudySiteWidget() = default;
    StudySiteWidget(QString id, StudySiteWidgetType type, QString title);

    Json toJson() const;
    // Missing keys take "widget", reveal and "Learning activity"; wrong types throw.
    static StudySiteWidget fromJson(const Json& json);

    bool operator==(const StudySiteWidget& other) const = default;
};

} // namespace tavora::studysite
