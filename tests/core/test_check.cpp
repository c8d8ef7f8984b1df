// Record checks and completion: check verdicts with their boxes and
// questions, the formula step, primary and secondary master completion,
// product completion, the comparison with the elements and the
// stoichiometry sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "check.h"
#include "keywords.h"
#include "scripted_seam.h"
#include "thermo_db.h"
#include "units.h"

using thermotest::Reaction;
using thermotest::S;
using thermotest::ThermoDb;
using thermotest::Value;

namespace {

// Temperature in kelvin at which every expected value is worked out, as in G = H − T·S and the
// heat-capacity polynomial CP = a + b·T − c/T².
const double T = 298.15;

// The exact text of the ask box shown when GF, HF and SF are all entered. It is compared character
// for character, so any change to the checker's wording must be copied here.
const char* const GF_QUESTION =
    "Enter only two of GF, HF, or SF.\nFor strict internal consistency of data set,\n"
    " VELDRIX should calculate the third.\nChange Input Data?";
// The same question for the reaction triple DGR, DHR and DSR. It is asked after the GF question
// when both triples are entered.
const char* const DGR_QUESTION =
    "Enter only two of DGR, DHR, or DSR.\nFor strict internal consistency of data set,\n"
    " VELDRIX should calculate the third.\nChange Input Data?";

// Element data: mass, valence, S0, CP0.
const double NA_S0 = 51.3, NA_CP0 = 28.2, H_S0 = 65.34, H_CP0 = 14.4;
// Expectations derive element sums from these constants. For example, Na+ with S0 60 gives SFE =
// 60 − (51.3 − 65.34) = 74.04, because the charge of +1 removes one H from the sum.
const double CL_S0 = 111.5, CL_CP0 = 16.9;
const double O_S0 = 102.5, O_CP0 = 14.7;

// Compares two master records field by field rather than as raw bytes. COMMENT and REFERENCE are
// pointers and are compared by their text. Only the first STOICH.count reaction terms are
// compared.
bool same_record(const master_rec& a, const master_rec& b)
{
    // NAME and COMPOSITION are compared over their whole fixed buffers, so bytes after the
    // terminator also have to match.
    if (std::memcmp(a.NAME, b.NAME, NAME_LEN) || std::memcmp(a.COMPOSITION, b.COMPOSITION, FORMULA_LEN)
        || a.PS_FLAG != b.PS_FLAG || a.HKF_FLAG != b.HKF_FLAG || a.STOICH.count != b.STOICH.count)
        return false;
    // Status and value must both match exactly, with no tolerance, because the records compared
    // should be untouched copies.
    for (int k = 0; k < VALUE_COUNT; ++k)
        if (a.values[k].status != b.values[k].status || a.values[k].value != b.values[k].value)
            return false;
    // Terms at or past count are ignored, since only the first count terms belong to the reaction.
    for (int k = 0; k < a.STOICH.count; ++k)
        if (a.STOICH.coef[k] != b.STOICH.coef[k]
            || std::memcmp(a.STOICH.name[k], b.STOICH.name[k], NAME_LEN))
            return false;
    // A null text and an empty text count as equal here.
    return std::string(a.COMMENT ? a.COMMENT : "") == (b.COMMENT ? b.COMMENT : "")
           && std::string(a.REFERENCE ? a.REFERENCE : "") == (b.REFERENCE ? b.REFERENCE : "");
}

// Checks a value's status, then its number only when the status is nonzero, because an unset
// value's number carries nothing. The tolerance is relative: for −261900 it is about 2.6e-4.
void expect_value(const real_data_rec& v, int status, double value)
{
    EXPECT_EQ(v.status, status);
    if (status != 0) {
        EXPECT_NEAR(v.value, value, 1e-9 * (1. + std::fabs(value)));
    }
}

// Fixture that builds a database with four elements and three primary masters. Their indices
// follow the add order: Na+ is 0, Cl- is 1 and NoGF is 2. ScriptedSeam records every box shown and
// answers ask boxes from its answers list.
class CheckTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so t must stay above m and p, which bind to
    // parts of t.db.
    ThermoDb t;
    ScriptedSeam seam;
    // The master and product files of t.db. Each test fills their edit records and reads results
    // back through these references.
    TMaster& m = t.db.masters;
    TPMGdata& p = t.db.products;

    void SetUp() override
    {
        // Each element gets a mass, a valence, S0 and CP0. H is needed because a charged formula's
        // sums subtract the charge times H's values.
        t.add_element("H", 1.008, 1., H_S0, H_CP0);
        t.add_element("Na", 22.99, 1., NA_S0, NA_CP0);
        t.add_element("Cl", 35.45, -1., CL_S0, CL_CP0);
        t.add_element("O", 16.0, -2., O_S0, O_CP0);
        // Na+ and Cl- provide the GF and VF values that later expectations subtract, for example
        // DGR of NaCl0 = −390000 + 261900 + 131200.
        t.add_master("Na+", 'P', "Na+", {{K_CHARGE, 1.}, {K_OPV, 2.}, {K_GF, -261900.},
                                         {K_HF, -240100.}, {K_SF, 58.4}, {K_CPAF, 46.4},
                                         {K_CPBF, 0.}, {K_CPCF, 0.}, {K_VF, -1.2}});
        t.add_master("Cl-", 'P', "Cl-", {{K_CHARGE, -1.}, {K_OPV, 4.}, {K_GF, -131200.},
                                         {K_HF, -167200.}, {K_SF, 56.5}, {K_CPAF, -136.4},
                                         {K_CPBF, 0.}, {K_CPCF, 0.}, {K_VF, 17.8}});
        // A master with no GF and an empty formula, used to leave a secondary or product
        // completion incomplete.
        t.add_master("NoGF", 'P', "", {{K_CHARGE, 0.}, {K_HF, -700.}});
    }

    // Requires exactly one recorded call, and that it is a message box, then returns its text. If
    // there is none it returns an empty string, so the comparison fails instead of indexing an
    // empty vector.
    std::string only_message() const
    {
        auto boxes = seam.of_kind("message");
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(seam.calls.size(), 1u);
        return boxes.empty() ? std::string() : boxes[0].text;
    }
};

} // namespace

// ---- checks ------------------------------------------------------------

TEST_F(CheckTest, MasterCheckNeedsAnEnteredCharge)
{
    // With an entered charge both checks pass without a box. The check also leaves an unset VF as
    // a calculated 0.
    t.set_master("M", 'P', "", {{K_CHARGE, 1.}});
    EXPECT_TRUE(check_mst_data(nullptr, false));
    EXPECT_TRUE(check_mst_data(nullptr, true));
    EXPECT_TRUE(seam.calls.empty());
    expect_value(m.edit_rec.value(K_VF), 2, 0.);

    // An unset (0) and a calculated (2) charge both fail: only an entered charge counts. The quiet
    // check fails silently. The loud check shows one message, captioned with the record name, with
    // number 0. An entered VF stays entered.
    for (int status : {0, 2}) {
        seam.calls.clear();
        t.set_master("M", 'P', "", {{K_CHARGE, 1., status}, {K_VF, 3.}});
        EXPECT_FALSE(check_mst_data(nullptr, true));
        EXPECT_TRUE(seam.calls.empty());
        EXPECT_FALSE(check_mst_data(nullptr, false));
        ASSERT_EQ(seam.calls.size(), 1u);
        EXPECT_EQ(seam.calls[0].kind, "message");
        EXPECT_EQ(seam.calls[0].caption, "M");
        EXPECT_EQ(seam.calls[0].text, "VMaster check data\nCHARGE value not set\nerror in data");
        EXPECT_EQ(seam.calls[0].number, 0);
        expect_value(m.edit_rec.value(K_VF), 1, 3.);
    }
}

