// Fuzz target: the script language.
//
// The input is a script file. It runs on fresh output settings against a
// small database; its output goes to files in the target's own working
// folder. Scripts never change the database: its files must keep every
// byte.
//
// A script may name its output file (OUTDEV FILE name). So that a fuzzed
// script cannot write outside the working folder, an input that could form
// the command OUTDEV and also holds a "/" is passed over.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backup.h"
#include "database.h"
#include "formatstate.h"
#include "fuzz_common.h"
#include "terror.h"
#include "units.h"

namespace {

const char DATABASE[] =
    "UNITS JOULES KILO\n"
    "ELEMENT Hydrogen SYMBOL H ATOMIC_NO 1 ATOMIC_MASS 1.008 VALENCE 1 S0 65.34 CP0 14.42\n"
    " COMMENT\nhalf of H2(g)\nsecond line\n ENDTXT ENDDATA\n"
    "ELEMENT Oxygen SYMBOL O ATOMIC_MASS 15.999 VALENCE -2 V0 11 S0 102.57 CP0 14.69 ENDDATA\n"
    "ELEMENT Sodium SYMBOL Na ATOMIC_MASS 22.99 VALENCE 1 S0 51.3 CP0 28.23 ENDDATA\n"
    "ELEMENT Iron SYMBOL Fe ATOMIC_MASS 55.845 VALENCE 2 S0 27.28 CP0 25.1 ENDDATA\n"
    "ELEMENT Chlorine SYMBOL Cl ATOMIC_MASS 35.45 VALENCE -1 S0 111.54 CP0 16.97 ENDDATA\n"
    "MASTER H+ PS_FLAG P COMPOSITION H+ CHARGE 1 GF 0 HF 0 ENDDATA\n"
    "MASTER e- PS_FLAG P CHARGE -1 ENDDATA\n"
    "MASTER H2O PS_FLAG P COMPOSITION H2O CHARGE 0 S0 69.95 GF -237.14 HF -285.83 CPAF 75.3\n"
    " REFERENCE\nWagman et al. (1982)\n ENDTXT ENDDATA\n"
    "MASTER Na+ PS_FLAG P COMPOSITION Na+ CHARGE 1 DHA 4 GF -261.88 HF -240.34 ENDDATA\n"
    "MASTER Cl- PS_FLAG P COMPOSITION Cl- CHARGE -1 GF -131.22 HF -167.16 ENDDATA\n"
    "MASTER Fe+2 PS_FLAG P COMPOSITION Fe+2 CHARGE 2 GF -78.9 HF -89.1 ENDDATA\n"
    "MASTER Fe+3 PS_FLAG S COMPOSITION Fe|3|+3 CHARGE 3 LGK25 -13.02 DHR 40.5\n"
    " STOICH +1.0 Fe+2 -1.0 e- ENDST ENDDATA\n"
    "MASTER OH- PS_FLAG S COMPOSITION OH- CHARGE -1 DGR 79.9 DHR 55.8\n"
    " STOICH +1.0 H2O -1.0 H+ ENDST ENDDATA\n"
    "PRODUCT NaCl COMPOSITION NaCl CHARGE 0 LGK25 -0.5 DHR 3.8\n"
    " STOICH +1.0 Na+ +1.0 Cl- ENDST COMMENT\nion pair\n ENDTXT ENDDATA\n"
    "PRODUCT FeOH+2 HKF_FLAG Y COMPOSITION Fe|3|OH+2 CHARGE 2 LGK25 -2.19 A1 0.5\n"
    " STOICH +1.0 Fe+3 +1.0 H2O -1.0 H+ ENDST ENDDATA\n"
    "MINERAL Halite COMPOSITION NaCl GF -384.1 HF -411.2 CP25F 50.5\n"
    " STOICH +1.0 Na+ +1.0 Cl- ENDST ENDDATA\n"
    "MINERAL Hematite COMPOSITION Fe|3|2O3 ALGK -4 BLGK 0.01 CLGK 5000 DLGK 1 ELGK 0\n"
    " STOICH +2.0 Fe+3 +3.0 H2O -6.0 H+ ENDST ENDDATA\n"
    "GAS HCl(g) COMPOSITION HCl DGR -34.5 DHR -75 DSR -13 DACPR 10\n"
    " STOICH +1.0 H+ +1.0 Cl- ENDST ENDDATA\n"
    "GAS O2(g) COMPOSITION O2 HF 0 LGK25 -83.1 STOICH +2.0 H2O -4.0 H+ -4.0 e- ENDST ENDDATA\n"
    "ENDDATA \n";

const char* const EXTENSIONS[4] = {".jtx", ".elm", ".mst", ".pmg"};

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Database
{
    TDataBase db;
    std::string base;
    std::string bytes[4];
};

// The database, made once in a folder that a script cannot name without a
// "/"; the working folder is the target's own.
Database& database()
{
    static Database* d = nullptr;
    if (d)
        return *d;
    static FuzzSeam seam;
    enter_fuzz_dir();
    d = new Database;
    std::string folder = fuzz_dir() + "/database";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    require(!ec);
    d->base = folder + "/db";
    std::string text = folder + "/db.txt";
    require(write_bytes(text, DATABASE, sizeof DATABASE - 1));
    require(d->db.create_database(nullptr, d->base.c_str()));
    try {
        backup_result r = read_backup(d->db, nullptr, text.c_str());
        require(r.skipped.empty());
    } catch (const TError&) {
        std::abort();
    }
    global_units.set_units(true, true);
    require(d->db.products.record_count() == 6);
    for (int k = 0; k < 4; ++k)
        d->bytes[k] = read_all(d->base + EXTENSIONS[k]);
    return *d;
}

// True when the script could name an output file outside the folder.
bool may_leave_folder(const std::string& script)
{
    if (script.find('/') == std::string::npos)
        return false;
    std::string joined;
    for (char c : script)
        if (c != '+' && c != '\0')
            joined += char(std::tolower(static_cast<unsigned char>(c)));
    return joined.find("outdev") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Database& d = database();
    std::string script(reinterpret_cast<const char*>(data), size);
    if (may_leave_folder(script))
        return 0;
    const std::string path = fuzz_dir() + "/input.script";
    require(write_bytes(path, data, size));

    global_units.set_units(true, true);
    {
        TFormatState state;
        try {
            state.run_script(nullptr, path.c_str());
        } catch (const TError&) {
        }
    }
    global_units.set_units(true, true);

    for (int k = 0; k < 4; ++k)
        require(read_all(d.base + EXTENSIONS[k]) == d.bytes[k]);
    clean_dir(fuzz_dir(), "database");
    return 0;
}
