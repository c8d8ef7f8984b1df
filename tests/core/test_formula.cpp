// Formula analysis: terms, charges and every scan error.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cnum.h"
#include "formula.h"
#include "terror.h"
#include "thermo_db.h"

namespace {

// "Sym coef" per term, "Sym|v| coef" for a term with a valence, joined by
// blanks, in list order.
std::string describe(const TFormula& f)
{
    std::string out;
    for (int i = 0; i < f.symbols.Count(); ++i) {
        if (!out.empty())
            out += ' ';
        out += f.symbols[i].CStr();
        if (f.valences[i] != NO_VALENCE)
            out += c_format("|%d|", f.valences[i]).CStr();
        // %g drops trailing zeros, so a coefficient of 2 shows as "2" and one of 2.5 as "2.5".
        out += c_format(" %g", double(f.coefficients[i])).CStr();
    }
    return out;
}

// A null terms pointer selects the error branch. charge is checked only on success, and message
// and context only on failure.
struct FormulaCase
{
    const char* text;
    const char* terms;    // expected terms, or null when an error is expected
    double charge;
    const char* message;  // expected error message
    const char* context;  // expected error context
};

std::string nested(int levels)
{
    // nested(20) parses and nested(21) fails in the table, which marks the group depth limit.
    return std::string(size_t(levels), '(') + "Ca" + std::string(size_t(levels), ')');
}

} // namespace

