/*
 * Keeps the one set of user units (joules or calories, with or without kilo) and converts real
 * field values between the stored joule form and what the user sees. The two flags decide
 * energy_factor and entropy_factor. Every path that changes the flags (set_units, read_units,
 * parse_units, edit_units) ends with update_factors, and code that sets joules or kilo directly
 * must call it too, or conversions keep the old factors. Energy ids are scaled by energy_factor
 * and entropy and heat-capacity ids by entropy_factor. Volume ids only get a label, and all other
 * ids pass through unchanged.
 */
#include "units.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "keywords.h"
#include "window_seam.h"

TUnits global_units;

TUnits::TUnits() : joules(true), kilo(true), energy_factor(1000.0), entropy_factor(1.0), unit_dialog(nullptr)
{
    update_factors();
}

void init_global_units()
{
    global_units.set_units(true, true);
}

void exit_global_units() {}

void TUnits::update_factors()
{
    // The entropy factor must be set first because the energy factor is built on it. With joules
    // and kilo, entropy_factor is 1 and energy_factor is 1000. With calories and kilo,
    // energy_factor is 1000 times CALORIE.
    entropy_factor = joules ? 1.0 : CALORIE;
    energy_factor = kilo ? 1000.0 * entropy_factor : entropy_factor;
}

void TUnits::set_units(bool joules_flag, bool kilo_flag)
{
    joules = joules_flag;
    kilo = kilo_flag;
    update_factors();
}

void TUnits::get_units(bool& joules_flag, bool& kilo_flag) const
{
    joules_flag = joules;
    kilo_flag = kilo;
}

bool TUnits::is_energy_id(int id)
{
    return id == K_GF || id == K_HF || id == K_DGR || id == K_DHR;
}

bool TUnits::is_entropy_id(int id)
{
    switch (id) {
    case K_S0: case K_CP0: case K_SF: case K_SFE:
    case K_CP25F: case K_CP25FE: case K_DSR: case K_D25CPR:
        return true;
    default:
        return false;
    }
}

bool TUnits::is_volume_id(int id)
{
    return id == K_V0 || id == K_VF || id == K_DVR;
}

void TUnits::to_internal(int id, real_data_rec& r) const
{
    if (is_energy_id(id))
        r.value *= energy_factor;
    else if (is_entropy_id(id))
        r.value *= entropy_factor;
}

void TUnits::from_internal(int id, real_data_rec& r) const
{
    if (is_energy_id(id))
        r.value /= energy_factor;
    else if (is_entropy_id(id))
        r.value /= entropy_factor;
}

// Ids with no unit give an empty label. Energy gives "kJ", "J", "kC" or "C", and entropy gives
// "J/K" or "C/K" without a kilo prefix, matching entropy_factor, which ignores kilo.
gstring TUnits::unit_label(int id) const
{
    gstring label;
    if (is_energy_id(id)) {
        if (kilo)
            label += "k";
        label += joules ? "J" : "C";
    } else if (is_entropy_id(id)) {
        label = joules ? "J/K" : "C/K";
    } else if (is_volume_id(id)) {
        label = "CM3";
    }
    return label;
}

// The UNITS keyword itself is skipped, and any keyword that is not an option ends the loop. That
// word is already consumed from the stream, so its code is returned for the caller to act on.
int TUnits::read_units(std::istream& in)
{
    for (;;) {
        gstring word;
        int code = read_keyword(in, word);
        switch (code) {
        case K_UNITS: break;
        case K_JOULES: joules = true; break;
        case K_CALORIES: joules = false; break;
        case K_KILO: kilo = true; break;
        case K_ONE: kilo = false; break;
        default:
            update_factors();
            return code;
        }
    }
}

// A blank or null text is an error. Words that are not unit options are ignored, and a later
// option overrides an earlier one, so "KILO ONE" leaves kilo off.
void TUnits::parse_units(const char* text)
{
    const char* p = text ? text : "";
    while (*p == ' ')
        ++p;
    error_if(*p == '\0', text ? text : "", "no/insufficient data for command UNITS");
    for (;;) {
        switch (keyword_index(p)) {
        case K_JOULES: joules = true; break;
        case K_CALORIES: joules = false; break;
        case K_KILO: kilo = true; break;
        case K_ONE: kilo = false; break;
        default: break;
        }
        const char* blank = std::strchr(p, ' ');
        if (!blank)
            break;
        p = blank;
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
    }
    update_factors();
}

void TUnits::write_units(std::ostream& out) const
{
    write_keyword(out, K_UNITS);
    out << ' ';
    write_keyword(out, joules ? K_JOULES : K_CALORIES);
    out << ' ';
    write_keyword(out, kilo ? K_KILO : K_ONE);
    out << "\n\n";
}

// The dialog works on copies, so a cancelled dialog leaves both flags and factors as they were.
// The headless seam always cancels.
bool TUnits::edit_units()
{
    bool j = joules, k = kilo;
    if (!window_seam().run_unit_dialog(unit_dialog, j, k))
        return false;
    joules = j;
    kilo = k;
    update_factors();
    return true;
}
