/*
 * Builds and searches the table of record fields, where each row joins a value type (text, flag,
 * real, stoichiometry or text block), a data id, a label keyword, a short key and a description.
 * build_field_table must run before field_id_by_key, because the lookup scans field_table, and an
 * empty table matches no ordinary word. field_id_by_key cuts a WRITE field word at its first
 * separator and lowercases it. It answers the null, index and type words itself. Any other word
 * goes to each row in table order through match_short_key, and the first row whose short key
 * begins the word wins.
 */
#include "typeinfo.h"

#include <cstring>

#include "cnum.h"
#include "keywords.h"

// Positions in field_table follow the row order of build_field_table, and the FT_POS_ constants in
// the header depend on it: name at 0, stoichiometry at 53, comment at 54, reference at 55.
TIArray<TypeInfo> field_table;

// The arguments come in the order of a table row, with the keyword before the short key, so
// build_field_table can pass a row's fields straight through.
TypeInfo::TypeInfo(int value_type, int data_id, const char* keyword_text,
                   const char* short_key_text, const char* description_text)
    : type(value_type), id(data_id), short_key(short_key_text),
      keyword(keyword_text), description(description_text)
{
}

// Only the first n characters are compared, where n is the short key's length, so any longer word
// with that beginning matches. For example, "valence" matches the key "val", and "cp25e" begins
// with "cp25". The check below stops the row whose id is K_CP25F from claiming "cp25e", so the
// scan goes on to the "cp25e" row.
int TypeInfo::match_short_key(const char* word) const
{
    size_t n = short_key.Length();
    if (std::strncmp(word, short_key.CStr(), n) != 0)
        return -1;
    // "cp25" must not swallow "cp25e"
    if (id == K_CP25F && word[n] != '\0')
        return -1;
    return id;
}