TEST(FormulaAnalysis, TableOfFormulas)
{
    const std::string deep20 = nested(20);
    const std::string deep21 = nested(21);
    // On success, terms come sorted by symbol and then by valence (Fe before Fe|3|) and equal
    // terms merge ("CH3COOH" gives C 2). Group multipliers multiply the inner coefficients:
    // "Fe2(SO4)3" gives O 12 and S 3. A hydrate after ":" and an isotope mass add nothing. Blanks
    // are skipped, while "$" or "," ends the formula. A fractional charge "+2.5" comes back as 2.
    const FormulaCase cases[] = {
        {"", "", 0, nullptr, nullptr},
        {"Na+", "Na 1", 1, nullptr, nullptr},
        {"Na+ ", "Na 1", 1, nullptr, nullptr},
        {"Fe+3", "Fe 1", 3, nullptr, nullptr},
        {"SO4-2", "O 4 S 1", -2, nullptr, nullptr},
        {"Fe+2.5", "Fe 1", 2, nullptr, nullptr},
        {"CaCO3@", "C 1 Ca 1 O 3", 0, nullptr, nullptr},
        {"CaCO3", "C 1 Ca 1 O 3", 0, nullptr, nullptr},
        {"S|-2|-2", "S|-2| 1", -2, nullptr, nullptr},
        {"Fe|3|+3", "Fe|3| 1", 3, nullptr, nullptr},
        {"CaSO4:2H2O", "Ca 1 O 4 S 1", 0, nullptr, nullptr},
        {"Ca(OH)2", "Ca 1 H 2 O 2", 0, nullptr, nullptr},
        {"Ca(OH)2.5", "Ca 1 H 2.5 O 2.5", 0, nullptr, nullptr},
        {"Fe2(SO4)3", "Fe 2 O 12 S 3", 0, nullptr, nullptr},
        {"[Fe(CN)6]-4", "C 6 Fe 1 N 6", -4, nullptr, nullptr},
        {"[Fe(CN)2]3", "C 6 Fe 3 N 6", 0, nullptr, nullptr},
        {"CH3COOH", "C 2 H 4 O 2", 0, nullptr, nullptr},
        {"Fe|3|Fe", "Fe 1 Fe|3| 1", 0, nullptr, nullptr},
        {"Fe|3|Fe|2|O4", "Fe|2| 1 Fe|3| 1 O 4", 0, nullptr, nullptr},
        {"/13/C", "C 1", 0, nullptr, nullptr},
        {"Abcde", "Abcde 1", 0, nullptr, nullptr},
        {"Na Cl", "Cl 1 Na 1", 0, nullptr, nullptr},
        {"H2 O", "H 2 O 1", 0, nullptr, nullptr},
        {"Na$junk", "Na 1", 0, nullptr, nullptr},
        {"NaCl,aq", "Cl 1 Na 1", 0, nullptr, nullptr},
        {deep20.c_str(), "Ca 1", 0, nullptr, nullptr},
        // errors
        {"   ", nullptr, 0, "Scan formula error", "   "},
        {"+", nullptr, 0, "Scan formula error", "+"},
        {"Na+x", nullptr, 0, "Error in formula charge.", "+x"},
        {"CaSO4:2D2O", nullptr, 0, "Must be a symbol of element", ":2D2O"},
        {"2H2O", nullptr, 0, "Must be a symbol of element", "2H2O"},
        {"(Ca", nullptr, 0, "No ) or ].", "TFormula"},
        {"[Ca)", nullptr, 0, "No ) or ].", "TFormula"},
        {"Fe|123|", nullptr, 0, "Term valence scan error.", "|123|"},
        {"Fe|3", nullptr, 0, "Term valence scan error.", "|3"},
        {"Fe||O", nullptr, 0, "Must be |-<integer>| or |+<integer>| or |<integer>|", "||O"},
        {"Abcdef", nullptr, 0, "IC Symbol scan error.", "Abcdef"},
        {"/12345/C", nullptr, 0, "No isotope.", "/12345/C"},
        {"/13C", nullptr, 0, "No isotope.", "/13C"},
        {"//C", nullptr, 0, "Must be <isotope_mass>  ::= /<integer>/", "//C"},
        {"/13/", nullptr, 0, "Must be a symbol of element", ""},
        {"$Na", nullptr, 0, "Null length of formula.", "TFormula"},
        {":H2O", nullptr, 0, "Null length of formula.", "TFormula"},
        {"Ca.", nullptr, 0, "Real number scan error", "."},
        // group nesting beyond the multiplier table
        {deep21.c_str(), nullptr, 0, "Scan formula error", deep21.c_str()},
        // a valence of blanks only, and a lone point as multiplier
        {"Fe| |", nullptr, 0, "Integer number scan error", "| |"},
        {"Fe|  |", nullptr, 0, "Integer number scan error", "|  |"},
        {"(Ca).", nullptr, 0, "Real number scan error", "."},
        {"(Ca).O", nullptr, 0, "Real number scan error", ".O"},
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.text);
        TFormula f;
        if (c.terms) {
            ASSERT_NO_THROW(analyse_formula(f, c.text));
            EXPECT_EQ(describe(f), c.terms);
            EXPECT_EQ(f.charge, c.charge);
            // The text is kept verbatim, trailing blank included, even though the terms ignore it.
            EXPECT_STREQ(f.text.CStr(), c.text);
            EXPECT_EQ(f.symbols.Count(), f.coefficients.Count());
            EXPECT_EQ(f.symbols.Count(), f.valences.Count());
        } else {
            try {
                // The error context is the rest of the text from where the scan stopped, or
                // "TFormula" for unclosed groups and empty formulas. "/13/" fails with an empty
                // context because nothing follows the isotope.
                analyse_formula(f, c.text);
                ADD_FAILURE() << "no error";
            } catch (const TError& e) {
                EXPECT_STREQ(e.message.CStr(), c.message);
                EXPECT_STREQ(e.context.CStr(), c.context);
            }
        }
    }
}

