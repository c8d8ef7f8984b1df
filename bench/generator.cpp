/*
 * Writes a synthetic backup text of elements, master species, aqueous products, minerals and
 * gases, drawn from a seeded deterministic random stream so that one seed and one count always
 * give the same text. Generator::run splits the requested count and then writes, strictly in
 * order, the elements, the primary masters, the secondary masters and the three species kinds.
 * Every master written is pushed onto a list and sorted into cation, anion or neutral pools; later
 * records are lists of Terms indexing that list, turned into a formula by compose and given
 * entered values by write_values. A single used_names set keeps names unique across all record
 * kinds, and GenStats counts what was written.
 */
#include "generator.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cnum.h"

namespace {

// ---------------------------------------------------------------------------
// Deterministic random numbers (splitmix64), the same on every platform.
class Random
{
    // The 64-bit counter that each next() advances; the whole output depends only on its start and
    // on how many numbers were drawn.
    uint64_t state;

public:
    // The seed is mixed before use, so seed 0 still starts from state 1 rather than from zero.
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next()
    {
        // Each call adds the fixed increment and then scrambles the sum, so adding or removing any
        // draw anywhere shifts every later record produced for the same seed.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    // Inclusive at both ends: range(1, 3) draws below(3), which gives 0..2, and returns 1..3; when
    // hi < lo, below returns 0 and the result is lo.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    double uniform(double lo, double hi)
    {
        // The top 53 bits divided by 2^53 give a double in [0, 1), so the result lies in [lo, hi).
        return lo + (hi - lo) * (double(next() >> 11) / double(1ull << 53));
    }
    // Always consumes one draw, even at p = 0 or p = 1.
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
};

double round_to(double v, int decimals)
{
    // round_to(3.14159, 2): f = 100, round(314.159) = 314, giving 3.14; the zero test also catches
    // -0.0 and returns +0.0 instead.
    double f = std::pow(10.0, decimals);
    double r = std::round(v * f) / f;
    return r == 0.0 ? 0.0 : r; // no "-0"
}

std::string str(const gstring& g)
{
    // Copies by length rather than up to a terminating zero.
    return std::string(g.CStr(), g.Length());
}

std::string fmt_g(double v)
{
    // %g keeps six significant digits and prints whole numbers without decimals, which suits the
    // table values; fmt_14g keeps fourteen digits for drawn and computed values.
    return str(c_format("%g", v));
}

std::string fmt_14g(double v)
{
    return str(c_format("%.14g", v));
}

// ---------------------------------------------------------------------------
// Elements: name, symbol, atomic number, mass (g/mol), usual valence,
// entropy and heat capacity per mole of atoms in the standard state
// (J/(K mol)), atomic volume of the solid (cm3/mol, 0 for gases).
struct ElementData
{
    const char* name;
    const char* symbol;
    int number;
    double mass;
    int valence;
    double s0;
    double cp0;
    // A zero volume marks a gas, and write_elements then omits the V0 line.
    double v0;
};

// Written in this order; element_mass knows only these symbols, so a formula weight that needs any
// other symbol counts it as 0.
const ElementData ELEMENTS[] = {
    {"Hydrogen", "H", 1, 1.008, 1, 65.34, 14.42, 0},
    {"Helium", "He", 2, 4.0026, 0, 126.15, 20.79, 0},
    {"Lithium", "Li", 3, 6.94, 1, 29.12, 24.86, 13.02},
    {"Beryllium", "Be", 4, 9.0122, 2, 9.50, 16.44, 4.88},
    {"Boron", "B", 5, 10.81, 3, 5.90, 11.09, 4.39},
    {"Carbon", "C", 6, 12.011, 4, 5.74, 8.52, 5.30},
    {"Nitrogen", "N", 7, 14.007, 5, 95.80, 14.56, 0},
    {"Oxygen", "O", 8, 15.999, -2, 102.57, 14.69, 0},
    {"Fluorine", "F", 9, 18.998, -1, 101.40, 15.65, 0},
    {"Neon", "Ne", 10, 20.180, 0, 146.33, 20.79, 0},
    {"Sodium", "Na", 11, 22.990, 1, 51.30, 28.23, 23.78},
    {"Magnesium", "Mg", 12, 24.305, 2, 32.67, 24.87, 14.00},
    {"Aluminium", "Al", 13, 26.982, 3, 28.30, 24.20, 10.00},
    {"Silicon", "Si", 14, 28.085, 4, 18.81, 20.00, 12.06},
    {"Phosphorus", "P", 15, 30.974, 5, 41.09, 23.84, 17.02},
    {"Sulfur", "S", 16, 32.06, 6, 32.05, 22.64, 15.53},
    {"Chlorine", "Cl", 17, 35.45, -1, 111.54, 16.97, 0},
    {"Argon", "Ar", 18, 39.948, 0, 154.85, 20.79, 0},
    {"Potassium", "K", 19, 39.098, 1, 64.68, 29.60, 45.94},
    {"Calcium", "Ca", 20, 40.078, 2, 41.59, 25.93, 26.20},
    {"Scandium", "Sc", 21, 44.956, 3, 34.64, 25.52, 15.00},
    {"Titanium", "Ti", 22, 47.867, 4, 30.72, 25.06, 10.64},
    {"Vanadium", "V", 23, 50.942, 5, 28.91, 24.89, 8.32},
    {"Chromium", "Cr", 24, 51.996, 3, 23.62, 23.35, 7.23},
    {"Manganese", "Mn", 25, 54.938, 2, 32.01, 26.32, 7.35},
    {"Iron", "Fe", 26, 55.845, 2, 27.28, 25.10, 7.09},
    {"Cobalt", "Co", 27, 58.933, 2, 30.04, 24.81, 6.67},
    {"Nickel", "Ni", 28, 58.693, 2, 29.87, 26.07, 6.59},
    {"Copper", "Cu", 29, 63.546, 2, 33.15, 24.44, 7.11},
    {"Zinc", "Zn", 30, 65.38, 2, 41.63, 25.39, 9.16},
    {"Gallium", "Ga", 31, 69.723, 3, 40.83, 25.86, 11.80},
    {"Germanium", "Ge", 32, 72.630, 4, 31.09, 23.22, 13.63},
    {"Arsenic", "As", 33, 74.922, 5, 35.10, 24.64, 12.95},
    {"Selenium", "Se", 34, 78.971, 6, 42.27, 25.36, 16.42},
    {"Bromine", "Br", 35, 79.904, -1, 76.11, 37.84, 25.62},
    {"Krypton", "Kr", 36, 83.798, 0, 164.08, 20.79, 0},
    {"Rubidium", "Rb", 37, 85.468, 1, 76.78, 31.06, 55.76},
    {"Strontium", "Sr", 38, 87.62, 2, 55.69, 26.40, 33.94},
    {"Yttrium", "Y", 39, 88.906, 3, 44.43, 26.53, 19.88},
    {"Zirconium", "Zr", 40, 91.224, 4, 38.99, 25.36, 14.02},
    {"Molybdenum", "Mo", 42, 95.95, 6, 28.66, 24.06, 9.38},
    {"Silver", "Ag", 47, 107.87, 1, 42.55, 25.35, 10.27},
    {"Cadmium", "Cd", 48, 112.41, 2, 51.80, 26.02, 13.00},
    {"Tin", "Sn", 50, 118.71, 4, 51.18, 27.11, 16.29},
    {"Antimony", "Sb", 51, 121.76, 5, 45.69, 25.23, 18.19},
    {"Iodine", "I", 53, 126.90, -1, 58.07, 27.22, 25.70},
    {"Xenon", "Xe", 54, 131.29, 0, 169.68, 20.79, 0},
    {"Cesium", "Cs", 55, 132.91, 1, 85.23, 32.21, 70.94},
    {"Barium", "Ba", 56, 137.33, 2, 62.42, 28.07, 38.16},
    {"Lanthanum", "La", 57, 138.91, 3, 56.90, 27.11, 22.39},
    {"Cerium", "Ce", 58, 140.12, 3, 72.00, 26.94, 20.69},
    {"Neodymium", "Nd", 60, 144.24, 3, 71.50, 27.45, 20.59},
    {"Europium", "Eu", 63, 151.96, 3, 77.78, 27.66, 28.98},
    {"Tungsten", "W", 74, 183.84, 6, 32.64, 24.27, 9.47},
    {"Gold", "Au", 79, 196.97, 1, 47.49, 25.42, 10.21},
    {"Mercury", "Hg", 80, 200.59, 2, 75.90, 27.98, 14.81},
    {"Thallium", "Tl", 81, 204.38, 1, 64.18, 26.32, 17.22},
    {"Lead", "Pb", 82, 207.2, 2, 64.80, 26.44, 18.26},
    {"Bismuth", "Bi", 83, 208.98, 3, 56.74, 25.52, 21.31},
    {"Radon", "Rn", 86, 222.0, 0, 176.23, 20.79, 0},
    {"Radium", "Ra", 88, 226.0, 2, 71.00, 27.00, 41.09},
    {"Thorium", "Th", 90, 232.04, 4, 51.83, 26.23, 19.80},
    {"Uranium", "U", 92, 238.03, 6, 50.20, 27.67, 12.49},
};

// Primary master species: name, formula, charge, GF and HF (kJ/mol),
// absolute entropy S0 (J/(K mol)).
struct PrimaryData
{
    const char* name;
    const char* formula;
    int charge;
    double gf;
    double hf;
    double s0;
};

// e- has an empty formula, so no COMPOSITION line is written for it; H+ and e- never get an S0
// line, whatever the table holds.
const PrimaryData PRIMARIES[] = {
    {"H+", "H+", 1, 0.0, 0.0, 0.0},
    {"e-", "", -1, 0.0, 0.0, 65.29},
    {"H2O", "H2O", 0, -237.14, -285.83, 69.95},
    {"Na+", "Na+", 1, -261.88, -240.34, 58.45},
    {"K+", "K+", 1, -282.46, -252.14, 101.20},
    {"Li+", "Li+", 1, -292.92, -278.47, 12.24},
    {"Cs+", "Cs+", 1, -291.98, -258.28, 133.05},
    {"Rb+", "Rb+", 1, -284.01, -251.12, 121.75},
    {"Ag+", "Ag+", 1, 77.11, 105.79, 73.45},
    {"Ca+2", "Ca+2", 2, -552.81, -543.00, -56.20},
    {"Mg+2", "Mg+2", 2, -454.00, -466.85, -138.10},
    {"Sr+2", "Sr+2", 2, -563.83, -550.90, -31.50},
    {"Ba+2", "Ba+2", 2, -560.78, -537.64, 9.60},
    {"Fe+2", "Fe+2", 2, -78.90, -89.10, -137.70},
    {"Mn+2", "Mn+2", 2, -228.10, -220.75, -73.60},
    {"Zn+2", "Zn+2", 2, -147.06, -153.89, -112.10},
    {"Cu+2", "Cu+2", 2, 65.49, 64.77, -99.60},
    {"Pb+2", "Pb+2", 2, -24.43, 0.92, 18.50},
    {"Cd+2", "Cd+2", 2, -77.61, -75.90, -73.20},
    {"Ni+2", "Ni+2", 2, -45.60, -54.00, -128.90},
    {"Co+2", "Co+2", 2, -54.40, -58.20, -113.00},
    {"Hg+2", "Hg+2", 2, 164.40, 171.10, -32.20},
    {"Al+3", "Al+3", 3, -489.40, -538.40, -325.00},
    {"UO2+2", "UO2+2", 2, -952.55, -1019.00, -98.20},
    {"Cl-", "Cl-", -1, -131.22, -167.16, 56.50},
    {"Br-", "Br-", -1, -103.96, -121.55, 82.40},
    {"I-", "I-", -1, -51.57, -55.19, 111.30},
    {"F-", "F-", -1, -278.79, -332.63, -13.80},
    {"SO4-2", "SO4-2", -2, -744.53, -909.34, 20.10},
    {"CO3-2", "CO3-2", -2, -527.81, -677.14, -56.90},
    {"NO3-", "NO3-", -1, -111.25, -205.00, 146.40},
    {"PO4-3", "PO4-3", -3, -1018.70, -1277.40, -220.50},
    {"H4SiO4", "H4SiO4", 0, -1307.50, -1460.00, 180.00},
    {"B(OH)3", "B(OH)3", 0, -968.75, -1072.32, 162.30},
};

// Secondary master species: name, formula, charge, reaction, log K and
// reaction enthalpy (kJ/mol).
struct SecondaryData
{
    const char* name;
    const char* formula;
    int charge;
    // Coefficient and name pairs separated by single spaces; each name must be a master written
    // earlier, or find_master yields -1.
    const char* reaction; // "coef name coef name ..."
    double lgk;
    double dhr;
};

// Valences sit between bars in the formulas, such as "Fe|3|+3", which is why formula_base looks
// for the charge only after the last bar.
const SecondaryData SECONDARIES[] = {
    {"Fe+3", "Fe|3|+3", 3, "1 Fe+2 -1 e-", -13.02, 40.50},
    {"Mn+3", "Mn|3|+3", 3, "1 Mn+2 -1 e-", -25.51, 107.80},
    {"Cu+", "Cu|1|+", 1, "1 Cu+2 1 e-", 2.72, 6.90},
    {"U+4", "U|4|+4", 4, "1 UO2+2 4 H+ 2 e- -2 H2O", 9.04, -144.00},
    {"HS-", "HS|-2|-", -1, "1 SO4-2 9 H+ 8 e- -4 H2O", 33.65, -250.30},
    {"NH4+", "N|-3|H4+", 1, "1 NO3- 10 H+ 8 e- -3 H2O", 119.08, -187.06},
    {"CH4", "C|-4|H4", 0, "1 CO3-2 10 H+ 8 e- -3 H2O", 41.07, -257.00},
    {"NO2-", "N|3|O2-", -1, "1 NO3- 2 H+ 2 e- -1 H2O", 28.57, -43.76},
};

// ---------------------------------------------------------------------------
// A master species as the builders of the other records see it.
struct Master
{
    std::string name;
    std::string formula; // as stored, charge included
    // The charge-free formula that formula_part and compose build product formulas from.
    std::string base;    // the formula without its charge part
    int charge = 0;
    // Secondaries leave both at 0, so the coefficient sums in write_values count them as zero.
    double gf = 0, hf = 0; // kJ/mol; meaningful when has_formation
    bool has_formation = false;
    bool secondary = false;
};

// The formula without its trailing charge ("SO4-2" -> "SO4").
std::string formula_base(const std::string& f)
{
    // The search starts after the last bar so that the sign of a valence is not taken for the
    // charge: "SO4-2" gives "SO4", "Fe|3|+3" gives "Fe|3|" and "N|-3|H4+" gives "N|-3|H4".
    size_t bar = f.rfind('|');
    size_t from = bar == std::string::npos ? 0 : bar + 1;
    size_t sign = f.find_first_of("+-", from);
    return sign == std::string::npos ? f : f.substr(0, sign);
}

std::string charge_suffix(int z)
{
    // charge_suffix(-2) is "-2", charge_suffix(1) is "+" and charge_suffix(0) is empty.
    if (z == 0)
        return "";
    std::string s = z > 0 ? "+" : "-";
    int a = z > 0 ? z : -z;
    if (a != 1)
        s += std::to_string(a);
    return s;
}

// One element symbol, with or without a valence, and nothing else.
bool single_term(const std::string& base)
{
    // "Na" and "Fe|3|" pass; "SO4" fails at the digit, and "C|-4|H4" fails because its closing bar
    // is not the last character.
    if (base.empty() || base[0] < 'A' || base[0] > 'Z')
        return false;
    size_t i = 1;
    while (i < base.size() && ((base[i] >= 'a' && base[i] <= 'z') || base[i] == '_'))
        ++i;
    if (i == base.size())
        return true;
    if (base[i] != '|')
        return false;
    size_t close = base.find('|', i + 1);
    return close == base.size() - 1;
}

// The part of a formula that n units of a master contribute.
std::string formula_part(const std::string& base, int n)
{
    // formula_part("Na", 2) gives "Na2", formula_part("SO4", 2) gives "(SO4)2", and
    // formula_part("B(OH)3", 2) gives "[B(OH)3]2", with square brackets so that round ones are not
    // nested.
    if (n == 1)
        return base;
    if (single_term(base))
        return base + std::to_string(n);
    bool round = base.find('(') != std::string::npos;
    return (round ? "[" : "(") + base + (round ? "]" : ")") + std::to_string(n);
}

// The composition without valences, as a name ("Fe|3|Cl2+" -> "FeCl2+").
std::string strip_bars(const std::string& f)
{
    std::string out;
    bool in_bar = false;
    // Each bar toggles skipping, so "Fe|3|Cl2+" drops the "3" between the bars.
    for (char c : f) {
        if (c == '|')
            in_bar = !in_bar;
        else if (!in_bar)
            out += c;
    }
    return out;
}

struct Term
{
    int coef;
    int master; // index into the master list
};

// RT ln 10 in kJ/mol at 298.15 K; write_values multiplies log K by its negative, so a log K of 2
// gives a reaction Gibbs energy of about -11.42 kJ/mol.
const double RT_LN10_KJ = 8.31451 * 298.15 * std::log(10.0) / 1000.0;

class Generator
{
    std::ostream& out;
    Random rnd;
    GenStats stats;
    // A Term's master field indexes this list, and a record can refer only to masters pushed
    // before it.
    std::vector<Master> masters;
    std::set<std::string> used_names;
    // These stay -1 until write_primaries meets H+ and H2O, so write_primaries must run before any
    // builder or compose.
    int h_plus = -1, h2o = -1;
    // The pools the builders draw from; each holds indices into masters, and H+, e- and H2O are
    // left out.
    std::vector<int> cations, anions, neutrals;

public:
    Generator(std::ostream& o, unsigned seed) : out(o), rnd(seed) {}