TEST_F(CheckTest, MasterCheckAsksAboutThreeEnteredValues)
{
    // All three of GF, HF and SF entered leads to the ask box. Answering yes, to change the input,
    // makes the check fail.
    t.set_master("M", 'P', "", {{K_CHARGE, 0.}, {K_GF, 1.}, {K_HF, 2.}, {K_SF, 3.}});
    seam.answers = {true};
    EXPECT_FALSE(check_mst_data(nullptr, false));
    ASSERT_EQ(seam.calls.size(), 1u);
    EXPECT_EQ(seam.calls[0].kind, "ask");
    EXPECT_EQ(seam.calls[0].caption, "M");
    EXPECT_EQ(seam.calls[0].text, GF_QUESTION);

    // Answering no lets the check pass, after the one question.
    seam.calls.clear();
    seam.answers = {false};
    EXPECT_TRUE(check_mst_data(nullptr, false));
    EXPECT_EQ(seam.calls.size(), 1u);

    // The quiet check asks nothing and passes, even with all three entered.
    seam.calls.clear();
    EXPECT_TRUE(check_mst_data(nullptr, true));
    EXPECT_TRUE(seam.calls.empty());

    // Both triples: the second question follows a "no" to the first.
    t.set_master("M", 'P', "", {{K_CHARGE, 0.}, {K_GF, 1.}, {K_HF, 2.}, {K_SF, 3.},
                                {K_DGR, 1.}, {K_DHR, 2.}, {K_DSR, 3.}});
    seam.calls.clear();
    // A no to the GF question leads on to the DGR question, and the yes given there fails the
    // check, so two asks are recorded.
    seam.answers = {false, true};
    EXPECT_FALSE(check_mst_data(nullptr, false));
    ASSERT_EQ(seam.calls.size(), 2u);
    EXPECT_EQ(seam.calls[1].text, DGR_QUESTION);
    seam.calls.clear();
    // A yes to the first question fails at once, and the DGR question is never asked.
    seam.answers = {true};
    EXPECT_FALSE(check_mst_data(nullptr, false));
    EXPECT_EQ(seam.calls.size(), 1u);

    // A failing check asks nothing.
    t.set_master("M", 'P', "", {{K_GF, 1.}, {K_HF, 2.}, {K_SF, 3.}});
    seam.calls.clear();
    // Without a charge the check fails before asking, so only the error message is shown.
    EXPECT_FALSE(check_mst_data(nullptr, false));
    EXPECT_EQ(seam.of_kind("ask").size(), 0u);
}

TEST_F(CheckTest, ProductCheckReportsEveryFailureInOneBox)
{
    // One product record and the verdict and box text it should give. A null text means the check
    // passes.
    struct Case
    {
        int kind;
        std::vector<Value> values;
        Reaction reaction;
        bool verdict;
        const char* text;
    };
    // All failures appear in one box, one line each. A mineral needs no charge, but a product
    // does. A mineral with an entered GF has enough data yet still lacks STOICH. Calculated charge
    // and LGK25 count as unset.
    const Case cases[] = {
        {K_MINERAL, {}, {}, false,
         "Check data\nSTOICH not set\n"
         "insufficient thermochemical data to perform calculations\nerror in data"},
        {K_MINERAL, {{K_GF, 1.}}, {}, false, "Check data\nSTOICH not set\nerror in data"},
        {K_PRODUCT, {}, {}, false,
         "Check data\nCHARGE value not set\nSTOICH not set\n"
         "insufficient thermochemical data to perform calculations\nerror in data"},
        {K_PRODUCT, {{K_CHARGE, 0., 2}, {K_LGK25, 1., 2}}, {{1., "Unknown"}}, false,
         "Check data\nCHARGE value not set\nSTOICH master species not in the data base: Unknown\n"
         "insufficient thermochemical data to perform calculations\nerror in data"},
        {K_GAS, {{K_LGK25, 1.}}, {{1., "Na+"}}, true, nullptr},
        {K_PRODUCT, {{K_CHARGE, 0.}, {K_GF, 1.}}, {{1., "Na+"}}, true, nullptr},
    };
    // Each case runs quiet first, which must show nothing, then loud. The record is refilled only
    // once, so the loud check sees what the quiet check left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "passes");
        t.set_pmg("P", c.kind, "", c.values, c.reaction);
        seam.calls.clear();
        EXPECT_EQ(check_pmg_data(nullptr, true), c.verdict);
        EXPECT_TRUE(seam.calls.empty());
        EXPECT_EQ(check_pmg_data(nullptr, false), c.verdict);
        if (c.text) {
            ASSERT_EQ(seam.calls.size(), 1u);
            EXPECT_EQ(seam.calls[0].caption, "P");
            EXPECT_EQ(seam.calls[0].text, c.text);
        } else
            EXPECT_TRUE(seam.calls.empty());
        // VF and DVR end as calculated zeros whatever the verdict.
        expect_value(p.edit_rec.value(K_VF), 2, 0.);
        expect_value(p.edit_rec.value(K_DVR), 2, 0.);
    }

    // A gas with DGR, DHR and DSR all entered gets the reaction question. The scripted yes then
    // fails the check.
    t.set_pmg("P", K_GAS, "", {{K_LGK25, 1.}, {K_DGR, 1.}, {K_DHR, 1.}, {K_DSR, 1.}},
              {{1., "Na+"}});
    seam.calls.clear();
    seam.answers = {true};
    EXPECT_FALSE(check_pmg_data(nullptr, false));
    ASSERT_EQ(seam.calls.size(), 1u);
    EXPECT_EQ(seam.calls[0].text, DGR_QUESTION);
}

