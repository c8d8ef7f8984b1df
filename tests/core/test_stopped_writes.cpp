// No fault or stop while writing costs the database.
//
// Each command that writes is run again and again on a copy of one
// database, and the N-th change of a file (a write, a cut, a file made or
// removed) is, in turn for every N:
// - a stop: a forked child runs the command and ends at that change with
//   no more code run, as a killed program would;
// - a failed write that the program sees, once;
// - a full disk: that change and every write after it fail, so that the
//   program cannot even take its writes back before the disk has room.
// Then the database is opened as a user would open it again, and every
// record is read whole, texts included: each is as it was before the
// command or as it is after it, and a command other than reading a backup
// has taken effect whole or not at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "backup.h"
#include "database.h"
#include "dbfile_util.h"
#include "dbio.h"
#include "files_seam.h"
#include "journal.h"
#include "keywords.h"
#include "record_text.h"
#include "units.h"

namespace {

using dbtest::S;

// ---- what the database holds -----------------------------------------------

// Every record by kind and name, read from the files with its texts.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(TDataBase& db)
{
    Snapshot s;
    for (int i = 0; i < db.elements.record_count(); ++i) {
        db.elements.get_elm_record(i);
        s["E " + S(db.elements.names[i])] = dbtest::element_text(db.elements.edit_rec);
    }
    for (int i = 0; i < db.masters.record_count(); ++i) {
        db.masters.get_mst_record(i);
        s["M " + S(db.masters.names[i])] =
            std::string(1, db.masters.edit_rec.PS_FLAG) + dbtest::species_text(db.masters.edit_rec);
    }
    for (int i = 0; i < db.products.record_count(); ++i) {
        db.products.get_pmg_record(i);
        s["P " + S(db.products.names[i])] =
            std::to_string(db.products.edit_rec.kind) + dbtest::species_text(db.products.edit_rec);
    }
    return s;
}

// ---- the changes of the files ------------------------------------------------

enum class Fault
{
    none,     // count only
    stop,     // end the program at change N
    once,     // fail change N
    disk_full // fail change N and every write after it
};

struct Plan
{
    Fault fault = Fault::none;
    int at = 0;
    int seen = 0;
    bool failed = false; // a change was failed
};

Plan plan;

int on_change(dbio::change what, const char*, void*)
{
    ++plan.seen;
    if (plan.fault == Fault::none || plan.seen < plan.at)
        return 0;
    switch (plan.fault) {
    case Fault::stop:
        ::_exit(0);
    case Fault::once:
        plan.failed = plan.failed || plan.seen == plan.at;
        return plan.seen == plan.at ? ENOSPC : 0;
    case Fault::disk_full:
        // A full disk still lets files be cut or removed.
        if (what != dbio::change::write)
            return 0;
        plan.failed = true;
        return ENOSPC;
    default:
        return 0;
    }
}

class ChangeHook
{
public:
    explicit ChangeHook(Fault fault, int at = 0)
    {
        plan = Plan{fault, at, 0, false};
        previous = dbio::set_change_hook(on_change, nullptr);
    }
    ~ChangeHook()
    {
        dbio::set_change_hook(previous, nullptr);
        plan = Plan{};
    }
    ChangeHook(const ChangeHook&) = delete;
    ChangeHook& operator=(const ChangeHook&) = delete;

private:
    dbio::change_hook previous;
};

// ---- the database and the commands ------------------------------------------

const char* const FIRST_BACKUP = R"(UNITS JOULES KILO
ELEMENT Hydrogen SYMBOL H ATOMIC_NO 1 ATOMIC_MASS 1.008 VALENCE 1
  COMMENT first element ENDTXT ENDDATA
ELEMENT Oxygen SYMBOL O ATOMIC_NO 8 ATOMIC_MASS 15.999 VALENCE -2 ENDDATA
ELEMENT Carbon SYMBOL C ATOMIC_NO 6 ATOMIC_MASS 12.011 VALENCE 4
  REFERENCE carbon ENDTXT ENDDATA
MASTER H+ PS_FLAG P COMPOSITION H+ CHARGE 1 GF 0 HF 0
  COMMENT the proton ENDTXT REFERENCE by convention ENDTXT ENDDATA
MASTER H2O PS_FLAG P COMPOSITION H2O CHARGE 0 GF -237.18 HF -285.83
  COMMENT water ENDTXT ENDDATA
MASTER CO3-2 PS_FLAG P COMPOSITION CO3-2 CHARGE -2 GF -527.9 HF -677.1
  REFERENCE carbonate ENDTXT ENDDATA
MASTER HCO3- PS_FLAG S COMPOSITION HCO3- CHARGE -1 LGK25 10.329 DHR -14.9
  STOICH +1 CO3-2 +1 H+ ENDST COMMENT bicarbonate ENDTXT ENDDATA
PRODUCT CO2(aq) COMPOSITION CO2 CHARGE 0 LGK25 16.681
  STOICH +1 CO3-2 +2 H+ -1 H2O ENDST COMMENT dissolved ENDTXT
  REFERENCE of CO2 ENDTXT ENDDATA
PRODUCT OH- COMPOSITION OH- CHARGE -1 LGK25 -14
  STOICH +1 H2O -1 H+ ENDST COMMENT hydroxide ENDTXT ENDDATA
PRODUCT H2CO3 COMPOSITION H2CO3 CHARGE 0 LGK25 16.7
  STOICH +1 HCO3- +1 H+ ENDST REFERENCE carbonic ENDTXT ENDDATA
MINERAL Ice COMPOSITION H2O LGK25 0.1 STOICH +1 H2O ENDST
  COMMENT frozen ENDTXT ENDDATA
GAS CO2(g) COMPOSITION CO2 LGK25 18.1 STOICH +1 CO3-2 +2 H+ -1 H2O ENDST
  COMMENT gas ENDTXT REFERENCE of the gas ENDTXT ENDDATA
ENDDATA
)";