    GenStats run(long records);

private:
    std::string unique_name(std::string base);
    void texts(bool force_comment = false);
    void write_elements();
    void write_primary(const Master& m, double s0, bool with_cp);
    void write_primaries(long extra);
    void write_secondaries(long extra);
    void write_secondary(const Master& m, const std::vector<Term>& terms, double lgk, double dhr);
    void write_stoich(const std::vector<Term>& terms);
    void write_pmg(int kind, long count);
    bool build_product(std::vector<Term>& terms);
    bool build_mineral(std::vector<Term>& terms, int& hydrate);
    bool build_gas(std::vector<Term>& terms);
    std::string compose(const std::vector<Term>& terms, int hydrate, int charge);
    void write_values(int kind, const std::vector<Term>& terms, int charge, double weight);
    int find_master(const std::string& name) const;
    void classify(int index);
};

std::string Generator::unique_name(std::string base)
{
    // Names over 30 characters are cut to 24. On a clash the base is cut to 22 and "_2", "_3" and
    // so on are tried, so a second "CaCl+" becomes "CaCl+_2".
    if (base.size() > 30)
        base.resize(24);
    if (used_names.insert(base).second)
        return base;
    if (base.size() > 22)
        base.resize(22);
    // This ends, because each attempt tries a suffix not tried before.
    for (int n = 2;; ++n) {
        std::string candidate = base + "_" + std::to_string(n);
        if (used_names.insert(candidate).second)
            return candidate;
    }
}

int Generator::find_master(const std::string& name) const
{
    // A linear search, used only to resolve the few built-in reaction names; -1 when the name is
    // absent.
    for (size_t i = 0; i < masters.size(); ++i)
        if (masters[i].name == name)
            return int(i);
    return -1;
}

void Generator::classify(int index)
{
    const Master& m = masters[size_t(index)];
    // These three are added to terms explicitly by the builders and are never drawn from the
    // pools.
    if (m.name == "H+" || m.name == "e-" || m.name == "H2O")
        return;
    if (m.charge > 0)
        cations.push_back(index);
    else if (m.charge < 0)
        anions.push_back(index);
    else
        neutrals.push_back(index);
}

// Comments and references on some records, in the layout the writer uses.
void Generator::texts(bool force_comment)
{
    static const char* const REMARKS[] = {
        "Estimated from the correlation with isoelectronic species;",
        "Recalculated from solubility measurements at 25 C;",
        "Log K refitted over 0-300 C;",
        "Selected value, see the critical review;",
        "Heat capacity from the HKF equation of state;",
        "Provisional: confirm before use in production models;",
    };
    static const char* const SECOND[] = {
        "uncertainty about 2 kJ/mol.",
        "ionic strength corrected with the extended Debye-Huckel law.",
        "valid for temperatures below 100 C.",
        "enthalpy from calorimetry, entropy from the third law.",
    };
    static const char* const AUTHORS[] = {
        "Smith, R.M.", "Nordstrom, D.K.", "Helgeson, H.C.", "Shock, E.L.",
        "Robie, R.A.", "Wagman, D.D.", "Parkhurst, D.L.", "Grenthe, I.",
        "Baes, C.F.", "Mesmer, R.E.", "Sverjensky, D.A.", "Johnson, J.W.",
    };
    static const char* const JOURNALS[] = {
        "Geochim. Cosmochim. Acta", "Am. J. Sci.", "J. Phys. Chem. Ref. Data",
        "U.S. Geol. Surv. Bull.", "Chem. Geol.", "J. Chem. Thermodyn.",
    };
    // A forced comment skips the 20 % draw through short-circuiting; the reference draw below
    // happens either way.
    if (force_comment || rnd.chance(0.2)) {
        out << "     COMMENT\n";
        // Each below(n) matches the size of the array it indexes, as do the later draws.
        out << REMARKS[rnd.below(6)] << "\n";
        if (rnd.chance(0.5))
            out << SECOND[rnd.below(4)] << "\n";
        out << "     ENDTXT\n";
        ++stats.comments;
    }
    if (rnd.chance(0.15)) {
        out << "     REFERENCE\n";
        int year = rnd.range(1952, 2019);
        int volume = rnd.range(1, 90);
        int page = rnd.range(1, 2500);
        out << AUTHORS[rnd.below(12)];
        if (rnd.chance(0.5))
            out << " and " << AUTHORS[rnd.below(12)];
        out << " (" << year << ") " << JOURNALS[rnd.below(6)] << " " << volume << ", " << page
            << "-" << page + rnd.range(5, 40) << ".\n";
        out << "     ENDTXT\n";
        ++stats.references;
    }
}

void Generator::write_elements()
{
    for (const ElementData& e : ELEMENTS) {
        out << "ELEMENT  " << e.name << "\n";
        out << "     SYMBOL  " << e.symbol << "\n";
        // Integers pass through double and %g, so an atomic number prints as "26".
        out << "     ATOMIC_NO " << fmt_g(e.number) << "\n";
        out << "     ATOMIC_MASS " << fmt_g(e.mass) << "\n";
        out << "     VALENCE " << fmt_g(e.valence) << "\n";
        if (e.v0 > 0)
            out << "     V0 " << fmt_g(e.v0) << "\n";
        out << "     S0 " << fmt_g(e.s0) << "\n";
        out << "     CP0 " << fmt_g(e.cp0) << "\n";
        // Elements whose atomic number divides by 7 always carry a comment.
        if (e.number % 7 == 0)
            texts(true);
        out << "ENDDATA\n\n";
        // Reserving the element names keeps any later generated name from repeating one.
        used_names.insert(e.name);
        stats.element_names.push_back(e.name);
        stats.element_symbols.push_back(e.symbol);
        ++stats.elements;
    }
}

void Generator::write_primary(const Master& m, double s0, bool with_cp)
{
    out << "MASTER  " << m.name << "\n";
    out << "     PS_FLAG  P\n";
    if (!m.formula.empty())
        out << "     COMPOSITION  " << m.formula << "\n";
    out << "     CHARGE " << fmt_g(m.charge) << "\n";
    // Charged masters get DHA and DHB lines, except e-.
    if (m.charge != 0 && m.name != "e-") {
        out << "     DHA " << fmt_g(round_to(rnd.uniform(3.0, 9.0), 1)) << "\n";
        out << "     DHB " << fmt_g(round_to(rnd.uniform(0.0, 0.2), 3)) << "\n";
    }
    if (m.name != "e-" && m.name != "H+")
        out << "     S0 " << fmt_g(s0) << "\n";
    if (m.has_formation) {
        out << "     GF " << fmt_14g(m.gf) << "\n";
        out << "     HF " << fmt_14g(m.hf) << "\n";
    }
    if (with_cp) {
        out << "     CPAF " << fmt_14g(round_to(rnd.uniform(-200, 400), 2)) << "\n";
        out << "     CPBF " << fmt_14g(round_to(rnd.uniform(-0.2, 0.5), 4)) << "\n";
        out << "     CPCF " << fmt_14g(round_to(rnd.uniform(-5e6, 5e6), 0)) << "\n";
    }
    // Because of short-circuiting, e- consumes no draw here.
    if (m.name != "e-" && rnd.chance(0.5))
        out << "     VF " << fmt_14g(round_to(rnd.uniform(-30, 60), 2)) << "\n";
    texts();
    out << "ENDDATA\n\n";
    stats.master_names.push_back(m.name);
    ++stats.primaries;
}

void Generator::write_primaries(long extra)
{
    for (const PrimaryData& p : PRIMARIES) {
        Master m;
        m.name = p.name;
        m.formula = p.formula;
        m.base = formula_base(m.formula);
        m.charge = p.charge;
        m.gf = p.gf;
        m.hf = p.hf;
        m.has_formation = true;
        used_names.insert(m.name);
        masters.push_back(m);
        // Classified before writing, by the index it was just given.
        classify(int(masters.size()) - 1);
        write_primary(m, p.s0, rnd.chance(0.3));
        // Remembered by index for the builders and compose.
        if (m.name == "H+")
            h_plus = int(masters.size()) - 1;
        if (m.name == "H2O")
            h2o = int(masters.size()) - 1;
    }
    // Organic ligands: carbon carries its own valence so that the charge
    // that the formula gives matches the record's charge.
    for (long k = 0; k < extra; ++k) {
        Master m;
        int charge = -rnd.range(1, 3);
        int carbons = rnd.range(1, 9);
        int valence = rnd.range(-2, 3);
        int oxygens = rnd.range(1, 8);
        // H at +1, carbon at the drawn valence and O at -2 must add up to the charge. With charge
        // -1, 2 carbons at valence 3 and 2 oxygens this gives -3, so oxygens rise by (3 + 1) / 2 =
        // 2 to 4, and hydrogens become 1: "C|3|2HO4-".
        int hydrogens = charge - carbons * valence + 2 * oxygens;
        if (hydrogens < 0) {
            // Adding ceil(-h/2) oxygens raises the count by 2 per oxygen, so hydrogens end at 0 or
            // 1.
            oxygens += (-hydrogens + 1) / 2;
            hydrogens = charge - carbons * valence + 2 * oxygens;
        }
        m.base = "C|" + std::to_string(valence) + "|" + (carbons > 1 ? std::to_string(carbons) : "");
        // With no hydrogens, the H is left out.
        if (hydrogens > 0)
            m.base += "H" + (hydrogens > 1 ? std::to_string(hydrogens) : "");
        m.base += "O" + (oxygens > 1 ? std::to_string(oxygens) : "");
        m.formula = m.base + charge_suffix(charge);
        m.charge = charge;
        // For example "Org1-2"; unique_name covers a clash with an earlier name.
        m.name = unique_name("Org" + std::to_string(k + 1) + charge_suffix(charge));
        m.has_formation = rnd.chance(0.9);
        // gf and hf are drawn even without formation values, so the draw sequence does not depend
        // on that outcome.
        m.gf = round_to(rnd.uniform(-1500, -200), 2);
        m.hf = round_to(m.gf - rnd.uniform(-80, 250), 2);
        masters.push_back(m);
        classify(int(masters.size()) - 1);
        write_primary(m, round_to(rnd.uniform(-100, 400), 1), rnd.chance(0.1));
    }
}

void Generator::write_stoich(const std::vector<Term>& terms)
{
    // Coefficients are printed signed with one decimal: -2 becomes "-2.0" and 1 becomes "+1.0".
    out << "     STOICH\n";
    for (const Term& t : terms)
        out << "               " << str(c_format("%+.1f", double(t.coef))) << " "
            << masters[size_t(t.master)].name << "\n";
    out << "     ENDST\n";
}

void Generator::write_secondary(const Master& m, const std::vector<Term>& terms, double lgk,
                                double dhr)
{
    out << "MASTER  " << m.name << "\n";
    out << "     PS_FLAG  S\n";
    if (!m.formula.empty())
        out << "     COMPOSITION  " << m.formula << "\n";
    out << "     CHARGE " << fmt_g(m.charge) << "\n";
    if (m.charge != 0) {
        out << "     DHA " << fmt_g(round_to(rnd.uniform(3.0, 9.0), 1)) << "\n";
        out << "     DHB " << fmt_g(round_to(rnd.uniform(0.0, 0.2), 3)) << "\n";
    }
    out << "     LGK25 " << fmt_14g(lgk) << "\n";
    // About four in five secondaries get a DHR line.
    if (rnd.chance(0.8))
        out << "     DHR " << fmt_14g(dhr) << "\n";
    write_stoich(terms);
    texts();
    out << "ENDDATA\n\n";
    stats.master_names.push_back(m.name);
    ++stats.secondaries;
}

void Generator::write_secondaries(long extra)
{
    for (const SecondaryData& s : SECONDARIES) {
        Master m;
        m.name = s.name;
        m.formula = s.formula;
        m.base = formula_base(m.formula);
        m.charge = s.charge;
        m.secondary = true;
        std::vector<Term> terms;
        std::string reaction = s.reaction;
        size_t pos = 0;
        // "1 Fe+2 -1 e-" parses as coefficient 1 with "Fe+2", then -1 with "e-", where the missing
        // second space ends the string.
        while (pos < reaction.size()) {
            size_t sp = reaction.find(' ', pos);
            int coef = std::stoi(reaction.substr(pos, sp - pos));
            size_t sp2 = reaction.find(' ', sp + 1);
            std::string name = reaction.substr(sp + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp - 1);
            terms.push_back(Term{coef, find_master(name)});
            pos = sp2 == std::string::npos ? reaction.size() : sp2 + 1;
        }
        used_names.insert(m.name);
        masters.push_back(m);
        classify(int(masters.size()) - 1);
        write_secondary(m, terms, s.lgk, s.dhr);
    }
    // Protonated forms of the organic ligands, some of them built on an
    // earlier protonated form (chains of secondary masters).
    std::vector<int> ligands;
    // Only organic primaries have names starting with "Org", so only they seed the protonated
    // chains.
    for (size_t i = 0; i < masters.size(); ++i)
        if (masters[i].name.compare(0, 3, "Org") == 0)
            ligands.push_back(int(i));
    // With no ligands, as when the count leaves no extra primaries, no protonated forms are
    // written.
    for (long k = 0; k < extra && !ligands.empty(); ++k) {
        int from = ligands[size_t(rnd.below(int(ligands.size())))];
        // src refers into masters, so it is used only before push_back, which may move the
        // elements.
        const Master& src = masters[size_t(from)];
        Master m;
        // One proton raises the charge by one: "Org3-2" gives "HOrg3-", built from "H" plus the
        // ligand's base formula.
        m.charge = src.charge + 1;
        m.base = "H" + src.base;
        m.formula = m.base + charge_suffix(m.charge);
        m.name = unique_name("H" + src.name.substr(0, src.name.find_first_of("+-")) + charge_suffix(m.charge));
        m.secondary = true;
        // The reaction is the source form plus one H+.
        std::vector<Term> terms{{1, from}, {1, h_plus}};
        masters.push_back(m);
        int index = int(masters.size()) - 1;
        classify(index);
        // Only forms that are still negative can take another proton, so a chain such as Org-2,
        // HOrg-, HHOrg ends at the neutral form.
        if (m.charge < 0)
            ligands.push_back(index);
        write_secondary(m, terms, round_to(rnd.uniform(2.0, 12.0), 3), round_to(rnd.uniform(-10, 25), 2));
    }
}

// A formula from the terms of a reaction: protons first, then the other
// masters in order, hydroxide for water less protons, hydrate water last.
std::string Generator::compose(const std::vector<Term>& terms, int hydrate, int charge)
{
    std::string f;
    int oh = 0;
    // Positive protons lead the formula, as in "H2CO3" for 2 H+ with CO3-2.
    for (const Term& t : terms)
        if (t.master == h_plus && t.coef > 0)
            f += formula_part("H", t.coef);
    for (const Term& t : terms) {
        if (t.master == h_plus) {
            // Protons that are removed become hydroxide: for Ca+2, 2 H2O and -2 H+ this loop
            // writes "Ca", and the step after the loop appends "(OH)2".
            if (t.coef < 0)
                oh = -t.coef;
            continue;
        }
        if (t.master == h2o)
            continue;
        f += formula_part(masters[size_t(t.master)].base, t.coef);
    }
    if (oh > 0)
        f += oh == 1 ? "OH" : "(OH)" + std::to_string(oh);
    for (const Term& t : terms)
        if (t.master == h2o && t.coef > oh)
            f += formula_part("H2O", t.coef - oh);
    f += charge_suffix(charge);
    // A hydrate gives a suffix such as ":H2O" or ":3H2O" after the charge.
    if (hydrate > 0)
        f += ":" + (hydrate > 1 ? std::to_string(hydrate) : std::string()) + "H2O";
    return f;
}

// An aqueous complex: a cation with 0 to 5 more terms (ligands, hydroxide).
bool Generator::build_product(std::vector<Term>& terms)
{
    // Sizes 1 to 6; 2 and 3 fill 13 of the 20 entries, and size 1 (one in 20) means a dimer.
    static const int SIZES[] = {1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6};
    int want = SIZES[rnd.below(20)];
    // Needs at least one cation, which the built-in primaries always supply.
    int centre = cations[size_t(rnd.below(int(cations.size())))];
    if (want == 1) {
        terms.push_back(Term{2, centre}); // a dimer
        return true;
    }
    // About one centre in ten takes coefficient 2.
    terms.push_back(Term{rnd.chance(0.1) ? 2 : 1, centre});
    // Hydrolysis adds n H2O and -n H+, which compose turns into hydroxide.
    if (want >= 3 && rnd.chance(0.35)) {
        int n = rnd.range(1, 3);
        terms.push_back(Term{n, h2o});
        terms.push_back(Term{-n, h_plus});
    }
    // Duplicates are rejected, so the guard stops after 50 attempts even when the pools cannot
    // fill the complex.
    int guard = 0;
    while (int(terms.size()) < want && guard++ < 50) {
        int m;
        if (rnd.chance(0.75) && !anions.empty())
            m = anions[size_t(rnd.below(int(anions.size())))];
        else if (rnd.chance(0.5) && !neutrals.empty())
            m = neutrals[size_t(rnd.below(int(neutrals.size())))];
        else
            m = cations[size_t(rnd.below(int(cations.size())))];
        // Each master appears once, so the stoichiometry lists no species twice.
        bool dup = false;
        for (const Term& t : terms)
            dup = dup || t.master == m;
        if (!dup)
            terms.push_back(Term{rnd.range(1, 3), m});
    }
    bool protons = false;
    for (const Term& t : terms)
        protons = protons || t.master == h_plus;
    // A proton is added only when there is room and none is present yet.
    if (!protons && int(terms.size()) < want && rnd.chance(0.5))
        terms.push_back(Term{1, h_plus});
    return true;
}

int gcd(int a, int b)
{
    // gcd(3, 2) = 1 and gcd(4, 2) = 2; the result is made non-negative.
    while (b) {
        int t = a % b;
        a = b;
        b = t;
    }
    return a < 0 ? -a : a;
}

// A neutral solid: one or two cations, an anion or hydroxide, hydrate water.
bool Generator::build_mineral(std::vector<Term>& terms, int& hydrate)
{
    hydrate = 0;
    int c1 = cations[size_t(rnd.below(int(cations.size())))];
    int positive = masters[size_t(c1)].charge;
    bool two = rnd.chance(0.2);
    int c2 = -1;
    if (two) {
        c2 = cations[size_t(rnd.below(int(cations.size())))];
        // Drawing the same cation twice falls back to a single cation.
        if (c2 == c1)
            two = false;
        else
            positive += masters[size_t(c2)].charge;
    }
    if (rnd.chance(0.25)) {
        // hydroxide: cation + n H2O - n H+
        int n = masters[size_t(c1)].charge;
        terms.push_back(Term{1, c1});
        terms.push_back(Term{n, h2o});
        terms.push_back(Term{-n, h_plus});
    } else {
        int a = anions[size_t(rnd.below(int(anions.size())))];
        int b = -masters[size_t(a)].charge;
        // Balances charge. Ca+2 with PO4-3: positive 2, b 3, g 1, mult 3, anion coefficient 3 * 2
        // / 3 = 2, giving Ca3(PO4)2. Na+ and Ca+2 with SO4-2: positive 3, b 2, mult 2, anion
        // coefficient 3.
        int g = gcd(positive, b);
        int mult = b / g;
        terms.push_back(Term{mult, c1});
        if (two)
            terms.push_back(Term{mult, c2});
        terms.push_back(Term{mult * positive / b, a});
        if (rnd.chance(0.25)) {
            hydrate = rnd.range(1, 6);
            terms.push_back(Term{hydrate, h2o});
        }
    }
    return true;
}

// A gas: an anion with the protons that make it neutral, or a neutral master.
bool Generator::build_gas(std::vector<Term>& terms)
{
    // One gas in four is a neutral master taken alone, when any exist.
    if (rnd.chance(0.25) && !neutrals.empty()) {
        terms.push_back(Term{1, neutrals[size_t(rnd.below(int(neutrals.size())))]});
        return true;
    }
    int a = anions[size_t(rnd.below(int(anions.size())))];
    // Protons equal to the anion's charge make it neutral: CO3-2 takes 2 H+ and composes as
    // "H2CO3".
    terms.push_back(Term{-masters[size_t(a)].charge, h_plus});
    terms.push_back(Term{1, a});
    return true;
}

// A mix of entered-value sets, each selecting another calculation type.
void Generator::write_values(int kind, const std::vector<Term>& terms, int charge, double weight)
{
    // The masters' formation values are weighted by the coefficients; gf and hf then add the drawn
    // reaction values.
    double sum_gf = 0, sum_hf = 0;
    for (const Term& t : terms) {
        const Master& m = masters[size_t(t.master)];
        sum_gf += t.coef * m.gf;
        sum_hf += t.coef * m.hf;
    }
    double lgk = round_to(rnd.uniform(-25, 25), 3);
    double dhr = round_to(rnd.uniform(-120, 120), 2);
    // With log K 2 and a summed gf of -500, dgr is about -11.42 and gf -511.42.
    double dgr = -RT_LN10_KJ * lgk;
    double gf = round_to(sum_gf + dgr, 2);
    double hf = round_to(sum_hf + dhr, 2);

    // Products always state their charge; minerals and gases do so about three times in ten.
    if (kind == 2 || rnd.chance(0.3))
        out << "     CHARGE " << fmt_g(charge) << "\n";
    if (kind == 2 && charge != 0) {
        out << "     DHA " << fmt_g(round_to(rnd.uniform(3.0, 9.0), 1)) << "\n";
        out << "     DHB " << fmt_g(round_to(rnd.uniform(0.0, 0.2), 3)) << "\n";
    }
    // set chooses the entered values: below 35 LGK25 and DHR, below 48 LGK25, below 56 five ALGK
    // terms, below 60 two, below 67 reaction values, below 74 GF and HF, below 79 HF and LGK25,
    // below 85 DGR, below 93 GF, otherwise HF.
    int set = rnd.below(100);
    // S0 is entered only with the last two choices, GF alone or HF alone.
    if (set >= 85) {
        out << "     S0 " << fmt_g(round_to(rnd.uniform(-150, 400), 2)) << "\n";
    }
    if (kind == 3 && rnd.chance(0.4))
        out << "     V0 " << fmt_g(round_to(rnd.uniform(10, 200), 2)) << "\n";
    // A weight of 0 (an unknown symbol or a formula too long) means no GFW line.
    if (weight > 0 && rnd.chance(0.2))
        out << "     GFW " << fmt_g(round_to(weight, 3)) << "\n";
    if (kind == 2 && rnd.chance(0.05)) {
        out << "     SIT1 " << fmt_g(round_to(rnd.uniform(-0.3, 0.3), 3)) << "\n";
        out << "     SIT2 " << fmt_g(round_to(rnd.uniform(-0.3, 0.3), 3)) << "\n";
    }

    // Writes one key with fourteen significant digits.
    auto v = [&](const char* key, double value) { out << "     " << key << " " << fmt_14g(value) << "\n"; };
    if (set < 35) { // log K with reaction enthalpy
        v("LGK25", lgk);
        v("DHR", dhr);
    } else if (set < 48) { // log K alone
        v("LGK25", lgk);
    } else if (set < 56) { // analytic log K function
        v("ALGK", round_to(rnd.uniform(-300, 300), 4));
        v("BLGK", round_to(rnd.uniform(-0.1, 0.1), 6));
        v("CLGK", round_to(rnd.uniform(-2e4, 2e4), 2));
        v("DLGK", round_to(rnd.uniform(-100, 100), 4));
        v("ELGK", round_to(rnd.uniform(-1e6, 1e6), 0));
        v("LGK25", lgk);
    } else if (set < 60) {
        v("ALGK", round_to(rnd.uniform(-30, 30), 4));
        v("BLGK", round_to(rnd.uniform(-0.05, 0.05), 6));
    } else if (set < 67) { // reaction properties
        v("DGR", round_to(dgr, 3));
        v("DHR", dhr);
        if (rnd.chance(0.5))
            v("DACPR", round_to(rnd.uniform(-300, 300), 2));
    } else if (set < 74) { // formation properties
        v("GF", gf);
        v("HF", hf);
        if (rnd.chance(0.3))
            v("CP25F", round_to(rnd.uniform(-200, 400), 2));
        else if (rnd.chance(0.3)) {
            v("CPAF", round_to(rnd.uniform(-200, 400), 2));
            v("CPBF", round_to(rnd.uniform(-0.2, 0.5), 4));
        }
    } else if (set < 79) { // enthalpy of formation with log K
        v("HF", hf);
        v("LGK25", lgk);
    } else if (set < 85) {
        v("DGR", round_to(dgr, 3));
    } else if (set < 93) {
        v("GF", gf);
    } else {
        v("HF", hf);
    }
    // About one record in 33 also gets HKF coefficients, whatever the set.
    if (rnd.chance(0.03)) { // HKF coefficients
        v("A1", round_to(rnd.uniform(-1, 3), 4));
        v("A2", round_to(rnd.uniform(-10, 10), 4));
        v("A3", round_to(rnd.uniform(-5, 5), 4));
        v("A4", round_to(rnd.uniform(-4, 0), 4));
        v("C1", round_to(rnd.uniform(-20, 80), 4));
        v("C2", round_to(rnd.uniform(-10, 10), 4));
        v("WB", round_to(rnd.uniform(-1, 3), 4));
    }
    if (rnd.chance(0.1))
        v("DVR", round_to(rnd.uniform(-40, 40), 2));
}

// Declared here because write_pmg calls it before its definition.
double formula_weight(const std::string& formula);

void Generator::write_pmg(int kind, long count)
{
    // Mineral names join one to three syllables and "ite": "cal" and "dol" give "Caldolite".
    static const char* const SYL[] = {"cal", "dol", "gyp", "ar", "ba", "cel", "an", "hal",
                                      "flu", "sid", "mag", "rho", "str", "wit", "ker", "bor",
                                      "zin", "mon", "tal", "gib", "bru", "lep", "go", "ne"};
    // Indexed by kind 2 to 4; the first two entries are not used.
    static const char* const KIND[] = {"", "", "PRODUCT", "MINERAL", "GAS"};
    for (long k = 0; k < count; ++k) {
        std::vector<Term> terms;
        int hydrate = 0;
        if (kind == 2)
            build_product(terms);
        else if (kind == 3)
            build_mineral(terms, hydrate);
        else
            build_gas(terms);
        int charge = 0;
        for (const Term& t : terms)
            charge += t.coef * masters[size_t(t.master)].charge;
        if (kind != 2)
            charge = 0; // minerals and gases are built neutral
        std::string formula = compose(terms, hydrate, charge);
        std::string name;
        if (kind == 2)
            name = unique_name(strip_bars(formula));
        else if (kind == 3) {
            std::string n;
            int parts = rnd.range(1, 3);
            for (int p = 0; p < parts; ++p)
                n += SYL[rnd.below(24)];
            // The syllables are all lower case, so this capitalises the first letter.
            n[0] = char(n[0] - 'a' + 'A');
            name = unique_name(n + "ite");
        } else {
            std::string base = strip_bars(formula);
            // Cut to 24 so that "(g)" keeps the name within 30 characters and unique_name does not
            // cut it.
            if (base.size() > 24)
                base.resize(24);
            name = unique_name(base + "(g)");
        }
        out << KIND[kind] << " " << name << "\n";
        // Only products draw here, through short-circuiting.
        bool hkf = kind == 2 && rnd.chance(0.03);
        if (hkf)
            out << "     HKF_FLAG  Y\n";
        // Formulas over 60 characters get no COMPOSITION line and no weight.
        if (formula.size() <= 60)
            out << "     COMPOSITION  " << formula << "\n";
        write_values(kind, terms, charge, formula.size() <= 60 ? formula_weight(formula) : 0);
        write_stoich(terms);
        texts();
        out << "ENDDATA\n\n";
        stats.pmg_names.push_back(name);
        if (kind == 2)
            ++stats.products;
        else if (kind == 3)
            ++stats.minerals;
        else
            ++stats.gases;
    }
}

// Formula weight of a generated formula (no hydrate water), 0 when a symbol
// is unknown; used only to enter GFW on some records.
double element_mass(const std::string& symbol)
{
    // A linear lookup; an unknown symbol weighs 0, which understates the total.
    for (const ElementData& e : ELEMENTS)
        if (symbol == e.symbol)
            return e.mass;
    return 0;
}

// Reads from i and leaves i after what it consumed. "Ca3(PO4)2" sums 3 x 40.078, recurses into the
// brackets for 30.974 + 4 x 15.999 = 94.970, multiplies that by 2, and totals 310.174.
double weight_of(const std::string& f, size_t& i, int depth)
{
    double w = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '(' || c == '[') {
            ++i;
            // Recursion stops at depth 8.
            double inner = depth < 8 ? weight_of(f, i, depth + 1) : 0;
            size_t j = i;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9')
                ++j;
            int n = j > i ? std::stoi(f.substr(i, j - i)) : 1;
            i = j;
            w += inner * n;
        } else if (c == ')' || c == ']') {
            ++i;
            return w;
        } else if (c >= 'A' && c <= 'Z') {
            size_t j = i + 1;
            while (j < f.size() && f[j] >= 'a' && f[j] <= 'z')
                ++j;
            std::string sym = f.substr(i, j - i);
            // A valence between bars, as in "Fe|3|", is skipped before the count is read.
            if (j < f.size() && f[j] == '|') {
                size_t close = f.find('|', j + 1);
                j = close == std::string::npos ? f.size() : close + 1;
            }
            size_t k = j;
            while (k < f.size() && f[k] >= '0' && f[k] <= '9')
                ++k;
            int n = k > j ? std::stoi(f.substr(j, k - j)) : 1;
            w += element_mass(sym) * n;
            i = k;
        } else {
            return w; // charge or hydrate: the end of the analysed part
        }
    }
    return w;
}

