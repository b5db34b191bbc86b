/*
 * Rewrites text one UTF-16 unit at a time into already joined Arabic letter shapes. Each letter is
 * looked up in a sorted table, and its shape follows from how the nearest neighbours that are not
 * marks join. Characters that take no contextual form pass through, mirrored where the direction
 * of the surrounding text asks for it. Neighbours are read from the input and not from the output
 * being built, so one replacement cannot disturb the next. The order of the text is left as it is.
 */
#include "app/features/solver/presentation/presentation_forms.h"

#include <algorithm>
#include <array>

namespace nestara {

namespace {

// The sides on which a character connects. Right joins only the letter before it, Dual joins both
// ways, Causing makes its neighbours join without having forms of its own, Transparent is looked
// through, and None breaks the join.
enum class Joining { None, Right, Dual, Transparent, Causing };

// A letter and its forms: isolated, final, initial, medial (0 when the letter has no such form).
struct Forms {
    char16_t letter;
    char16_t isolated, final, initial, medial;
};

// Sorted by letter.
constexpr std::array<Forms, 43> kForms{{
    {0x0621, 0xFE80, 0, 0, 0},
    {0x0622, 0xFE81, 0xFE82, 0, 0},
    {0x0623, 0xFE83, 0xFE84, 0, 0},
    {0x0624, 0xFE85, 0xFE86, 0, 0},
    {0x0625, 0xFE87, 0xFE88, 0, 0},
    {0x0626, 0xFE89, 0xFE8A, 0xFE8B, 0xFE8C},
    {0x0627, 0xFE8D, 0xFE8E, 0, 0},
    {0x0628, 0xFE8F, 0xFE90, 0xFE91, 0xFE92},
    {0x0629, 0xFE93, 0xFE94, 0, 0},
    {0x062A, 0xFE95, 0xFE96, 0xFE97, 0xFE98},
    {0x062B, 0xFE99, 0xFE9A, 0xFE9B, 0xFE9C},
    {0x062C, 0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0},
    {0x062D, 0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4},
    {0x062E, 0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8},
    {0x062F, 0xFEA9, 0xFEAA, 0, 0},
    {0x0630, 0xFEAB, 0xFEAC, 0, 0},
    {0x0631, 0xFEAD, 0xFEAE, 0, 0},
    {0x0632, 0xFEAF, 0xFEB0, 0, 0},
    {0x0633, 0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4},
    {0x0634, 0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8},
    {0x0635, 0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC},
    {0x0636, 0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0},
    {0x0637, 0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4},
    {0x0638, 0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8},
    {0x0639, 0xFEC9, 0xFECA, 0xFECB, 0xFECC},
    {0x063A, 0xFECD, 0xFECE, 0xFECF, 0xFED0},
    {0x0641, 0xFED1, 0xFED2, 0xFED3, 0xFED4},
    {0x0642, 0xFED5, 0xFED6, 0xFED7, 0xFED8},
    {0x0643, 0xFED9, 0xFEDA, 0xFEDB, 0xFEDC},
    {0x0644, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0},
    {0x0645, 0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4},
    {0x0646, 0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8},
    {0x0647, 0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC},
    {0x0648, 0xFEED, 0xFEEE, 0, 0},
    {0x0649, 0xFEEF, 0xFEF0, 0, 0},
    {0x064A, 0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4},
    {0x067E, 0xFB56, 0xFB57, 0xFB58, 0xFB59},
    {0x0686, 0xFB7A, 0xFB7B, 0xFB7C, 0xFB7D},
    {0x0698, 0xFB8A, 0xFB8B, 0, 0},
    {0x06A9, 0xFB8E, 0xFB8F, 0xFB90, 0xFB91},
    {0x06AF, 0xFB92, 0xFB93, 0xFB94, 0xFB95},
    {0x06C0, 0xFBA4, 0xFBA5, 0, 0},
    {0x06CC, 0xFBFC, 0xFBFD, 0xFBFE, 0xFBFF},
}};

const Forms *formsOf(char16_t c)
{
    // The binary search relies on the table order, so a new row has to go in at its code point's
    // place. The search may stop at the next higher letter, hence the equality check: 0x0640 lands
    // on the row of 0x0641 and gives null.
    const auto *it = std::lower_bound(kForms.begin(), kForms.end(), c, [](const Forms &f, char16_t v) { return f.letter < v; });
    return it != kForms.end() && it->letter == c ? it : nullptr;
}

Joining joiningOf(char16_t c)
{
    // Tatweel and the zero width joiner have no row in the table, so they are copied unchanged
    // while the letters beside them still connect.
    if (c == 0x0640 || c == 0x200D)
        return Joining::Causing;
    if ((c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED))
        return Joining::Transparent;
    // An initial form means the letter can connect onwards: beh (0x0628) is Dual, alef (0x0627)
    // has none and is Right.
    if (const Forms *f = formsOf(c))
        return f->initial ? Joining::Dual : (c == 0x0621 ? Joining::None : Joining::Right);
    // The zero width non-joiner (0x200C) ends up here too, which is how it separates two letters
    // that would otherwise join.
    return Joining::None;
}

// The joining of the nearest letter before or after `i` that is not a mark.
Joining neighbour(QStringView text, qsizetype i, int step)
{
    for (qsizetype j = i + step; j >= 0 && j < text.size(); j += step) {
        const Joining joining = joiningOf(text[j].unicode());
        if (joining != Joining::Transparent)
            return joining;
    }
    return Joining::None;
}

// Lam-alef ligatures: isolated and final, by the alef that follows the lam.
std::pair<char16_t, char16_t> lamAlef(char16_t alef)
{
    switch (alef) {
    case 0x0622: return {0xFEF5, 0xFEF6};
    case 0x0623: return {0xFEF7, 0xFEF8};
    case 0x0625: return {0xFEF9, 0xFEFA};
    case 0x0627: return {0xFEFB, 0xFEFC};
    default: return {0, 0};
    }
}

// The direction of the nearest strong character before or after `i`: +1 left to right, -1 right
// to left, 0 none.
int strongNeighbour(QStringView text, qsizetype i, int step)
{
    for (qsizetype j = i + step; j >= 0 && j < text.size(); j += step) {
        switch (text[j].direction()) {
        case QChar::DirL: return +1;
        case QChar::DirR:
        case QChar::DirAL: return -1;
        default: break;
        }
    }
    return 0;
}

// Brackets and quotation marks between right-to-left text take their mirrored glyph, which the
// shaper would otherwise have chosen.
bool mirrors(QStringView text, qsizetype i)
{
    if (!text[i].hasMirrored())
        return false;
    // Digits and spaces are not strong, so the scan passes over them. In "a (b) c" both sides are
    // left to right and the brackets stay; in "(12)" neither side has a strong character and they
    // are mirrored.
    const int before = strongNeighbour(text, i, -1);
    const int after = strongNeighbour(text, i, +1);
    // Only a run of left-to-right text keeps its brackets as they are.
    return before < 0 || after < 0 || (before == 0 && after == 0);
}

} // namespace

QString toPresentationForms(QStringView text)
{
    QString out;
    // Enough for the whole result: one unit gives one unit, and lam with alef gives one for two.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const Forms *forms = formsOf(c);
        const Joining joining = joiningOf(c);
        // Hamza has a row but joins nothing, so it is copied as 0x0621 and not replaced by its
        // isolated form.
        if (!forms || joining == Joining::None) {
            out.append(mirrors(text, i) ? text[i].mirroredChar() : QChar(c));
            continue;
        }
        const Joining before = neighbour(text, i, -1);
        const bool joinsBefore = before == Joining::Dual || before == Joining::Causing;
        // Only the unit directly after the lam counts, so a mark between lam and alef leaves them
        // as two separate forms. The extra step of the index consumes the alef.
        if (c == 0x0644 && i + 1 < text.size()) {
            const auto [isolated, final] = lamAlef(text[i + 1].unicode());
            if (isolated) {
                out.append(QChar(joinsBefore ? final : isolated));
                ++i;
                continue;
            }
        }
        const Joining after = neighbour(text, i, +1);
        const bool joinsAfter = joining == Joining::Dual
            && (after == Joining::Dual || after == Joining::Right || after == Joining::Causing);
        // For beh, alef, beh this gives initial 0xFE91, final 0xFE8E and isolated 0xFE8F, because
        // alef does not connect onwards. A zero from the table cannot be picked: initial and
        // medial need a Dual letter, and hamza, the one row without a final form, has left the
        // loop above.
        const char16_t form = joinsBefore ? (joinsAfter ? forms->medial : forms->final) : (joinsAfter ? forms->initial : forms->isolated);
        out.append(QChar(form));
    }
    return out;
}

} // namespace nestara
