// ThermoCalc: the calculation families and their shared steps.
//
// T is the reference temperature; log K(T) = ALGK + BLGK T + CLGK / T +
// DLGK log10 T + ELGK / T^2, and heat capacities have the form
// a + b T - c / T^2. Every value is filled only when unset, so entered
// values and those calculated earlier in the run stay.
#include "keywords.h"
#include "thermocalc.h"

// ---- shared steps ------------------------------------------------------

void ThermoCalc::lgk_to_dr()
{
    const double T = T_REF;
    fill(K_DGR, -R_LN10 * (val(K_ALGK) * T + val(K_BLGK) * T_REF2 + val(K_CLGK)
                           + val(K_DLGK) * T * LN_T_REF / LN10 + val(K_ELGK) / T));
    fill(K_DHR, R_LN10 * (val(K_BLGK) * T_REF2 - val(K_CLGK) + val(K_DLGK) * T / LN10
                          - 2. * val(K_ELGK) / T));
    fill(K_DSR, R_LN10 * (val(K_ALGK) + 2. * val(K_BLGK) * T
                          + val(K_DLGK) * (LN_T_REF + 1.) / LN10 - val(K_ELGK) / T_REF2));
    fill(K_DACPR, R_GAS * val(K_DLGK));
    fill(K_DBCPR, 2. * R_LN10 * val(K_BLGK));
    fill(K_DCCPR, -2. * R_LN10 * val(K_ELGK));
}

// The coefficients from the reaction properties and heat capacity.
void ThermoCalc::fill_lgk_coefficients()
{
    const double T = T_REF;
    fill(K_BLGK, val(K_DBCPR) / (2. * R_LN10));
    fill(K_DLGK, val(K_DACPR) / R_GAS);
    fill(K_ELGK, -val(K_DCCPR) / (2. * R_LN10));
    fill(K_CLGK, val(K_BLGK) * T_REF2 + val(K_DLGK) * T / LN10 - 2. * val(K_ELGK) / T
                     - val(K_DHR) / R_LN10);
    fill(K_ALGK, val(K_DSR) / R_LN10 - 2. * val(K_BLGK) * T
                     - val(K_DLGK) * (LN_T_REF + 1.) / LN10 + val(K_ELGK) / T_REF2);
}

void ThermoCalc::dr_to_lgk()
{
    const double T = T_REF;
    if (status(K_DGR) == 0)
        v(K_DGR) = real_data_rec(2, val(K_DHR) - T * val(K_DSR));
    if (status(K_DHR) == 0)
        v(K_DHR) = real_data_rec(2, val(K_DSR) * T + val(K_DGR));
    if (status(K_DSR) == 0)
        v(K_DSR) = real_data_rec(2, (val(K_DHR) - val(K_DGR)) / T);
    fill_lgk_coefficients();
}

void ThermoCalc::reaction_from_formation(int reaction_id, int formation_id)
{
    if (valid(formation_id))
        fill(reaction_id, val(formation_id) - sum(formation_id));
    else
        fill(reaction_id, 0.);
}

// GF from DGR and the masters' GF sum; without a valid sum the result is
// incomplete. True when GF could follow.
bool ThermoCalc::gf_from_dgr()
{
    if (!valid(K_GF)) {
        incomplete = true;
        return false;
    }
    fill(K_GF, val(K_DGR) + sum(K_GF));
    return true;
}

void ThermoCalc::formation_from_reaction(int reaction_id, int formation_id)
{
    if (valid(formation_id))
        fill(formation_id, val(reaction_id) + sum(formation_id));
    else
        incomplete = true;
}

double ThermoCalc::algk_from_lgk25() const
{
    const double T = T_REF;
    return val(K_LGK25) - val(K_BLGK) * T - val(K_CLGK) / T - val(K_DLGK) * LOG10_T_REF
           - val(K_ELGK) / T_REF2;
}

// The third of GF, HF and SF from the other two, all read before any
// changes. only_unset: compute only an unset one; otherwise every one that
// is not entered.
void ThermoCalc::third_formation_value(bool only_unset)
{
    const double T = T_REF;
    const double gf = val(K_GF), hf = val(K_HF), sf = val(K_SF);
    auto needs = [&](int id) { return only_unset ? status(id) == 0 : status(id) != 1; };
    const bool g = needs(K_GF), h = needs(K_HF), s = needs(K_SF);
    if (g)
        v(K_GF) = real_data_rec(2, hf - T * sf);
    if (h)
        v(K_HF) = real_data_rec(2, T * sf + gf);
    if (s)
        v(K_SF) = real_data_rec(2, (hf - gf) / T);
}

