// Chemical formula analysis: scanner, term list and element sums.
#include "formula.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "cnum.h"
#include "element.h"
#include "terror.h"

namespace {

// Blanks include tab and newline here, unlike the space-only skip in the format commands.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Digits and the decimal point form both coefficients and group multipliers.
bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }
// A symbol starts with an uppercase letter or '$' and continues with lowercase letters or '_', as
// in "Ca".
bool is_symbol_start(char c) { return (c >= 'A' && c <= 'Z') || c == '$'; }
bool is_symbol_tail(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }

// A double that does not fit a float becomes an infinity instead of an
// undefined conversion.
float to_float(double v)
{
    // NaN passes through unchanged; only finite values beyond float's range are clamped.
    if (std::isnan(v))
        return static_cast<float>(v);
    // For example 1e39 becomes +infinity.
    if (v > FLT_MAX)
        return HUGE_VALF;
    if (v < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(v);
}

// The 5-byte, NUL-padded key field of a symbol.
void symbol_key(const char* symbol, unsigned char key[5])
{
    // Symbols shorter than five bytes are padded with zeros, so "C" sorts before "Ca" byte by
    // byte.
    std::memset(key, 0, 5);
    for (int i = 0; i < 5 && symbol[i]; ++i)
        key[i] = static_cast<unsigned char>(symbol[i]);
}

} // namespace

// ---- ICTERM ------------------------------------------------------------

ICTERM::ICTERM(const char* s, short v, float c)
    : symbol(s, 0, gstring::npos), valence(v), coefficient(c)
{
}

ICTERM::ICTERM(const ICTERM& other)
    : symbol(other.symbol), valence(other.valence), coefficient(other.coefficient)
{
}

ICTERM::~ICTERM() {}

// ---- Formuan -----------------------------------------------------------

Formuan::Formuan(const char* t)
    : text(nullptr), pos(0), end(0), level(0), original(t, 0, gstring::npos), length(0)
{
    // The scanner works on its own writable copy, because scan_formula writes NULs and blanks into
    // it; original keeps the unchanged text for error messages.
    size_t n = std::strlen(t);
    text = new char[n + 1];
    std::memcpy(text, t, n + 1);
    length = static_cast<unsigned>(n);
    // Every level starts with multiplier 1, so unused levels leave coefficients unchanged.
    for (int i = 0; i < MAX_FORMULA_LEVELS; ++i)
        multipliers[i] = 1.f;
}

Formuan::~Formuan()
{
    delete[] text;
}

void Formuan::skip_blanks()
{
    // Stops at length, which can be shorter than the copied text once the charge is cut off.
    while (pos < length && is_blank(text[pos]))
        ++pos;
}

gstring Formuan::rest() const
{
    return gstring(text + pos, 0, gstring::npos);
}

// '@' marks a neutral species; a bare sign, or a sign followed by one blank, counts as 1;
// otherwise an integer must follow, so "-2" gives -2 and "+3" gives 3.
double Formuan::scan_charge(const char* t)
{
    if (t[0] == '@')
        return 0.;
    if (t[0] == '+' || t[0] == '-') {
        double sign = t[0] == '+' ? 1. : -1.;
        const char* after = t + 1;
        if (after[0] == '\0' || (after[0] == ' ' && after[1] == '\0'))
            return sign;
        int n = 0;
        if (c_sscanf(after, "%d", &n) == 1)
            return sign * n;
    }
    throw_error(t, "Error in formula charge.");
    return 0.;
}

// Orders terms by their five-byte symbol key, then by valence, so Fe|2| comes before Fe|3|.
int Formuan::compare_term(unsigned i, const char* symbol, short valence)
{
    unsigned char a[5], b[5];
    symbol_key(terms[int(i)]->symbol.CStr(), a);
    symbol_key(symbol, b);
    int c = std::memcmp(a, b, 5);
    if (c != 0)
        return c;
    return static_cast<int>(terms[int(i)]->valence) - static_cast<int>(valence);
}

