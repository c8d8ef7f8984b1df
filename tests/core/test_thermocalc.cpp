// The calculator: type selection, the calculation families on worked
// cases, and the reaction sums over master species.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "keywords.h"
#include "scripted_seam.h"
#include "thermo_db.h"
#include "thermocalc.h"

using thermotest::Reaction;
using thermotest::S;
using thermotest::ThermoDb;
using thermotest::Value;

namespace {

// Reference temperature in kelvin (25 degrees), used by every expected value below.
const double T = 298.15;

// A calculator over entered values (ids 5..49) and a reaction.
ThermoCalc make_calc(const std::vector<Value>& values, const Reaction& reaction = {})
{
    // Ids at or above CALC_FIRST_ID land in the value array and lower ids such as K_S0 and K_CP0
    // in the property array, each at its offset from that array's first id. Every other slot stays
    // default-constructed.
    real_data_rec vals[CALC_VALUE_COUNT];
    real_data_rec props[CALC_PROP_COUNT];
    for (const Value& v : values) {
        if (v.id >= CALC_FIRST_ID)
            vals[v.id - CALC_FIRST_ID] = real_data_rec(v.status, v.value);
        else
            props[v.id - CALC_PROP_FIRST_ID] = real_data_rec(v.status, v.value);
    }
    // Only the first reaction.size() terms are filled, so a reaction must not have more than
    // CALC_MAX_TERMS terms; names longer than the width are cut by bounded_copy.
    double coefs[CALC_MAX_TERMS] = {};
    char names[CALC_MAX_TERMS][CALC_NAME_WIDTH] = {};
    for (size_t k = 0; k < reaction.size(); ++k) {
        coefs[k] = reaction[k].first;
        bounded_copy(names[k], CALC_NAME_WIDTH, reaction[k].second);
    }
    return ThermoCalc(vals, props, short(reaction.size()), coefs, names);
}

// Expectation on one value: status and value (relative tolerance).
void expect_value(const ThermoCalc& c, int id, int status, double value)
{
    // Status 0 means unset, so the value is compared only when a status is expected. The tolerance
    // grows with the value, e.g. about 1e-6 for -1000.
    SCOPED_TRACE(std::string("id ") + std::to_string(id));
    EXPECT_EQ(c.value(id).status, status);
    if (status != 0) {
        EXPECT_NEAR(c.value(id).value, value, 1e-9 * (1. + std::fabs(value)));
    }
}

void expect_unset(const ThermoCalc& c, int id)
{
    EXPECT_EQ(c.value(id).status, 0) << "id " << id;
}

// log K(T) of the temperature function.
double logk(double a, double b, double c, double d, double e, double t)
{
    // Evaluates log K = a + b t + c/t + d log10 t + e/t², the form the five coefficient fields
    // describe.
    return a + b * t + c / t + d * std::log10(t) + e / (t * t);
}

// Turns a thrown TError into "context: message" and returns "no error" when nothing is thrown, so
// a missing throw shows as a plain string mismatch. Other exception types pass through.
std::string error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const TError& e) {
        return S(e.context) + ": " + S(e.message);
    }
    return "no error";
}

} // namespace

// ---- type selection ----------------------------------------------------

TEST(CalcSelection, TableOfEnteredValueSets)
{
    // Every entered id gets the value 1, and s0 adds K_S0 as a property. Codes follow the types
    // but skip types 6 and 12, so type 7 gives code 6 and type 24 gives code 22. The rows show
    // which sets win: HF alone selects nothing without S0, and DGR with DACPR falls back to the
    // DGR-only type 21. GF outranks LGK25 (type 20), and GF HF DGR DHR together select the
    // reaction pair type 11.
    struct Case
    {
        std::vector<int> entered;
        bool s0;
        int type;
        int code;
    };
    const Case cases[] = {
        {{}, false, 0, 0},
        {{K_LGK25}, false, 20, 18},
        {{K_DGR}, false, 21, 19},
        {{K_GF}, false, 22, 20},
        {{K_GF}, true, 24, 22},
        {{K_HF}, false, 0, 0},
        {{K_HF}, true, 23, 21},
        {{K_ALGK, K_BLGK, K_CLGK, K_DLGK, K_ELGK, K_DGR, K_DHR, K_DSR}, false, 1, 1},
        {{K_ALGK, K_BLGK, K_CLGK, K_DLGK}, false, 2, 2},
        {{K_ALGK, K_CLGK, K_DLGK}, false, 3, 3},
        {{K_ALGK, K_CLGK}, false, 4, 4},
        {{K_ALGK, K_BLGK}, false, 5, 5},
        {{K_ALGK}, false, 0, 0},
        {{K_DGR, K_DSR, K_DACPR, K_DBCPR, K_DCCPR}, false, 7, 6},
        {{K_DHR, K_DSR, K_DACPR, K_DBCPR}, false, 8, 7},
        {{K_DGR, K_DHR, K_DACPR}, false, 9, 8},
        {{K_DGR, K_DHR, K_D25CPR}, false, 10, 9},
        {{K_DGR, K_DHR}, false, 11, 10},
        {{K_DGR, K_DACPR}, false, 21, 19},
        {{K_GF, K_HF, K_CPAF, K_CPBF, K_CPCF}, false, 13, 11},
        {{K_HF, K_SF, K_CPAF, K_CPBF}, false, 14, 12},
        {{K_GF, K_HF, K_CPAF}, false, 15, 13},
        {{K_GF, K_HF, K_CP25F}, false, 16, 14},
        {{K_GF, K_SF}, false, 17, 15},
        {{K_LGK25, K_DHR}, false, 18, 16},
        {{K_LGK25, K_DSR}, false, 18, 16},
        {{K_HF, K_LGK25}, false, 19, 17},
        {{K_SF, K_LGK25}, false, 19, 17},
        {{K_LGK25, K_GF}, false, 20, 18},
        {{K_HF, K_GF, K_DGR, K_DHR}, false, 11, 10},
    };
    for (const Case& c : cases) {
        std::vector<Value> values;
        for (int id : c.entered)
            values.push_back({id, 1.});
        if (c.s0)
            values.push_back({K_S0, 1.});
        ThermoCalc calc = make_calc(values);
        SCOPED_TRACE(::testing::Message() << "expected type " << c.type);
        EXPECT_EQ(calc.select_calcs(), c.type);
        EXPECT_EQ(calc.calc_type_code(), c.code);
        EXPECT_EQ(calc.calc_possible(), c.type != 0);
    }
}

