// A fresh database in a private directory, with the files seam installed.
#ifndef VELDRIX_TEST_DB_FIXTURE_H
#define VELDRIX_TEST_DB_FIXTURE_H

#include "cnum.h"
#include "database.h"
#include "dbfile_util.h"
#include "files_seam.h"
#include "keywords.h"
#include "units.h"

// Each test gets its own directory, files seam and freshly created database. SetUp fails the
// test's expectation when the creation fails.
class DbFixture : public ::testing::Test
{
protected:
    dbtest::TempDir tmp;
    // Members are built in declaration order, so tmp exists before base asks it for a path. They
    // are destroyed in reverse, so db goes before the seam and before the directory is removed.
    std::string base = tmp.path("db");
    FilesSeam seam;
    TDataBase db;

    void SetUp() override
    {
        // The units are global. Setting them in both SetUp and TearDown keeps a test that changes
        // them from affecting the next test.
        global_units.set_units(true, true);
        EXPECT_TRUE(db.create_database(nullptr, base.c_str()));
    }
    void TearDown() override { global_units.set_units(true, true); }

    // Names a file of the database by its extension: file(".mst") is base followed by ".mst".
    std::string file(const char* extension) const { return base + extension; }

    void reopen() { reopen(base); }
    void reopen(const std::string& at)
    {
        // Closing first lets the same TDataBase object open the files again, at this base or at
        // another one.
        db.close_database(nullptr);
        EXPECT_TRUE(db.open_database(nullptr, at.c_str()));
    }

    // Adds a master species; a secondary one gets the given reaction.
    void add_master(const char* name, char ps_flag = 'P',
                    std::vector<std::pair<double, const char*>> stoich = {},
                    const char* comment = nullptr, const char* reference = nullptr)
    {
        TMaster& m = db.masters;
        // After the clearing, this helper sets only the name, flag, charge value, reaction and the
        // two texts.
        m.clear_mst_record(false);
        bounded_copy(m.edit_rec.NAME, NAME_LEN, name);
        m.edit_rec.PS_FLAG = ps_flag;
        m.edit_rec.value(K_CHARGE) = real_data_rec(1, 0.0);
        m.edit_rec.STOICH.count = short(stoich.size());
        for (size_t k = 0; k < stoich.size(); ++k) {
            m.edit_rec.STOICH.coef[k] = stoich[k].first;
            bounded_copy(m.edit_rec.STOICH.name[k], NAME_LEN, stoich[k].second);
        }
        m.edit_rec.set_text(true, comment);
        m.edit_rec.set_text(false, reference);
        m.add_mst_record();
    }

    // Adds a product species (2), mineral (3) or gas (4).
    void add_pmg(const char* name, int kind, std::vector<const char*> masters = {},
                 const char* comment = nullptr)
    {
        TPMGdata& p = db.products;
        p.clear_pmg_record(false);
        bounded_copy(p.edit_rec.NAME, NAME_LEN, name);
        p.edit_rec.kind = kind;
        p.edit_rec.STOICH.count = short(masters.size());
        for (size_t k = 0; k < masters.size(); ++k) {
            // Coefficients follow position: masters {"A", "B"} get 1.0 and 2.0.
            p.edit_rec.STOICH.coef[k] = 1.0 + double(k);
            bounded_copy(p.edit_rec.STOICH.name[k], NAME_LEN, masters[k]);
        }
        p.edit_rec.set_text(true, comment);
        p.add_pmg_record();
    }

    void add_element(const char* name, const char* symbol, double mass = 1.0)
    {
        TElement& e = db.elements;
        e.clear_elm_record(false);
        bounded_copy(e.edit_rec.NAME, NAME_LEN, name);
        bounded_copy(e.edit_rec.SYMBOL, SYMBOL_LEN, symbol);
        *e.edit_rec.value(K_ATOMIC_MASS) = real_data_rec(1, mass);
        e.add_elm_record();
    }

    // Copies the names into a std::vector so gtest can compare whole lists and print them on
    // failure.
    static std::vector<std::string> list(const TCStringArray& names)
    {
        std::vector<std::string> out;
        for (int k = 0; k < names.Count(); ++k)
            out.push_back(dbtest::S(names[k]));
        return out;
    }
    static std::vector<int> list(const TCIntArray& xs)
    {
        std::vector<int> out;
        for (int k = 0; k < xs.Count(); ++k)
            out.push_back(xs[k]);
        return out;
    }
};

#endif