// Adds records and replaces others with longer texts, and one text with
// one of the same length.
const char* const SECOND_BACKUP = R"(UNITS JOULES KILO
ELEMENT Sodium SYMBOL Na ATOMIC_NO 11 ATOMIC_MASS 22.99 VALENCE 1
  COMMENT a new element ENDTXT ENDDATA
ELEMENT Hydrogen SYMBOL H ATOMIC_NO 1 ATOMIC_MASS 1.008 VALENCE 1
  COMMENT first element, now with a longer comment ENDTXT ENDDATA
MASTER Na+ PS_FLAG P COMPOSITION Na+ CHARGE 1 GF -261.9 HF -240.1
  COMMENT sodium ENDTXT REFERENCE new ENDTXT ENDDATA
MASTER H2O PS_FLAG P COMPOSITION H2O CHARGE 0 GF -237.14 HF -285.83
  COMMENT WATER ENDTXT REFERENCE now with a reference ENDTXT ENDDATA
MASTER HCO3- PS_FLAG S COMPOSITION HCO3- CHARGE -1 LGK25 10.33 DHR -14.9
  STOICH +1 CO3-2 +1 H+ ENDST COMMENT bicarbonate, replaced by a longer text ENDTXT
  ENDDATA
PRODUCT NaOH COMPOSITION NaOH CHARGE 0 LGK25 -14.2
  STOICH +1 Na+ +1 H2O -1 H+ ENDST COMMENT new ENDTXT ENDDATA
PRODUCT CO2(aq) COMPOSITION CO2 CHARGE 0 LGK25 16.68
  STOICH +1 CO3-2 +2 H+ -1 H2O ENDST COMMENT dissolved carbon dioxide ENDTXT
  REFERENCE of CO2, longer ENDTXT ENDDATA
MINERAL Halite COMPOSITION NaCl LGK25 1.57 STOICH +1 Na+ ENDST
  REFERENCE salt ENDTXT ENDDATA
MINERAL Ice COMPOSITION H2O LGK25 0.1 STOICH +1 H2O ENDST ENDDATA
GAS CO2(g) COMPOSITION CO2 LGK25 18.15 STOICH +1 CO3-2 +2 H+ -1 H2O ENDST
  COMMENT the gas, longer ENDTXT REFERENCE of the gas ENDTXT ENDDATA