// Values with status 2 count as calculated: LGK25, GF and S0 all given that way select nothing.
TEST(CalcSelection, CalculatedValuesCountAsNotGiven)
{
    ThermoCalc calc = make_calc({{K_LGK25, 1., 2}, {K_GF, 1., 2}, {K_S0, 1., 2}});
    EXPECT_EQ(calc.select_calcs(), 0);
    EXPECT_FALSE(calc.calc_possible());

    // A record completed once selects the same type when completed again.
    ThermoCalc first = make_calc({{K_GF, -1000.}, {K_HF, -2000.}, {K_CPAF, 5.}});
    real_data_rec out[CALC_VALUE_COUNT];
    // thermo_calcs returns the code, not the type: type 15 comes back as 13. Its output is fed
    // back with no properties or reaction terms. There GF, HF and CPAF keep status 1 and the rest
    // carry status 2, so the same type is selected again.
    EXPECT_EQ(first.thermo_calcs(out), 13);
    real_data_rec props[CALC_PROP_COUNT];
    double coefs[CALC_MAX_TERMS] = {};
    char names[CALC_MAX_TERMS][CALC_NAME_WIDTH] = {};
    ThermoCalc again(out, props, 0, coefs, names);
    EXPECT_EQ(again.select_calcs(), 15);
    EXPECT_EQ(again.calc_type_code(), 13);
}

TEST(CalcSelection, RequirementTableHelpers)
{
    // calc_uses_field reads a static table of required fields per type. Type 4 needs ALGK and CLGK
    // but not BLGK, while types 0 and 37 lie outside the table and report false.
    EXPECT_TRUE(ThermoCalc::calc_uses_field(4, K_ALGK));
    EXPECT_TRUE(ThermoCalc::calc_uses_field(4, K_CLGK));
    EXPECT_FALSE(ThermoCalc::calc_uses_field(4, K_BLGK));
    EXPECT_FALSE(ThermoCalc::calc_uses_field(11, K_DGR));
    EXPECT_TRUE(ThermoCalc::calc_uses_field(35, K_D25CPR));
    EXPECT_TRUE(ThermoCalc::calc_uses_field(36, K_DVR));
    EXPECT_FALSE(ThermoCalc::calc_uses_field(0, K_GF));
    EXPECT_FALSE(ThermoCalc::calc_uses_field(37, K_GF));

    ThermoCalc calc = make_calc({{K_DGR, 1.}, {K_DHR, 1., 2}, {K_ELGK, 4.}});
    EXPECT_TRUE(calc.calc_all_entered(11));      // empty set
    // Only status-1 fields count as entered, and DHR here has status 2.
    EXPECT_FALSE(calc.calc_several_entered(6));  // DHR is only calculated
    EXPECT_TRUE(calc.calc_all_entered(27));
    // Only the row's unset fields become 0 with status 2; the entered ELGK keeps status 1 and
    // value 4.
    calc.zero_unset_fields(29);                  // BLGK DLGK ELGK
    expect_value(calc, K_BLGK, 2, 0.);
    expect_value(calc, K_DLGK, 2, 0.);
    expect_value(calc, K_ELGK, 1, 4.);
}

TEST(CalcSelection, NothingEnteredIsRefusedAndNothingCopied)
{
    ThermoCalc calc = make_calc({{K_S0, 10.}});
    real_data_rec out[CALC_VALUE_COUNT];
    // The sentinel in out[0] shows the refusal comes before anything is copied out; S0 alone is a
    // property and selects no type.
    out[0] = real_data_rec(1, 42.);
    EXPECT_EQ(error_of([&] { calc.thermo_calcs(out); }),
              "Thermodynamic calculation: insufficient thermochemical data to perform calculations");
    EXPECT_EQ(out[0].status, 1);
    EXPECT_EQ(out[0].value, 42.);
}

TEST(CalcFamilies, FamiliesRefuseTypesTheyDoNotServe)
{
    // Each family method throws for a type outside its family. f_calcs_keep reports under f_calcs
    // and calcs_21_22 under 21_22_calcs, so the context strings are not always the method names.
    ThermoCalc calc = make_calc({});
    EXPECT_EQ(error_of([&] { calc.lgk_calcs(7); }), "internal error: lgk_calcs");
    EXPECT_EQ(error_of([&] { calc.dr_calcs(6); }), "internal error: dr_calcs");
    EXPECT_EQ(error_of([&] { calc.f_calcs(12); }), "internal error: f_calcs");
    EXPECT_EQ(error_of([&] { calc.f_calcs_keep(18); }), "internal error: f_calcs");
    EXPECT_EQ(error_of([&] { calc.mix_calcs(20); }), "internal error: mix_calcs");
    EXPECT_EQ(error_of([&] { calc.single_calcs(19); }), "internal error: single_calcs");
    EXPECT_EQ(error_of([&] { calc.calcs_21_22(22); }), "internal error: 21_22_calcs");
}

// ---- families on a reaction without terms (all sums 0 and valid) --------

TEST(CalcFamilies, LogKCoefficientsTwoGiven)
{
    // With no reaction terms every master sum is 0 and valid, so formation values equal reaction
    // values. Worked: log K = 2 - 1000/T, so DGR = -RL(2T - 1000). dlogK/dT = 1000/T² gives DHR =
    // RL T² · 1000/T² = 1000 RL, and DSR = (DHR - DGR)/T = 2 RL.
    ThermoCalc calc = make_calc({{K_ALGK, 2.}, {K_CLGK, -1000.}});
    real_data_rec out[CALC_VALUE_COUNT];
    EXPECT_EQ(calc.thermo_calcs(out), 4);
    EXPECT_FALSE(calc.is_incomplete());
    const double RL = R_LN10;
    // Coefficients not entered are zeroed as calculated, and so are the heat capacities, since the
    // two-term form has none.
    for (int id : {K_BLGK, K_DLGK, K_ELGK, K_DACPR, K_DBCPR, K_DCCPR, K_D25CPR})
        expect_value(calc, id, 2, 0.);
    expect_value(calc, K_DGR, 2, -RL * (2. * T - 1000.));
    expect_value(calc, K_DHR, 2, 1000. * RL);
    expect_value(calc, K_DSR, 2, 2. * RL);
    expect_value(calc, K_LGK25, 2, 2. - 1000. / T);
    // The derived values must satisfy DGR = DHR - T DSR.
    EXPECT_NEAR(calc.value(K_DGR).value, calc.value(K_DHR).value - T * calc.value(K_DSR).value,
                1e-6);
    // Formation values: the reaction values plus the (zero) master sums.
    expect_value(calc, K_GF, 2, -RL * (2. * T - 1000.));
    expect_value(calc, K_HF, 2, 1000. * RL);
    expect_value(calc, K_SF, 2, 2. * RL);
    for (int id : {K_CPAF, K_CPBF, K_CPCF, K_CP25F, K_VF, K_DVR})
        expect_value(calc, id, 2, 0.);
    // A type 4 completion leaves these fields untouched.
    for (int id : {K_SFE, K_CP25FE, K_A1, K_WB, K_ULGK})
        expect_unset(calc, id);
    // The copy handed back is the calculator's.
    for (int id = CALC_FIRST_ID; id < CALC_FIRST_ID + CALC_VALUE_COUNT; ++id) {
        EXPECT_EQ(out[id - CALC_FIRST_ID].status, calc.value(id).status);
        EXPECT_EQ(out[id - CALC_FIRST_ID].value, calc.value(id).value);
    }
}

