// A fresh database in a temporary folder, with a few ways to fill it, for
// the tests of the record editors.
#ifndef VELDRIX_EDITOR_TEST_DB_H
#define VELDRIX_EDITOR_TEST_DB_H

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "cnum.h"
#include "database.h"
#include "keywords.h"
#include "units.h"

// A fresh database in a temporary folder for each test.
struct Db
{
    QTemporaryDir dir;
    TDataBase db;
    Db()
    {
        global_units.set_units(true, true);
        if (!db.create_database(nullptr, (dir.path() + "/db").toLocal8Bit().constData()))
            qFatal("no database made");
    }
    ~Db() { global_units.set_units(true, true); }

    // A master species: CHARGE entered, GF in joules as stored.
    void add_master(const char* name, char ps = 'P', std::vector<const char*> terms = {},
                    double gf = -1000.0, double opv = 0.0)
    {
        TMaster& m = db.masters;
        m.clear_mst_record(false);
        bounded_copy(m.edit_rec.NAME, NAME_LEN, name);
        m.edit_rec.PS_FLAG = ps;
        m.edit_rec.value(K_CHARGE) = real_data_rec(1, 1.0);
        m.edit_rec.value(K_OPV) = real_data_rec(1, opv);
        m.edit_rec.value(K_GF) = real_data_rec(1, gf);
        m.edit_rec.STOICH.count = short(terms.size());
        for (size_t k = 0; k < terms.size(); ++k) {
            m.edit_rec.STOICH.coef[k] = 1.0;
            bounded_copy(m.edit_rec.STOICH.name[k], NAME_LEN, terms[k]);
        }
        m.add_mst_record();
    }
    // A product (2), mineral (3) or gas (4) that passes the check.
    void add_pmg(const char* name, int kind, std::vector<const char*> terms)
    {
        fill_pmg(db.products.edit_rec, name, kind, terms);
        db.products.add_pmg_record();
    }
    static void fill_pmg(pmg_rec& r, const char* name, int kind, std::vector<const char*> terms)
    {
        r.reset();
        bounded_copy(r.NAME, NAME_LEN, name);
        r.kind = kind;
        r.value(K_CHARGE) = real_data_rec(1, 0.0);
        r.value(K_LGK25) = real_data_rec(1, 1.5);
        r.STOICH.count = short(terms.size());
        for (size_t k = 0; k < terms.size(); ++k) {
            r.STOICH.coef[k] = 1.0;
            bounded_copy(r.STOICH.name[k], NAME_LEN, terms[k]);
        }
    }
    std::vector<std::string> pmg_names() const
    {
        std::vector<std::string> out;
        for (int k = 0; k < db.products.names.Count(); ++k)
            out.push_back(db.products.names[k].CStr());
        return out;
    }
    // The stored record at index, as the file holds it.
    master_rec stored_master(int index)
    {
        master_rec keep = db.masters.edit_rec;
        db.masters.get_mst_record(index);
        master_rec out = db.masters.edit_rec;
        db.masters.edit_rec = keep;
        return out;
    }
};

#endif
