// The user's units for energies and entropies. Stored data are always in
// joules; the user sees joules or calories, with or without kilo.
#ifndef VELDRIX_UNITS_H
#define VELDRIX_UNITS_H

#include <iosfwd>

#include "gstring.h"
#include "terror.h"

class UnitDialog;

class TUnits
{
public:
    bool joules;
    bool kilo;
    double energy_factor;
    double entropy_factor;
    UnitDialog* unit_dialog;

    TUnits();

    void update_factors();
    void set_units(bool joules_flag, bool kilo_flag);
    void get_units(bool& joules_flag, bool& kilo_flag) const;

    static bool is_energy_id(int id);
    static bool is_entropy_id(int id);
    static bool is_volume_id(int id);

    void to_internal(int id, real_data_rec& r) const;
    void from_internal(int id, real_data_rec& r) const;
    gstring unit_label(int id) const;

    // After the keyword UNITS of a backup text: the code of the word that
    // ends the options.
    int read_units(std::istream& in);
    // The options of the script command UNITS.
    void parse_units(const char* text);
    void write_units(std::ostream& out) const;
    // Runs the units dialog; true when the user accepted it.
    bool edit_units();
};

extern TUnits global_units;

// Start-up and end of the one units object.
void init_global_units();
void exit_global_units();

#endif
