/*
 * Turns the focus animations and break styles into the names they are stored under, and back. The
 * switches are the one place where a spelling is written; the reverse lookups run through the
 * header's arrays and compare names, so the two directions cannot drift apart. An enumerator left
 * out of its array still has a name but is not found by it.
 */
#include "focus_anim.h"

namespace tavora::focus {

QString focusAnimName(FocusAnim anim)
{
    switch (anim) {
    case FocusAnim::ring:
        return QStringLiteral("ring");
    case FocusAnim::grok:
        return QStringLiteral("grok");
    case FocusAnim::funtree:
        return QStringLiteral("funtree");
    case FocusAnim::southerntree:
        return QStringLiteral("southerntree");
    case FocusAnim::norsetree:
        return QStringLiteral("norsetree");
    case FocusAnim::owl:
        return QStringLiteral("owl");
    case FocusAnim::vault:
        return QStringLiteral("vault");
    }
    // Reached for a value outside the enumerators, such as one cast from an int.
    return QStringLiteral("ring");
}

std::optional<FocusAnim> focusAnimFromName(const QString& name)
{
    for (const FocusAnim anim : kFocusAnims)
        if (focusAnimName(anim) == name)
            return anim;
    return std::nullopt;
}

QString breakStyleName(BreakStyle style)
{
    switch (style) {
    case BreakStyle::flower:
        return QStringLiteral("flower");
    case BreakStyle::rings:
        return QStringLiteral("rings");
    case BreakStyle::gradient:
        return QStringLiteral("gradient");
    }
    return QStringLiteral("rings");
}

std::optional<BreakStyle> breakStyleFromName(const QString& name)
{
    for (const BreakStyle style : kBreakStyles)
        if (breakStyleName(style) == name)
            return style;
    return std::nullopt;
}

} // namespace tavora::focus