PRODUCT NaCO3- COMPOSITION NaCO3- CHARGE -1 LGK25 1.27
  STOICH +1 Na+ +1 CO3-2 ENDST COMMENT ion pair ENDTXT ENDDATA
ENDDATA
)";

struct Command
{
    const char* what;
    bool whole; // takes effect whole or not at all
    std::function<void(TDataBase&)> run;
};

void read_second_backup(TDataBase& db, const std::string& file)
{
    read_backup(db, nullptr, file.c_str());
    global_units.set_units(true, true);
}

void save_master(TDataBase& db)
{
    TMaster& m = db.masters;
    m.clear_mst_record(false);
    bounded_copy(m.edit_rec.NAME, NAME_LEN, "K+");
    bounded_copy(m.edit_rec.COMPOSITION, FORMULA_LEN, "K+");
    m.edit_rec.value(K_CHARGE) = real_data_rec(1, 1.0);
    m.edit_rec.set_text(true, "potassium, saved in an editor");
    m.edit_rec.set_text(false, "its reference");
    m.add_mst_record();
}

void replace_species(TDataBase& db, const char* name, const char* comment, const char* reference)
{
    TPMGdata& p = db.products;
    p.get_pmg_record(p.find_pmg_record(name));
    p.edit_rec.value(K_LGK25) = real_data_rec(1, 3.33);
    p.edit_rec.set_text(true, comment);
    p.edit_rec.set_text(false, reference);
    p.update_pmg_record(p.find_pmg_record(name));
}

class StoppedWrites : public ::testing::Test
{
protected:
    dbtest::TempDir tmp;
    std::string first = tmp.path("db");
    std::string work = tmp.path("work");
    std::string second_backup = tmp.path("second.txt");
    FilesSeam seam;

    void SetUp() override
    {
        global_units.set_units(true, true);
        std::ofstream(tmp.path("first.txt")) << FIRST_BACKUP;
        std::ofstream(second_backup) << SECOND_BACKUP;
        TDataBase db;
        EXPECT_TRUE(db.create_database(nullptr, first.c_str()));
        read_backup(db, nullptr, tmp.path("first.txt").c_str());
        global_units.set_units(true, true);
        ASSERT_EQ(db.products.record_count(), 5);
        db.close_database(nullptr);
        // Small saves, so that a short read meets several of them.
        set_records_per_batch(3);
    }
    void TearDown() override
    {
        set_records_per_batch(RECORDS_PER_BATCH);
        global_units.set_units(true, true);
    }

    void fresh_copy()
    {
        for (const char* ext : JOURNAL_EXTENSIONS)
            dbtest::write_file(work + ext, dbtest::read_file(first + ext));
        std::remove(TJournal::journal_path(work.c_str()).CStr());
    }

    // Every replace question is answered Yes.
    void answer_yes()
    {
        seam.answers.assign(100, true);
    }

    Snapshot state_of(const std::string& base)
    {
        TDataBase db;
        EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
        return snapshot(db);
    }

    // The command run whole on a fresh copy: the state after it, and the
    // number of changes it makes.
    Snapshot run_whole(const Command& c, int& changes)
    {
        fresh_copy();
        TDataBase db;
        EXPECT_TRUE(db.open_database(nullptr, work.c_str()));
        answer_yes();
        {
            ChangeHook count(Fault::none);
            c.run(db);
            changes = plan.seen;
        }
        db.close_database(nullptr);
        return state_of(work);
    }

    // Opens the work database as a user would after the fault (by the name
    // opened_by, when it has another), and checks every record against the
    // states before and after the command.
    void expect_before_or_after(const Command& c, const Snapshot& before, const Snapshot& after,
                                const std::string& opened_by = "")
    {
        seam.calls.clear();
        Snapshot now;
        try {
            now = state_of(opened_by.empty() ? work : opened_by);
        } catch (const TError& e) {
            ADD_FAILURE() << "the database does not open: " << S(e.context) << ": "
                          << S(e.message);
            return;
        }
        for (const auto& m : seam.of_kind("message"))
            EXPECT_EQ(m.text.find("without that text"), std::string::npos) << m.text;
        EXPECT_FALSE(std::ifstream(S(TJournal::journal_path(work.c_str()))).good())
            << "the journal is left";
        if (c.whole) {
            EXPECT_TRUE(now == before || now == after) << "neither before nor after";
            return;
        }
        for (const auto& r : now) {
            auto b = before.find(r.first);
            auto a = after.find(r.first);
            EXPECT_TRUE((b != before.end() && b->second == r.second) ||
                        (a != after.end() && a->second == r.second))
                << r.first << " is " << r.second;
        }
        for (const auto& r : before)
            EXPECT_TRUE(now.count(r.first)) << r.first << " is lost";
    }

