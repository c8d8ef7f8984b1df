// Record checks and completion of master species, product species,
// minerals, gases and elements.
#include "check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cnum.h"
#include "element.h"
#include "formula.h"
#include "keywords.h"
#include "master.h"
#include "pmgdata.h"
#include "thermocalc.h"
#include "window_seam.h"

namespace {

const char* const FORMATION_QUESTION =
    "Enter only two of GF, HF, or SF.\nFor strict internal consistency of data set,\n"
    " VELDRIX should calculate the third.\nChange Input Data?";
const char* const REACTION_QUESTION =
    "Enter only two of DGR, DHR, or DSR.\nFor strict internal consistency of data set,\n"
    " VELDRIX should calculate the third.\nChange Input Data?";
const char* const CYCLE_MESSAGE =
    "reaction of this secondary master species refers back to itself";

// The 45 values of a record, addressed by data id.
class record_values
{
    real_data_rec* vals;

public:
    explicit record_values(real_data_rec* v) : vals(v) {}
    real_data_rec& operator[](int id) { return vals[id - FIRST_VALUE_ID]; }
    bool entered(int id) { return (*this)[id].status == 1; }
    bool set(int id) { return (*this)[id].status != 0; }
    void calculated(int id, double x) { (*this)[id] = real_data_rec(2, x); }
    // A value that follows from data no longer at hand is unset; an
    // entered one stays.
    void forget_calculated(int id)
    {
        if (!entered(id))
            (*this)[id] = real_data_rec();
    }
    real_data_rec* formation_and_reaction() { return &(*this)[K_GF]; }
    real_data_rec* properties() { return &(*this)[K_CHARGE]; }
};

TMaster& the_master()
{
    error_if(!master_file, "read_veld_file", "file is not open");
    return *master_file;
}

TPMGdata& the_pmg()
{
    error_if(!pmg_file, "read_veld_file", "file is not open");
    return *pmg_file;
}

TElement& the_element()
{
    error_if(!element_file, "read_veld_file", "file is not open");
    return *element_file;
}

// What the formula step recomputed, to be set again after the calculator.
struct element_entropies
{
    bool sfe_set = false;
    double sfe = 0.;
    bool cp25fe_set = false;
    double cp25fe = 0.;

    void restore(record_values& r) const
    {
        if (sfe_set)
            r.calculated(K_SFE, sfe);
        if (cp25fe_set)
            r.calculated(K_CP25FE, cp25fe);
    }
};

// The formula step of a completion: formula weight, element entropy and
// heat capacity (when every element concerned gives them), and the charge
// that the valences give. own_charge: the record's CHARGE counts (false
// for minerals and gases, whose charge counts as 0).
element_entropies formula_step(record_values r, const gstring& name, const char* composition,
                               bool own_charge, bool quiet)
{
    element_entropies kept;
    gstring formula = field_text(composition, FORMULA_LEN);
    if (formula.Empty())
        return kept;
    TFormula f;
    analyse_formula(f, formula.CStr());
    double Z = 0., W = 0., S = 0., CP = 0.;
    known_sums known;
    if (!formula_sums(f, Z, W, S, CP, &known))
        return kept;

    // The formula weight, when every element gives its mass.
    if (!r.entered(K_GFW)) {
        if (known.weight)
            r.calculated(K_GFW, W);
        else
            r.forget_calculated(K_GFW);
    }
    // CP25FE from CP0 and SFE from S0, over an element sum that is known.
    auto of_formation = [&r](int own, int id, bool sum_known, double sum, bool& set,
                             double& value) {
        if (!r.set(own))
            return;
        if (!sum_known) {
            r.forget_calculated(id);
            return;
        }
        set = true;
        value = r[own].value - sum;
        r.calculated(id, value);
    };
    of_formation(K_CP0, K_CP25FE, known.heat_capacity, CP, kept.cp25fe_set, kept.cp25fe);
    of_formation(K_S0, K_SFE, known.entropy, S, kept.sfe_set, kept.sfe);
    double c = 0.;
    if (own_charge && r.set(K_CHARGE))
        c = r[K_CHARGE].value;
    if (std::fabs(c - Z) > CHARGE_TOLERANCE) {
        if (!quiet) {
            gstring text("Warning: Charge \n");
            text += "values are inconsistent.\n";
            text += "Z - CHARGE = ";
            text += c_format("%g", Z - c);
            message_box(name, text, 0);
        }
        r.calculated(K_CHARGE, Z);
    }
    return kept;
}

// The comparison with the element sums, last step of every completion.
void check_vs_elements(record_values r, const gstring& name, bool quiet)
{
    if (r.set(K_SFE)) {
        if (r.set(K_SF)) {
            double d = r[K_SF].value - r[K_SFE].value;
            if (std::fabs(d) > 0.01 && !quiet) {
                gstring text("WARNING: Entered S of formation differs\n");
                text += "         from S calculated from elements data\n";
                text += "         by ";
                text += c_format("%g", d);
                message_box(name, text, 0);
            }
        } else {
            r.calculated(K_SF, r[K_SFE].value);
            if (r.set(K_GF) && !r.set(K_HF))
                r.calculated(K_HF, T_REF * r[K_SF].value + r[K_GF].value);
            else if (r.set(K_HF) && !r.set(K_GF))
                r.calculated(K_GF, r[K_HF].value - T_REF * r[K_SF].value);
        }
    }
    if (r.set(K_CP25FE)) {
        if (r.set(K_CP25F)) {
            double d = r[K_CP25F].value - r[K_CP25FE].value;
            if (std::fabs(d) > 0.01 && !quiet) {
                gstring text("WARNING: Entered CP25 of formation differs\n");
                text += "         from CP25 calculated from elements data\n";
                text += "         by ";
                text += c_format("%g", d);
                message_box(name, text, 0);
            }
        } else
            r.calculated(K_CP25F, r[K_CP25FE].value);
    }
    if (r.set(K_CP25F) && !r.set(K_CPAF) && !r.set(K_CPBF) && !r.set(K_CPCF)) {
        r.calculated(K_CPAF, r[K_CP25F].value);
        r.calculated(K_CPBF, 0.);
        r.calculated(K_CPCF, 0.);
    }
}

// An entered value that no backup could carry back gets its line in the
// report and fails the check; a calculated one is never written.
bool value_storable(const real_data_rec& v, int id, gstring& text)
{
    if (v.status != 1 || storable_value(v.value))
        return true;
    text += keyword_table[id];
    text += " value out of range\n";
    return false;
}

// A backup carries the HKF flag as Y or N only: any other letter would read
// back as N.
bool hkf_flag_sound(char flag, gstring& text)
{
    if (flag == 'Y' || flag == 'N')
        return true;
    text += "HKF_FLAG is neither Y nor N\n";
    return false;
}

bool species_values_storable(record_values r, gstring& text)
{
    bool ok = true;
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id)
        ok = value_storable(r[id], id, text) && ok;
    return ok;
}