TEST(FormulaAnalysis, ValenceSumAndAdjustment)
{
    TFormula f;
    // valence_sum is the sum of valence times coefficient: 3·2 + (−2)·3 = 0.
    analyse_formula(f, "Fe|3|2O|-2|3");
    EXPECT_EQ(describe(f), "Fe|3| 2 O|-2| 3");
    EXPECT_FLOAT_EQ(f.valence_sum, 0.f);

    // "#" lowers and ":" raises the adjustment when a charge follows.
    analyse_formula(f, "Fe|2|#+1");
    // Worked numbers: Fe|2| gives 2, and the "#" lowers it by 1 to give 1. In "Fe::+3" Fe has no
    // valence and adds 0, while the two ":" add 2.
    EXPECT_EQ(describe(f), "Fe|2| 1");
    EXPECT_FLOAT_EQ(f.valence_sum, 1.f);
    EXPECT_EQ(f.charge, 1.);
    analyse_formula(f, "Fe::+3");
    EXPECT_EQ(describe(f), "Fe 1");
    EXPECT_FLOAT_EQ(f.valence_sum, 2.f);

    // Without a charge part "#" is no term.
    EXPECT_THROW(analyse_formula(f, "Fe#"), TError);

    // A new analysis starts from scratch.
    analyse_formula(f, "");
    // Every field is cleared, so nothing from "Fe::+3" carries over.
    EXPECT_EQ(f.symbols.Count(), 0);
    EXPECT_EQ(f.valence_sum, 0.f);
    EXPECT_EQ(f.charge, 0.);
    EXPECT_TRUE(f.text.Empty());
}

TEST(FormulaAnalysis, ScanCharge)
{
    // A sign alone counts as one, the digits after it give the magnitude, trailing text is
    // ignored, and "@" means neutral. A sign followed by anything but a digit or blank, a leading
    // point, or an empty text throws, with the whole input as context.
    EXPECT_EQ(Formuan::scan_charge("+"), 1.);
    EXPECT_EQ(Formuan::scan_charge("-"), -1.);
    EXPECT_EQ(Formuan::scan_charge("- "), -1.);
    EXPECT_EQ(Formuan::scan_charge("+3"), 3.);
    EXPECT_EQ(Formuan::scan_charge("-2abc"), -2.);
    EXPECT_EQ(Formuan::scan_charge("@anything"), 0.);
    for (const char* bad : {"x", "+x", "-.5", ""}) {
        try {
            Formuan::scan_charge(bad);
            ADD_FAILURE() << bad;
        } catch (const TError& e) {
            EXPECT_STREQ(e.message.CStr(), "Error in formula charge.");
            EXPECT_STREQ(e.context.CStr(), bad);
        }
    }
}

TEST(FormulaAnalysis, SortedTermListAndCopy)
{
    Formuan scanner("Cl");
    // The text given to the constructor is only scanned by scan_formula. add_term keeps the list
    // sorted by symbol then valence, and merges equal keys, so the two Ca terms without valence
    // become 1.5.
    scanner.add_term("O", NO_VALENCE, 1.f);
    scanner.add_term("Ca", NO_VALENCE, 1.f);
    scanner.add_term("C", NO_VALENCE, 2.f);
    scanner.add_term("Ca", 2, 1.f);
    scanner.add_term("Ca", NO_VALENCE, 0.5f);
    // The indexes refer to the list so far: C(0), Ca(1), Ca|2|(2), O(3).
    EXPECT_LT(scanner.compare_term(0, "Ca", NO_VALENCE), 0);    // C before Ca
    EXPECT_EQ(scanner.compare_term(1, "Ca", NO_VALENCE), 0);
    EXPECT_LT(scanner.compare_term(1, "Ca", 2), 0);             // none before 2
    EXPECT_GT(scanner.compare_term(3, "H", NO_VALENCE), 0);     // O after H

    TIArray<ICTERM> out;
    out.Add(new ICTERM("X", 1, 9.f));   // emptied by the scan
    double charge = 7.;
    // scan_formula empties out first, so the stale X term disappears. It then adds the Cl scanned
    // from the constructor's text, returns the adjustment and sets charge to 0 for a neutral text.
    double adjust = scanner.scan_formula(charge, out);
    EXPECT_EQ(adjust, 0.);
    EXPECT_EQ(charge, 0.);
    ASSERT_EQ(out.Count(), 5);
    const char* symbols[] = {"C", "Ca", "Ca", "Cl", "O"};
    const float coefficients[] = {2.f, 1.5f, 1.f, 1.f, 1.f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(out[i]->symbol.CStr(), symbols[i]);
        EXPECT_EQ(out[i]->coefficient, coefficients[i]);
    }
    EXPECT_EQ(out[2]->valence, 2);

    TFormula f;
    f.valence_sum = 1.f;
    // formula_from_terms returns the term count and adds to the valence_sum already there: 1 + 2·1
    // from Ca|2| = 3.
    EXPECT_EQ(formula_from_terms(f, out), 5u);
    EXPECT_EQ(describe(f), "C 2 Ca 1.5 Ca|2| 1 Cl 1 O 1");
    EXPECT_FLOAT_EQ(f.valence_sum, 3.f);
}