    void run_every_fault(const Command& c)
    {
        SCOPED_TRACE(c.what);
        fresh_copy();
        const Snapshot before = state_of(work);
        int changes = 0;
        const Snapshot after = run_whole(c, changes);
        ASSERT_NE(before, after);
        ASSERT_GT(changes, 0);
        for (int n = 1; n <= changes; ++n) {
            SCOPED_TRACE("change " + std::to_string(n) + " of " + std::to_string(changes));
            {
                SCOPED_TRACE("stopped there");
                stop_at(c, n);
                expect_before_or_after(c, before, after);
            }
            for (Fault fault : {Fault::once, Fault::disk_full}) {
                SCOPED_TRACE(fault == Fault::once ? "one failed write" : "the disk full");
                fail_at(c, n, fault, before, after);
                expect_before_or_after(c, before, after);
            }
        }
    }

    // Runs c on the work database, opened by the name opened_by when it
    // has another, and ends the program at its change n.
    void stop_at(const Command& c, int n, const std::string& opened_by = "")
    {
        fresh_copy();
        in_stopped_child([&] {
            TDataBase db;
            EXPECT_TRUE(db.open_database(nullptr, (opened_by.empty() ? work : opened_by).c_str()));
            answer_yes();
            ChangeHook stop(Fault::stop, n);
            c.run(db);
        });
    }

    // Runs body, which installs a ChangeHook that stops, in a forked child:
    // the child must end at that stop.
    void in_stopped_child(const std::function<void()>& body)
    {
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int code = 3; // body ended before the change
            try {
                body();
            } catch (...) {
                code = 4;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "not stopped at the change";
    }

    // A save of a fresh copy stopped at its last change, the removal of
    // its journal, which stays; the state before the save. opened_by: as
    // in stop_at.
    Snapshot stop_a_save_before_its_end(const std::string& opened_by = "")
    {
        const Command save{"a save", true, save_master};
        fresh_copy();
        const Snapshot before = state_of(work);
        int changes = 0;
        run_whole(save, changes);
        stop_at(save, changes, opened_by);
        EXPECT_TRUE(std::ifstream(S(TJournal::journal_path(work.c_str()))).good());
        return before;
    }

    void fail_at(const Command& c, int n, Fault fault, const Snapshot& before,
                 const Snapshot& after)
    {
        fresh_copy();
        TDataBase db;
        EXPECT_TRUE(db.open_database(nullptr, work.c_str()));
        answer_yes();
        std::string message;
        bool failed = false;
        {
            ChangeHook fail(fault, n);
            try {
                c.run(db);
            } catch (const TError& e) {
                message = S(e.message);
            }
            failed = plan.failed;
        }
        if (!failed) {
            // A full disk from the removal of the journal on: no write failed.
            EXPECT_EQ(message, "");
            EXPECT_EQ(snapshot(db), after);
            return;
        }
        // A failed write is reported as one, with the system's reason.
        EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos)
            << "reported: '" << message << "'";
        // Taken back at once, the open database agrees with its files; one
        // that could not be taken back is closed.
        if (db.database_is_open()) {
            Snapshot now = snapshot(db);
            if (c.whole)
                EXPECT_EQ(now, before);
            else
                for (const auto& r : now)
                    EXPECT_TRUE(before.count(r.first) || after.count(r.first)) << r.first;
        } else {
            EXPECT_EQ(fault, Fault::disk_full);
        }
    }
};

} // namespace

