#pragma once

// The enumerations of a study-site design, each stored in JSON by its value name.

#include <QString>
#include <optional>

namespace tavora::studysite {

enum class StudySiteThemeId { aurora, paper, ocean, midnight };
enum class StudySiteNavStyle { top, sidebar };
enum class StudySitePageLayout { flow, twoColumn, threeColumn, grid };
enum class StudySiteFontId { system, serif, mono };
enum class StudySiteCardStyle { soft, outlined, flat };
enum class StudySiteContentWidth { compact, standard, wide };
enum class StudySiteWidgetType { deck, reveal, accordion, quiz, checklist, button };

// The stored value names ("twoColumn", ...).
QString toName(StudySiteThemeId value);
QString toName(StudySiteNavStyle value);
QString toName(StudySitePageLayout value);
QString toName(StudySiteFontId value);
QString toName(StudySiteCardStyle value);
QString toName(StudySiteContentWidth value);
QString toName(StudySiteWidgetType value);

// The value whose name equals `name` exactly (case matters); none for any other text.
template <typename E>
std::optional<E> fromName(const QString& name);

template <>
std::optional<StudySiteThemeId> fromName(const QString& name);
template <>
std::optional<StudySiteNavStyle> fromName(const QString& name);
template <>
std::optional<StudySitePageLayout> fromName(const QString& name);
template <>
std::optional<StudySiteFontId> fromName(const QString& name);
template <>
std::optional<StudySiteCardStyle> fromName(const QString& name);
template <>
std::optional<StudySiteContentWidth> fromName(const QString& name);
template <>
std::optional<StudySiteWidgetType> fromName(const QString& name);

} // namespace tavora::studysite