TEST(CalcFamilies, ReactionPropertiesGiveBackTheCoefficients)
{
    const double RL = R_LN10;
    // Type 11 inverts the previous test: ALGK = DSR/RL = 2 and CLGK = -DHR/RL = -1000.
    ThermoCalc calc = make_calc(
        {{K_DGR, -RL * (2. * T - 1000.)}, {K_DHR, 1000. * RL}, {K_DSR, 2. * RL}});
    real_data_rec out[CALC_VALUE_COUNT];
    EXPECT_EQ(calc.thermo_calcs(out), 10);
    expect_value(calc, K_ALGK, 2, 2.);
    expect_value(calc, K_CLGK, 2, -1000.);
    for (int id : {K_BLGK, K_DLGK, K_ELGK, K_DACPR, K_DBCPR, K_DCCPR})
        expect_value(calc, id, 2, 0.);
    expect_value(calc, K_LGK25, 2, 2. - 1000. / T);
}

TEST(CalcFamilies, FiveCoefficientsAreThermodynamicallyConsistent)
{
    const double A = 1.5, B = 0.002, C = -2500., D = -3., E = 40000.;
    ThermoCalc calc = make_calc(
        {{K_ALGK, A}, {K_BLGK, B}, {K_CLGK, C}, {K_DLGK, D}, {K_ELGK, E}});
    real_data_rec out[CALC_VALUE_COUNT];
    EXPECT_EQ(calc.thermo_calcs(out), 1);

    // dG = -R ln10 T log K; dH = R ln10 T^2 dlogK/dT; dCp = d(dH)/dT.
    const double h = 1e-3;
    auto dH = [&](double t) {
        return R_LN10 * t * t
               * (logk(A, B, C, D, E, t + h) - logk(A, B, C, D, E, t - h)) / (2 * h);
    };
    const double dg = -R_LN10 * T * logk(A, B, C, D, E, T);
    EXPECT_NEAR(calc.value(K_DGR).value, dg, 1e-6 * std::fabs(dg));
    EXPECT_NEAR(calc.value(K_DHR).value, dH(T), 1e-5 * std::fabs(dH(T)));
    EXPECT_NEAR(calc.value(K_DSR).value, (dH(T) - dg) / T, 1e-5);
    const double dcp = (dH(T + 0.5) - dH(T - 0.5)) / 1.0;
    EXPECT_NEAR(calc.value(K_D25CPR).value, dcp, 1e-3 * std::fabs(dcp));
    // Heat capacity has the form a + bT - c/T². The d log10 t term gives a = R D and the b t term
    // gives b = 2 RL B. The e/t² term gives -c/T² = 2 RL E/T², so c = -2 RL E.
    expect_value(calc, K_DACPR, 2, R_GAS * D);
    expect_value(calc, K_DBCPR, 2, 2. * R_LN10 * B);
    expect_value(calc, K_DCCPR, 2, -2. * R_LN10 * E);
    expect_value(calc, K_LGK25, 2, logk(A, B, C, D, E, T));

    // Type 7: the same reaction from its properties gives the coefficients.
    ThermoCalc back = make_calc({{K_DGR, calc.value(K_DGR).value},
                                 {K_DHR, calc.value(K_DHR).value},
                                 {K_DACPR, calc.value(K_DACPR).value},
                                 {K_DBCPR, calc.value(K_DBCPR).value},
                                 {K_DCCPR, calc.value(K_DCCPR).value}});
    // Type 7 (code 6), built from DGR, DHR and the three heat-capacity coefficients, must return
    // all five log K coefficients and the same DSR.
    EXPECT_EQ(back.thermo_calcs(out), 6);
    expect_value(back, K_ALGK, 2, A);
    expect_value(back, K_BLGK, 2, B);
    expect_value(back, K_CLGK, 2, C);
    expect_value(back, K_DLGK, 2, D);
    expect_value(back, K_ELGK, 2, E);
    expect_value(back, K_DSR, 2, calc.value(K_DSR).value);
}

TEST(CalcFamilies, ReactionPropertiesWithPartialHeatCapacity)
{
    real_data_rec out[CALC_VALUE_COUNT];
    // Type 9: DACPR alone; DBCPR, DCCPR zeroed.
    ThermoCalc c9 = make_calc({{K_DGR, -5000.}, {K_DHR, -3000.}, {K_DACPR, 10.}});
    // DSR = (DHR - DGR)/T = 2000/T and D = DACPR/R. With b and c zeroed, D25CPR equals DACPR. log
    // K = -DGR/(RL T) = 5000/(RL T).
    EXPECT_EQ(c9.thermo_calcs(out), 8);
    expect_value(c9, K_DSR, 2, 2000. / T);
    expect_value(c9, K_DLGK, 2, 10. / R_GAS);
    expect_value(c9, K_DBCPR, 2, 0.);
    expect_value(c9, K_DCCPR, 2, 0.);
    expect_value(c9, K_D25CPR, 2, 10.);
    expect_value(c9, K_LGK25, 2, 5000. / (R_LN10 * T));

    // Type 10: DACPR from D25CPR.
    ThermoCalc c10 = make_calc({{K_DGR, -5000.}, {K_DHR, -3000.}, {K_D25CPR, 7.}});
    // With b and c at 0, DACPR equals the entered D25CPR, and with no masters CPAF equals it too.
    EXPECT_EQ(c10.thermo_calcs(out), 9);
    expect_value(c10, K_DACPR, 2, 7.);
    expect_value(c10, K_CPAF, 2, 7.);

    // Type 8: DCCPR zeroed, DGR from DHR and DSR.
    ThermoCalc c8 = make_calc(
        {{K_DHR, -3000.}, {K_DSR, 4.}, {K_DACPR, 10.}, {K_DBCPR, 0.01}});
    // DGR = DHR - T DSR = -3000 - 4T, BLGK = DBCPR/(2 RL) and D25CPR = 10 + 0.01 T.
    EXPECT_EQ(c8.thermo_calcs(out), 7);
    expect_value(c8, K_DGR, 2, -3000. - T * 4.);
    expect_value(c8, K_DCCPR, 2, 0.);
    expect_value(c8, K_BLGK, 2, 0.01 / (2. * R_LN10));
    expect_value(c8, K_D25CPR, 2, 10. + 0.01 * T);
}

