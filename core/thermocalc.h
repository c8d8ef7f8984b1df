// The thermodynamic calculator of one reaction.
//
// A product species, mineral, gas or secondary master species is formed
// from up to ten master species. ThermoCalc sums the masters' data over
// the reaction, picks from the entered values the calculation that
// applies (the calculation type), runs it and hands the completed
// formation, log K, reaction and volume values back.
//
// Values are in internal units (J/mol, J/(K mol), cm3/mol).
#ifndef VELDRIX_THERMOCALC_H
#define VELDRIX_THERMOCALC_H

#include "terror.h"

// The 32 calculated values are data ids 18 (GF) to 49 (DVR); the 13 read-only
// species properties are data ids 5 (CHARGE) to 17 (GFW).
const int CALC_FIRST_ID = 18;
const int CALC_VALUE_COUNT = 32;
const int CALC_PROP_FIRST_ID = 5;
const int CALC_PROP_COUNT = 13;
const int CALC_MAX_TERMS = 10;
const int CALC_NAME_WIDTH = 30;
// Requirement table rows: 1 to 26 calculations, 27 to 36 zeroing sets.
const int CALC_TYPE_COUNT = 36;

class ThermoCalc
{
    real_data_rec values[CALC_VALUE_COUNT];      // ids 18..49
    real_data_rec properties[CALC_PROP_COUNT];   // ids 5..17
    short count;
    double coefficients[CALC_MAX_TERMS];
    char names[CALC_MAX_TERMS][CALC_NAME_WIDTH];
    double sums[CALC_VALUE_COUNT];
    bool sum_valid[CALC_VALUE_COUNT];
    double prop_sums[CALC_PROP_COUNT];
    bool prop_valid[CALC_PROP_COUNT];
    bool incomplete;
    int type_code;

    real_data_rec& v(int id) { return values[id - CALC_FIRST_ID]; }
    double val(int id) const { return values[id - CALC_FIRST_ID].value; }
    int status(int id) const { return values[id - CALC_FIRST_ID].status; }
    void fill(int id, double x) { v(id).set_calculated(x); }
    void unset(int id) { v(id) = real_data_rec(); }
    double sum(int id) const { return sums[id - CALC_FIRST_ID]; }
    bool valid(int id) const { return sum_valid[id - CALC_FIRST_ID]; }
    double prop(int id) const { return properties[id - CALC_PROP_FIRST_ID].value; }

    double algk_from_lgk25() const;
    bool gf_from_dgr();
    void third_formation_value(bool only_unset);
    void fill_lgk_coefficients();
    void unset_reactions_of_invalid_sums(const int before[3]);
    void incomplete_lgk25_from_dgr();
    void f_family(int type, bool keep);
    void formation_to_lgk(bool only_unset, bool heat_capacity_given);

public:
    ThermoCalc(const real_data_rec vals[CALC_VALUE_COUNT],
               const real_data_rec props[CALC_PROP_COUNT], short count,
               const double coefs[CALC_MAX_TERMS],
               const char master_names[CALC_MAX_TERMS][CALC_NAME_WIDTH]);
    ~ThermoCalc();

    // The whole run: copies the 32 values into out and returns the type
    // code. TError when no calculation applies.
    int thermo_calcs(real_data_rec out[CALC_VALUE_COUNT]);

    bool is_incomplete() const { return incomplete; }
    int calc_type_code() const { return type_code; }
    const real_data_rec& value(int id) const { return values[id - CALC_FIRST_ID]; }
    double reaction_sum(int id) const { return sum(id); }
    bool reaction_sum_valid(int id) const { return valid(id); }
    double property_sum(int id) const { return prop_sums[id - CALC_PROP_FIRST_ID]; }
    bool property_sum_valid(int id) const { return prop_valid[id - CALC_PROP_FIRST_ID]; }

    // Type selection, from the statuses only.
    bool calc_possible();
    int select_calcs();
    static bool calc_uses_field(int type, int id);
    bool calc_all_entered(int type) const;
    bool calc_several_entered(int type) const;
    void zero_unset_fields(int type);
    void reset_calcs();
    void reaction_sums();
    // Adds coefficient x the values of term t's master to the sums.
    void add_term(int t);

    // Calculation families.
    void lgk_calcs(int type);
    void dr_calcs(int type);
    void f_calcs(int type);
    void f_calcs_keep(int type);
    void mix_calcs(int type);
    void single_calcs(int type);
    void calcs_21_22(int type);

    // Shared steps.
    void lgk_to_dr();
    void dr_to_lgk();
    void f_to_lgk();
    void f_to_lgk_keep();
    void f_to_lgk_no_cp();
    void mix_dr_calcs();
    void mix_f_calcs();
    void single_lgk_calcs();
    void single_dr_calcs();
    void single_f_calcs();
    void reaction_from_formation(int reaction_id, int formation_id);
    void formation_from_reaction(int reaction_id, int formation_id);

    // Follow-up steps.
    void calc_lgk25();
    void calc_d25cpr();
    void calc_formation_values();
    void calc_volumes();
};

#endif
