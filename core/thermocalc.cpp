// ThermoCalc: requirement table, type selection, reaction sums and the run.
#include "thermocalc.h"

#include <cstring>

#include "cnum.h"
#include "keywords.h"
#include "master.h"

namespace {

// Ids each calculation type needs entered (types 1 to 26), or that its
// zeroing set covers (27 to 36); 0 ends a row.
const int REQUIRED[CALC_TYPE_COUNT + 1][6] = {
    {0},
    /* 1 */ {K_ALGK, K_BLGK, K_CLGK, K_DLGK, K_ELGK, 0},
    /* 2 */ {K_ALGK, K_BLGK, K_CLGK, K_DLGK, 0},
    /* 3 */ {K_ALGK, K_CLGK, K_DLGK, 0},
    /* 4 */ {K_ALGK, K_CLGK, 0},
    /* 5 */ {K_ALGK, K_BLGK, 0},
    /* 6 */ {K_DGR, K_DHR, K_DSR, 0},
    /* 7 */ {K_DACPR, K_DBCPR, K_DCCPR, 0},
    /* 8 */ {K_DACPR, K_DBCPR, 0},
    /* 9 */ {K_DACPR, 0},
    /* 10 */ {K_D25CPR, 0},
    /* 11 */ {0},
    /* 12 */ {K_GF, K_HF, K_SF, 0},
    /* 13 */ {K_CPAF, K_CPBF, K_CPCF, 0},
    /* 14 */ {K_CPAF, K_CPBF, 0},
    /* 15 */ {K_CPAF, 0},
    /* 16 */ {K_CP25F, 0},
    /* 17 */ {0},
    /* 18 */ {K_LGK25, K_DHR, 0},
    /* 19 */ {K_HF, K_LGK25, 0},
    /* 20 */ {K_LGK25, 0},
    /* 21 */ {K_DGR, 0},
    /* 22 */ {K_GF, 0},
    /* 23 */ {K_HF, 0},
    /* 24 */ {K_GF, 0},
    /* 25 */ {K_LGK25, K_DSR, 0},
    /* 26 */ {K_SF, K_LGK25, 0},
    /* 27 */ {K_ELGK, 0},
    /* 28 */ {K_BLGK, K_ELGK, 0},
    /* 29 */ {K_BLGK, K_DLGK, K_ELGK, 0},
    /* 30 */ {K_CLGK, K_DLGK, K_ELGK, 0},
    /* 31 */ {K_DBCPR, K_DCCPR, 0},
    /* 32 */ {K_DACPR, K_DBCPR, K_DCCPR, 0},
    /* 33 */ {K_CPCF, 0},
    /* 34 */ {K_CPBF, K_CPCF, 0},
    /* 35 */ {K_D25CPR, K_DACPR, K_DBCPR, K_DCCPR, 0},
    /* 36 */ {K_VF, K_DVR, 0},
};

// Gives the row of REQUIRED for type, or a list holding only the ending 0 when type is outside 1
// to CALC_TYPE_COUNT, so every loop over the result runs zero times for such a type.
const int* required_ids(int type)
{
    static const int none[1] = {0};
    if (type < 1 || type > CALC_TYPE_COUNT)
        return none;
    return REQUIRED[type];
}

} // namespace

// The term count is clamped to 0..CALC_MAX_TERMS (n = -3 gives 0), and only that many coefficients
// and names are copied; the rest stay zeroed. Sums start at 0 and valid.
ThermoCalc::ThermoCalc(const real_data_rec vals[CALC_VALUE_COUNT],
                       const real_data_rec props[CALC_PROP_COUNT], short n,
                       const double coefs[CALC_MAX_TERMS],
                       const char master_names[CALC_MAX_TERMS][CALC_NAME_WIDTH])
    : count(n < 0 ? 0 : n > CALC_MAX_TERMS ? short(CALC_MAX_TERMS) : n),
      incomplete(false), type_code(0)
{
    for (int i = 0; i < CALC_VALUE_COUNT; ++i) {
        values[i] = vals[i];
        sums[i] = 0.;
        sum_valid[i] = true;
    }
    for (int i = 0; i < CALC_PROP_COUNT; ++i) {
        properties[i] = props[i];
        prop_sums[i] = 0.;
        prop_valid[i] = true;
    }
    std::memset(coefficients, 0, sizeof coefficients);
    std::memset(names, 0, sizeof names);
    for (int i = 0; i < count; ++i) {
        coefficients[i] = coefs[i];
        std::memcpy(names[i], master_names[i], CALC_NAME_WIDTH);
    }
}

