// The master and element files keep decoded records, and the master file
// completed ones, in memory. On a generated database every answer given
// with them must equal the answer read from disk, also right after updates,
// deletions that take species with them, re-adds and a reopen, each made
// while the caches were full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check.h"
#include "generated_db.h"
#include "record_text.h"

namespace {

using dbtest::S;

using dbtest::element_text;
using dbtest::species_text;
using dbtest::value_text;

// Runs one lookup; an error is an answer too.
template <class F>
std::string answer(F f)
{
    try {
        return f();
    } catch (const TError& e) {
        return "error " + S(e.context) + ": " + S(e.message);
    }
}

class RecordCache : public GeneratedDbFixture
{
protected:
    void SetUp() override
    {
        GeneratedDbFixture::SetUp();
        read_generated(1500, 7);
        ASSERT_GT(db.masters.record_count(), 50);
    }

    void set_caching(bool on)
    {
        db.masters.set_cache_limit(on ? MST_CACHED_RECORDS : 0);
        db.elements.set_cache_limit(on ? ELM_CACHED_RECORDS : 0);
    }

    // Every record of the master and element files, every master
    // completed by name, every element by symbol, and every product
    // species, mineral and gas checked and completed as the calculate
    // command does.
    std::vector<std::string> answers()
    {
        std::vector<std::string> out;
        TMaster& m = db.masters;
        for (int i = 0; i < m.record_count(); ++i) {
            out.push_back(answer([&] {
                m.get_mst_record(i);
                return species_text(m.edit_rec) + m.edit_rec.PS_FLAG;
            }));
            out.push_back(answer([&] {
                real_data_rec formation[8], properties[12];
                gstring name = m.names[i];
                m.mst_thermo_by_name(name.CStr(), formation, properties);
                std::string s = species_text(m.edit_rec) + " current " + std::to_string(m.current);
                if (m.edit_rec.PS_FLAG == 'S')
                    s += " type " + std::to_string(m.calc_type) + " incomplete " +
                         std::to_string(m.calc_incomplete);
                for (const real_data_rec& v : formation)
                    s += value_text(v);
                for (const real_data_rec& v : properties)
                    s += value_text(v);
                return s + S(c_format(" opv %.17g", m.mst_value_by_name(1, name.CStr())));
            }));
        }
        TElement& e = db.elements;
        for (int i = 0; i < e.record_count(); ++i) {
            out.push_back(answer([&] {
                e.get_elm_record(i);
                double valence;
                real_data_rec mass, s0, cp0;
                e.elm_data_by_symbol(e.symbols[i].CStr(), mass, s0, valence, cp0);
                return element_text(e.edit_rec) + S(c_format("%.17g ", valence)) +
                       value_text(mass) + value_text(s0) + value_text(cp0);
            }));
        }
        TPMGdata& p = db.products;
        for (int i = 0; i < p.record_count(); i += 3) {
            out.push_back(answer([&] {
                p.get_pmg_record(i);
                p.clear_pmg_record(true);
                std::string s = check_pmg_data(nullptr, true) ? "checked " : "refused ";
                s += answer([&] {
                    calc_pmg_record(true);
                    return species_text(p.edit_rec) + " type " + std::to_string(p.calc_type) +
                           " incomplete " + std::to_string(p.calc_incomplete);
                });
                // The master lookups leave the last master they loaded in
                // the master file's edit record, also when one fails.
                return s + " master " + species_text(m.edit_rec) + " current " +
                       std::to_string(m.current) + " element " + element_text(e.edit_rec) +
                       " current " + std::to_string(e.current);
            }));
        }
        return out;
    }

    // The answers with full caches equal those read from disk.
    void expect_same_as_disk(const char* when)
    {
        SCOPED_TRACE(when);
        std::vector<std::string> cached = answers();
        set_caching(false);
        std::vector<std::string> from_disk = answers();
        set_caching(true);
        ASSERT_EQ(cached.size(), from_disk.size());
        for (size_t k = 0; k < cached.size(); ++k)
            ASSERT_EQ(cached[k], from_disk[k]) << "answer " << k;
        // Fill the caches again before the next change.
        answers();
    }

    int master_index(const std::string& name) { return db.masters.find_mst_record(name.c_str()); }
};

} // namespace

TEST_F(RecordCache, AnswersEqualThoseFromDiskThroughChanges)
{
    answers(); // every cache full
    expect_same_as_disk("as read");

    // A primary master that many reactions name gets new values and texts.
    TMaster& m = db.masters;
    int h = master_index(gen.master_names[1]);
    ASSERT_GE(h, 0);
    m.get_mst_record(h);
    m.edit_rec.value(K_GF) = real_data_rec(1, m.edit_rec.value(K_GF).value - 12.5);
    m.edit_rec.value(K_SF) = real_data_rec(1, 3.25);
    m.edit_rec.set_text(true, "a new comment on this master");
    m.update_mst_record(h);
    expect_same_as_disk("after a master update");

    // A secondary master goes, and every species made from it.
    int secondary = -1;
    for (int i = m.record_count() - 1; i >= 0 && secondary < 0; --i) {
        m.get_mst_record(i);
        if (m.edit_rec.PS_FLAG == 'S')
            secondary = i;
    }
    ASSERT_GE(secondary, 0);
    const std::string gone = dbtest::S(m.names[secondary]);
    const int products_before = db.products.record_count();
    m.delete_mst_record(secondary);
    EXPECT_LT(db.products.record_count(), products_before);
    expect_same_as_disk("after a deletion with its species");

    // A primary master that a secondary one names goes: that one now fails.
    m.delete_mst_record(master_index(gen.master_names[2]));
    expect_same_as_disk("after a primary master is deleted");

    // Both come back under their names, with other values, at the end.
    add_master(gone.c_str(), 'P');
    add_master(gen.master_names[2].c_str(), 'P');
    m.get_mst_record(m.record_count() - 1);
    m.edit_rec.value(K_GF) = real_data_rec(1, -100.0);
    m.edit_rec.value(K_HF) = real_data_rec(1, -90.0);
    m.update_mst_record(m.record_count() - 1);
    expect_same_as_disk("after re-adds");

    // An element changes, one goes: formulas give other sums.
    TElement& e = db.elements;
    e.get_elm_record(1);
    e.edit_rec.S0 = real_data_rec(1, e.edit_rec.S0.value + 7.0);
    e.update_elm_record(1);
    e.delete_elm_record(e.record_count() - 1);
    expect_same_as_disk("after element changes");

    reopen();
    expect_same_as_disk("after a reopen");
}

TEST_F(GeneratedDbFixture, ReadingABackupIntoAnEmptyDatabaseReadsNoRecordBack)
{
    // What the read stores it has decoded already: testing each secondary
    // master's reaction for a cycle, and checking each species against its
    // masters, read nothing back from the files.
    const long masters = db.masters.buffer().reads_made();
    const long elements = db.elements.buffer().reads_made();
    const long species = db.products.buffer().reads_made();
    const long texts = db.texts.buffer().reads_made();
    read_generated(1500, 7);
    ASSERT_GT(gen.secondaries, 10);
    EXPECT_EQ(db.masters.buffer().reads_made(), masters);
    EXPECT_EQ(db.elements.buffer().reads_made(), elements);
    EXPECT_EQ(db.products.buffer().reads_made(), species);
    EXPECT_EQ(db.texts.buffer().reads_made(), texts);
}