TEST_F(CheckTest, ReactionsNameMastersOfTheFileAndLeadNotBackToTheirMaster)
{
    // X is a secondary over Na+, and Y is a secondary over X and Cl-. This gives the stored chains
    // that the cycle cases below follow.
    t.add_master("X", 'S', "", {{K_CHARGE, 1.}, {K_LGK25, 1.}}, {{1., "Na+"}});
    t.add_master("Y", 'S', "", {{K_CHARGE, 0.}, {K_LGK25, 1.}}, {{1., "X"}, {1., "Cl-"}});
    const std::vector<Value> master_values = {{K_CHARGE, 0.}, {K_LGK25, 1.}};
    const std::vector<Value> product_values = {{K_CHARGE, 0.}, {K_LGK25, 1.}};
    // A missing master is listed once, in order of first appearance, with names joined by ", ". A
    // cycle is reported as the path back to the record. Z over Y and X passes, because nothing
    // leads back to Z. Products are reported only for missing names.
    struct Case
    {
        int kind; // K_MASTER or a product kind
        const char* name;
        char flag;
        Reaction reaction;
        const char* lines; // null: the check passes
        std::vector<Value> values;
    } cases[] = {
        {K_MASTER, "New", 'S', {{1., "Na+"}, {1., "Gone"}},
         "STOICH master species not in the data base: Gone\n", master_values},
        {K_MASTER, "New", 'S', {{1., "Gone"}, {2., "Lost"}, {1., "Gone"}},
         "STOICH master species not in the data base: Gone, Lost\n", master_values},
        {K_MASTER, "New", 'S', {{1., "Na+"}, {-1., "New"}}, "reaction cycle: New -> New\n",
         master_values},
        {K_MASTER, "X", 'S', {{1., "Y"}}, "reaction cycle: X -> Y -> X\n", master_values},
        {K_MASTER, "X", 'S', {{1., "Gone"}, {1., "Y"}},
         "CHARGE value not set\nSTOICH master species not in the data base: Gone\n"
         "reaction cycle: X -> Y -> X\n",
         {{K_LGK25, 1.}}},
        {K_MASTER, "Z", 'S', {{1., "Y"}, {1., "X"}}, nullptr, master_values},
        // a primary master has no reaction, whatever its record holds
        {K_MASTER, "P", 'P', {{1., "Gone"}, {1., "P"}}, nullptr, master_values},
        {K_PRODUCT, "Prod", 0, {{1., "Na+"}, {1., "Gone"}},
         "STOICH master species not in the data base: Gone\n", product_values},
        {K_MINERAL, "Min", 0, {{1., "Gone"}, {1., "X"}, {1., "Lost"}},
         "STOICH master species not in the data base: Gone, Lost\n", product_values},
        {K_GAS, "Gas", 0, {{1., "Y"}, {1., "Na+"}}, nullptr, product_values},
    };
    // Each case checks quiet, then loud, and compares the single box against the kind's heading
    // plus the listed lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool master = c.kind == K_MASTER;
        // Refills the record before every call, because the check writes to the edit record (for
        // example an unset VF) and both verdicts must see the same input.
        auto fill = [&] {
            if (master)
                t.set_master(c.name, c.flag, "", c.values, c.reaction);
            else
                t.set_pmg(c.name, c.kind, "", c.values, c.reaction);
        };
        // Dispatches to the master or product check according to the case's kind.
        auto check = [&](bool quiet) {
            fill();
            return master ? check_mst_data(nullptr, quiet) : check_pmg_data(nullptr, quiet);
        };
        seam.calls.clear();
        EXPECT_EQ(check(true), c.lines == nullptr);
        EXPECT_TRUE(seam.calls.empty());
        EXPECT_EQ(check(false), c.lines == nullptr);
        if (c.lines) {
            // Master boxes open with "VMaster check data" and product boxes with "Check data".
            // Both end with "error in data".
            EXPECT_EQ(only_message(), std::string(master ? "VMaster check data\n" : "Check data\n")
                                          + c.lines + "error in data");
        } else {
            EXPECT_TRUE(seam.calls.empty());
        }
    }
}

TEST_F(CheckTest, ElementsAreNeitherCheckedNorCompleted)
{
    // Element 1 is Na, loaded into the element file's edit record.
    TElement& e = t.db.elements;
    // A copy is kept so the name, S0 and valence status can be compared after the check and the
    // completion.
    e.get_elm_record(1);
    element_rec before(e.edit_rec);
    EXPECT_TRUE(check_elm_data(nullptr, false));
    calc_elm_record(false);
    EXPECT_TRUE(seam.calls.empty());
    EXPECT_EQ(std::memcmp(before.NAME, e.edit_rec.NAME, NAME_LEN), 0);
    EXPECT_EQ(e.edit_rec.S0.value, before.S0.value);
    EXPECT_EQ(e.edit_rec.value(K_VALENCE)->status, before.value(K_VALENCE)->status);
}

// A value that no backup could carry back (not finite in internal units, or
// whose written form overflows), a master that is neither primary nor
// secondary and an HKF flag other than Y or N are refused, each failure
// named in the one box. Calculated values are not written to a backup and do
// not count.
TEST_F(CheckTest, ChecksRefuseValuesOutOfRangeAndUnknownFlags)
{
    // inf and NaN are refused. over, the largest finite double, is refused too, while top, a
    // little below it, passes.
    const double inf = HUGE_VAL, over = 1.7976931348623157e308, top = 1.79769313486231e308;
    struct Case
    {
        int kind; // K_MASTER, K_PRODUCT or K_ELEMENT
        char flag;
        std::vector<Value> values;
        const char* text; // the box; null: the check passes
        // A master or product gets 'N' unless the case says otherwise, so only the HKF cases test
        // that flag.
        char hkf = 'N';   // of a master or product
    };
    // The element box names S0 before ATOMIC_MASS, although the case lists them the other way. Box
    // lines follow the checker's field order, not the order values were set. Calculated values
    // (status 2) are ignored even when infinite.
    const Case cases[] = {
        {K_MASTER, 'P', {{K_CHARGE, 1.}, {K_GF, inf}},
         "VMaster check data\nGF value out of range\nerror in data"},
        {K_MASTER, 'X', {{K_CHARGE, 1.}}, "VMaster check data\nPS_FLAG is neither P nor S\nerror in data"},
        {K_MASTER, '\0', {{K_DHA, over}, {K_SIT1, NAN}},
         "VMaster check data\nCHARGE value not set\nPS_FLAG is neither P nor S\n"
         "DHA value out of range\nSIT1 value out of range\nerror in data"},
        {K_MASTER, 'S', {{K_CHARGE, 1.}, {K_DHA, -top}, {K_GF, inf, 2}}, nullptr},
        {K_PRODUCT, 0, {{K_CHARGE, 0.}, {K_LGK25, 1.}, {K_DHR, -inf}},
         "Check data\nDHR value out of range\nerror in data"},
        {K_GAS, 0, {{K_LGK25, 1.}, {K_DVR, over}, {K_DHR, top}},
         "Check data\nDVR value out of range\nerror in data"},
        {K_ELEMENT, 0, {{K_ATOMIC_MASS, inf}, {K_S0, NAN}},
         "Element check data\nS0 value out of range\nATOMIC_MASS value out of range\nerror in data"},
        {K_ELEMENT, 0, {{K_ATOMIC_MASS, top}, {K_CP0, inf, 2}}, nullptr},
        // only an upper-case Y or N: a backup writes the flag for Y alone
        {K_MASTER, 'P', {{K_CHARGE, 1.}},
         "VMaster check data\nHKF_FLAG is neither Y nor N\nerror in data", 'X'},
        {K_MASTER, 'S', {{K_CHARGE, 1.}},
         "VMaster check data\nHKF_FLAG is neither Y nor N\nerror in data", 'y'},
        {K_MASTER, '\0', {{K_CHARGE, 1.}},
         "VMaster check data\nPS_FLAG is neither P nor S\nHKF_FLAG is neither Y nor N\n"
         "error in data",
         '\0'},
        {K_MASTER, 'S', {{K_CHARGE, 1.}}, nullptr, 'Y'},
        {K_PRODUCT, 0, {{K_LGK25, 1.}},
         "Check data\nCHARGE value not set\nHKF_FLAG is neither Y nor N\nerror in data", 'n'},
        {K_MINERAL, 0, {{K_LGK25, 1.}, {K_DVR, over}},
         "Check data\nHKF_FLAG is neither Y nor N\nDVR value out of range\nerror in data", ' '},
        {K_GAS, 0, {{K_LGK25, 1.}}, nullptr, 'Y'},
    };
    TElement& e = t.db.elements;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "passes");
        // quiet first: no box; then the box that the editors show
        for (bool quiet : {true, false}) {
            seam.calls.clear();
            if (c.kind == K_MASTER)
                t.set_master("M", c.flag, "", c.values).HKF_FLAG = c.hkf;
            else if (c.kind == K_ELEMENT) {
                // An element record is cleared and named "M" by hand, so its box has the same
                // caption as the other kinds.
                e.clear_elm_record(false);
                bounded_copy(e.edit_rec.NAME, NAME_LEN, "M");
                for (const Value& v : c.values)
                    *e.edit_rec.value(v.id) = real_data_rec(v.status, v.value);
            } else
                t.set_pmg("M", c.kind, "", c.values, {{1., "Na+"}}).HKF_FLAG = c.hkf;
            const bool verdict = c.kind == K_MASTER    ? check_mst_data(nullptr, quiet)
                                 : c.kind == K_ELEMENT ? check_elm_data(nullptr, quiet)
                                                       : check_pmg_data(nullptr, quiet);
            EXPECT_EQ(verdict, c.text == nullptr);
            if (quiet) {
                EXPECT_TRUE(seam.calls.empty());
            }
        }
        // The verdict was checked in both passes. The box text is checked only for the loud one.
        if (c.text) {
            ASSERT_EQ(seam.calls.size(), 1u);
            EXPECT_EQ(seam.calls[0].kind, "message");
            EXPECT_EQ(seam.calls[0].caption, "M");
            EXPECT_EQ(seam.calls[0].text, c.text);
        } else
            EXPECT_TRUE(seam.calls.empty());
    }
}