TEST(CalcFamilies, FormationProperties)
{
    real_data_rec out[CALC_VALUE_COUNT];
    // Type 17 (no heat-capacity data): HF from GF and SF.
    ThermoCalc c17 = make_calc({{K_GF, -1000.}, {K_SF, 3.}});
    // HF = GF + T SF = 3T - 1000. With zero sums DGR, DHR and DSR copy the formation values, ALGK
    // = DSR/RL and CLGK = -DHR/RL.
    EXPECT_EQ(c17.thermo_calcs(out), 15);
    EXPECT_FALSE(c17.is_incomplete());
    expect_value(c17, K_HF, 2, T * 3. - 1000.);
    expect_value(c17, K_DGR, 2, -1000.);
    expect_value(c17, K_DHR, 2, T * 3. - 1000.);
    expect_value(c17, K_DSR, 2, 3.);
    for (int id : {K_CPAF, K_CPBF, K_CPCF, K_CP25F, K_DACPR, K_D25CPR, K_BLGK, K_DLGK, K_ELGK})
        expect_value(c17, id, 2, 0.);
    expect_value(c17, K_ALGK, 2, 3. / R_LN10);
    expect_value(c17, K_CLGK, 2, -(T * 3. - 1000.) / R_LN10);
    expect_value(c17, K_LGK25, 2, 1000. / (R_LN10 * T));

    // Type 16: CPAF from CP25F.
    ThermoCalc c16 = make_calc({{K_GF, -1000.}, {K_HF, -2000.}, {K_CP25F, 30.}});
    // SF = (HF - GF)/T = -1000/T; CPAF takes CP25F because the other two coefficients are zero.
    EXPECT_EQ(c16.thermo_calcs(out), 14);
    expect_value(c16, K_SF, 2, -1000. / T);
    expect_value(c16, K_CPAF, 2, 30.);
    expect_value(c16, K_CPBF, 2, 0.);
    expect_value(c16, K_CPCF, 2, 0.);
    expect_value(c16, K_DACPR, 2, 30.);
    expect_value(c16, K_DLGK, 2, 30. / R_GAS);
    expect_value(c16, K_D25CPR, 2, 30.);
    expect_value(c16, K_LGK25, 2, 1000. / (R_LN10 * T));

    // Type 13: CP25F from the three coefficients.
    ThermoCalc c13 = make_calc({{K_HF, -2000.}, {K_SF, 1.},
                                {K_CPAF, 20.}, {K_CPBF, 0.02}, {K_CPCF, 300000.}});
    // GF = HF - T SF = -2000 - T, CP25F evaluates a + bT - c/T² at T, and ELGK = -DCCPR/(2 RL).
    EXPECT_EQ(c13.thermo_calcs(out), 11);
    expect_value(c13, K_GF, 2, -2000. - T);
    expect_value(c13, K_CP25F, 2, 20. + 0.02 * T - 300000. / (T * T));
    expect_value(c13, K_DCCPR, 2, 300000.);
    expect_value(c13, K_ELGK, 2, -300000. / (2. * R_LN10));
    expect_value(c13, K_LGK25, 2, (2000. + T) / (R_LN10 * T));
}

TEST(CalcFamilies, LogKAt25WithAnotherProperty)
{
    real_data_rec out[CALC_VALUE_COUNT];
    // LGK25 = -3 gives DGR = -RL T (-3) = 3 RL T, shared by the cases below.
    const double dgr = 3. * R_LN10 * T;
    // Type 18 with reaction heat capacity: code 116.
    ThermoCalc hc = make_calc({{K_LGK25, -3.}, {K_DHR, -20000.}, {K_DACPR, 5.}});
    // Entering DACPR along with LGK25 and DHR turns code 16 into 116; without it DACPR is 0.
    EXPECT_EQ(hc.thermo_calcs(out), 116);
    expect_value(hc, K_DGR, 2, dgr);
    expect_value(hc, K_DSR, 2, (-20000. - dgr) / T);
    expect_value(hc, K_D25CPR, 2, 5.);
    expect_value(hc, K_GF, 2, dgr);
    // Without it the reaction heat capacity is 0 and the code stays 16.
    ThermoCalc plain = make_calc({{K_LGK25, -3.}, {K_DHR, -20000.}});
    EXPECT_EQ(plain.thermo_calcs(out), 16);
    expect_value(plain, K_DACPR, 2, 0.);
    expect_value(plain, K_DSR, 2, (-20000. - dgr) / T);
    // LGK25 with DSR is selected as type 18.
    ThermoCalc with_s = make_calc({{K_LGK25, -3.}, {K_DSR, 10.}});
    EXPECT_EQ(with_s.thermo_calcs(out), 16);
    // Given DSR instead of DHR: DHR = DGR + T DSR = 10T + dgr.
    expect_value(with_s, K_DHR, 2, 10. * T + dgr);

    // Type 19: LGK25 with HF; GF from DGR and the GF sum.
    ThermoCalc f19 = make_calc({{K_HF, -5000.}, {K_LGK25, 2.}});
    // LGK25 = 2 gives DGR = -2 RL T, which is also GF with zero sums; SF = (HF - GF)/T.
    EXPECT_EQ(f19.thermo_calcs(out), 17);
    const double gf = -2. * R_LN10 * T;
    expect_value(f19, K_DGR, 2, gf);
    expect_value(f19, K_GF, 2, gf);
    expect_value(f19, K_SF, 2, (-5000. - gf) / T);
    expect_value(f19, K_DSR, 2, (-5000. - gf) / T);
    expect_value(f19, K_CPAF, 2, 0.);
    // With formation heat-capacity data: code 117.
    ThermoCalc f117 = make_calc({{K_SF, 4.}, {K_LGK25, 2.}, {K_CPAF, 9.}});
    // CPAF entered with SF and LGK25 turns code 17 into 117; HF = GF + T SF.
    EXPECT_EQ(f117.thermo_calcs(out), 117);
    expect_value(f117, K_GF, 2, gf);
    expect_value(f117, K_HF, 2, T * 4. + gf);
    expect_value(f117, K_CP25F, 2, 9.);
    expect_value(f117, K_DACPR, 2, 9.);
    expect_value(f117, K_D25CPR, 2, 9.);
}

TEST(CalcFamilies, SingleValues)
{
    real_data_rec out[CALC_VALUE_COUNT];
    ThermoCalc lgk = make_calc({{K_LGK25, 1.5}});
    // A lone LGK25 is treated as a constant log K: ALGK equals it, while BLGK, DHR and HF stay
    // unset.
    EXPECT_EQ(lgk.thermo_calcs(out), 18);
    expect_value(lgk, K_ALGK, 2, 1.5);
    expect_value(lgk, K_DGR, 2, -1.5 * R_LN10 * T);
    expect_value(lgk, K_GF, 2, -1.5 * R_LN10 * T);
    expect_unset(lgk, K_BLGK);
    expect_unset(lgk, K_DHR);
    expect_unset(lgk, K_HF);

    ThermoCalc dr = make_calc({{K_DGR, -8000.}});
    // A lone DGR gives LGK25 = -DGR/(RL T) = 8000/(RL T), which is copied to ALGK.
    EXPECT_EQ(dr.thermo_calcs(out), 19);
    expect_value(dr, K_LGK25, 2, 8000. / (R_LN10 * T));
    expect_value(dr, K_ALGK, 2, 8000. / (R_LN10 * T));
    expect_value(dr, K_GF, 2, -8000.);

    ThermoCalc f = make_calc({{K_GF, -8000.}});
    EXPECT_EQ(f.thermo_calcs(out), 20);
    expect_value(f, K_DGR, 2, -8000.);
    expect_value(f, K_LGK25, 2, 8000. / (R_LN10 * T));
    expect_value(f, K_ALGK, 2, 8000. / (R_LN10 * T));
}