// Keeps the list sorted and merged: "HOH" adds H, inserts O after it, then adds 1 to H, leaving H
// 2 and O 1. Terms with the same symbol but different valences stay separate.
void Formuan::add_term(const char* symbol, short valence, float coefficient)
{
    int n = terms.Count();
    for (int i = 0; i < n; ++i) {
        int c = compare_term(unsigned(i), symbol, valence);
        if (c == 0) {
            terms[i]->coefficient += coefficient;
            return;
        }
        if (c > 0) {
            terms.Insert(new ICTERM(symbol, valence, coefficient), unsigned(i));
            return;
        }
    }
    terms.Add(new ICTERM(symbol, valence, coefficient));
}

// Finds the matching closer of the same bracket kind, counting nested brackets of that kind only,
// then reads the multiplier after it, e.g. 2 for "(OH)2", and pushes it for the terms inside.
void Formuan::open_group()
{
    const char open = text[pos];
    const char close = open == '(' ? ')' : ']';
    int depth = 0;
    unsigned q = pos + 1;
    for (; q < length; ++q) {
        if (text[q] == open)
            ++depth;
        else if (text[q] == close) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    // An opener without its closer is a scan error.
    if (q >= length)
        throw_error("TFormula", "No ) or ].");

    // The group's multiplier follows its closing bracket.
    double mult = 1.;
    unsigned m0 = q + 1;
    unsigned m1 = m0;
    while (m1 < length && is_number_char(text[m1]))
        ++m1;
    if (m1 > m0) {
        gstring run(text + m0, 0, m1 - m0);
        // A run of dots alone, as in "(OH).", reads no number and is refused.
        if (c_sscanf(run.CStr(), "%lg", &mult) != 1)
            throw_error(gstring(text + m0, 0, gstring::npos).CStr(), "Real number scan error");
    }
    // The multiplier table has room for a fixed number of open groups.
    if (level >= MAX_FORMULA_LEVELS)
        throw_error(original.CStr(), "Scan formula error");
    multipliers[level++] = to_float(mult);
    ++pos;
}

void Formuan::close_group()
{
    // The closer and the multiplier digits after it are skipped here; open_group has already read
    // the multiplier.
    ++pos;
    while (pos < length && is_number_char(text[pos]))
        ++pos;
    if (level > 0) {
        --level;
        // The popped level returns to 1 so it can be reused by a later group.
        multipliers[level] = 1.f;
    }
}

// The position of the mark that closes the one at the scan position (as
// "/" closes "/13/"), with at most `most` characters between the two;
// too far or missing, or nothing between them, is a scan error.
unsigned Formuan::closing_mark(unsigned most, const char* too_far, const char* empty) const
{
    // Finds the next copy of the mark character; for "/13/C" the two characters between the
    // slashes stay within an isotope's limit of four.
    const char* close = std::strchr(text + pos + 1, text[pos]);
    if (!close || static_cast<unsigned>(close - text) > length
        || static_cast<unsigned>(close - (text + pos)) - 1 > most)
        throw_error(rest().CStr(), too_far);
    if (close == text + pos + 1)
        throw_error(rest().CStr(), empty);
    return static_cast<unsigned>(close - text);
}

bool Formuan::scan_isotope()
{
    if (pos >= length || text[pos] != '/')
        return false;
    // The isotope mass is only checked for form; the scan moves past the second slash.
    end = closing_mark(4, "No isotope.", "Must be <isotope_mass>  ::= /<integer>/");
    pos = end + 1;
    return true;
}

void Formuan::scan_symbol(gstring& symbol)
{
    if (pos >= length || !is_symbol_start(text[pos]))
        throw_error(rest().CStr(), "Must be a symbol of element");
    // A symbol has at most five characters: a sixth tail letter, as in "Abcdef", raises the symbol
    // error.
    end = pos + 1;
    while (end < length && is_symbol_tail(text[end])) {
        if (end - pos == 5)
            throw_error(rest().CStr(), "IC Symbol scan error.");
        ++end;
    }
    symbol = gstring(text + pos, 0, end - pos);
    pos = end;
}

short Formuan::scan_valence()
{
    // Without a bar the term has no explicit valence.
    if (pos >= length || text[pos] != '|')
        return NO_VALENCE;
    end = closing_mark(2, "Term valence scan error.",
                       "Must be |-<integer>| or |+<integer>| or |<integer>|");
    // For "S|-2|" this reads "-2" and gives -2.
    gstring between(text + pos + 1, 0, end - pos - 1);
    int v = 0;
    if (c_sscanf(between.CStr(), " %d", &v) != 1)
        throw_error(rest().CStr(), "Integer number scan error");
    pos = end + 1;
    return static_cast<short>(v);   // at most two characters: -9 to 99
}

double Formuan::scan_coefficient()
{
    // A term with no number after it has coefficient 1.
    if (pos >= length || !is_number_char(text[pos]))
        return 1.;
    end = pos;
    while (end < length && is_number_char(text[end]))
        ++end;
    // The whole run of digits and dots is read as one real number, e.g. the "2" after H in "H2O".
    gstring run(text + pos, 0, end - pos);
    double v = 0.;
    if (c_sscanf(run.CStr(), " %lg", &v) != 1)
        throw_error(rest().CStr(), "Real number scan error");
    pos = end;
    return v;
}

void Formuan::scan_term()
{
    // Each part may be separated from the next by blanks.
    scan_isotope();          // validated, then dropped
    skip_blanks();
    gstring symbol;
    scan_symbol(symbol);
    skip_blanks();
    short valence = scan_valence();
    skip_blanks();
    double coefficient = scan_coefficient();
    // Every open group's multiplier applies, so in "[(OH)2]3" each O and H gets 2 times 3, which
    // is 6.
    for (int l = 0; l < level; ++l)
        coefficient *= multipliers[l];
    add_term(symbol.CStr(), valence, to_float(coefficient));
}

double Formuan::scan_formula(double& charge, TIArray<ICTERM>& out)
{
    double adjust = 0.;
    charge = 0.;

    // The charge sign comes after the last valence, so that the sign of a
    // valence such as S|-2| is not taken for it.
    const char* last_bar = std::strrchr(text, '|');
    unsigned from = last_bar ? static_cast<unsigned>(last_bar - text) + 1 : 0;
    // For "SO4-2" there is no bar, so the first sign is at "-2": charge -2 and the text is cut to
    // "SO4"; for "Fe|3|+3" the search starts after the last bar and finds "+3".
    unsigned sign = from + static_cast<unsigned>(std::strcspn(text + from, "+-@"));
    if (sign < length) {
        // A sign followed by a blank is read as the sign alone, giving 1 or -1.
        gstring charge_text = text[sign + 1] == ' '
            ? gstring(text + sign, 0, 2)
            : gstring(text + sign, 0, gstring::npos);
        charge = scan_charge(charge_text.CStr());
        text[sign] = '\0';
        length = sign;
        // Only the first run of '#' and ':' characters counts, and only when a charge mark was
        // found: each '#' subtracts one and each ':' adds one to the returned adjustment, and each
        // is blanked so the term scan skips it.
        unsigned p = static_cast<unsigned>(std::strcspn(text, "#:"));
        for (; p < length && (text[p] == '#' || text[p] == ':'); ++p) {
            adjust += text[p] == '#' ? -1. : 1.;
            text[p] = ' ';
        }
    }

    pos = 0;
    level = 0;
    for (;;) {
        skip_blanks();
        if (pos >= length)
            break;
        char c = text[pos];
        if (c == '(' || c == '[')
            open_group();
        else if (c == ')' || c == ']')
            close_group();
        else
            scan_term();
    }
    // An empty formula or a group left open is refused with the full text.
    if (terms.Count() == 0 || level != 0)
        throw_error(original.CStr(), "Scan formula error");

    out.Clear();
    for (int i = 0; i < terms.Count(); ++i)
        out.Add(new ICTERM(*terms[i]));
    // Returns the '#' and ':' adjustment; the charge goes out through its parameter.
    return adjust;
}

// ---- TFormula ----------------------------------------------------------

TFormula::TFormula() : valence_sum(0.f), charge(0.) {}

TFormula::~TFormula()
{
    reset_formula();
}

// Empties all three parallel lists and the text together, so they never disagree in length.
void TFormula::reset_formula()
{
    valence_sum = 0.f;
    charge = 0.;
    symbols.Clear();
    coefficients.Clear();
    valences.Clear();
    text = "";
}

// Fills the three parallel lists in term order and adds coefficient times valence to valence_sum
// without resetting it first; "Fe|3|2O|-2|3" adds 2·3 + 3·(−2) = 0. Returns the term count.
unsigned formula_from_terms(TFormula& f, const TIArray<ICTERM>& terms)
{
    f.symbols.Clear();
    f.coefficients.Clear();
    f.valences.Clear();
    int n = terms.Count();
    for (int i = 0; i < n; ++i) {
        const ICTERM* t = terms[i];
        f.symbols.Add(t->symbol);
        f.coefficients.Add(t->coefficient);
        f.valences.Add(t->valence);
        if (t->valence != NO_VALENCE)
            f.valence_sum += t->coefficient * t->valence;
    }
    return unsigned(n);
}

void analyse_formula(TFormula& f, const char* text)
{
    f.reset_formula();
    f.text = text;
    if (f.text.Empty())
        return;

    unsigned n = f.text.Length();
    // Hydrate water after ":" is not part of the sums.
    unsigned colon = f.text.Find(':', 0);
    // A ':' followed later by "H2O" ends the summed part at the colon, so "CaSO4:2H2O" scans only
    // "CaSO4".
    if (colon != gstring::npos) {
        unsigned h = f.text.Find('H', colon + 1);
        if (h != gstring::npos && h + 2 < n && f.text[h + 1] == '2' && f.text[h + 2] == 'O')
            n = colon;
    }
    // The first of these characters ends the scanned part if it comes earlier.
    unsigned cut = f.text.FindFirstOf("$&,=<>");
    if (cut != gstring::npos && cut < n)
        n = cut;
    error_if(n == 0, "TFormula", "Null length of formula.");

    gstring part(f.text, 0, n);
    Formuan scanner(part.CStr());
    TIArray<ICTERM> terms;
    double charge = 0.;
    // valence_sum starts from the '#'/':' adjustment, and formula_from_terms then adds the
    // valences of the terms.
    double adjust = scanner.scan_formula(charge, terms);
    f.charge = charge;
    f.valence_sum = to_float(adjust);
    formula_from_terms(f, terms);
}

// Returns false, with no outputs set, when no element data is loaded. Z sums valence times
// coefficient; W, S and CP sum molar mass, entropy and heat capacity times coefficient. A known
// flag stays true only while every looked-up value has a nonzero status.
bool formula_sums(TFormula& f, double& Z, double& W, double& S, double& CP, known_sums* known)
{
    if (!element_file || element_file->record_count() == 0)
        return false;

    double z = 0., w = 0., s = 0., cp = 0.;
    known_sums k;
    double valence_h = 0.;
    real_data_rec mass_h, s0_h, cp0_h;
    // Hydrogen, looked up last, ends in the element file's edit record,
    // whatever the symbols before it loaded; when a symbol is not listed,
    // the element looked up before it does.
    try {
        for (int i = 0; i < f.symbols.Count(); ++i) {
            double c = f.coefficients[i];
            double valence = 0.;
            real_data_rec mass, s0, cp0;
            element_file->elm_data_deferred(f.symbols[i].CStr(), mass, s0, valence, cp0);
            w += c * mass.value;
            k.weight = k.weight && mass.status != 0;
            s += c * s0.value;
            cp += c * cp0.value;
            k.entropy = k.entropy && s0.status != 0;
            k.heat_capacity = k.heat_capacity && cp0.status != 0;
            double v;
            if (f.valences[i] == NO_VALENCE) {
                // A term with no explicit valence takes the element's valence truncated toward
                // zero, e.g. 2.7 gives 2, and this is written back into f.valences.
                v = std::trunc(valence);
                // A valence that no short can hold stays "none" in the list.
                if (v >= -32767. && v <= 32767.)
                    f.valences[i] = static_cast<short>(v);
            } else
                v = f.valences[i];
            z += v * c;
        }
        element_file->elm_data_by_symbol("H", mass_h, s0_h, valence_h, cp0_h);
    } catch (...) {
        // Any failure in the loop or in the hydrogen lookup still calls load_deferred before the
        // same exception is passed on.
        element_file->load_deferred();
        throw;
    }
    // A charged species counts Z hydrogen ions on the element side; a
    // neutral one needs no hydrogen data.
    s -= z * s0_h.value;
    cp -= z * cp0_h.value;
    if (std::fabs(z) > CHARGE_TOLERANCE) {
        k.entropy = k.entropy && s0_h.status != 0;
        k.heat_capacity = k.heat_capacity && cp0_h.status != 0;
    }

    Z = z;
    W = w;
    S = s;
    CP = cp;
    // known is optional; a null pointer skips the flags.
    if (known)
        *known = k;
    return true;
}