double formula_weight(const std::string& formula)
{
    size_t i = 0;
    return weight_of(formula, i, 0);
}

GenStats Generator::run(long records)
{
    out << "UNITS JOULES KILO\n\n";
    // The built-in elements, primaries and secondaries, which are always written.
    long fixed = long(sizeof ELEMENTS / sizeof ELEMENTS[0]) +
                 long(sizeof PRIMARIES / sizeof PRIMARIES[0]) +
                 long(sizeof SECONDARIES / sizeof SECONDARIES[0]);
    // For 10,000 records: rest is 9,895, with 98 extra primaries and 98 extra secondaries, and the
    // 9,699 remaining species split into 2,715 minerals, 1,163 gases and 5,821 products. A count
    // below the built-ins leaves rest at 0.
    long rest = records > fixed ? records - fixed : 0;
    long extra_primary = rest / 100;
    long extra_secondary = rest / 100;
    long species = rest - extra_primary - extra_secondary;
    long minerals = species * 28 / 100;
    long gases = species * 12 / 100;
    long products = species - minerals - gases;

    // This order is required: each writer draws masters, pools or h_plus from the steps before it.
    write_elements();
    write_primaries(extra_primary);
    write_secondaries(extra_secondary);
    write_pmg(2, products);
    write_pmg(3, minerals);
    write_pmg(4, gases);
    out << "\n\nENDDATA \n\n";
    return stats;
}

} // namespace

GenStats generate_backup(std::ostream& out, const GenOptions& options)
{
    // The same seed and count give the same text.
    Generator g(out, options.seed);
    return g.run(options.records);
}

bool generate_backup_file(const char* path, const GenOptions& options, GenStats* stats)
{
    // Truncation replaces any existing file.
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out.good())
        return false;
    GenStats s = generate_backup(out, options);
    out.close();
    // stats is filled even when writing failed.
    if (stats)
        *stats = s;
    // Reports any write or close failure through the stream's state after closing.
    return !out.fail();
}