// The editors' Save, Check and Calculate convert what was typed to internal
// units and check it: a value typed in the user's units that overflows
// there is refused with a box that names its field.
TEST_F(CheckTest, ATypedValueThatOverflowsInInternalUnitsIsRefused)
{
    // Sets the global unit choice, types one value in those units, and converts it to internal
    // units before the check.
    struct Case
    {
        bool joules, kilo;
        int id;
        double typed;
        const char* text; // null: passes
    };
    // Under the same units GF passes at 1.7e305 but fails at 9e305, because the converted value
    // overflows. DHA is not converted, so even 1.7e308 passes.
    const Case cases[] = {
        {true, true, K_GF, 9e305, "VMaster check data\nGF value out of range\nerror in data"},
        {true, true, K_GF, 1.7e305, nullptr},
        {false, false, K_S0, 1e308, "VMaster check data\nS0 value out of range\nerror in data"},
        {false, true, K_DHR, -1e305, "VMaster check data\nDHR value out of range\nerror in data"},
        {false, true, K_DHA, 1.7e308, nullptr}, // no unit of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // global_units is shared state, and every case sets it before filling its record.
        global_units.set_units(c.joules, c.kilo);
        t.set_master("M", 'S', "", {{K_CHARGE, 1.}, {c.id, c.typed}});
        // Marks the edit record as holding user units, so mst_to_internal converts it.
        m.mark_edit_user_units();
        m.mst_to_internal();
        seam.calls.clear();
        EXPECT_EQ(check_mst_data(nullptr, false), c.text == nullptr);
        if (c.text) {
            ASSERT_EQ(seam.calls.size(), 1u);
            EXPECT_EQ(seam.calls[0].text, c.text);
        } else
            EXPECT_TRUE(seam.calls.empty());
    }
    // Resets the shared units to (true, true) so later tests do not inherit the last case's
    // setting.
    global_units.set_units(true, true);
}

// ---- the formula step --------------------------------------------------

TEST_F(CheckTest, FormulaStepChargeWeightAndElementSums)
{
    // Na+ gives a formula charge of 1. The entered 2 is replaced, and the box reports 1 − 2 = −1.
    // GFW becomes Na's mass, 22.99. The entered SFE 1 is replaced by 60 − (51.3 − 65.34) = 74.04,
    // and CP25FE becomes 40 − (28.2 − 14.4) = 26.2.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 2.}, {K_S0, 60.}, {K_CP0, 40.},
                                   {K_SFE, 1.}, {K_CP25FE, 1.}});
    calc_mst_record(false);
    EXPECT_EQ(only_message(), "Warning: Charge \nvalues are inconsistent.\nZ - CHARGE = -1");
    EXPECT_EQ(seam.calls[0].caption, "M");
    master_rec& r = m.edit_rec;
    expect_value(r.value(K_CHARGE), 2, 1.);
    expect_value(r.value(K_GFW), 2, 22.99);
    expect_value(r.value(K_SFE), 2, 60. - (NA_S0 - H_S0));
    expect_value(r.value(K_CP25FE), 2, 40. - (NA_CP0 - H_CP0));

    // Quiet: the same changes without a box.
    seam.calls.clear();
    // Quiet mode makes the same charge correction without a box. An entered GFW of 23 is kept, not
    // recalculated.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 2.}, {K_GFW, 23.}});
    calc_mst_record(true);
    EXPECT_TRUE(seam.calls.empty());
    expect_value(m.edit_rec.value(K_CHARGE), 2, 1.);
    expect_value(m.edit_rec.value(K_GFW), 1, 23.);

    // Within 0.001 nothing happens; a neutral species keeps an unset charge.
    seam.calls.clear();
    // 1.0005 is within 0.001 of the formula charge 1, so it stays entered and no warning is shown.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 1.0005}});
    calc_mst_record(false);
    expect_value(m.edit_rec.value(K_CHARGE), 1, 1.0005);
    // NaCl is neutral, so an unset charge stays unset and no box follows.
    t.set_master("M", 'P', "NaCl", {});
    calc_mst_record(false);
    EXPECT_EQ(m.edit_rec.value(K_CHARGE).status, 0);
    EXPECT_TRUE(seam.calls.empty());

    // A malformed formula stops the completion.
    t.set_master("M", 'P', "Na+x", {{K_GF, 1.}, {K_HF, 2.}});
    // The throw comes before GF and HF give SF, so the formula step runs first and stops the whole
    // completion.
    EXPECT_THROW(calc_mst_record(true), TError);
    EXPECT_EQ(m.edit_rec.value(K_SF).status, 0);
}

TEST_F(CheckTest, MineralChargeCountsAsZero)
{
    // Halite's entered charge 5 is neither warned about nor replaced.
    t.set_pmg("Halite", K_MINERAL, "NaCl", {{K_CHARGE, 5.}, {K_GF, -384000.}},
              {{1., "Na+"}, {1., "Cl-"}});
    calc_pmg_record(false);
    EXPECT_TRUE(seam.calls.empty());
    expect_value(p.edit_rec.value(K_CHARGE), 1, 5.);

    // With the formula Na and an entered charge of 1, the box reports a difference of 1 and the
    // charge becomes a calculated 1.
    t.set_pmg("Sodium", K_MINERAL, "Na", {{K_CHARGE, 1.}, {K_GF, 1.}}, {{1., "Na+"}});
    calc_pmg_record(false);
    EXPECT_EQ(only_message(), "Warning: Charge \nvalues are inconsistent.\nZ - CHARGE = 1");
    expect_value(p.edit_rec.value(K_CHARGE), 2, 1.);
}

