// A fresh database in a private directory for the calculator and record
// check tests, with helpers that add elements and master species and fill
// the edit records. Values are given in internal units.
#ifndef VELDRIX_TEST_THERMO_DB_H
#define VELDRIX_TEST_THERMO_DB_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cnum.h"
#include "database.h"
#include "dbfile_util.h"
#include "gstring_text.h"
#include "keywords.h"

namespace thermotest {

// One value by data id; status 1 (entered) unless given.
struct Value
{
    int id;
    double value;
    int status = 1;
};

typedef std::vector<std::pair<double, const char*>> Reaction;

using testutil::S;

template <class Record>
void put_values(Record& rec, const std::vector<Value>& values)
{
    for (const Value& v : values)
        rec.value(v.id) = real_data_rec(v.status, v.value);
}

inline void put_reaction(stoich_rec& s, const Reaction& reaction)
{
    s.count = short(reaction.size());
    for (size_t k = 0; k < reaction.size(); ++k) {
        s.coef[k] = reaction[k].first;
        bounded_copy(s.name[k], NAME_LEN, reaction[k].second);
    }
}

// Fills what master and product records have alike.
template <class Record>
void fill_species(Record& rec, const char* name, const char* formula,
                  const std::vector<Value>& values, const Reaction& reaction)
{
    bounded_copy(rec.NAME, NAME_LEN, name);
    bounded_copy(rec.COMPOSITION, FORMULA_LEN, formula);
    put_values(rec, values);
    put_reaction(rec.STOICH, reaction);
}

class ThermoDb
{
    // Made before the database and removed after it.
    dbtest::TempDir tmp;

public:
    TDataBase db;

    ThermoDb() { EXPECT_TRUE(db.create_database(nullptr, tmp.path("db").c_str())); }
    ~ThermoDb() { db.close_database(nullptr); }
    ThermoDb(const ThermoDb&) = delete;
    ThermoDb& operator=(const ThermoDb&) = delete;

    // S0 or CP0 left out (std::nullopt) is not set.
    void add_element(const char* symbol, std::optional<double> mass, double valence,
                     std::optional<double> s0, std::optional<double> cp0)
    {
        TElement& e = db.elements;
        e.clear_elm_record(false);
        bounded_copy(e.edit_rec.NAME, NAME_LEN, symbol);
        bounded_copy(e.edit_rec.SYMBOL, SYMBOL_LEN, symbol);
        if (mass)
            *e.edit_rec.value(K_ATOMIC_MASS) = real_data_rec(1, *mass);
        *e.edit_rec.value(K_VALENCE) = real_data_rec(1, valence);
        if (s0)
            e.edit_rec.S0 = real_data_rec(1, *s0);
        if (cp0)
            e.edit_rec.CP0 = real_data_rec(1, *cp0);
        e.add_elm_record();
    }

    // Fills the master file's edit record (not saved).
    master_rec& set_master(const char* name, char ps_flag, const char* formula,
                           const std::vector<Value>& values, const Reaction& reaction = {})
    {
        TMaster& m = db.masters;
        m.clear_mst_record(false);
        fill_species(m.edit_rec, name, formula, values, reaction);
        m.edit_rec.PS_FLAG = ps_flag;
        return m.edit_rec;
    }

    void add_master(const char* name, char ps_flag, const char* formula,
                    const std::vector<Value>& values, const Reaction& reaction = {})
    {
        set_master(name, ps_flag, formula, values, reaction);
        db.masters.add_mst_record();
    }

    // Names master in term `term` of the stored reaction of the master
    // added as name, in the file itself: a reaction that no save would
    // store, as a damaged or old database holds it.
    void store_reaction_name(const char* name, int term, const char* master)
    {
        dbtest::store_reaction_name(db, tmp.path("db"), db.masters.find_mst_record(name), term,
                                    master);
    }

    // Fills the product file's edit record (not saved).
    pmg_rec& set_pmg(const char* name, int kind, const char* formula,
                     const std::vector<Value>& values, const Reaction& reaction = {})
    {
        TPMGdata& p = db.products;
        p.clear_pmg_record(false);
        fill_species(p.edit_rec, name, formula, values, reaction);
        p.edit_rec.kind = kind;
        return p.edit_rec;
    }
};

} // namespace thermotest

#endif