TEST(FormulaAnalysis, LongTextsStayInBounds)
{
    // A formula field is at most 60 characters, but the analysis takes any
    // text; long runs of digits and groups must neither overrun nor hang.
    std::string many(500, '(');
    many += "H";
    many += std::string(500, ')');
    TFormula f;
    // 500 levels exceed the group limit and throw. Sixty nines overflow the float coefficient to
    // infinity instead of throwing.
    EXPECT_THROW(analyse_formula(f, many.c_str()), TError);

    std::string huge = "H" + std::string(60, '9');
    analyse_formula(f, huge.c_str());
    ASSERT_EQ(f.symbols.Count(), 1);
    EXPECT_TRUE(std::isinf(f.coefficients[0]));
}

// ---- element sums ------------------------------------------------------

namespace {

class FormulaSums : public ::testing::Test
{
protected:
    // t supplies the element database that formula_sums looks symbols up in.
    thermotest::ThermoDb t;

    // mass, valence, S0, CP0
    void add_common()
    {
        t.add_element("H", 1.008, 1., 65.34, 14.4);
        t.add_element("Na", 22.99, 1., 51.3, 28.2);
        t.add_element("O", 16.0, -2., 102.5, 14.7);
    }
};

} // namespace

TEST_F(FormulaSums, WeightEntropyHeatCapacityAndCharge)
{
    add_common();
    struct Case
    {
        const char* formula;
        double Z, W, S, CP;
        const char* terms;  // valences written back for terms without one
    };
    // S and CP subtract Z hydrogen values: Na+ takes one H off, and "O|-1|2-2" adds two. W is not
    // corrected: Na+ weighs 22.99. Terms without a valence get the element's valence written back,
    // while an explicit one is kept.
    const Case cases[] = {
        {"Na+", 1., 22.99, 51.3 - 65.34, 28.2 - 14.4, "Na|1| 1"},
        {"H2O", 0., 18.016, 2 * 65.34 + 102.5, 2 * 14.4 + 14.7, "H|1| 2 O|-2| 1"},
        {"O|-1|2-2", -2., 32., 2 * 102.5 + 2 * 65.34, 2 * 14.7 + 2 * 14.4, "O|-1| 2"},
        {"NaOH", 0., 39.998, 51.3 + 102.5 + 65.34, 28.2 + 14.7 + 14.4, "H|1| 1 Na|1| 1 O|-2| 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        TFormula f;
        analyse_formula(f, c.formula);
        // The outputs are preset to 9 to show that formula_sums overwrites every one of them.
        double Z = 9, W = 9, S = 9, CP = 9;
        ASSERT_TRUE(formula_sums(f, Z, W, S, CP));
        EXPECT_NEAR(Z, c.Z, 1e-9);
        EXPECT_NEAR(W, c.W, 1e-9);
        EXPECT_NEAR(S, c.S, 1e-9);
        EXPECT_NEAR(CP, c.CP, 1e-9);
        EXPECT_EQ(describe(f), c.terms);
    }
    // The element lookup makes the element the element file's edit record.
    EXPECT_STREQ(t.db.elements.edit_rec.SYMBOL, "H");
}

TEST_F(FormulaSums, AnElementWithoutAValueLeavesItsSumUnknown)
{
    // mass, valence, S0, CP0; hydrogen has no S0
    t.add_element("H", 1.008, 1., std::nullopt, 14.4);
    t.add_element("Na", 22.99, 1., 51.3, 28.2);
    t.add_element("O", 16.0, -2., 102.5, 14.7);
    t.add_element("C", 12.011, 4., 5.74, std::nullopt);
    t.add_element("Si", 28.086, 4., std::nullopt, std::nullopt);
    t.add_element("Xx", std::nullopt, 2., 1., 1.); // no atomic mass
    struct Case
    {
        const char* formula;
        bool entropy, heat_capacity;
        bool weight = true;
    };
    const Case cases[] = {
        {"Na2O", true, true},     // neutral: hydrogen's data do not count
        {"Na+", false, true},     // charged: Z hydrogen ions count
        {"NaOH", false, true},    // hydrogen in the formula
        {"Na2CO3", true, false},  // carbon without CP0
        {"CO3-2", false, false},
        {"SiO2", false, false},
        // single-precision coefficients: valences that add up to 3e-8
        {"Na0.6C0.1O0.5", true, false},
        {"XxO", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        TFormula f;
        analyse_formula(f, c.formula);
        double Z = 9, W = 9, S = 9, CP = 9;
        known_sums known;
        // Each known flag is preset to the opposite of its expected value, so the test sees that
        // formula_sums writes it. Xx has no mass, so the weight of "XxO" is unknown.
        known.entropy = !c.entropy;
        known.heat_capacity = !c.heat_capacity;
        known.weight = !c.weight;
        ASSERT_TRUE(formula_sums(f, Z, W, S, CP, &known));
        EXPECT_EQ(known.entropy, c.entropy);
        EXPECT_EQ(known.heat_capacity, c.heat_capacity);
        EXPECT_EQ(known.weight, c.weight);
    }
}

TEST_F(FormulaSums, MissingElements)
{
    TFormula f;
    analyse_formula(f, "Na+");
    double Z = 7, W = 7, S = 7, CP = 7;
    // With no elements at all it returns false and leaves every output at 7 (sum 28), and no
    // valence is written back.
    EXPECT_FALSE(formula_sums(f, Z, W, S, CP));
    EXPECT_EQ(Z + W + S + CP, 28.);
    EXPECT_EQ(f.valences[0], NO_VALENCE);

    // Elements but no H: every formula fails on "H".
    t.add_element("Na", 22.99, 1., 51.3, 28.2);
    try {
        formula_sums(f, Z, W, S, CP);
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_STREQ(e.context.CStr(), "H");
        EXPECT_STREQ(e.message.CStr(), "No Element symbol");
    }
    EXPECT_STREQ(t.db.elements.edit_rec.SYMBOL, "Na");
    t.add_element("H", 1.008, 1., 65.34, 14.4);
    analyse_formula(f, "NaXy");
    // Na was read before and is kept decoded; the element looked up last
    // before the failure is the edit record all the same.
    t.db.elements.get_elm_record(1);
    try {
        formula_sums(f, Z, W, S, CP);
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_STREQ(e.context.CStr(), "Xy");
        EXPECT_STREQ(e.message.CStr(), "No Element symbol");
    }
    EXPECT_STREQ(t.db.elements.edit_rec.SYMBOL, "Na");
    EXPECT_EQ(t.db.elements.current, 0);
}

TEST_F(FormulaSums, ValenceThatNoShortHolds)
{
    t.add_element("H", 1.008, 1., 0., 0.);
    // Worked number: a valence of 1e9 still reaches Z as 1e9, but the term's valence stays
    // NO_VALENCE instead of being written back.
    t.add_element("Qq", 1., 1e9, 0., 0.);
    TFormula f;
    analyse_formula(f, "Qq");
    double Z = 0, W = 0, S = 0, CP = 0;
    ASSERT_TRUE(formula_sums(f, Z, W, S, CP));
    EXPECT_EQ(Z, 1e9);
    EXPECT_EQ(f.valences[0], NO_VALENCE);
}