TEST(CalcFamilies, EnthalpyOrGibbsEnergyWithAbsoluteEntropy)
{
    real_data_rec out[CALC_VALUE_COUNT];
    // Type 23 with CP0: the reaction heat capacity from CP0.
    ThermoCalc h = make_calc({{K_HF, -10000.}, {K_S0, 50.}, {K_CP0, 20.}});
    // Type 23 gives code 21. DSR = S0 less the zero S0 sum = 50, and D25CPR = CP0 = 20 feeds DACPR
    // with b zeroed, so DLGK = 20/R.
    EXPECT_EQ(h.thermo_calcs(out), 21);
    EXPECT_FALSE(h.is_incomplete());
    expect_value(h, K_DHR, 2, -10000.);
    expect_value(h, K_DSR, 2, 50.);
    expect_value(h, K_DGR, 2, -10000. - T * 50.);
    expect_value(h, K_D25CPR, 2, 20.);
    expect_value(h, K_DACPR, 2, 20.);
    expect_value(h, K_DBCPR, 2, 0.);
    expect_value(h, K_DLGK, 2, 20. / R_GAS);
    expect_value(h, K_LGK25, 2, (10000. + T * 50.) / (R_LN10 * T));
    expect_value(h, K_GF, 2, -10000. - T * 50.);
    expect_value(h, K_SF, 2, 50.);
    expect_value(h, K_CPAF, 2, 20.);

    // Type 24 without CP0: no reaction heat capacity.
    ThermoCalc g = make_calc({{K_GF, -10000.}, {K_S0, 50.}});
    // Type 24 gives code 22. Without CP0 the reaction heat capacity is zero, and DHR = DGR + T DSR
    // = 50T - 10000.
    EXPECT_EQ(g.thermo_calcs(out), 22);
    expect_value(g, K_DGR, 2, -10000.);
    expect_value(g, K_DHR, 2, 50. * T - 10000.);
    expect_value(g, K_DACPR, 2, 0.);
    expect_value(g, K_D25CPR, 2, 0.);
    expect_value(g, K_HF, 2, 50. * T - 10000.);
}

TEST(CalcFamilies, Volumes)
{
    real_data_rec out[CALC_VALUE_COUNT];
    // An entered VF overrides a calculated DVR: DVR = VF - VF sum = 12 with no masters.
    ThermoCalc vf = make_calc({{K_GF, -1.}, {K_VF, 12.}, {K_DVR, 99., 2}});
    vf.thermo_calcs(out);
    expect_value(vf, K_VF, 1, 12.);
    expect_value(vf, K_DVR, 2, 12.);

    // An entered DVR likewise overrides a calculated VF: VF = 3.
    ThermoCalc dvr = make_calc({{K_GF, -1.}, {K_DVR, 3.}, {K_VF, 99., 2}});
    dvr.thermo_calcs(out);
    expect_value(dvr, K_VF, 2, 3.);

    // When both are entered, neither is recalculated.
    ThermoCalc both = make_calc({{K_GF, -1.}, {K_DVR, 3.}, {K_VF, 5.}});
    both.thermo_calcs(out);
    expect_value(both, K_VF, 1, 5.);
    expect_value(both, K_DVR, 1, 3.);

    // With neither entered, both become 0 as calculated.
    ThermoCalc neither = make_calc({{K_GF, -1.}});
    neither.thermo_calcs(out);
    expect_value(neither, K_VF, 2, 0.);
    expect_value(neither, K_DVR, 2, 0.);

    // A DVR calculated before is not reset when nothing is entered.
    ThermoCalc old = make_calc({{K_GF, -1.}, {K_DVR, 7., 2}});
    old.thermo_calcs(out);
    expect_value(old, K_DVR, 2, 7.);
    expect_value(old, K_VF, 2, 0.);
}

// ---- reactions over master species -------------------------------------

class CalcWithMasters : public ::testing::Test
{
protected:
    ThermoDb t;
    ScriptedSeam seam;

    // A and B: complete primary masters; C: GF and HF stored as calculated,
    // no SF; E: secondary from LGK25 alone (GF only); F: HF only.
    void SetUp() override
    {
        t.add_master("A", 'P', "", {{K_CHARGE, 1.}, {K_OPV, 2.}, {K_GF, -100000.},
                                    {K_HF, -120000.}, {K_SF, 50.}, {K_CPAF, 30.},
                                    {K_CPBF, 0.01}, {K_CPCF, 100000.}, {K_VF, 10.},
                                    {K_S0, 60.}, {K_CP0, 40.}});
        t.add_master("B", 'P', "", {{K_CHARGE, -2.}, {K_GF, -200000.}, {K_HF, -250000.},
                                    {K_SF, 20.}, {K_CPAF, 10.}, {K_CPBF, 0.}, {K_CPCF, 0.},
                                    {K_VF, 5.}, {K_S0, 30.}, {K_CP0, 20.}});
        // C's GF and HF carry status 2, yet the sums still use them: the C + F HF sum below is
        // -1500 - 700.
        t.add_master("C", 'P', "", {{K_CHARGE, 0.}, {K_GF, -1000., 2}, {K_HF, -1500., 2},
                                    {K_CPAF, 1.}, {K_CPBF, 0.}, {K_CPCF, 0.}});
        // E is secondary, with reaction 1 A. Its GF comes from its LGK25 and A's GF: -2 RL T -
        // 100000, the gf_e of the later tests.
        t.add_master("E", 'S', "", {{K_CHARGE, 1.}, {K_LGK25, 2.}}, {{1., "A"}});
        t.add_master("F", 'P', "", {{K_CHARGE, 0.}, {K_HF, -700.}});
    }
};