TEST_F(StoppedWrites, EveryChangeOfEveryCommandThatWrites)
{
    const Command commands[] = {
        {"reading a backup that adds and replaces records with texts", false,
         [&](TDataBase& db) { read_second_backup(db, second_backup); }},
        {"a save that adds a master with texts", true, save_master},
        {"a save that replaces longer texts", true,
         [](TDataBase& db) {
             replace_species(db, "OH-", "a comment much longer than the one before",
                             "and a reference it had none of");
         }},
        {"a save that replaces texts in place", true,
         [](TDataBase& db) { replace_species(db, "OH-", "HYDROXIDE", nullptr); }},
        {"deleting a species with texts", true,
         [](TDataBase& db) { db.products.delete_pmg_record(db.products.find_pmg_record("CO2(g)")); }},
        {"deleting a master and the species made from it", true,
         [](TDataBase& db) { db.masters.delete_mst_record(db.masters.find_mst_record("H2O")); }},
        {"deleting an element", true,
         [](TDataBase& db) { db.elements.delete_elm_record(0); }},
    };
    for (const Command& c : commands)
        run_every_fault(c);
}

TEST_F(StoppedWrites, AReadStoppedAfterASaveKeepsWhatItSaved)
{
    const Command read{"reading a backup", false,
                       [&](TDataBase& db) { read_second_backup(db, second_backup); }};
    fresh_copy();
    const Snapshot before = state_of(work);
    int changes = 0;
    const Snapshot after = run_whole(read, changes);
    // Stopped at its last change, the read has saved all but its last part.
    stop_at(read, changes);
    seam.calls.clear();
    const Snapshot now = state_of(work);
    // And the open says so: not that the data base is as before.
    const auto messages = seam.of_kind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("a stopped Read Backup keeps the records it had saved before "
                                    "the stop"),
              std::string::npos)
        << messages[0].text;
    EXPECT_EQ(messages[0].text.find("as it was before"), std::string::npos) << messages[0].text;
    int stored = 0;
    for (const auto& r : now)
        if (!before.count(r.first) || before.at(r.first) != r.second)
            ++stored;
    EXPECT_GE(stored, 3);
    EXPECT_NE(now, after);
}

TEST_F(StoppedWrites, AStopIsTakenBackAtTheNextOpenWithAWord)
{
    const Snapshot before = stop_a_save_before_its_end();
    seam.calls.clear();
    TDataBase db;
    EXPECT_TRUE(db.open_database(nullptr, work.c_str()));
    const auto messages = seam.of_kind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, work);
    EXPECT_NE(messages[0].text.find("The change it was writing then was taken back. A save or a "
                                    "deletion is undone whole"),
              std::string::npos)
        << messages[0].text;
    EXPECT_EQ(snapshot(db), before);
    // The database takes the change again.
    save_master(db);
    db.close_database(nullptr);
    seam.calls.clear();
    EXPECT_EQ(state_of(work).count("M K+"), 1u);
    EXPECT_TRUE(seam.of_kind("message").empty());
}

TEST_F(StoppedWrites, ADatabaseMadeAnewDropsAnOldJournal)
{
    // A journal left beside files that are made anew would take the new
    // files "back" to what the old ones were.
    stop_a_save_before_its_end();
    const std::string journal = S(TJournal::journal_path(work.c_str()));
    seam.answers.assign(1, true); // overwrite the files
    TDataBase db;
    ASSERT_TRUE(db.create_database(nullptr, work.c_str()));
    EXPECT_FALSE(std::ifstream(journal).good());
    save_master(db);
    db.close_database(nullptr);
    EXPECT_EQ(state_of(work).size(), 1u);
}