// The closing line, and the box on failure.
bool close_check(const gstring& name, gstring text, bool ok, bool quiet)
{
    text += ok ? "Data checks out OK" : "error in data";
    if (!ok && !quiet)
        message_box(name, text, 0);
    return ok;
}

// The closing line, the box on failure and the two questions shared by the
// master and product checks.
bool finish_check(record_values r, const gstring& name, const gstring& text, bool ok, bool quiet)
{
    ok = close_check(name, text, ok, quiet);
    if (ok && !quiet && r.entered(K_GF) && r.entered(K_HF) && r.entered(K_SF)
        && ask_yes_no(name, FORMATION_QUESTION))
        ok = false;
    if (ok && !quiet && r.entered(K_DGR) && r.entered(K_DHR) && r.entered(K_DSR)
        && ask_yes_no(name, REACTION_QUESTION))
        ok = false;
    return ok;
}

short term_count(const stoich_rec& s)
{
    return s.count < 0 ? short(0) : s.count > MAX_STOICH ? short(MAX_STOICH) : s.count;
}

// The report line on the masters a reaction names that the master file does
// not hold (own: the name that saving the record adds, or null); empty when
// it holds them all. A backup could not read such a reaction back.
gstring missing_masters_line(const stoich_rec& s, const char* own)
{
    std::vector<gstring> missing;
    for (int t = 0; t < term_count(s); ++t) {
        // the lookup reads the name field as it is, within its width
        if ((own && std::strncmp(s.name[t], own, NAME_LEN) == 0)
            || the_master().find_mst_record(s.name[t]) >= 0)
            continue;
        gstring name = field_text(s.name[t], NAME_LEN);
        if (std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    }
    if (missing.empty())
        return gstring();
    gstring line("STOICH master species not in the data base: ");
    line += listed_names(missing, MAX_STOICH);
    line += "\n";
    return line;
}

// Sum of coefficient x the value at position index of each named master.
// Every lookup loads a master into the master file's edit record; the
// record and the current index are put back on every way out.
double stoich_sum(const stoich_rec& stoich, int index)
{
    TMaster& m = the_master();
    const stoich_rec terms = stoich;   // stoich may be the edit record's own
    const master_rec saved(m.edit_rec);
    const stoich_rec saved_stoich = m.edit_rec.STOICH;
    const int saved_current = m.current;
    const int saved_units = m.edit_units;
    auto restore = [&]() {
        m.edit_rec = saved;
        m.edit_rec.STOICH = saved_stoich;
        m.current = saved_current;
        m.edit_units = saved_units;
    };
    double total = 0.;
    try {
        for (int t = 0; t < term_count(terms); ++t) {
            gstring name = field_text(terms.name[t], NAME_LEN);
            total += terms.coef[t] * m.mst_value_by_name(index, name.CStr());
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return total;
}

// Secondary masters being completed, outermost first: a reaction that
// leads back to one of them would complete it again without end.
std::vector<std::string> masters_in_completion;
bool cycle_found = false;

class completion_guard
{
public:
    explicit completion_guard(const gstring& name)
    {
        masters_in_completion.emplace_back(name.CStr(), name.Length());
    }
    ~completion_guard()
    {
        masters_in_completion.pop_back();
        if (masters_in_completion.empty())
            cycle_found = false;
    }
    completion_guard(const completion_guard&) = delete;
    completion_guard& operator=(const completion_guard&) = delete;
};

bool in_completion(const gstring& name)
{
    for (const std::string& n : masters_in_completion)
        if (n.size() == name.Length() && n.compare(0, n.size(), name.CStr()) == 0)
            return true;
    return false;
}

void complete_primary(record_values r)
{
    const double T = T_REF;
    const bool g = r.entered(K_GF), h = r.entered(K_HF), s = r.entered(K_SF);
    const double gf = r[K_GF].value, hf = r[K_HF].value, sf = r[K_SF].value;
    if (h && s && !g)
        r.calculated(K_GF, hf - T * sf);
    else if (g && s && !h)
        r.calculated(K_HF, T * sf + gf);
    else if (g && h && !s)
        r.calculated(K_SF, (hf - gf) / T);

    if (!r.entered(K_CP25F)) {
        if (r.entered(K_CPAF) || r.entered(K_CPBF) || r.entered(K_CPCF))
            r.calculated(K_CP25F, r[K_CPAF].value + r[K_CPBF].value * T
                                      - r[K_CPCF].value / T_REF2);
    } else {
        if (!r.entered(K_CPBF))
            r.calculated(K_CPBF, 0.);
        if (!r.entered(K_CPCF))
            r.calculated(K_CPCF, 0.);
        // CPAF so that the coefficients give back the entered CP25F.
        if (!r.entered(K_CPAF))
            r.calculated(K_CPAF, r[K_CP25F].value - r[K_CPBF].value * T
                                     + r[K_CPCF].value / T_REF2);
    }
}

// A secondary master from its reaction. The calculator's master lookups
// replace the master file's edit record, so it works on a copy; the edit
// record and the current index are put back whatever happens.
void complete_secondary(TMaster& m, const gstring& name, const master_rec& entry,
                        int entry_current, const element_entropies& kept)
{
    const int entry_units = m.edit_units;
    completion_guard guard(name);
    master_rec copy(m.edit_rec);
    record_values cv(copy.values);
    ThermoCalc calc(cv.formation_and_reaction(), cv.properties(), copy.STOICH.count,
                    copy.STOICH.coef, copy.STOICH.name);
    int code = 0;
    try {
        code = calc.thermo_calcs(cv.formation_and_reaction());
    } catch (...) {
        // A reaction that leads back to itself changes nothing at all.
        m.edit_rec = cycle_found ? entry : copy;
        m.current = entry_current;
        m.edit_units = entry_units;
        throw;
    }
    m.edit_rec = copy;
    m.current = entry_current;
    m.edit_units = entry_units;
    m.calc_type = code;
    record_values r(m.edit_rec.values);
    kept.restore(r);
    m.calc_incomplete = calc.is_incomplete();
}

} // namespace

// ---- master species ----------------------------------------------------

bool mst_entered_value(real_data_rec v, double& out)
{
    out = v.value;
    return v.status == 1;
}

bool check_mst_data(QWidget*, bool quiet)
{
    master_rec& rec = the_master().edit_rec;
    record_values r(rec.values);
    gstring text("VMaster check data\n");
    bool ok = true;
    if (!r.entered(K_CHARGE)) {
        text += "CHARGE value not set\n";
        ok = false;
    }
    if (rec.PS_FLAG == 'S') {
        gstring reaction_faults = missing_masters_line(rec.STOICH, rec.NAME);
        gstring cycle = the_master().reaction_cycle();
        if (!cycle.Empty()) {
            reaction_faults += cycle;
            reaction_faults += "\n";
        }
        if (!reaction_faults.Empty()) {
            text += reaction_faults;
            ok = false;
        }
    }
    // a backup reads a master as primary or secondary only
    if (rec.PS_FLAG != 'P' && rec.PS_FLAG != 'S') {
        text += "PS_FLAG is neither P nor S\n";
        ok = false;
    }
    if (!hkf_flag_sound(rec.HKF_FLAG, text))
        ok = false;
    if (!species_values_storable(r, text))
        ok = false;
    if (!r.set(K_VF))
        r.calculated(K_VF, 0.);
    return finish_check(r, field_text(rec.NAME, NAME_LEN), text, ok, quiet);
}

void calc_mst_record(bool quiet)
{
    TMaster& m = the_master();
    const gstring name = field_text(m.edit_rec.NAME, NAME_LEN);
    const bool secondary = m.edit_rec.PS_FLAG == 'S';
    if (secondary && in_completion(name)) {
        cycle_found = true;
        throw_error(name.CStr(), CYCLE_MESSAGE);
    }
    const master_rec entry(m.edit_rec);
    const int entry_current = m.current;

    element_entropies kept = formula_step(record_values(m.edit_rec.values), name,
                                          m.edit_rec.COMPOSITION, true, quiet);
    if (secondary)
        complete_secondary(m, name, entry, entry_current, kept);
    else
        complete_primary(record_values(m.edit_rec.values));
    check_mst_vs_elements(quiet);
}

void check_mst_vs_elements(bool quiet)
{
    master_rec& rec = the_master().edit_rec;
    check_vs_elements(record_values(rec.values), field_text(rec.NAME, NAME_LEN), quiet);
}

double mst_stoich_sum(int index)
{
    return stoich_sum(the_master().edit_rec.STOICH, index);
}

double calc_mst_opv()
{
    return mst_stoich_sum(1);
}

double calc_mst_charge()
{
    return mst_stoich_sum(0);
}

// ---- product species, minerals and gases -------------------------------

bool can_calc_pmg()
{
    pmg_rec& rec = the_pmg().edit_rec;
    record_values r(rec.values);
    ThermoCalc calc(r.formation_and_reaction(), r.properties(), rec.STOICH.count,
                    rec.STOICH.coef, rec.STOICH.name);
    return calc.calc_possible();
}

bool check_pmg_data(QWidget*, bool quiet)
{
    pmg_rec& rec = the_pmg().edit_rec;
    record_values r(rec.values);
    gstring text("Check data\n");
    bool ok = true;
    if (rec.kind == K_PRODUCT && !r.entered(K_CHARGE)) {
        text += "CHARGE";
        text += " value not set\n";
        ok = false;
    }
    if (term_count(rec.STOICH) == 0) {
        text += "STOICH not set\n";
        ok = false;
    }
    const gstring missing = missing_masters_line(rec.STOICH, nullptr);
    if (!missing.Empty()) {
        text += missing;
        ok = false;
    }
    if (!can_calc_pmg()) {
        text += "insufficient thermochemical data to perform calculations\n";
        ok = false;
    }
    if (!hkf_flag_sound(rec.HKF_FLAG, text))
        ok = false;
    if (!species_values_storable(r, text))
        ok = false;
    if (!r.set(K_VF))
        r.calculated(K_VF, 0.);
    if (!r.set(K_DVR))
        r.calculated(K_DVR, 0.);
    return finish_check(r, field_text(rec.NAME, NAME_LEN), text, ok, quiet);
}

void calc_pmg_record(bool quiet)
{
    TPMGdata& p = the_pmg();
    pmg_rec& rec = p.edit_rec;
    const gstring name = field_text(rec.NAME, NAME_LEN);
    const bool own_charge = rec.kind != K_MINERAL && rec.kind != K_GAS;
    record_values r(rec.values);
    element_entropies kept = formula_step(r, name, rec.COMPOSITION, own_charge, quiet);

    ThermoCalc calc(r.formation_and_reaction(), r.properties(), rec.STOICH.count,
                    rec.STOICH.coef, rec.STOICH.name);
    p.calc_type = calc.thermo_calcs(r.formation_and_reaction());
    kept.restore(r);
    p.calc_incomplete = calc.is_incomplete();
    check_pmg_vs_elements(quiet);
}

void check_pmg_vs_elements(bool quiet)
{
    pmg_rec& rec = the_pmg().edit_rec;
    check_vs_elements(record_values(rec.values), field_text(rec.NAME, NAME_LEN), quiet);
}

double pmg_stoich_sum(int index)
{
    return stoich_sum(the_pmg().edit_rec.STOICH, index);
}

double calc_pmg_opv()
{
    return pmg_stoich_sum(1);
}

double calc_pmg_charge()
{
    return pmg_stoich_sum(0);
}

// ---- elements ----------------------------------------------------------

// An element's values must be ones a backup can carry back; nothing else is
// checked, and nothing calculated.
bool check_elm_data(QWidget*, bool quiet)
{
    element_rec& rec = the_element().edit_rec;
    gstring text("Element check data\n");
    bool ok = true;
    for (int id = 0; id < KEYWORD_COUNT; ++id)
        if (const real_data_rec* v = rec.value(id))
            ok = value_storable(*v, id, text) && ok;
    return close_check(field_text(rec.NAME, NAME_LEN), text, ok, quiet);
}

void calc_elm_record(bool)
{
}