TEST(CheckEmptyElements, FormulaIsAnalysedButNothingChanges)
{
    // A database without elements. The formula is still parsed, but no charge correction, GFW or
    // SFE follows. The entered charge 3 stays and no box is shown.
    ThermoDb t;
    ScriptedSeam seam;
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 3.}, {K_S0, 10.}});
    calc_mst_record(false);
    EXPECT_TRUE(seam.calls.empty());
    expect_value(t.db.masters.edit_rec.value(K_CHARGE), 1, 3.);
    EXPECT_EQ(t.db.masters.edit_rec.value(K_GFW).status, 0);
    EXPECT_EQ(t.db.masters.edit_rec.value(K_SFE).status, 0);
    // Parsing still runs without elements, so a malformed formula still throws.
    t.set_master("M", 'P', "((Na", {{K_CHARGE, 3.}});
    EXPECT_THROW(calc_mst_record(false), TError);
}

// ---- primary masters ---------------------------------------------------

TEST_F(CheckTest, PrimaryMasterCompletion)
{
    struct Case
    {
        std::vector<Value> entered;
        int id;
        double expected;
    };
    // GF −1000 and HF −2000 give SF = (HF − GF)/T ≈ −3.354. HF = GF + T·SF = −1000 + 596.3 =
    // −403.7. A calculated GF of 5 does not count as entered, so it is recomputed as −2000 −
    // 596.3. A lone CP25F becomes CPAF, with b and c set to 0. For a, b and c of 25, 0.1 and 1e5,
    // CP25F = 25 + 29.815 − 1.125 ≈ 53.69.
    const Case cases[] = {
        {{{K_GF, -1000.}, {K_HF, -2000.}}, K_SF, -1000. / T},
        {{{K_GF, -1000.}, {K_SF, 2.}}, K_HF, 2. * T - 1000.},
        {{{K_HF, -2000.}, {K_SF, 2.}, {K_GF, 5., 2}}, K_GF, -2000. - 2. * T},
        {{{K_CP25F, 30.}}, K_CPAF, 30.},
        {{{K_CP25F, 30.}}, K_CPBF, 0.},
        {{{K_CP25F, 30.}}, K_CPCF, 0.},
        {{{K_CPAF, 25.}}, K_CP25F, 25.},
        {{{K_CPAF, 25.}, {K_CPBF, 0.1}, {K_CPCF, 1e5}}, K_CP25F, 25. + 0.1 * T - 1e5 / (T * T)},
        // An entered CPBF or CPCF is not contradicted by CPAF.
        {{{K_CP25F, 30.}, {K_CPBF, 0.01}}, K_CPAF, 30. - 0.01 * T},
        {{{K_CP25F, 30.}, {K_CPCF, 1e5}}, K_CPAF, 30. + 1e5 / (T * T)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<Value> values = c.entered;
        values.push_back({K_CHARGE, 0.});
        t.set_master("M", 'P', "", values);
        // Sentinel values set here show whether the primary completion touches the calculator's
        // result fields.
        m.calc_type = 77;
        m.calc_incomplete = true;
        calc_mst_record(false);
        expect_value(m.edit_rec.value(c.id), 2, c.expected);
        // A primary completion leaves the last calculator result alone.
        EXPECT_EQ(m.calc_type, 77);
        EXPECT_TRUE(m.calc_incomplete);
    }
    // With b and c entered, a is solved so that a + b·T − c/T² comes to the entered 30.
    t.set_master("M", 'P', "", {{K_CP25F, 30.}, {K_CPBF, 0.01}, {K_CPCF, 2e5}});
    calc_mst_record(true);
    const master_rec& r = m.edit_rec;
    EXPECT_NEAR(r.value(K_CPAF).value + r.value(K_CPBF).value * T - r.value(K_CPCF).value / (T * T),
                30., 1e-9);

    // The completion asks nothing when all three are entered. The question belongs to the check,
    // and the entered SF stays as it is.
    t.set_master("M", 'P', "", {{K_GF, 1.}, {K_HF, 2.}, {K_SF, 3.}});
    calc_mst_record(false);
    expect_value(m.edit_rec.value(K_SF), 1, 3.);
    EXPECT_TRUE(seam.calls.empty());
}

// ---- comparison with the elements --------------------------------------

TEST_F(CheckTest, EntropyAndHeatCapacityAgainstTheElements)
{
    // The element-derived values for Na+ with S0 60 and CP0 40: 74.04 and 26.2.
    const double sfe = 60. - (NA_S0 - H_S0);
    const double cp25fe = 40. - (NA_CP0 - H_CP0);

    // An entered SF within 0.005 of the element value gives no warning.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 1.}, {K_S0, 60.}, {K_SF, sfe + 0.005}});
    calc_mst_record(false);
    EXPECT_TRUE(seam.calls.empty());

    // SF entered 1 above the element value warns with the difference, "by 1", and keeps the
    // entered value.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 1.}, {K_S0, 60.}, {K_SF, sfe + 1.}});
    calc_mst_record(false);
    EXPECT_EQ(only_message(), "WARNING: Entered S of formation differs\n"
                              "         from S calculated from elements data\n"
                              "         by 1");
    expect_value(m.edit_rec.value(K_SF), 1, sfe + 1.);

    seam.calls.clear();
    // With only GF entered, SF comes from the elements and HF = GF + T·SF = −1000 + 298.15 × 74.04
    // ≈ 21074.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 1.}, {K_S0, 60.}, {K_GF, -1000.}});
    calc_mst_record(false);
    expect_value(m.edit_rec.value(K_SF), 2, sfe);
    expect_value(m.edit_rec.value(K_HF), 2, T * sfe - 1000.);

    // With only HF entered, GF = HF − T·SF from the same element-derived SF.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 1.}, {K_S0, 60.}, {K_HF, -1000.}});
    calc_mst_record(false);
    expect_value(m.edit_rec.value(K_GF), 2, -1000. - T * sfe);
    EXPECT_TRUE(seam.calls.empty());

    // CP25F entered 2.5 below the element value warns "by -2.5" and stays entered.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 1.}, {K_CP0, 40.}, {K_CP25F, cp25fe - 2.5}});
    calc_mst_record(false);
    EXPECT_EQ(only_message(), "WARNING: Entered CP25 of formation differs\n"
                              "         from CP25 calculated from elements data\n"
                              "         by -2.5");
    expect_value(m.edit_rec.value(K_CP25F), 1, cp25fe - 2.5);

    seam.calls.clear();
    // A lone CP0 gives CP25F = 26.2 from the elements. That value becomes CPAF, with CPBF and CPCF
    // set to 0.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 1.}, {K_CP0, 40.}});
    calc_mst_record(false);
    expect_value(m.edit_rec.value(K_CP25F), 2, cp25fe);
    expect_value(m.edit_rec.value(K_CPAF), 2, cp25fe);
    expect_value(m.edit_rec.value(K_CPBF), 2, 0.);
    expect_value(m.edit_rec.value(K_CPCF), 2, 0.);

    // Quiet: every warning of the completion is silent.
    t.set_master("M", 'P', "Na+", {{K_CHARGE, 3.}, {K_S0, 60.}, {K_SF, sfe + 1.},
                                   {K_CP0, 40.}, {K_CP25F, 0.}});
    // This record would raise the charge, SF and CP25F warnings, and quiet mode shows none of
    // them.
    calc_mst_record(true);
    EXPECT_TRUE(seam.calls.empty());
}

// ---- secondary masters and products -------------------------------------

TEST_F(CheckTest, SecondaryMasterCompletion)
{
    // Loads Cl- (index 1) so that current is 1 before the edit record is replaced. The completion
    // keeps current at 1.
    m.get_mst_record(1);
    t.set_master("NaCl0", 'S', "NaCl", {{K_CHARGE, 0.}, {K_GF, -390000.}, {K_CP0, 100.}},
                 {{1., "Na+"}, {1., "Cl-"}});
    m.edit_rec.set_text(true, "comment");
    // A secondary completion runs the calculator and records its type and completeness. Name,
    // comment and reaction of the edit record survive it.
    calc_mst_record(false);
    EXPECT_TRUE(seam.calls.empty());
    EXPECT_EQ(m.calc_type, 20);
    EXPECT_FALSE(m.calc_incomplete);
    EXPECT_EQ(m.current, 1);
    master_rec& r = m.edit_rec;
    EXPECT_STREQ(r.NAME, "NaCl0");
    EXPECT_STREQ(r.COMMENT, "comment");
    EXPECT_EQ(r.STOICH.count, 2);
    // DGR = GF(NaCl0) − GF(Na+) − GF(Cl-) = −390000 + 261900 + 131200 = 3100.
    expect_value(r.value(K_DGR), 2, -390000. + 261900. + 131200.);
    // LGK25 = −DGR/(R·ln10·T), the constant R_LN10 times T dividing −3100.
    expect_value(r.value(K_LGK25), 2, (390000. - 261900. - 131200.) / (R_LN10 * T));
    expect_value(r.value(K_GFW), 2, 22.99 + 35.45);
    // The calculator unset CP25FE; the formula step's value is set again.
    expect_value(r.value(K_CP25FE), 2, 100. - (NA_CP0 + CL_CP0));
    expect_value(r.value(K_CP25F), 2, 100. - (NA_CP0 + CL_CP0));

    // A master lacking GF leaves the completion incomplete.
    t.set_master("S2", 'S', "", {{K_CHARGE, 0.}, {K_GF, -1.}}, {{1., "NoGF"}});
    // NoGF has no GF, so DGR cannot be formed. The calculator type stays 20 but the completion is
    // marked incomplete.
    calc_mst_record(false);
    EXPECT_EQ(m.calc_type, 20);
    EXPECT_TRUE(m.calc_incomplete);
    EXPECT_EQ(m.edit_rec.value(K_DGR).status, 0);
}

TEST_F(CheckTest, FailedSecondaryCompletionKeepsItsRecord)
{
    // Loads Na+ so that current is 0. A failed completion must leave current at 0 as well.
    m.get_mst_record(0);
    t.set_master("S3", 'S', "NaCl", {{K_CHARGE, 0.}, {K_GF, -1.}},
                 {{1., "Na+"}, {1., "Missing"}});
    m.edit_rec.set_text(false, "reference");
    try {
        // The term naming Missing throws. The error's context is the missing name and its message
        // is fixed.
        calc_mst_record(true);
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "Missing");
        EXPECT_EQ(S(e.message), "No Master Species name");
    }
    // The record is the one completed, with the formula step done.
    EXPECT_STREQ(m.edit_rec.NAME, "S3");
    // The text field set before the completion survives the throw.
    EXPECT_STREQ(m.edit_rec.REFERENCE, "reference");
    EXPECT_EQ(m.edit_rec.STOICH.count, 2);
    expect_value(m.edit_rec.value(K_GFW), 2, 22.99 + 35.45);
    expect_value(m.edit_rec.value(K_GF), 1, -1.);
    EXPECT_EQ(m.current, 0);

    // Nothing applies: the calculator's error.
    t.set_master("S4", 'S', "", {{K_CHARGE, 0.}}, {{1., "Na+"}});
    // The sentinel 5 shows that a completion failing in the calculator leaves calc_type untouched.
    m.calc_type = 5;
    EXPECT_THROW(calc_mst_record(true), TError);
    EXPECT_EQ(m.calc_type, 5);
    EXPECT_STREQ(m.edit_rec.NAME, "S4");
}