ThermoCalc::~ThermoCalc() {}

// False for any type outside the table, since its list is empty.
bool ThermoCalc::calc_uses_field(int type, int id)
{
    for (const int* p = required_ids(type); *p; ++p)
        if (*p == id)
            return true;
    return false;
}

// Rows 11 and 17 list no ids, so this is always true for them: once the check on row 6 or 12
// passes, types 11 and 17 are certain fallbacks.
bool ThermoCalc::calc_all_entered(int type) const
{
    for (const int* p = required_ids(type); *p; ++p)
        if (status(*p) != 1)
            return false;
    return true;
}

// For example, row 6 with DGR and DHR entered and DSR not counts 2 and passes.
bool ThermoCalc::calc_several_entered(int type) const
{
    int entered = 0;
    for (const int* p = required_ids(type); *p; ++p)
        if (status(*p) == 1)
            ++entered;
    return entered >= 2;
}

// set_calculated acts only on status 0, so entered and already calculated values keep theirs.
void ThermoCalc::zero_unset_fields(int type)
{
    for (const int* p = required_ids(type); *p; ++p)
        if (status(*p) == 0)
            v(*p).set_calculated(0.);
}

int ThermoCalc::select_calcs()
{
    for (int t = 1; t <= 5; ++t)
        if (calc_all_entered(t)) {
            type_code = t;
            return t;
        }
    if (calc_several_entered(6))
        for (int t = 7; t <= 11; ++t)
            if (calc_all_entered(t)) {
                type_code = t - 1;
                return t;
            }
    if (calc_several_entered(12))
        for (int t = 13; t <= 17; ++t)
            if (calc_all_entered(t)) {
                type_code = t - 2;
                return t;
            }
    if (calc_all_entered(18) || calc_all_entered(25)) {
        type_code = 16;
        return 18;
    }
    if (calc_all_entered(19) || calc_all_entered(26)) {
        type_code = 17;
        return 19;
    }
    const bool s0_entered = properties[K_S0 - CALC_PROP_FIRST_ID].status == 1;
    if (calc_all_entered(23) && s0_entered) {
        type_code = 21;
        return 23;
    }
    if (calc_all_entered(24) && s0_entered) {
        type_code = 22;
        return 24;
    }
    for (int t = 20; t <= 22; ++t)
        if (calc_all_entered(t)) {
            type_code = t - 2;
            return t;
        }
    type_code = 0;
    return 0;
}

// Also leaves type_code set by select_calcs.
bool ThermoCalc::calc_possible()
{
    return select_calcs() != 0;
}

// Passes every value from K_GF to K_DCCPR that is not entered to unset, so earlier calculated
// results do not count as input, then rebuilds the sums.
void ThermoCalc::reset_calcs()
{
    // DVR is left to the volume step.
    for (int id = K_GF; id <= K_DCCPR; ++id)
        if (status(id) != 1)
            unset(id);
    reaction_sums();
}