// A reaction value that was filled with 0 for an invalid formation sum is
// no result: unset it again. before[] holds the statuses of DGR, DHR, DSR
// from before the fill.
void ThermoCalc::unset_reactions_of_invalid_sums(const int before[3])
{
    const int formation[3] = {K_GF, K_HF, K_SF};
    const int reaction[3] = {K_DGR, K_DHR, K_DSR};
    for (int k = 0; k < 3; ++k)
        if (!valid(formation[k]) && before[k] == 0)
            unset(reaction[k]);
}

// Fewer than two formation sums: only log K at 25 degrees can follow, and
// only from a valid GF sum.
void ThermoCalc::incomplete_lgk25_from_dgr()
{
    incomplete = true;
    if (valid(K_GF)) {
        fill(K_LGK25, -val(K_DGR) / (R_LN10 * T_REF));
        fill(K_ALGK, algk_from_lgk25());
    }
}

static int valid_formation_sums(bool g, bool h, bool s)
{
    return int(g) + int(h) + int(s);
}

// The reaction values from the formation values, then the log K
// coefficients. only_unset: compute only an unset one of GF, HF, SF.
// heat_capacity_given: the reaction heat capacity follows from the
// formation coefficients; otherwise it was zeroed and the formation heat
// capacity becomes the masters' sum.
void ThermoCalc::formation_to_lgk(bool only_unset, bool heat_capacity_given)
{
    third_formation_value(only_unset);
    const int before[3] = {status(K_DGR), status(K_DHR), status(K_DSR)};
    reaction_from_formation(K_DGR, K_GF);
    reaction_from_formation(K_DHR, K_HF);
    reaction_from_formation(K_DSR, K_SF);
    if (heat_capacity_given) {
        reaction_from_formation(K_DACPR, K_CPAF);
        reaction_from_formation(K_DBCPR, K_CPBF);
        reaction_from_formation(K_DCCPR, K_CPCF);
    } else {
        formation_from_reaction(K_DACPR, K_CPAF);
        formation_from_reaction(K_DBCPR, K_CPBF);
        formation_from_reaction(K_DCCPR, K_CPCF);
        formation_from_reaction(K_D25CPR, K_CP25F);
    }
    // A reaction value standing in for a missing master sum is no 0: it is
    // derived from the other two, or log K stays incomplete.
    unset_reactions_of_invalid_sums(before);
    if (valid_formation_sums(valid(K_GF), valid(K_HF), valid(K_SF)) >= 2)
        dr_to_lgk();
    else
        incomplete_lgk25_from_dgr();
}

void ThermoCalc::f_to_lgk()
{
    formation_to_lgk(false, true);
}

void ThermoCalc::f_to_lgk_keep()
{
    formation_to_lgk(true, true);
}

void ThermoCalc::f_to_lgk_no_cp()
{
    formation_to_lgk(true, false);
}

// ---- families ----------------------------------------------------------

void ThermoCalc::lgk_calcs(int type)
{
    switch (type) {
    case 1: break;
    case 2: zero_unset_fields(27); break;
    case 3: zero_unset_fields(28); break;
    case 4: zero_unset_fields(29); break;
    case 5: zero_unset_fields(30); break;
    default: throw_error("internal error", "lgk_calcs");
    }
    lgk_to_dr();
}

void ThermoCalc::dr_calcs(int type)
{
    switch (type) {
    case 7: break;
    case 8: fill(K_DCCPR, 0.); break;
    case 9: zero_unset_fields(31); break;
    case 10:
        zero_unset_fields(31);
        fill(K_DACPR, val(K_D25CPR));
        break;
    case 11: zero_unset_fields(32); break;
    default: throw_error("internal error", "dr_calcs");
    }
    dr_to_lgk();
}

// Types 13 to 16 complete the formation heat capacity and go on to log K;
// type 17 has no heat-capacity data. keep: GF was calculated before and
// stays.
void ThermoCalc::f_family(int type, bool keep)
{
    switch (type) {
    case 13: break;
    case 14: zero_unset_fields(33); break;
    case 15: zero_unset_fields(34); break;
    case 16:
        fill(K_CPAF, val(K_CP25F));
        zero_unset_fields(34);
        break;
    case 17:
        zero_unset_fields(35);
        f_to_lgk_no_cp();
        return;
    default: throw_error("internal error", "f_calcs");
    }
    fill(K_CP25F, val(K_CPAF) + val(K_CPBF) * T_REF - val(K_CPCF) / T_REF2);
    if (keep)
        f_to_lgk_keep();
    else
        f_to_lgk();
}

void ThermoCalc::f_calcs(int type)
{
    f_family(type, false);
}