TEST_F(CheckTest, CyclicSecondaryMastersChangeNothing)
{
    // No save stores a cycle: the reactions are closed in the file itself,
    // as a damaged database holds them.
    t.add_master("X", 'S', "Na+", {{K_CHARGE, 1.}, {K_LGK25, 1.}}, {{1., "Y"}});
    t.add_master("Y", 'S', "", {{K_CHARGE, 0.}, {K_LGK25, 1.}}, {{1., "Na+"}, {1., "Later"}});
    t.add_master("Self", 'S', "Na+", {{K_CHARGE, 1.}, {K_GF, 1.}}, {{2., "Later"}});
    t.store_reaction_name("Y", 1, "X");
    t.store_reaction_name("Self", 0, "Self");
    // Index 3 is X, closing X → Y → X, and index 5 is Self, naming itself.
    for (int index : {3, 5}) {
        m.get_mst_record(index);
        master_rec before(m.edit_rec);
        const std::string name = before.NAME;
        try {
            calc_mst_record(false);
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), name);
            EXPECT_EQ(S(e.message), "reaction of this secondary master species refers back to itself");
        }
        // Unlike the S3 failure above, a cycle leaves the whole record exactly as loaded: GFW
        // stays unset, and current stays at the record's index.
        EXPECT_TRUE(same_record(before, m.edit_rec)) << name;
        EXPECT_EQ(m.current, index);
        EXPECT_EQ(m.edit_rec.value(K_GFW).status, 0);
    }
    EXPECT_TRUE(seam.calls.empty());

    // A product over the cycle fails the same way; its own record keeps
    // what its formula step did.
    t.set_pmg("P", K_PRODUCT, "Na+", {{K_CHARGE, 1.}, {K_GF, 1.}}, {{1., "Y"}});
    // A product over Y reaches the same cycle. The error's context names Y, not the product.
    try {
        calc_pmg_record(true);
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "Y");
    }
    EXPECT_STREQ(p.edit_rec.NAME, "P");
}

TEST_F(CheckTest, ProductCompletionSetsSFEAndCP25FEAgain)
{
    // The calculator unsets SFE and CP25FE, which are never entered; the
    // completion sets them again from the formula step, for every kind and
    // whichever family ran.
    struct Case
    {
        int kind;
        std::vector<Value> entered;
        int code;
    } cases[] = {
        {K_PRODUCT, {{K_CHARGE, 0.}, {K_LGK25, 0.5}}, 18},
        {K_MINERAL, {{K_GF, -390000.}, {K_HF, -410000.}}, 15},
        {K_GAS, {{K_DGR, -2000.}, {K_SFE, 7.}, {K_CP25FE, 8.}}, 19},
    };
    // Each kind completes with S0 80 and CP0 60 over Na+ and Cl-. SFE becomes 80 − (51.3 + 111.5)
    // = −82.8 and CP25FE becomes 60 − (28.2 + 16.9) = 14.9. The gas's entered 7 and 8 are replaced
    // by these calculated values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<Value> values = c.entered;
        values.push_back({K_S0, 80.});
        values.push_back({K_CP0, 60.});
        t.set_pmg("NaCl", c.kind, "NaCl", values, {{1., "Na+"}, {1., "Cl-"}});
        calc_pmg_record(true);
        EXPECT_EQ(p.calc_type, c.code);
        EXPECT_FALSE(p.calc_incomplete);
        expect_value(p.edit_rec.value(K_SFE), 2, 80. - (NA_S0 + CL_S0));
        expect_value(p.edit_rec.value(K_CP25FE), 2, 60. - (NA_CP0 + CL_CP0));
    }
    EXPECT_TRUE(seam.calls.empty());
}

