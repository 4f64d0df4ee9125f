/*
 * Builds the key table of the math keyboard, splices a key's text into a formula's source and
 * works out how many keys fit in a row. buildMathTable passes each category's literals through
 * mathCategory, and mathKeyboardTable keeps the result for the rest of the program. The table and
 * insertMathSnippet share one convention: the first "{}" in a key's text is where the caret lands.
 * Moving or filling that pair in a literal therefore changes how the key behaves as well as what
 * it inserts.
 */
#include "math_editing.h"

#include <algorithm>
#include <cmath>

namespace tavora::notes::canvas {

namespace {

// Points at string literals, which live as long as the program, so an entry owns nothing until
// mathCategory copies it into QStrings.
struct MathRawKey {
    const char16_t* label;
    const char16_t* latex;
};

MathKeyCategory mathCategory(const char16_t* name, std::initializer_list<MathRawKey> keys)
{
    MathKeyCategory result{QString::fromUtf16(name), {}};
    result.keys.reserve(keys.size());
    for (const MathRawKey& key : keys)
        result.keys.push_back({QString::fromUtf16(key.label), QString::fromUtf16(key.latex)});
    return result;
}

std::vector<MathKeyCategory> buildMathTable()
{
    std::vector<MathKeyCategory> table;
    // The space that ends a command is part of the inserted text: without it a letter typed next
    // would join the name, \alpha and x becoming \alphax.
    table.push_back(mathCategory(u"Greek", {
        {u"α", uR"(\alpha )"}, {u"β", uR"(\beta )"}, {u"γ", uR"(\gamma )"},
        {u"δ", uR"(\delta )"}, {u"ε", uR"(\epsilon )"}, {u"ζ", uR"(\zeta )"},
        {u"η", uR"(\eta )"}, {u"θ", uR"(\theta )"}, {u"κ", uR"(\kappa )"},
        {u"λ", uR"(\lambda )"}, {u"μ", uR"(\mu )"}, {u"ν", uR"(\nu )"},
        {u"ξ", uR"(\xi )"}, {u"π", uR"(\pi )"}, {u"ρ", uR"(\rho )"},
        {u"σ", uR"(\sigma )"}, {u"τ", uR"(\tau )"}, {u"φ", uR"(\phi )"},
        {u"χ", uR"(\chi )"}, {u"ψ", uR"(\psi )"}, {u"ω", uR"(\omega )"},
        {u"Γ", uR"(\Gamma )"}, {u"Δ", uR"(\Delta )"}, {u"Θ", uR"(\Theta )"},
        {u"Λ", uR"(\Lambda )"}, {u"Π", uR"(\Pi )"}, {u"Σ", uR"(\Sigma )"},
        {u"Φ", uR"(\Phi )"}, {u"Ψ", uR"(\Psi )"}, {u"Ω", uR"(\Omega )"},
    }));
    // A raw literal ends only at a parenthesis directly followed by the quote, so the "( )" key
    // keeps both of its own parentheses and inserts \left( \right).
    table.push_back(mathCategory(u"Operators", {
        {u"+", u"+"}, {u"−", u"-"}, {u"×", uR"(\times )"}, {u"÷", uR"(\div )"},
        {u"±", uR"(\pm )"}, {u"∓", uR"(\mp )"}, {u"⋅", uR"(\cdot )"}, {u"∗", uR"(\ast )"},
        {u"xⁿ", u"^{}"}, {u"xₙ", u"_{}"}, {u"a/b", uR"(\frac{}{})"}, {u"√", uR"(\sqrt{})"},
        {u"ⁿ√", uR"(\sqrt[]{})"}, {u"∑", uR"(\sum_{}^{})"}, {u"∏", uR"(\prod_{}^{})"},
        {u"( )", uR"(\left( \right))"}, {u"[ ]", uR"(\left[ \right])"},
        {u"| |", uR"(\left| \right|)"},
    }));
    table.push_back(mathCategory(u"Relations", {
        {u"=", u"="}, {u"≠", uR"(\neq )"}, {u"≈", uR"(\approx )"}, {u"≡", uR"(\equiv )"},
        {u"≤", uR"(\leq )"}, {u"≥", uR"(\geq )"}, {u"<", u"<"}, {u">", u">"},
        {u"≪", uR"(\ll )"}, {u"≫", uR"(\gg )"}, {u"∝", uR"(\propto )"}, {u"→", uR"(\to )"},
        {u"⇒", uR"(\Rightarrow )"}, {u"⇔", uR"(\Leftrightarrow )"}, {u"∈", uR"(\in )"},
        {u"∉", uR"(\notin )"}, {u"⊂", uR"(\subset )"}, {u"∪", uR"(\cup )"},
        {u"∩", uR"(\cap )"}, {u"∀", uR"(\forall )"}, {u"∃", uR"(\exists )"},
        {u"ℝ", uR"(\mathbb{R})"}, {u"ℕ", uR"(\mathbb{N})"}, {u"ℤ", uR"(\mathbb{Z})"},
    }));
    // Where braces are nested the innermost pair is the empty one: in \overline{\overline{}} the
    // first "{}" starts at offset 19, which puts the caret at 20, under both bars.
    table.push_back(mathCategory(u"Calculus", {
        {u"∫", uR"(\int_{}^{})"}, {u"∬", uR"(\iint )"}, {u"∮", uR"(\oint )"},
        {u"∂", uR"(\partial )"}, {u"∇", uR"(\nabla )"}, {u"lim", uR"(\lim_{})"},
        {u"d/dx", uR"(\frac{d}{dx})"}, {u"∂/∂x", uR"(\frac{\partial}{\partial x})"},
        {u"∞", uR"(\infty )"}, {u"±∞", uR"(\pm\infty )"},
        {u"lim→a", uR"(\lim_{x \to a} )"}, {u"lim→0", uR"(\lim_{x \to 0} )"},
        {u"lim→∞", uR"(\lim_{x \to +\infty} )"}, {u"lim→a⁺", uR"(\lim_{x \to a^{+}} )"},
        {u"lim→a⁻", uR"(\lim_{x \to a^{-}} )"}, {u"∑", uR"(\sum_{}^{})"},
        {u"ẋ", uR"(\dot{})"}, {u"ẍ", uR"(\ddot{})"}, {u"x̄", uR"(\bar{})"},
        {u"x̂", uR"(\hat{})"}, {u"x⃗", uR"(\vec{})"}, {u"‾x", uR"(\overline{})"},
        {u"x‾ⁿ", uR"(\overline{\overline{}})"},
    }));
    // The lone {} in a first cell prints nothing and is there to hold the caret.
    table.push_back(mathCategory(u"Layout", {
        {u"R̄", uR"(\overline{\mathbb{R}})"},
        {u"text", uR"(\text{})"},
        {u"cases", uR"(\begin{cases} {} \\  \end{cases})"},
        {u"2×2", uR"(\begin{matrix} {} &  \\  &  \end{matrix})"},
        {u"array",
         uR"(\begin{array}{|c|c|c|} \hline {} &  &  \\ \hline  &  &  \\ \hline \end{array})"},
        {u"(matrix)", uR"(\begin{pmatrix} {} &  \\  &  \end{pmatrix})"},
        {u"[matrix]", uR"(\begin{bmatrix} {} &  \\  &  \end{bmatrix})"},
        {u"|matrix|", uR"(\begin{vmatrix} {} &  \\  &  \end{vmatrix})"},
        {u"&", u" & "},
        {uR"(\\)", uR"( \\ )"},
        {u"─", uR"(\hline )"},
        {u"⌈FI⌉", uR"(\text{FI})"},
    }));
    // A key that also sits in another category has to carry the same text there; the tests compare
    // the shared ones.
    table.push_back(mathCategory(u"Physics", {
        {u"ℏ", uR"(\hbar )"}, {u"∇", uR"(\nabla )"}, {u"∂", uR"(\partial )"},
        {u"F⃗", uR"(\vec{F})"}, {u"E⃗", uR"(\vec{E})"}, {u"B⃗", uR"(\vec{B})"},
        {u"v⃗", uR"(\vec{v})"}, {u"×10ⁿ", uR"(\times 10^{})"}, {u"°", uR"(^{\circ})"},
        {u"μ₀", uR"(\mu_0 )"}, {u"ε₀", uR"(\epsilon_0 )"}, {u"Δ", uR"(\Delta )"},
        {u"λ", uR"(\lambda )"}, {u"ω", uR"(\omega )"}, {u"⟨ ⟩", uR"(\langle \rangle )"},
        {u"⟨|", uR"(\langle {} |)"}, {u"|⟩", uR"(| {} \rangle )"}, {u"Å", uR"(\text{Å})"},
        {u"m/s", uR"(\,\text{m/s})"}, {u"∑", uR"(\sum_{}^{})"},
    }));
    return table;
}

} // namespace

const std::vector<MathKeyCategory>& mathKeyboardTable()
{
    // Built once and never changed: a constant, not shared state.
    static const std::vector<MathKeyCategory> table = buildMathTable();
    return table;
}

SnippetEdit insertMathSnippet(const QString& text, int start, int end, const QString& snippet)
{
    const int length = int(text.size());
    // Negative offsets are resolved before the clamping below, which only limits from above and
    // would let -1 through.
    if (start < 0)
        start = length;
    if (end < 0)
        end = length;
    start = std::min(start, length);
    end = std::min(end, length);
    // A selection made backwards arrives with its ends exchanged. For "a+b" with 2 and 1, leaving
    // them so would keep the "+" on both sides of the snippet.
    if (start > end)
        std::swap(start, end);
    SnippetEdit edit;
    edit.text = text.left(start) + snippet + text.mid(end);
    // The search runs in the snippet alone, so empty braces already in the text don't attract the
    // caret. For "^{}" inserted at 0 the pair is found at 1 and the caret becomes 2.
    const qsizetype braces = snippet.indexOf(QStringLiteral("{}"));
    edit.caret = start + int(braces >= 0 ? braces + 1 : snippet.size());
    return edit;
}

int mathKeyboardColumns(double availableWidth)
{
    // Converting NaN or an infinity to int is undefined, so both get the minimum; an infinite
    // width does not give 14.
    if (!std::isfinite(availableWidth))
        return 4;
    // The last key in a row needs no gap after it, hence the 6 added first: 254 gives 260 / 52 = 5
    // columns, 253 still gives 4.
    return std::clamp(int(std::floor((availableWidth + 6) / 52)), 4, 14);
}

} // namespace tavora::notes::canvas