TEST_F(StoppedWrites, ANewDatabaseOverAnUnfinishedChangeNeverLeavesHalfOfIt)
{
    // A Read Backup stopped part way leaves its journal. New Database over
    // the database, answering Yes, meets a fault at each of its changes in
    // turn: a stop, a failed write, a full disk. Then the database opens as
    // the take-back leaves it, or new and empty, or not at all (a file was
    // emptied); never with the records of the unfinished part of the read.
    const Command read{"reading a backup", false,
                       [&](TDataBase& db) { read_second_backup(db, second_backup); }};
    int read_changes = 0;
    run_whole(read, read_changes);
    // Stopped before its journal's removal: every write of its last part
    // is in the files, which the journal takes back.
    stop_at(read, read_changes);
    const std::string journal = S(TJournal::journal_path(work.c_str()));
    std::map<std::string, std::vector<unsigned char>> left;
    for (const std::string& name : {work + ".jtx", work + ".elm", work + ".mst", work + ".pmg",
                                    journal})
        left[name] = dbtest::read_file(name);
    ASSERT_FALSE(left[journal].empty());
    auto put_back_left = [&] {
        for (const auto& f : left)
            dbtest::write_file(f.first, f.second);
        // The files New Database makes to see that a journal can be made
        // (the work's name with another extension), left when a fault met
        // their removal.
        const std::set<std::string> own = {".jtx", ".elm", ".mst", ".pmg", ".jnl"};
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path("")))
            if (entry.path().stem() == "work" && !own.count(entry.path().extension().string()))
                std::filesystem::remove(entry.path());
    };
    auto make_anew = [&] {
        TDataBase db;
        answer_yes();
        EXPECT_TRUE(db.create_database(nullptr, work.c_str()));
    };
    put_back_left();
    const Snapshot taken_back = state_of(work);
    put_back_left();
    std::filesystem::remove(journal);
    ASSERT_NE(state_of(work), taken_back) << "nothing to take back";
    put_back_left();
    int changes = 0;
    {
        ChangeHook count(Fault::none);
        make_anew();
        changes = plan.seen;
    }
    for (int n = 1; n <= changes; ++n) {
        for (const Fault fault : {Fault::stop, Fault::once, Fault::disk_full}) {
            SCOPED_TRACE("change " + std::to_string(n) + " of " + std::to_string(changes) +
                         (fault == Fault::stop ? ", stopped" :
                          fault == Fault::once ? ", failed once" : ", the disk full"));
            put_back_left();
            if (fault == Fault::stop) {
                in_stopped_child([&] {
                    ChangeHook stop(Fault::stop, n);
                    make_anew();
                });
            } else {
                ChangeHook fail(fault, n);
                try {
                    make_anew();
                } catch (const TError&) {
                }
            }
            Snapshot now;
            try {
                now = state_of(work);
            } catch (const TError& e) {
                // Not opened: an emptied file, not records half taken back.
                EXPECT_EQ(S(e.message).rfind("File header read error.", 0), 0u) << S(e.message);
                continue;
            }
            EXPECT_TRUE(now == taken_back || now.empty()) << "half of the unfinished read";
        }
    }
}

TEST_F(StoppedWrites, EveryNameOfADatabaseFindsItsOneJournal)
{
    // The four files linked into a project folder under another base name,
    // and that folder reached through a link of its own: a change stopped
    // through one name is taken back by an open through the other, and no
    // journal is left for a later open to apply to newer files.
    ASSERT_EQ(::mkdir(tmp.path("project").c_str(), 0777), 0);
    ASSERT_EQ(::symlink(tmp.path("project").c_str(), tmp.path("alias").c_str()), 0);
    const std::string linked = tmp.path("alias") + "/linked";
    for (const char* ext : JOURNAL_EXTENSIONS)
        ASSERT_EQ(::symlink((work + ext).c_str(), (tmp.path("project/linked") + ext).c_str()), 0);
    const Command commands[] = {
        {"reading a backup", false, [&](TDataBase& db) { read_second_backup(db, second_backup); }},
        {"a save", true, save_master},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.what);
        fresh_copy();
        const Snapshot before = state_of(work);
        int changes = 0;
        const Snapshot after = run_whole(c, changes);
        for (int n = 1; n <= changes; ++n) {
            for (const bool through_link : {true, false}) {
                const std::string& stopped_by = through_link ? linked : work;
                const std::string& opened_by = through_link ? work : linked;
                SCOPED_TRACE("change " + std::to_string(n) + ", stopped through " + stopped_by);
                stop_at(c, n, stopped_by);
                EXPECT_FALSE(std::ifstream(linked + ".jnl").good()) << "a journal beside the links";
                expect_before_or_after(c, before, after, opened_by);
                // A whole read through the name the open used, then an open
                // through the other: nothing is taken back any more.
                {
                    TDataBase db;
                    EXPECT_TRUE(db.open_database(nullptr, opened_by.c_str()));
                    answer_yes();
                    read_second_backup(db, second_backup);
                }
                const Snapshot now = state_of(opened_by);
                seam.calls.clear();
                EXPECT_EQ(state_of(stopped_by), now);
                EXPECT_TRUE(seam.of_kind("message").empty());
            }
        }
    }
    // Relative names, one through "..", find it too.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path("alias"));
    const Snapshot before = stop_a_save_before_its_end("linked");
    EXPECT_FALSE(std::ifstream("linked.jnl").good());
    EXPECT_EQ(state_of("../work"), before);
    std::filesystem::current_path(cwd);
    // Opened through the links, the journal beside the real files is still
    // refused as an output file.
    TDataBase db;
    EXPECT_TRUE(db.open_database(nullptr, linked.c_str()));
    EXPECT_TRUE(is_open_database_file((work + ".jnl").c_str()));
}