// An element without S0 (CP0) leaves the element sum unknown, for every
// kind of record: SFE (CP25FE) is not calculated, one calculated before is
// removed, an entered one is kept, and nothing else follows from the sum.
TEST_F(CheckTest, UnknownElementSumsGiveNoSFEOrCP25FE)
{
    // C has S0 but no CP0. Si has neither, so no element sum that includes Si is known.
    t.add_element("C", 12.011, 4., 5.74, std::nullopt);
    t.add_element("Si", 28.086, 4., std::nullopt, std::nullopt);
    const double C_S0 = 5.74;

    // A master's PS_FLAG, or the kind of a product record.
    const int kinds[] = {'P', 'S', K_PRODUCT, K_MINERAL, K_GAS};
    // Completes a record of the kind, with data enough for its calculation,
    // not quietly; its values afterwards.
    auto complete = [&](int kind, const char* formula, std::vector<Value> values) {
        // Clears the recorded calls each time, so the check of seam.calls after the SiO2 runs
        // covers only the later of the two completions.
        seam.calls.clear();
        const Reaction reaction = {{1., "Na+"}, {1., "Cl-"}};
        // A primary master gets an entered GF and no reaction. A secondary gets LGK25 and the Na+
        // and Cl- reaction. Both are neutral.
        if (kind == 'P' || kind == 'S') {
            values.push_back({K_CHARGE, 0.});
            values.push_back(kind == 'P' ? Value{K_GF, -1000.} : Value{K_LGK25, 0.5});
            t.set_master("M", char(kind), formula, values, kind == 'S' ? reaction : Reaction());
            calc_mst_record(false);
            // Copies the whole value array, so the later completions, which reuse the same edit
            // record, cannot change it.
            return std::vector<real_data_rec>(m.edit_rec.values, m.edit_rec.values + VALUE_COUNT);
        }
        values.push_back({K_CHARGE, 0.});
        values.push_back({K_LGK25, 0.5});
        t.set_pmg("P", kind, formula, values, reaction);
        calc_pmg_record(false);
        return std::vector<real_data_rec>(p.edit_rec.values, p.edit_rec.values + VALUE_COUNT);
    };
    // Value arrays are indexed from FIRST_VALUE_ID, so id K_GF sits at K_GF − FIRST_VALUE_ID.
    auto at = [](const std::vector<real_data_rec>& v, int id) { return v[id - FIRST_VALUE_ID]; };
    // What follows from SFE and from CP25FE.
    const int from_sfe[] = {K_GF, K_HF, K_SF};
    const int from_cp25fe[] = {K_CP25F, K_CPAF, K_CPBF, K_CPCF};
    // Every listed value must be identical, in status and number, to the run without S0 and CP0.
    // An unknown sum must add nothing.
    auto expect_same = [&](const std::vector<real_data_rec>& got,
                           const std::vector<real_data_rec>& without, const int* ids, int n) {
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(ids[k]);
            EXPECT_EQ(at(got, ids[k]).status, at(without, ids[k]).status);
            EXPECT_EQ(at(got, ids[k]).value, at(without, ids[k]).value);
        }
    };

    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        // Silicon has neither value: as if S0 and CP0 were not set.
        std::vector<real_data_rec> without = complete(kind, "SiO2", {});
        // With Si the entered S0 and CP0 change nothing: SFE and CP25FE stay unset and the values
        // that would follow from them match the run without them.
        std::vector<real_data_rec> got = complete(kind, "SiO2", {{K_S0, 60.}, {K_CP0, 40.}});
        EXPECT_TRUE(seam.calls.empty());
        EXPECT_EQ(at(got, K_SFE).status, 0);
        EXPECT_EQ(at(got, K_CP25FE).status, 0);
        expect_same(got, without, from_sfe, 3);
        expect_same(got, without, from_cp25fe, 4);

        // Carbon has S0 but no CP0: the entropy sum alone is known.
        without = complete(kind, "Na2CO3", {{K_S0, 60.}});
        // Na2CO3 has a known entropy sum: 60 − (2 × 51.3 + 5.74 + 3 × 102.5) = 60 − 415.84 =
        // −355.84. Its CP sum is unknown.
        got = complete(kind, "Na2CO3", {{K_S0, 60.}, {K_CP0, 40.}});
        expect_value(at(got, K_SFE), 2, 60. - (2 * NA_S0 + C_S0 + 3 * O_S0));
        EXPECT_EQ(at(got, K_CP25FE).status, 0);
        expect_same(got, without, from_cp25fe, 4);

        // Entered stays; calculated before (the record saved so) goes.
        got = complete(kind, "SiO2", {{K_S0, 60.}, {K_CP0, 40.}, {K_SFE, 3.}, {K_CP25FE, 4., 2}});
        // The entered SFE 3 survives the unknown sum, while the calculated CP25FE 4 is removed.
        // The next call swaps the statuses.
        expect_value(at(got, K_SFE), 1, 3.);
        EXPECT_EQ(at(got, K_CP25FE).status, 0);
        got = complete(kind, "SiO2", {{K_S0, 60.}, {K_CP0, 40.}, {K_SFE, 3., 2}, {K_CP25FE, 4.}});
        EXPECT_EQ(at(got, K_SFE).status, 0);
        expect_value(at(got, K_CP25FE), 1, 4.);
    }
}

TEST_F(CheckTest, AnElementWithoutMassGivesNoFormulaWeight)
{
    // Xx has a valence but no mass, S0 or CP0, so any formula containing it has no known weight.
    t.add_element("Xx", std::nullopt, 2., std::nullopt, std::nullopt);
    // Completes a neutral primary with an entered GF and returns GFW.
    auto gfw = [&](const char* formula, std::vector<Value> values) {
        values.push_back({K_CHARGE, 0.});
        values.push_back({K_GF, -1000.});
        t.set_master("M", 'P', formula, values);
        calc_mst_record(true);
        return m.edit_rec.value(K_GFW);
    };
    // Na2O: 2 × 22.99 + 16.0 = 61.98.
    expect_value(gfw("Na2O", {}), 2, 2 * 22.99 + 16.0);
    EXPECT_EQ(gfw("XxO", {}).status, 0);
    // Entered stays; calculated before (the record saved so) goes.
    expect_value(gfw("XxO", {{K_GFW, 71.6}}), 1, 71.6);
    // A GFW calculated earlier is removed when the weight cannot be formed again, leaving GFW
    // unset.
    EXPECT_EQ(gfw("XxO", {{K_GFW, 71.6, 2}}).status, 0);
}