void build_field_table()
{
    struct Row
    {
        int type;
        int id;
        const char* keyword;
        const char* short_key;
        const char* description;
    };
    // Row order is both the lookup order of field_id_by_key and the position the editors address.
    // Inserting a row shifts every later row, including the ones named by the FT_POS_ constants,
    // and the row count must stay equal to FIELD_TABLE_ROWS.
    static const Row rows[FIELD_TABLE_ROWS] = {
        {0, 50, "NAME", "na", "Name of species "},
        {0, 51, "COMPOSITION", "comp", "Chemical composition of mineral or gas"},
        {0, 52, "SYMBOL", "sym", "Chemical symbol for element"},
        {1, 53, "PS_FLAG", "psf", "Flag for Primary (P) or Secondary (S) master species"},
        {1, 54, "HKF_FLAG", "hkf", "Flag for Usage of HKF EOS coefficients  (Y/N)"},
        {2, 55, "ATOMIC_NO", "atn", "Atomic number"},
        {2, 56, "ATOMIC_MASS", "atm", "Atomic mass"},
        {2, 57, "VALENCE", "val", "Valence "},
        {2, 5, "CHARGE", "ch", "Species charge "},
        {2, 6, "OPV", "o", "Operational Valence "},
        {2, 7, "ALK", "alk", "Alkalinity"},
        {2, 8, "DHA", "dha", "Extended Debye-Huckel or WATEQ aw parameter"},
        {2, 9, "DHB", "dhb", "WATEQ bw parameter "},
        {2, 10, "VO", "v0", "Molar (atomic) volume"},
        {2, 11, "S0", "s0", "Absolute entropy at STP"},
        {2, 12, "US0", "us0", "Uncertainty of absolute entropy at st./ref. st"},
        {2, 13, "CP0", "cp0", "Absolute heat capacity at constant pressure at standard "},
        {2, 14, "SIT1", "sit1", "SIT parameter for NaCl"},
        {2, 15, "SIT2", "sit2", "SIT parameter for (Li,Na)ClO4"},
        {2, 16, "SIT3", "sit3", "SIT Parameter for KNO3"},
        {2, 17, "GFW", "gfw", "Gram formula weight"},
        {2, 18, "GF", "gf", "Gibbs energy of formation"},
        {2, 19, "HF", "hf", "Enthalpy of formation"},
        {2, 20, "SF", "sf", "Entropy of formation"},
        {2, 21, "SFE", "sfe", "Entropy of formation: calculated from S0 and ELEMENTS data"},
        {2, 22, "CPAF", "cpa", "a coefficient, heat capacity of formation"},
        {2, 23, "CPBF", "cpb", "b coefficient, heat capacity of formation"},
        {2, 24, "CPCF", "cpc", "c coefficient, heat capacity of formation"},
        {2, 25, "VF", "vf", "partial molar volume of formation"},
        {2, 26, "CP25F", "cp25", "heat capacity of formation at 25o C temperature"},
        {2, 27, "CP25FE", "cp25e", "heat capacity of formation: calculated from CP0 and ELEMENTS data"},
        {2, 28, "A1", "a1", "A1 coefficient of HKF EOS"},
        {2, 29, "A2", "a2", "A2 coefficient of HKF EOS"},
        {2, 30, "A3", "a3", "A3 coefficient of HKF EOS"},
        {2, 31, "A4", "a4", "A4 coefficient of HKF EOS"},
        {2, 32, "C1", "c1", "C1 coefficient of HKF EOS"},
        {2, 33, "C2", "c2", "C2 coefficient of HKF EOS"},
        {2, 34, "WB", "wb", "Born factor for HKF EOS"},
        {2, 35, "ALGK", "alg", "A coefficient of logk equation"},
        {2, 36, "BLGK", "blg", "B coefficient of logk equation"},
        {2, 37, "CLGK", "clg", "C coefficient of logk equation"},
        {2, 38, "DLGK", "dlg", "D coefficient of logk equation"},
        {2, 39, "ELGK", "elg", "E coefficient of logk equation"},
        {2, 40, "LGK25", "lk25", "Value of logk at 25o C"},
        {2, 41, "ULGK", "ulk", "Uncertainty of LGK25"},
        {2, 42, "DGR", "dgr", "Gibbs energy of reaction"},
        {2, 43, "DHR", "dhr", "Enthalpy of reaction"},
        {2, 44, "DSR", "dsr", "Entropy of reaction"},
        {2, 45, "D25CPR", "dcpr", "heat capacity of reaction at 25o C"},
        {2, 46, "DACPR", "dar", "a coefficient heat capacity of reaction"},
        {2, 47, "DBCPR", "dbr", "b coefficient heat capacity of reaction"},
        {2, 48, "DCCPR", "dcr", "c coefficient heat capacity of reaction"},
        {2, 49, "DVR", "dvr", "Partial molar volume of reaction"},
        {3, 58, "STOICH", "st", "Reaction stoichiometry"},
        {4, 60, "COMMENT", "co", "comments describing record data"},
        {4, 61, "REFERENCE", "r", "references for record data source  "}
    };
    // Clearing first lets a second call rebuild the table instead of appending a second copy of
    // every row.
    field_table.Clear();
    for (const Row& r : rows)
        field_table.Add(new TypeInfo(r.type, r.id, r.keyword, r.short_key, r.description));
}

int field_id_by_key(const char* word)
{
    // The word ends at the first blank, newline, tab or comma. For example, "DHA, S0" gives "DHA",
    // which is lowercased to "dha". No earlier short key begins "dha", so the row with id 8
    // answers.
    size_t n = std::strcspn(word, " \n\t,");
    gstring w(word, 0, unsigned(n));
    for (unsigned k = 0; k < w.Length(); ++k)
        w[int(k)] = ascii_lower(w[int(k)]);
    const char* lw = w.CStr();
    // These tests run before the table scan, so words starting with "nu" or "ind" never reach the
    // short keys. Any word whose first letter is 't' always yields K_TYPE.
    if (std::strncmp(lw, "nu", 2) == 0)
        return K_NULL;
    if (std::strncmp(lw, "ind", 3) == 0)
        return K_INDEX;
    if (lw[0] == 't')
        return K_TYPE;
    // The first matching row wins. For "cp25e", the keys "cp0", "cpa", "cpb" and "cpc" differ
    // within their length. The "cp25" row refuses because a character follows, so the "cp25e" row
    // returns its id.
    for (int k = 0; k < field_table.Count(); ++k) {
        int id = field_table[k]->match_short_key(lw);
        if (id >= 0)
            return id;
    }
    return -1;
}
