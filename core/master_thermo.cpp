// The completed data of a named master species, for the calculator. Kept
// apart from master.cpp: it is the one operation of the master file that
// needs the record completion.
#include "check.h"
#include "cnum.h"
#include "keywords.h"
#include "master.h"

void TMaster::mst_thermo_by_name(const char* name, real_data_rec formation[8],
                                 real_data_rec properties[12])
{
    int i = find_mst_record(name);
    if (i < 0)
        throw_error(field_text(name, NAME_LEN).CStr(), "No Master Species name");
    get_mst_record(i);
    // The completion works on the master file's edit record.
    calc_mst_record(true);
    for (int k = 0; k < 8; ++k)
        formation[k] = edit_rec.value(K_GF + k);
    for (int k = 0; k < 12; ++k)
        properties[k] = edit_rec.value(K_CHARGE + k);
}