TEST_F(CheckTest, ProductCompletion)
{
    // Loads NoGF into the master edit record, so the later check shows the lookups replaced it.
    m.get_mst_record(2);
    t.set_pmg("NaCl", K_PRODUCT, "NaCl", {{K_CHARGE, 0.}, {K_LGK25, 0.5}, {K_VF, 20.}},
              {{1., "Na+"}, {1., "Cl-"}});
    // The sentinel 0 shows the completion writes the calculator type, here 18.
    p.calc_type = 0;
    calc_pmg_record(false);
    EXPECT_TRUE(seam.calls.empty());
    EXPECT_EQ(p.calc_type, 18);
    EXPECT_FALSE(p.calc_incomplete);
    EXPECT_STREQ(p.edit_rec.NAME, "NaCl");
    // DGR = −LGK25·R·ln10·T for LGK25 0.5. GF then adds the masters' GF values back: DGR − 261900
    // − 131200.
    const double dgr = -0.5 * R_LN10 * T;
    expect_value(p.edit_rec.value(K_DGR), 2, dgr);
    expect_value(p.edit_rec.value(K_GF), 2, dgr - 261900. - 131200.);
    // DVR = VF − (VF(Na+) + VF(Cl-)) = 20 − 16.6 = 3.4.
    expect_value(p.edit_rec.value(K_DVR), 2, 20. - (-1.2 + 17.8));
    expect_value(p.edit_rec.value(K_GFW), 2, 22.99 + 35.45);
    // The master lookups replaced the master file's edit record.
    EXPECT_STREQ(m.edit_rec.NAME, "Cl-");

    // Without a reaction the sums are 0; with no type, the calculator's error.
    t.set_pmg("Gas", K_GAS, "", {{K_GF, -5.}});
    // With no reaction every sum is 0, so the entered GF −5 gives DGR = −5.
    calc_pmg_record(false);
    EXPECT_EQ(p.calc_type, 20);
    expect_value(p.edit_rec.value(K_DGR), 2, -5.);
    // HF alone is not enough data. The calculator's error comes out, and calc_type keeps the 20
    // from the run before.
    t.set_pmg("Gas", K_GAS, "", {{K_HF, -5.}});
    try {
        calc_pmg_record(false);
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "Thermodynamic calculation");
        EXPECT_EQ(S(e.message), "insufficient thermochemical data to perform calculations");
    }
    EXPECT_EQ(p.calc_type, 20);

    // The HF-only gas still in the edit record cannot be calculated.
    EXPECT_FALSE(can_calc_pmg());
    t.set_pmg("Gas", K_GAS, "", {{K_LGK25, 1.}}, {{1., "Nowhere"}});
    // A reaction naming no known master is accepted, because only value statuses are judged.
    EXPECT_TRUE(can_calc_pmg());   // statuses only: no master lookup
}

// The master file's edit record after a product's completion holds the
// master it loaded last, whether the lookups found the masters completed
// already or not, and also when a later term names no master.
TEST_F(CheckTest, ProductCompletionLeavesTheLastMasterLoaded)
{
    // The first completion completes and keeps both masters, so the lookups below find them
    // already completed.
    t.set_pmg("NaCl", K_PRODUCT, "NaCl", {{K_CHARGE, 0.}, {K_LGK25, 0.5}},
              {{1., "Na+"}, {1., "Cl-"}});
    calc_pmg_record(true); // both masters completed and kept
    // Each run loads NoGF first, so the edit record shows which master the failing completion
    // loaded last.
    for (const char* first : {"Na+", "Cl-"}) {
        SCOPED_TRACE(first);
        m.get_mst_record(2); // NoGF
        t.set_pmg("P", K_PRODUCT, "", {{K_CHARGE, 0.}, {K_LGK25, 0.5}},
                  {{1., first}, {1., "Nowhere"}});
        // The second term names no master and throws. The edit record still holds the first term's
        // master.
        EXPECT_TERROR(calc_pmg_record(true), "Nowhere", "No Master Species name");
        EXPECT_STREQ(m.edit_rec.NAME, first);
        EXPECT_EQ(m.current, m.find_mst_record(first));
        // Its completed values, as a lookup gives them.
        EXPECT_EQ(m.edit_rec.value(K_SF).status, 1);
        // SF was entered in SetUp (status 1). CP25F was calculated from CPAF by the earlier
        // completion (status 2).
        EXPECT_EQ(m.edit_rec.value(K_CP25F).status, 2);
    }
    // With the terms reversed the last lookup is Na+, index 0.
    m.get_mst_record(2);
    t.set_pmg("NaCl", K_PRODUCT, "NaCl", {{K_CHARGE, 0.}, {K_LGK25, 0.5}},
              {{1., "Cl-"}, {1., "Na+"}});
    calc_pmg_record(true);
    EXPECT_STREQ(m.edit_rec.NAME, "Na+");
    EXPECT_EQ(m.current, 0);
}

// ---- stoichiometry sums ------------------------------------------------

TEST_F(CheckTest, StoichiometrySumsKeepTheEditRecord)
{
    // current is 0 (Na+) while the edit record holds Sec with both text fields set. The sums must
    // restore this exact record and index.
    m.get_mst_record(0);
    t.set_master("Sec", 'S', "", {{K_CHARGE, 0.}}, {{1., "Na+"}, {0.5, "Cl-"}});
    m.edit_rec.set_text(true, "my comment");
    m.edit_rec.set_text(false, "my reference");
    master_rec before(m.edit_rec);
    // OPV = 1 × 2 (Na+) + 0.5 × 4 (Cl-) = 4, read from the masters and not from the edit record.
    EXPECT_DOUBLE_EQ(calc_mst_opv(), 4.);
    EXPECT_TRUE(same_record(before, m.edit_rec));
    EXPECT_EQ(m.current, 0);
    // Charge = 1 × 1 + 0.5 × (−1) = 0.5.
    EXPECT_DOUBLE_EQ(calc_mst_charge(), 0.5);
    EXPECT_TRUE(same_record(before, m.edit_rec));

    // A failing lookup puts the record back too.
    m.edit_rec.STOICH.count = 3;
    // Raising the count adds a third term naming Missing to the edit record alone. The sum's
    // lookup of it fails.
    bounded_copy(m.edit_rec.STOICH.name[2], NAME_LEN, "Missing");
    master_rec with_missing(m.edit_rec);
    // The throw still restores the edit record and current.
    EXPECT_THROW(calc_mst_opv(), TError);
    EXPECT_TRUE(same_record(with_missing, m.edit_rec));
    EXPECT_EQ(m.current, 0);

    // The product sums leave both edit records alone.
    t.set_pmg("P", K_PRODUCT, "", {}, {{2., "Na+"}, {1., "Cl-"}});
    // Loads NoGF (index 2) so the product sums can be shown to leave the master file untouched.
    m.get_mst_record(2);
    master_rec master_before(m.edit_rec);
    // OPV = 2 × 2 + 1 × 4 = 8, with the master's edit record and current unchanged.
    EXPECT_DOUBLE_EQ(calc_pmg_opv(), 8.);
    // Charge = 2 × 1 + 1 × (−1) = 1.
    EXPECT_DOUBLE_EQ(calc_pmg_charge(), 1.);
    EXPECT_STREQ(p.edit_rec.NAME, "P");
    EXPECT_TRUE(same_record(master_before, m.edit_rec));
    EXPECT_EQ(m.current, 2);
    EXPECT_DOUBLE_EQ(pmg_stoich_sum(0), 1.);

    // Only status 1 counts as entered. The value is copied into v in both cases, so after the
    // false call v holds 3.5.
    double v = 0.;
    EXPECT_TRUE(mst_entered_value(real_data_rec(1, 2.5), v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(mst_entered_value(real_data_rec(2, 3.5), v));
    EXPECT_EQ(v, 3.5);
}
