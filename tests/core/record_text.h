// One record as a line of text, every field and text in it, so that tests
// can compare records read in different ways or at different times.
#ifndef VELDRIX_TEST_RECORD_TEXT_H
#define VELDRIX_TEST_RECORD_TEXT_H

#include <string>

#include "cnum.h"
#include "dbfile_util.h"
#include "element.h"
#include "keywords.h"
#include "master.h"

namespace dbtest {

inline std::string value_text(const real_data_rec& v)
{
    return std::to_string(v.status) + ":" + S(c_format("%.17g", v.value)) + " ";
}

inline std::string texts_of(const record_texts& r)
{
    return std::string("[") + (r.COMMENT ? r.COMMENT : "-") + "|" +
           (r.REFERENCE ? r.REFERENCE : "-") + "]";
}

inline std::string species_text(const species_rec& r)
{
    std::string s = S(field_text(r.NAME, NAME_LEN));
    s += std::string(" ") + r.HKF_FLAG + " " + S(field_text(r.COMPOSITION, FORMULA_LEN)) + " ";
    for (const real_data_rec& v : r.values)
        s += value_text(v);
    for (int t = 0; t < r.STOICH.count && t < MAX_STOICH; ++t)
        s += S(c_format("%g*", r.STOICH.coef[t])) + S(field_text(r.STOICH.name[t], NAME_LEN)) + " ";
    return s + texts_of(r);
}

inline std::string element_text(const element_rec& r)
{
    std::string s = S(field_text(r.NAME, NAME_LEN)) + " " + S(field_text(r.SYMBOL, SYMBOL_LEN)) + " ";
    for (int id : {K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0, K_S0, K_CP0})
        s += value_text(*r.value(id));
    return s + texts_of(r);
}

} // namespace dbtest

#endif
