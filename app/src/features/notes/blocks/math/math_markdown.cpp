/*
 * Writes a formula as Markdown math, trimmed, with a blank one giving an empty string.
 */
#include "src/features/notes/blocks/math/math_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString MathKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    const auto& math = static_cast<const MathContent&>(*block.content);
    const QString formula = math.latex.trimmed();
    if (formula.isEmpty())
        return {};
    // For x^2, display mode puts $$ on lines of their own around it; inline mode gives $x^2$.
    return math.displayMode ? QStringLiteral("$$\n") + formula + QStringLiteral("\n$$")
                            : u'$' + formula + u'$';
}

} // namespace tavora::notes
