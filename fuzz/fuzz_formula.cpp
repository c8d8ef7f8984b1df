// Fuzz target: chemical formula analysis.
//
// The input is a formula text (cut at its first NUL, as a C string is). It
// is analysed; when that succeeds the three term lists must be parallel,
// hold symbols of 1 to 5 characters, and the text must come back unchanged.
// Then the element sums are taken over a small element file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backup.h"
#include "database.h"
#include "formula.h"
#include "fuzz_common.h"
#include "terror.h"
#include "units.h"

namespace {

const char ELEMENTS[] =
    "ELEMENT Hydrogen SYMBOL H ATOMIC_MASS 1.008 VALENCE 1 S0 65.34 CP0 14.42 ENDDATA\n"
    "ELEMENT Carbon SYMBOL C ATOMIC_MASS 12.011 VALENCE 4 S0 5.74 CP0 8.52 ENDDATA\n"
    "ELEMENT Oxygen SYMBOL O ATOMIC_MASS 15.999 VALENCE -2 S0 102.57 CP0 14.69 ENDDATA\n"
    "ELEMENT Sodium SYMBOL Na ATOMIC_MASS 22.99 VALENCE 1 S0 51.3 CP0 28.23 ENDDATA\n"
    "ELEMENT Calcium SYMBOL Ca ATOMIC_MASS 40.078 VALENCE 2 S0 41.59 CP0 25.93 ENDDATA\n"
    "ELEMENT Sulfur SYMBOL S ATOMIC_MASS 32.06 VALENCE 6 S0 32.05 CP0 22.64 ENDDATA\n"
    "ELEMENT Iron SYMBOL Fe ATOMIC_MASS 55.845 VALENCE 2 S0 27.28 CP0 25.1 ENDDATA\n"
    "ELEMENT Nitrogen SYMBOL N ATOMIC_MASS 14.007 VALENCE 5 S0 95.8 CP0 14.56 ENDDATA\n"
    "ELEMENT Chlorine SYMBOL Cl ATOMIC_MASS 35.45 VALENCE -1 S0 111.54 CP0 16.97 ENDDATA\n"
    "ELEMENT Dollar SYMBOL $ ATOMIC_MASS 0 VALENCE 0 ENDDATA\n"
    "ELEMENT Long SYMBOL Abcde ATOMIC_MASS 1e300 VALENCE 1e9 S0 -1e300 CP0 1e-300 ENDDATA\n"
    "ENDDATA \n";

// A database that holds a few elements, made once.
void open_elements()
{
    static TDataBase* db = nullptr;
    if (db)
        return;
    static FuzzSeam seam;
    db = new TDataBase;
    std::string base = fuzz_dir() + "/elements";
    std::string text = fuzz_dir() + "/elements.txt";
    require(write_bytes(text, ELEMENTS, sizeof ELEMENTS - 1));
    require(db->create_database(nullptr, base.c_str()));
    try {
        read_backup(*db, nullptr, text.c_str());
    } catch (const TError&) {
        std::abort();
    }
    global_units.set_units(true, true);
    require(db->elements.record_count() == 11);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    open_elements();
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();
    TFormula f;
    try {
        analyse_formula(f, c);
    } catch (const TError&) {
        return 0;
    }
    int n = f.symbols.Count();
    require(f.coefficients.Count() == n && f.valences.Count() == n);
    require(f.text == c);
    for (int i = 0; i < n; ++i) {
        unsigned len = f.symbols[i].Length();
        require(len >= 1 && len <= 5);
    }
    double z = 0, w = 0, s = 0, cp = 0;
    try {
        require(formula_sums(f, z, w, s, cp));
        require(f.valences.Count() == n);
    } catch (const TError&) {
    }
    // A second analysis into the same object starts afresh.
    try {
        analyse_formula(f, "CaCO3");
    } catch (const TError&) {
        std::abort();
    }
    require(f.symbols.Count() == 3);
    return 0;
}
