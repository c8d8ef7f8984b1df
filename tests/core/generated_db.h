// A database read from a generated backup, for the tests that need
// thousands of records.
#ifndef VELDRIX_TEST_GENERATED_DB_H
#define VELDRIX_TEST_GENERATED_DB_H

#include <gtest/gtest.h>

#include <string>

#include "backup.h"
#include "db_fixture.h"
#include "generator.h"

class GeneratedDbFixture : public DbFixture
{
protected:
    GenStats gen;

    // Reads a generated backup of about records records into the database;
    // the backup is sound as a whole, so every record is stored.
    void read_generated(long records, unsigned seed)
    {
        GenOptions options;
        options.records = records;
        options.seed = seed;
        std::string text = tmp.path("generated.txt");
        ASSERT_TRUE(generate_backup_file(text.c_str(), options, &gen));
        backup_result read = read_backup(db, nullptr, text.c_str());
        global_units.set_units(true, true);
        ASSERT_TRUE(read.skipped.empty()) << dbtest::S(read.skipped[0].name) << ": "
                                          << dbtest::S(read.skipped[0].reason);
        ASSERT_EQ(db.elements.record_count(), long(gen.element_names.size()));
        ASSERT_EQ(db.masters.record_count(), long(gen.master_names.size()));
        ASSERT_EQ(db.products.record_count(), long(gen.pmg_names.size()));
    }
};

#endif