void ThermoCalc::reaction_sums()
{
    for (int i = 0; i < CALC_VALUE_COUNT; ++i) {
        sums[i] = 0.;
        sum_valid[i] = true;
    }
    for (int i = 0; i < CALC_PROP_COUNT; ++i) {
        prop_sums[i] = 0.;
        prop_valid[i] = true;
    }
    // With no terms the sums stay zero and valid, and no master file is needed.
    if (count == 0)
        return;
    error_if(!master_file, "read_veld_file", "file is not open");

    static_assert(CALC_NAME_WIDTH == NAME_LEN, "reaction names are master names");
    for (int t = 0; t < count; ++t)
        master_file->prefetch_thermo(names[t]);
    // The master of the last term ends in the master file's edit record,
    // whatever the terms before it loaded.
    try {
        for (int t = 0; t < count; ++t)
            add_term(t);
    } catch (...) {
        // A failure part way through leaves deferred loads pending; this is called before the
        // error goes on.
        master_file->load_deferred();
        throw;
    }
    // The 25-degree heat capacity sum is valid only when all three coefficient sums are.
    sum_valid[K_CP25F - CALC_FIRST_ID] =
        valid(K_CPAF) && valid(K_CPBF) && valid(K_CPCF);
}

void ThermoCalc::add_term(int t)
{
    const double c = coefficients[t];
    real_data_rec formation[8];
    real_data_rec props[12];
    gstring name = field_text(names[t], CALC_NAME_WIDTH);
    // Every term but the last is loaded through the deferred call; the last one through the call
    // by name.
    if (t + 1 < count)
        master_file->mst_thermo_deferred(name.CStr(), formation, props);
    else
        master_file->mst_thermo_by_name(name.CStr(), formation, props);

    for (int k = 0; k < 8; ++k) {
        // The value is added even when its status is 0, but the sum is then marked invalid.
        sums[k] += c * formation[k].value;
        if (formation[k].status == 0)
            sum_valid[k] = false;
    }
    for (int k = 0; k < 12; ++k) {
        prop_sums[k] += c * props[k].value;
        if (props[k].status == 0)
            prop_valid[k] = false;
    }
    // The master's heat capacity at 25 degrees from its own coefficients.
    const double cpa = formation[K_CPAF - CALC_FIRST_ID].value;
    const double cpb = formation[K_CPBF - CALC_FIRST_ID].value;
    const double cpc = formation[K_CPCF - CALC_FIRST_ID].value;
    // With cpa = 10, cpb = 0.01 and cpc = 100000 this is 10 + 2.9815 - 100000/88893.4225, about
    // 11.857, times the coefficient.
    sums[K_CP25F - CALC_FIRST_ID] += c * (cpa + cpb * T_REF - cpc / T_REF2);
}

int ThermoCalc::thermo_calcs(real_data_rec out[CALC_VALUE_COUNT])
{
    reset_calcs();
    const int type = select_calcs();
    incomplete = false;

    // select_calcs returns only 0 or the types handled by these cases, so the default case is
    // reached only when no type fits. For the f, mix and 23/24 steps, a step that sets incomplete
    // skips the follow-on steps of its case.
    switch (type) {
    case 1: case 2: case 3: case 4: case 5:
        lgk_calcs(type);
        calc_lgk25();
        calc_d25cpr();
        calc_formation_values();
        break;
    case 7: case 8: case 9: case 10: case 11:
        dr_calcs(type);
        calc_lgk25();
        calc_d25cpr();
        calc_formation_values();
        break;
    case 13: case 14: case 15: case 16: case 17:
        f_calcs(type);
        if (!incomplete) {
            calc_lgk25();
            calc_d25cpr();
        }
        break;
    case 18:
        mix_calcs(type);
        if (!incomplete) {
            calc_d25cpr();
            calc_formation_values();
        }
        break;
    case 19:
        mix_calcs(type);
        if (!incomplete)
            calc_d25cpr();
        break;
    case 20: case 21: case 22:
        single_calcs(type);
        break;
    case 23: case 24:
        calcs_21_22(type);
        if (!incomplete) {
            calc_lgk25();
            calc_d25cpr();
            calc_formation_values();
        }
        break;
    default:
        throw_error("Thermodynamic calculation",
                    "insufficient thermochemical data to perform calculations");
    }
    // Runs for every type that was handled, after the case-specific steps.
    calc_volumes();

    for (int i = 0; i < CALC_VALUE_COUNT; ++i)
        out[i] = values[i];
    // Returns type_code, not the type that chose the steps.
    return type_code;
}
