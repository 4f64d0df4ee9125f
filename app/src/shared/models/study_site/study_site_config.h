#pragma once

// The design of a notes document shown as a study site, kept on one of its pages.

#include <QList>
#include <QString>
#include <optional>

#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/shared/models/study_site/study_site_enums.h"
#include "src/shared/models/study_site/study_site_widget.h"

namespace tavora::studysite {

struct StudySiteConfig {
    // Longer lists are refused when read (JsonTypeError) and cut when written.
    static constexpr int kMaxWidgets = 2000;
    static constexpr int kMaxPageLayouts = 10000;
    static constexpr double kMinSpacingScale = 0.8;
    static constexpr double kMaxSpacingScale = 1.35;

    StudySiteThemeId theme = StudySiteThemeId::aurora;
    StudySiteNavStyle navStyle = StudySiteNavStyle::top;
    StudySiteFontId font = StudySiteFontId::system;
    StudySiteCardStyle cardStyle = StudySiteCardStyle::soft;
    StudySiteContentWidth contentWidth = StudySiteContentWidth::standard;
    double spacingScale = 1.0;
    QString heroEyebrow = QStringLiteral("A learning guide");
    QString tagline = QStringLiteral("Explore, practise, and remember.");
    std::optional<QString> homePageId;
    bool showProgress = true;
    OrderedMap<QString, StudySitePageLayout> pageLayouts; // page id -> layout, in insertion order
    QList<StudySiteWidget> widgets;

    // spacingScale within 0.8 to 1.35; 1.0 when it is not a finite number.
    double safeSpacingScale() const;
    // The page's layout, flow when it has none.
    StudySitePageLayout layoutFor(const QString& pageId) const;

    // Never throws; writes "version" 2 and at most the capped counts.
    Json toJson() const;
    // Lenient about missing keys and unknown names, strict about JSON types (JsonTypeError).
    static StudySiteConfig fromJson(const Json& json);

    bool operator==(const StudySiteConfig& other) const = default;
};

} // namespace tavora::studysite