TEST_F(CalcWithMasters, ReactionSums)
{
    // Sums are weighted by the coefficients. GF = -100000 + 2(-200000) = -500000, SF = 50 + 2·20 =
    // 90, CPAF = 30 + 2·10 = 50 and VF = 10 + 2·5 = 20. CP25F adds A's value at T to 2·10.
    ThermoCalc calc = make_calc({}, {{1., "A"}, {2., "B"}});
    calc.reaction_sums();
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_GF), -500000.);
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_HF), -620000.);
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_SF), 90.);
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_CPAF), 50.);
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_CPBF), 0.01);
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_CPCF), 100000.);
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_VF), 20.);
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_CP25F), 30. + 0.01 * T - 100000. / (T * T) + 20.);
    for (int id : {K_GF, K_HF, K_SF, K_CPAF, K_CPBF, K_CPCF, K_VF, K_CP25F})
        EXPECT_TRUE(calc.reaction_sum_valid(id)) << id;
    EXPECT_FALSE(calc.reaction_sum_valid(K_SFE));   // no master has SFE
    // Charge 1 + 2(-2) = -3, S0 60 + 2·30 = 120 and CP0 40 + 2·20 = 80. A master without a
    // property makes that sum invalid, while GFW reports valid and 0 though neither master lists
    // it.
    EXPECT_DOUBLE_EQ(calc.property_sum(K_CHARGE), -3.);
    EXPECT_DOUBLE_EQ(calc.property_sum(K_S0), 120.);
    EXPECT_DOUBLE_EQ(calc.property_sum(K_CP0), 80.);
    EXPECT_TRUE(calc.property_sum_valid(K_S0));
    EXPECT_FALSE(calc.property_sum_valid(K_OPV));   // B has no OPV
    EXPECT_TRUE(calc.property_sum_valid(K_GFW));
    EXPECT_EQ(calc.property_sum(K_GFW), 0.);
    // The lookups complete quietly.
    EXPECT_TRUE(seam.calls.empty());

    // A reaction of C: the CP25F sum needs all three coefficient sums.
    ThermoCalc c = make_calc({}, {{1., "C"}, {1., "F"}});
    // F lacks GF and the heat-capacity coefficients, so those sums and CP25F are invalid. The HF
    // sum adds C's calculated -1500 and F's -700.
    c.reaction_sums();
    EXPECT_FALSE(c.reaction_sum_valid(K_CPAF));
    EXPECT_FALSE(c.reaction_sum_valid(K_CP25F));
    EXPECT_FALSE(c.reaction_sum_valid(K_GF));
    EXPECT_TRUE(c.reaction_sum_valid(K_HF));
    EXPECT_DOUBLE_EQ(c.reaction_sum(K_HF), -2200.);
}

TEST_F(CalcWithMasters, FormationPropertiesWithValidSums)
{
    ThermoCalc calc = make_calc({{K_GF, -600000.}, {K_HF, -700000.}, {K_VF, 25.}},
                                {{1., "A"}, {2., "B"}});
    real_data_rec out[CALC_VALUE_COUNT];
    // Worked: SF = (HF - GF)/T = -100000/T and DGR = -600000 - (-500000) = -100000. DHR = -700000
    // - (-620000) = -80000, DSR = SF - 90 and DVR = 25 - 20 = 5.
    EXPECT_EQ(calc.thermo_calcs(out), 15);
    EXPECT_FALSE(calc.is_incomplete());
    const double sf = -100000. / T;
    expect_value(calc, K_SF, 2, sf);
    expect_value(calc, K_DGR, 2, -100000.);
    expect_value(calc, K_DHR, 2, -80000.);
    expect_value(calc, K_DSR, 2, sf - 90.);
    // No heat-capacity data: the formation values are the masters' sums.
    expect_value(calc, K_CPAF, 2, 50.);
    expect_value(calc, K_CPBF, 2, 0.01);
    expect_value(calc, K_CPCF, 2, 100000.);
    expect_value(calc, K_CP25F, 2, 50. + 0.01 * T - 100000. / (T * T));
    // CLGK = -DHR/RL and ALGK = DSR/RL, as with no masters.
    expect_value(calc, K_CLGK, 2, 80000. / R_LN10);
    expect_value(calc, K_ALGK, 2, (sf - 90.) / R_LN10);
    // The masters' sums are not consistent among themselves, so log K
    // follows DHR and DSR, not DGR.
    expect_value(calc, K_LGK25, 2, (sf - 90.) / R_LN10 + 80000. / (R_LN10 * T));
    expect_value(calc, K_DVR, 2, 5.);
}

TEST_F(CalcWithMasters, MissingMasterEntropyIsDerivedFromTheOtherTwo)
{
    // Type 15 with C lacking SF: DSR from DGR and DHR.
    ThermoCalc calc = make_calc({{K_GF, -5000.}, {K_HF, -4000.}, {K_CPAF, 3.}},
                                {{1., "C"}});
    real_data_rec out[CALC_VALUE_COUNT];
    // C has no SF, so DSR cannot come from SF less a sum. DGR = -5000 + 1000 = -4000 and DHR =
    // -4000 + 1500 = -2500, so DSR = (DHR - DGR)/T = 1500/T.
    EXPECT_EQ(calc.thermo_calcs(out), 13);
    EXPECT_FALSE(calc.is_incomplete());
    expect_value(calc, K_GF, 1, -5000.);
    expect_value(calc, K_HF, 1, -4000.);
    expect_value(calc, K_SF, 2, 1000. / T);
    expect_value(calc, K_DGR, 2, -4000.);
    expect_value(calc, K_DHR, 2, -2500.);
    expect_value(calc, K_DSR, 2, 1500. / T);
    expect_value(calc, K_LGK25, 2, 4000. / (R_LN10 * T));

    // Type 17 likewise: the reaction entropy is no 0 for a missing SF sum.
    ThermoCalc nocp = make_calc({{K_GF, -5000.}, {K_HF, -4000.}}, {{1., "C"}});
    // The same reaction without heat capacity selects type 17 (code 15), with ALGK = DSR/RL.
    EXPECT_EQ(nocp.thermo_calcs(out), 15);
    expect_value(nocp, K_DSR, 2, 1500. / T);
    expect_value(nocp, K_ALGK, 2, 1500. / T / R_LN10);
    expect_value(nocp, K_LGK25, 2, 4000. / (R_LN10 * T));
}

TEST_F(CalcWithMasters, OnlyTheGibbsEnergySumValid)
{
    // E has GF only (from its log K).
    ThermoCalc calc = make_calc({{K_GF, -5000.}, {K_HF, -4000.}, {K_CPAF, 3.}},
                                {{1., "E"}});
    real_data_rec out[CALC_VALUE_COUNT];
    // E yields only a GF sum, so DHR and DSR stay unset and is_incomplete reports it. DGR = GF -
    // gf_e, and the log K from DGR also serves as ALGK.
    EXPECT_EQ(calc.thermo_calcs(out), 13);
    EXPECT_TRUE(calc.is_incomplete());
    const double gf_e = -2. * R_LN10 * T + -100000.;
    expect_value(calc, K_DGR, 2, -5000. - gf_e);
    expect_unset(calc, K_DHR);
    expect_unset(calc, K_DSR);
    expect_value(calc, K_GF, 1, -5000.);
    expect_value(calc, K_HF, 1, -4000.);
    expect_value(calc, K_SF, 2, 1000. / T);
    const double lgk25 = (5000. + gf_e) / (R_LN10 * T);
    expect_value(calc, K_LGK25, 2, lgk25);
    expect_value(calc, K_ALGK, 2, lgk25);

    // Type 17: the same, instead of a log K of 0 reported as complete.
    ThermoCalc nocp = make_calc({{K_GF, -5000.}, {K_HF, -4000.}}, {{1., "E"}});
    // Without CPAF the result is type 17 with the same log K; CLGK stays unset because DHR is
    // unknown.
    EXPECT_EQ(nocp.thermo_calcs(out), 15);
    EXPECT_TRUE(nocp.is_incomplete());
    expect_unset(nocp, K_DHR);
    expect_unset(nocp, K_DSR);
    expect_value(nocp, K_LGK25, 2, lgk25);
    expect_value(nocp, K_ALGK, 2, lgk25);
    expect_unset(nocp, K_CLGK);
    EXPECT_NE(nocp.value(K_LGK25).value, 0.);
}