TEST_F(StoppedWrites, TheJournalStaysWithTheFilesThatWereOpened)
{
    // Links turned to another database while the program has the linked
    // one open: its next change would go to files that its journal's name
    // no longer stands beside. It is refused before anything is written,
    // naming the first name that leads elsewhere; neither database is
    // touched, and the one open is still read as it was.
    const std::string linked = tmp.path("linked");
    auto link_to = [&](const std::string& target) {
        for (const char* ext : JOURNAL_EXTENSIONS) {
            std::remove((linked + ext).c_str());
            ASSERT_EQ(::symlink((target + ext).c_str(), (linked + ext).c_str()), 0);
        }
    };
    std::map<std::string, std::vector<unsigned char>> other, own;
    fresh_copy();
    for (const char* ext : JOURNAL_EXTENSIONS) {
        other[ext] = dbtest::read_file(first + ext);
        own[ext] = dbtest::read_file(work + ext);
    }
    const Snapshot before = state_of(work);
    link_to(work);
    {
        TDataBase db;
        EXPECT_TRUE(db.open_database(nullptr, linked.c_str()));
        link_to(first);
        EXPECT_TERROR(save_master(db), linked + ".jtx", FILE_REPLACED_TEXT);
        ASSERT_TRUE(db.database_is_open());
        EXPECT_EQ(snapshot(db), before);
        // The open database's journal is still refused as an output file;
        // the other's is not the open one's.
        EXPECT_TRUE(is_open_database_file((work + ".jnl").c_str()));
        EXPECT_FALSE(is_open_database_file((first + ".jnl").c_str()));
    }
    for (const char* ext : JOURNAL_EXTENSIONS) {
        EXPECT_EQ(dbtest::read_file(first + ext), other[ext]) << ext;
        EXPECT_EQ(dbtest::read_file(work + ext), own[ext]) << ext;
    }
    EXPECT_FALSE(std::ifstream(first + ".jnl").good());
    EXPECT_FALSE(std::ifstream(work + ".jnl").good());
}

TEST_F(StoppedWrites, AnOpenThatFailsAfterATakeBackSaysItTookItBack)
{
    const Snapshot before = stop_a_save_before_its_end();
    const std::string journal = S(TJournal::journal_path(work.c_str()));
    // A file the save did not touch is damaged meanwhile.
    std::vector<unsigned char> elements = dbtest::read_file(work + ".elm");
    std::vector<unsigned char> damaged = elements;
    damaged[0] ^= 0x20;
    dbtest::write_file(work + ".elm", damaged);
    seam.calls.clear();
    TDataBase db;
    EXPECT_TERROR(db.open_database(nullptr, work.c_str()), work + ".elm",
                  std::string("file is not a VELDRIX file") + TAKEN_BACK_BEFORE_FAILURE_TEXT);
    EXPECT_FALSE(std::ifstream(journal).good());
    // Mended, it opens as it was before the save, with nothing left to take
    // back.
    dbtest::write_file(work + ".elm", elements);
    seam.calls.clear();
    EXPECT_EQ(state_of(work), before);
    EXPECT_TRUE(seam.of_kind("message").empty());
}
