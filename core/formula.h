// Chemical formula analysis.
//
// A formula text such as CaCO3, SO4-2, [Fe(CN)6]-4, Fe|3|+3 or CaSO4:2H2O
// is read into a sorted list of element terms (symbol, optional valence,
// coefficient) together with the charge written in it. The element sums
// (formula weight, entropy and heat-capacity sums, charge from valences)
// come from the element file.
#ifndef VELDRIX_FORMULA_H
#define VELDRIX_FORMULA_H

#include "gstring.h"

// Valence of a term that was written without one.
const short NO_VALENCE = -32768;

// Deepest group nesting a formula may use.
const int MAX_FORMULA_LEVELS = 20;

// One element term of a formula.
class ICTERM
{
public:
    gstring symbol;     // as written, 1 to 5 characters
    short valence;      // between bars, or NO_VALENCE
    float coefficient;  // already multiplied by the enclosing groups

    ICTERM(const char* symbol, short valence, float coefficient);
    ICTERM(const ICTERM& other);
    ~ICTERM();
    ICTERM& operator=(const ICTERM&) = delete;
};

// The scanner over one formula text.
class Formuan
{
    char* text;        // own copy; the scan writes into it
    unsigned pos;      // scan position
    unsigned end;      // end of the token being read
    int level;         // groups open
    float multipliers[MAX_FORMULA_LEVELS];
    TIArray<ICTERM> terms;   // sorted by symbol, then valence

    gstring original;  // the text as given, for error contexts
    unsigned length;   // length of the part read for terms

    void skip_blanks();
    gstring rest() const;          // text from the current token on
    void open_group();
    void close_group();
    void scan_term();
    unsigned closing_mark(unsigned most, const char* too_far, const char* empty) const;
    bool scan_isotope();
    void scan_symbol(gstring& symbol);
    short scan_valence();
    double scan_coefficient();

public:
    explicit Formuan(const char* text);
    ~Formuan();
    Formuan(const Formuan&) = delete;
    Formuan& operator=(const Formuan&) = delete;

    // Reads the formula: the charge goes to `charge`, the sorted terms are
    // copied into `out` (emptied first); returns the "#"/":" adjustment.
    double scan_formula(double& charge, TIArray<ICTERM>& out);

    // Value of a charge text: "+", "-", "+n", "-n" or "@...".
    static double scan_charge(const char* text);

    // Inserts a term in order, or adds its coefficient to an equal one.
    void add_term(const char* symbol, short valence, float coefficient);
    // Order of term i against the key (negative, 0 or positive).
    int compare_term(unsigned i, const char* symbol, short valence);
};

// The analysed formula.
class TFormula
{
public:
    float valence_sum;            // sum of coefficient x written valence, plus "#"/":"
    double charge;                // charge written in the formula
    TCStringArray symbols;        // one per term
    TOArray<float> coefficients;  // parallel to symbols
    TOArray<short> valences;      // parallel to symbols, NO_VALENCE where none
    gstring text;                 // the whole text given to the analysis

    TFormula();
    ~TFormula();
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    void reset_formula();
    unsigned term_count() const { return unsigned(symbols.Count()); }
};

// Analyses one formula text into `f`; raises TError on a malformed formula.
void analyse_formula(TFormula& f, const char* text);

// Refills the three lists from a term list and adds the written valences
// to the valence sum; returns the number of terms.
unsigned formula_from_terms(TFormula& f, const TIArray<ICTERM>& terms);

// Charges closer than this are one charge: the coefficients are single
// precision.
const double CHARGE_TOLERANCE = 0.001;

// Whether the element sums S and CP are known: an element of the formula
// without S0 (CP0) leaves S (CP) unknown, and so does hydrogen without it
// when the species is charged, since Z hydrogen ions count in the sums.
struct known_sums
{
    bool weight = true; // every element of the formula has its atomic mass
    bool entropy = true;
    bool heat_capacity = true;
};

// Element sums over the formula's terms: charge from valences Z, formula
// weight W, entropy sum S and heat-capacity sum CP, an element's value
// that is not set counting as 0; known, when given, tells which of W, S and
// CP every element concerned gives. False, with the outputs untouched,
// when the element file holds no records. Terms without a written valence
// take the element's valence (also into f.valences).
bool formula_sums(TFormula& f, double& Z, double& W, double& S, double& CP,
                  known_sums* known = nullptr);

#endif