void ThermoCalc::f_calcs_keep(int type)
{
    f_family(type, true);
}

void ThermoCalc::mix_calcs(int type)
{
    switch (type) {
    case 18: case 25: mix_dr_calcs(); break;
    case 19: case 26: mix_f_calcs(); break;
    default: throw_error("internal error", "mix_calcs");
    }
}

void ThermoCalc::mix_dr_calcs()
{
    fill(K_DGR, -val(K_LGK25) * R_LN10 * T_REF);
    for (int t = 7; t <= 10; ++t)
        if (calc_all_entered(t)) {
            type_code = 116;
            dr_calcs(t);
            return;
        }
    dr_calcs(11);
}

void ThermoCalc::mix_f_calcs()
{
    fill(K_DGR, -val(K_LGK25) * R_LN10 * T_REF);
    if (!gf_from_dgr())
        return;
    for (int t = 13; t <= 16; ++t)
        if (calc_all_entered(t)) {
            type_code = 117;
            f_calcs_keep(t);
            return;
        }
    f_calcs_keep(17);
}

void ThermoCalc::single_calcs(int type)
{
    switch (type) {
    case 20: single_lgk_calcs(); break;
    case 21: single_dr_calcs(); break;
    case 22: single_f_calcs(); break;
    default: throw_error("internal error", "single_calcs");
    }
}

void ThermoCalc::single_lgk_calcs()
{
    fill(K_ALGK, algk_from_lgk25());
    fill(K_DGR, -val(K_LGK25) * R_LN10 * T_REF);
    gf_from_dgr();
}

void ThermoCalc::single_dr_calcs()
{
    fill(K_LGK25, -val(K_DGR) / (R_LN10 * T_REF));
    fill(K_ALGK, algk_from_lgk25());
    gf_from_dgr();
}

void ThermoCalc::single_f_calcs()
{
    if (!valid(K_GF)) {
        incomplete = true;
        return;
    }
    fill(K_DGR, val(K_GF) - sum(K_GF));
    fill(K_LGK25, -val(K_DGR) / (R_LN10 * T_REF));
    fill(K_ALGK, algk_from_lgk25());
}

void ThermoCalc::calcs_21_22(int type)
{
    switch (type) {
    case 23:
        if (valid(K_HF))
            fill(K_DHR, val(K_HF) - sum(K_HF));
        else
            incomplete = true;
        break;
    case 24:
        if (valid(K_GF))
            fill(K_DGR, val(K_GF) - sum(K_GF));
        else
            incomplete = true;
        break;
    default: throw_error("internal error", "21_22_calcs");
    }
    if (property_sum_valid(K_S0))
        fill(K_DSR, prop(K_S0) - property_sum(K_S0));
    else
        incomplete = true;
    if (properties[K_CP0 - CALC_PROP_FIRST_ID].status == 1 && property_sum_valid(K_CP0)) {
        fill(K_D25CPR, prop(K_CP0) - property_sum(K_CP0));
        zero_unset_fields(31);
        fill(K_DACPR, val(K_D25CPR));
    } else
        zero_unset_fields(32);
    if (!incomplete)
        dr_to_lgk();
}

// ---- follow-up steps ---------------------------------------------------

void ThermoCalc::calc_lgk25()
{
    const double T = T_REF;
    fill(K_LGK25, val(K_ALGK) + val(K_BLGK) * T + val(K_CLGK) / T + val(K_DLGK) * LOG10_T_REF
                      + val(K_ELGK) / T_REF2);
}

void ThermoCalc::calc_d25cpr()
{
    fill(K_D25CPR, val(K_DACPR) + val(K_DBCPR) * T_REF - val(K_DCCPR) / T_REF2);
}

void ThermoCalc::calc_formation_values()
{
    formation_from_reaction(K_DGR, K_GF);
    formation_from_reaction(K_DHR, K_HF);
    formation_from_reaction(K_DSR, K_SF);
    formation_from_reaction(K_DACPR, K_CPAF);
    formation_from_reaction(K_DBCPR, K_CPBF);
    formation_from_reaction(K_DCCPR, K_CPCF);
    formation_from_reaction(K_D25CPR, K_CP25F);
}

void ThermoCalc::calc_volumes()
{
    if (status(K_VF) == 1 || status(K_DVR) == 1) {
        if (status(K_VF) == 2)
            unset(K_VF);
        if (status(K_DVR) == 2)
            unset(K_DVR);
        const double vf = val(K_VF), dvr = val(K_DVR);
        fill(K_DVR, vf - sum(K_VF));
        fill(K_VF, dvr + sum(K_VF));
    } else
        zero_unset_fields(36);
}