TEST_F(CalcWithMasters, GibbsEnergyAloneWithAMasterLackingIt)
{
    // F has no GF, so DGR and everything derived from it stay unset, and neither HF nor SF is
    // derived from GF alone.
    ThermoCalc calc = make_calc({{K_GF, -5000.}}, {{1., "F"}});
    real_data_rec out[CALC_VALUE_COUNT];
    EXPECT_EQ(calc.thermo_calcs(out), 20);
    EXPECT_TRUE(calc.is_incomplete());
    for (int id : {K_DGR, K_LGK25, K_ALGK, K_HF, K_SF})
        expect_unset(calc, id);
    // The volumes follow whatever happened; the VF sum is invalid.
    EXPECT_FALSE(calc.reaction_sum_valid(K_VF));
    // F lacks VF too, yet VF is still set to 0 as calculated.
    expect_value(calc, K_VF, 2, 0.);
}

TEST_F(CalcWithMasters, SecondaryMasterIsCompletedThroughItsReaction)
{
    // Two of E: the GF sum doubles E's derived GF, and completing E through its own reaction
    // raises no incompleteness.
    ThermoCalc calc = make_calc({{K_GF, -5000.}}, {{2., "E"}});
    real_data_rec out[CALC_VALUE_COUNT];
    EXPECT_EQ(calc.thermo_calcs(out), 20);
    EXPECT_FALSE(calc.is_incomplete());
    const double gf_e = -2. * R_LN10 * T - 100000.;
    EXPECT_DOUBLE_EQ(calc.reaction_sum(K_GF), 2. * gf_e);
    expect_value(calc, K_DGR, 2, -5000. - 2. * gf_e);
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(CalcWithMasters, UnknownMasterIsReportedEvenWithoutAType)
{
    // The unknown name is reported ahead of the insufficient-data refusal, though nothing is
    // entered, and out is left untouched.
    ThermoCalc calc = make_calc({}, {{1., "A"}, {1., "Nowhere"}});
    real_data_rec out[CALC_VALUE_COUNT];
    EXPECT_EQ(error_of([&] { calc.thermo_calcs(out); }), "Nowhere: No Master Species name");
    EXPECT_EQ(out[0].status, 0);
}

TEST_F(CalcWithMasters, ReactionThatLeadsBackToItself)
{
    // No save stores a cycle: the reactions are closed in the file itself,
    // as a damaged database holds them.
    t.add_master("X", 'S', "", {{K_CHARGE, 0.}, {K_LGK25, 1.}}, {{1., "Y"}});
    // Y's reaction first refers to A and Later. store_reaction_name puts X at term 1 of Y, closing
    // X -> Y -> X, and Z's term 0 becomes Z itself.
    t.add_master("Y", 'S', "", {{K_CHARGE, 0.}, {K_LGK25, 1.}}, {{1., "A"}, {1., "Later"}});
    t.add_master("Z", 'S', "", {{K_CHARGE, 0.}, {K_GF, 1.}}, {{1., "Later"}});
    t.store_reaction_name("Y", 1, "X");
    t.store_reaction_name("Z", 0, "Z");
    const std::string cycle_message =
        ": reaction of this secondary master species refers back to itself";

    ThermoCalc calc = make_calc({{K_GF, -1.}}, {{1., "X"}});
    real_data_rec out[CALC_VALUE_COUNT];
    // Both loops end in the same error, naming X for the two-step loop and Z for the
    // self-reference.
    EXPECT_EQ(error_of([&] { calc.thermo_calcs(out); }), "X" + cycle_message);

    ThermoCalc self = make_calc({{K_GF, -1.}}, {{1., "Z"}});
    EXPECT_EQ(error_of([&] { self.thermo_calcs(out); }), "Z" + cycle_message);

    // After the failure the next completion runs normally.
    ThermoCalc fine = make_calc({{K_GF, -5000.}}, {{1., "E"}});
    // A completion after the failures runs normally, so the failed walks leave nothing that blocks
    // the next one.
    EXPECT_EQ(fine.thermo_calcs(out), 20);
    EXPECT_TRUE(seam.calls.empty());
}

// ---- signs of the master sums --------------------------------------------

// Every family over reactions whose master sums are not 0: a formation value
// and its reaction value differ by the sum, whichever of the two was given
// (GF - DGR = sum of GF, and so on), so a sum added where it belongs
// subtracted, or the reverse, shows.
TEST_F(CalcWithMasters, FormationAndReactionValuesDifferByTheMasterSums)
{
    // A + 2B, with every master sum valid.
    const Reaction both = {{1., "A"}, {2., "B"}};
    // A's CP25F at T from its three coefficients; B's is just its CPAF of 10.
    const double cp25_a = 30. + 0.01 * T - 100000. / (T * T), cp25_b = 10.;
    // A, then F taken away: F has HF only, so only the HF sum is valid
    const Reaction lacking = {{1., "A"}, {-1., "F"}};

    struct Pair
    {
        int formation, reaction;
        double sum_both, sum_lacking; // the master sums of the two reactions
    };
    // sum_lacking matters only for HF, the one sum A - F keeps valid: -120000 - (-700).
    const Pair pairs[] = {
        {K_GF, K_DGR, -500000., 0.},
        {K_HF, K_DHR, -620000., -120000. + 700.},
        {K_SF, K_DSR, 90., 0.},
        {K_CPAF, K_DACPR, 50., 0.},
        {K_CPBF, K_DBCPR, 0.01, 0.},
        {K_CPCF, K_DCCPR, 100000., 0.},
        {K_CP25F, K_D25CPR, cp25_a + 2. * cp25_b, 0.},
        {K_VF, K_DVR, 20., 0.},
    };
    // Keyword list for cases in which every formation and reaction pair must be set and differ by
    // its sum.
    const std::string all = "GF HF SF CPAF CPBF CPCF CP25F VF";

    struct Case
    {
        const char* what;
        std::vector<Value> entered;
        bool lacking; // over the reaction with F
        int code;
        bool incomplete;
        std::string pairs;  // formation keywords whose pair is set and differs by the sum
        std::vector<int> unset;
        bool logk_from_dgr; // LGK25 = -DGR / (R ln10 T)
        // values that follow from the species' own S0 and CP0 less the
        // masters' (120 and 80 over the first reaction)
        std::vector<Value> calculated = {};
    };
    // The codes follow the type-to-code mapping of the selection table; logk_from_dgr is false
    // where log K is not expected to agree with DGR.
    const std::vector<Case> cases = {
        // log K coefficients: reaction values, then formation values
        {"five coefficients", {{K_ALGK, 2.}, {K_BLGK, 0.001}, {K_CLGK, -1000.}, {K_DLGK, 0.5},
                               {K_ELGK, 10000.}, {K_VF, 25.}},
         false, 1, false, all, {}, true},
        {"two coefficients", {{K_ALGK, 2.}, {K_CLGK, -1000.}, {K_DVR, 3.}},
         false, 4, false, all, {}, true},
        // reaction properties
        {"DGR DHR DSR with heat capacity",
         {{K_DGR, -5000.}, {K_DHR, -8000.}, {K_DSR, -10.}, {K_DACPR, 5.}, {K_DBCPR, 0.002},
          {K_DCCPR, 30000.}, {K_VF, 1.}},
         false, 6, false, all, {}, false}, // the three disagree: log K follows DHR and DSR
        {"DGR DHR with D25CPR", {{K_DGR, -5000.}, {K_DHR, -8000.}, {K_D25CPR, 7.}, {K_DVR, -2.}},
         false, 9, false, all, {}, true},
        {"DGR DSR", {{K_DGR, -5000.}, {K_DSR, -12.}, {K_VF, 30.}}, false, 10, false, all, {},
         true},
        // formation properties: reaction values from them
        {"GF HF with heat capacity",
         {{K_GF, -600000.}, {K_HF, -700000.}, {K_CPAF, 60.}, {K_CPBF, 0.02}, {K_CPCF, 200000.},
          {K_VF, 25.}},
         false, 11, false, all, {}, false},
        {"GF SF with CP25F", {{K_GF, -600000.}, {K_SF, -100.}, {K_CP25F, 70.}, {K_DVR, 1.}},
         false, 14, false, all, {}, false},
        {"HF SF alone", {{K_HF, -700000.}, {K_SF, -100.}, {K_VF, 25.}}, false, 15, false, all,
         {}, false},
        // log K at 25 degrees with another property
        {"LGK25 DHR DACPR", {{K_LGK25, 3.}, {K_DHR, -9000.}, {K_DACPR, 4.}, {K_VF, 25.}}, false,
         116, false, all, {}, true},
        {"LGK25 DSR", {{K_LGK25, 3.}, {K_DSR, -12.}, {K_VF, 25.}}, false, 16, false, all, {},
         true},
        {"HF LGK25 CPAF", {{K_HF, -700000.}, {K_LGK25, 3.}, {K_CPAF, 60.}, {K_VF, 25.}}, false,
         117, false, all, {}, false},
        {"SF LGK25", {{K_SF, -100.}, {K_LGK25, 3.}, {K_VF, 25.}}, false, 17, false, all, {},
         false},
        // single values
        {"LGK25", {{K_LGK25, 3.}, {K_VF, 25.}}, false, 18, false, "GF VF", {K_HF, K_DHR}, true},
        {"DGR", {{K_DGR, -5000.}, {K_DVR, 4.}}, false, 19, false, "GF VF", {K_HF, K_DHR}, true},
        {"GF", {{K_GF, -600000.}, {K_VF, 25.}}, false, 20, false, "GF VF", {K_HF, K_DHR}, true},
        // an enthalpy or Gibbs energy with the species' own entropy
        {"HF with S0 and CP0", {{K_HF, -700000.}, {K_S0, 100.}, {K_CP0, 50.}, {K_VF, 25.}},
         false, 21, false, all, {}, true, {{K_DSR, -20., 2}, {K_D25CPR, -30., 2}}},
        {"GF with S0", {{K_GF, -600000.}, {K_S0, 100.}, {K_VF, 25.}}, false, 22, false, all,
         {}, true, {{K_DSR, -20., 2}, {K_D25CPR, 0., 2}}},
        // one master lacks a value: what needs its sum stays unset
        {"LGK25, GF sum missing", {{K_LGK25, 3.}}, true, 18, true, "", {K_GF}, true},
        {"DGR, GF sum missing", {{K_DGR, -5000.}}, true, 19, true, "", {K_GF}, true},
        {"GF, GF sum missing", {{K_GF, -600000.}}, true, 20, true, "", {K_DGR, K_LGK25}, false},
        {"DGR DHR DSR, GF sum missing", {{K_DGR, -5000.}, {K_DHR, -8000.}, {K_DSR, -10.}}, true,
         10, true, "HF", {K_GF, K_SF}, false},
        {"HF with S0, S0 sum missing", {{K_HF, -700000.}, {K_S0, 100.}}, true, 21, true, "HF",
         {K_DSR, K_DGR, K_GF}, false},
        {"HF LGK25, GF sum missing", {{K_HF, -700000.}, {K_LGK25, 3.}}, true, 17, true, "",
         {K_GF, K_DHR}, true},
    };

    real_data_rec out[CALC_VALUE_COUNT];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThermoCalc calc = make_calc(c.entered, c.lacking ? lacking : both);
        EXPECT_EQ(calc.thermo_calcs(out), c.code);
        EXPECT_EQ(calc.is_incomplete(), c.incomplete);
        // Every entered value in the value range must come back with status 1 and its own value;
        // S0 and CP0 are properties and are skipped.
        for (const Value& v : c.entered)
            if (v.id >= CALC_FIRST_ID)
                expect_value(calc, v.id, 1, v.value);
        for (const Pair& p : pairs) {
            // keyword_table gives the formation field's keyword. Padding both the keyword and the
            // list with spaces makes the search match whole tokens only.
            const std::string key = keyword_table[p.formation];
            const std::string padded = " " + c.pairs + " ";
            if (padded.find(" " + key + " ") == std::string::npos)
                continue;
            SCOPED_TRACE(key);
            const real_data_rec& f = calc.value(p.formation);
            const real_data_rec& r = calc.value(p.reaction);
            ASSERT_NE(f.status, 0);
            ASSERT_NE(r.status, 0);
            const double sum = c.lacking ? p.sum_lacking : p.sum_both;
            // Formation minus reaction must equal the master sum. The tolerance is relative to the
            // formation value, e.g. about 6e-4 for -600000.
            EXPECT_NEAR(f.value - r.value, sum, 1e-9 * (1. + std::fabs(f.value)));
        }
        for (int id : c.unset)
            expect_unset(calc, id);
        for (const Value& v : c.calculated)
            expect_value(calc, v.id, v.status, v.value);
        if (c.logk_from_dgr) {
            ASSERT_NE(calc.value(K_DGR).status, 0);
            ASSERT_NE(calc.value(K_LGK25).status, 0);
            // log K = -DGR/(RL T), checked only where the case says the two agree.
            EXPECT_NEAR(calc.value(K_LGK25).value, -calc.value(K_DGR).value / (R_LN10 * T),
                        1e-9 * (1. + std::fabs(calc.value(K_LGK25).value)));
        }
    }
    // No case in the table may leave a recorded call on seam.
    EXPECT_TRUE(seam.calls.empty());
}
