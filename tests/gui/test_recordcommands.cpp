// The record commands of the three editors without a window: a scripted
// seam answers the questions and pickers, a view made for the tests stands
// for the edit window (its buffer is what the user "typed").
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check.h"
#include "cnum.h"
#include "database.h"
#include "editor_test_db.h"
#include "keywords.h"
#include "recordcommands.h"
#include "recordkinds.h"
#include "scripted_seam.h"
#include "units.h"

namespace {

// Answers the product species picker from the same queues.
class CommandSeam : public ScriptedSeam
{
public:
    // Picks handed back by select_pmg in order; once the queue is empty, each call returns -1.
    std::deque<int> pmg_picks; // select_pmg; -1 when empty

    // Gives the caller a non-null dialog pointer without building a window. The choice itself
    // comes from the scripted queues when the commands ask for it.
    void make_select_dialog(SelectDialog*& dialog, QWidget*) override
    {
        dialog = reinterpret_cast<SelectDialog*>(&dummy);
    }
    int select_pmg(SelectPMGDialog*&, TPMGdata*, QWidget*, const char* prompt, int) override
    {
        // Logs the call under the kind "select_pmg" with its prompt, so a test can count these
        // calls with of_kind, then takes the next queued pick.
        record("select_pmg", gstring(prompt), gstring());
        return pop(pmg_picks, -1);
    }
    // Refreshes of the other editors are only logged; deleteListTakesThePickersOrder checks that
    // no "refresh_pmg" entry appears.
    void refresh_mst_editor(MstDialog*) override { record("refresh_mst", gstring(), gstring()); }
    void refresh_elm_editor(ElmDialog*) override { record("refresh_elm", gstring(), gstring()); }
    void refresh_pmg_editor(PMGDialog*) override { record("refresh_pmg", gstring(), gstring()); }

    // Collects the text of every logged call of one kind, in the order logged, so a whole sequence
    // of questions or messages can be compared with one vector.
    std::vector<std::string> texts(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const Call& c : of_kind(kind))
            out.push_back(c.text);
        return out;
    }

private:
    // Only its address is used, by make_select_dialog; the value is never read.
    int dummy = 0;
};

// The edit window as the commands see it: a buffer, a record number, a
// kind and a changed flag.
template <class File>
class TestView : public RecordView
{
public:
    using Rec = decltype(File::edit_rec);

    // The file the commands work on. show_record reads its edit_rec and store_record writes it
    // back, so the two move values between window and file only through edit_rec.
    File& file;
    // What the window shows. Tests change it through type, or directly when they stand for the
    // user switching kind or clearing a field.
    Rec buffer;
    // Stays -99 until show_record first runs, so a test can tell whether anything was shown.
    int number = -99;
    // Starts as the editor's default kind and is recomputed by show_record through kind_of. Tests
    // also set it directly to stand for the kind picked in the window.
    int kind;
    // Set by type and by set_modified, cleared by show_record. The ask-to-save tests read it to
    // see whether typed text is still marked as changed.
    bool modified = false;
    // Counters for show_record, refresh_all and update_info. Tests compare them to tell whether a
    // command got as far as refreshing.
    int shows = 0, refreshes = 0, infos = 0;
    bool others_save = true; // what the other editors' ask-to-save gives
    // Counts calls to ask_save_others, so the delete tests can see whether a delete went as far as
    // asking the other editors.
    int others_asked = 0;
    // Maps the record just loaded to the kind number the window shows, for example master_kind.
    std::function<int(const Rec&)> kind_of;

    TestView(File& file, int kind, std::function<int(const Rec&)> kind_of)
        : file(file), kind(kind), kind_of(kind_of)
    {
    }

    // An index of -2 stands for the file's current index; any other value, -1 included, is kept as
    // given. For example, with current 3, show_record(-2) sets number to 3.
    void show_record(int index) override
    {
        // Showing always copies the file's edit record, so a command must load edit_rec before it
        // shows.
        buffer = file.edit_rec;
        number = index == -2 ? file.current : index;
        // Picking a secondary master therefore switches the view to kind 5, as
        // opvAndChargeFollowTheKindShown expects after Show of NaOH.
        kind = kind_of(buffer);
        // Text just shown has nothing typed in it, so the changed mark is cleared, and the shows
        // counter moves.
        modified = false;
        ++shows;
    }
    void store_record() override
    {
        // The buffer holds values as the user typed them, in the user's units (GF -261.88 for a
        // stored -261880). mark_edit_user_units is called right after the copy so that the file's
        // units mark matches the values it now holds.
        file.edit_rec = buffer;
        file.mark_edit_user_units();
    }
    int shown_kind() const override { return kind; }
    int shown_number() const override { return number; }
    bool is_modified() const override { return modified; }
    void set_modified(bool m) override { modified = m; }
    // No real window exists; commands that need a parent get nullptr.
    QWidget* widget() override { return nullptr; }
    void update_info() override { ++infos; }
    void refresh_all() override { ++refreshes; }
    // Stands for the save question of the other open editors. It returns the scripted others_save
    // and counts each call.
    bool ask_save_others() override
    {
        ++others_asked;
        return others_save;
    }

    // The user types a record.
    void type(const std::function<void(Rec&)>& edit)
    {
        // The edit is applied before the mark is set, like keystrokes followed by the window's
        // change signal.
        edit(buffer);
        modified = true;
    }
};

int master_kind(const master_rec& r)
{
    // PS_FLAG 'S' gives 5 and anything else 1. These are the numbers the tests expect for a
    // secondary and a primary master shown.
    return r.PS_FLAG == 'S' ? 5 : 1;
}

int pmg_kind(const pmg_rec& r)
{
    // Product records carry their kind in the record itself, so K_PRODUCT, K_MINERAL and K_GAS
    // come back as stored.
    return r.kind;
}

using MasterView = TestView<TMaster>;
using PMGView = TestView<TPMGdata>;

// A kind, its view and the commands over them.
template <class Kind, class File>
struct Editor
{
    // Members are built in declaration order. kind is built from the file, then view, then cmd,
    // which takes both, so cmd must stay last.
    Kind kind;
    TestView<File> view;
    RecordCommands cmd;
    Editor(File& file, int shown, std::function<int(const decltype(File::edit_rec)&)> kind_of)
        : kind(file), view(file, shown, kind_of), cmd(kind, view)
    {
    }
};

struct MasterEditor : Editor<MasterKind, TMaster>
{
    // A master editor starts out showing kind 1 before any record is shown.
    explicit MasterEditor(TMaster& file) : Editor(file, 1, master_kind) {}
};

struct PMGEditor : Editor<PMGKind, TPMGdata>
{
    // A product editor starts out showing kind 2 before any record is shown.
    explicit PMGEditor(TPMGdata& file) : Editor(file, 2, pmg_kind) {}
};

struct ElementEditor : Editor<ElementKind, TElement>
{
    // Elements have a single kind, 0, whatever the record holds.
    explicit ElementEditor(TElement& file)
        : Editor(file, 0, [](const element_rec&) { return 0; })
    {
    }
};

// Na+ (GF -261.88 kJ) and a second master in a master editor that shows
// Na+, picked with Show.
struct NaShown
{
    // d must come before me, which is built on d.db.masters. view and cmd refer into me, so they
    // follow it.
    Db d;
    CommandSeam seam;
    MasterEditor me{d.db.masters};
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;

    // Na+ is stored at -261880 (joules) at index 0 and the second master at index 1. Pick 0 is
    // queued and Show run, so the window shows Na+ in the user's units.
    NaShown(const char* second, char ps, std::vector<const char*> terms, double gf)
    {
        d.add_master("Na+", 'P', {}, -261880.0);
        d.add_master(second, ps, terms, gf);
        seam.picks.push_back(0);
        cmd.Show();
    }
};

bool user_units(int edit_units)
{
    // True when the edit record's units code equals the code for the current global units setting.
    return edit_units == TMaster::units_code(global_units);
}

} // namespace

// Each private slot is one test function. A slot with a _data partner runs once per row that
// partner adds.
class TestRecordCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void askSaveGoesOnOnlyWhenNothingIsLost_data();
    void askSaveGoesOnOnlyWhenNothingIsLost();
    void typedValuesKeepTheirMarkWhileShown_data();
    void typedValuesKeepTheirMarkWhileShown();
    void editRecordIsInTheUsersUnitsAfterEveryCommand_data();
    void editRecordIsInTheUsersUnitsAfterEveryCommand();
    void opvAndChargeFollowTheKindShown();
    void newProductOverAStoredMineralIsRefused();
    void masterDeleteSaysWhatGoesWithIt();
    void masterUsedByOtherReactionsIsNotDeleted();
    void deleteWaitsForTheOtherEditors();
    void deleteListTakesThePickersOrder();
    void nextAndPreviousAtTheEdges();
    void newAsksByKind_data();
    void newAsksByKind();
    void calculateReportsByKind();
    void eraseAndCheck();
    void helpPageExamplesHold();
};

// ---- the ask-to-save step -----------------------------------------------------

void TestRecordCommands::askSaveGoesOnOnlyWhenNothingIsLost_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("charge"); // CHARGE entered: the check passes
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<int>("stored"); // masters in the file afterwards
    // Name in the window once Next has run.
    QTest::addColumn<QString>("shown");

    // Next goes from the edit record: nothing stored leads to the first
    // record, the saved record is the last one and stays.
    QTest::newRow("no: edits dropped, command goes on") << false << true << true << 1 << "Na+";
    // Typed is stored as the second, and last, record. Next from the last record stays on it, so
    // Typed is still shown.
    QTest::newRow("yes, saved: command goes on") << true << true << true << 2 << "Typed";
    // Without CHARGE the check refuses the save. Nothing is stored and Next stops on the new
    // record.
    QTest::newRow("yes, refused by the check: command stops")
        << true << false << false << 1 << "Typed";
}

void TestRecordCommands::askSaveGoesOnOnlyWhenNothingIsLost()
{
    QFETCH(bool, answer);
    QFETCH(bool, charge);
    QFETCH(bool, goesOn);
    QFETCH(int, stored);
    QFETCH(QString, shown);

    Db d;
    d.add_master("Na+");
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;

    // New gives an empty record, shown as number -1, which is then typed into.
    cmd.New();
    view.type([&](master_rec& r) {
        bounded_copy(r.NAME, NAME_LEN, "Typed");
        r.value(K_GF) = real_data_rec(1, -2.5);
        if (charge)
            r.value(K_CHARGE) = real_data_rec(1, 0.0);
    });
    // The only answer queued is for the save question that Next asks.
    seam.answers.push_back(answer);
    cmd.Next();

    QCOMPARE(d.db.masters.record_count(), stored);
    // A number still at -1 means the window stayed on the new record, that is, Next stopped.
    QCOMPARE(view.number != -1, goesOn);
    if (!goesOn) {
        // The typed values and the changed flag stay; the warning was shown.
        QVERIFY(view.modified);
        QCOMPARE(std::string(view.buffer.NAME), std::string("Typed"));
        QCOMPARE(view.buffer.value(K_GF).value, -2.5);
        // The refusal reaches the user as a message box with SAVE_REFUSED_TEXT, not as an
        // exception out of Next.
        QCOMPARE(seam.of_kind("message").back().number, 1);
        QCOMPARE(seam.of_kind("message").back().text, std::string(SAVE_REFUSED_TEXT));
    } else {
        QVERIFY(!view.modified);
    }
    QCOMPARE(QString::fromLatin1(view.buffer.NAME), shown);
    // All three rows must have been asked the same save question first.
    QCOMPARE(seam.of_kind("ask").back().text,
             std::string("Data record has been changed!\n Save changes?"));
}

void TestRecordCommands::typedValuesKeepTheirMarkWhileShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answers"); // y/n, in the order asked
    QTest::addColumn<bool>("kept");       // the typed GF still shown, marked as changed

    // Save declined (or not asked), and the window still shows the text
    // typed: the mark stays, so the next command or a close asks again.
    QTest::newRow("Show, pick cancelled") << "Show" << "n" << true;
    // CHARGE is cleared before this row runs, so the check refuses the calculation.
    QTest::newRow("Calculate, refused by the check") << "Calc refused" << "n" << true;
    QTest::newRow("Calculate, completed") << "Calc" << "n" << true;
    // "y" keeps everything but the calculated values. The typed GF has status 1, not 2, so it
    // survives.
    QTest::newRow("Erase, only calculated") << "Erase" << "y" << true;
    // Another record, or an empty one, in the text's place: no mark.
    QTest::newRow("Next") << "Next" << "n" << false;
    // Three answers: "no" to the save question, then "no" to both of the master New questions
    // (secondary, HKF).
    QTest::newRow("New") << "New" << "nnn" << false;
    QTest::newRow("Erase, everything") << "Erase" << "n" << false;
}

void TestRecordCommands::typedValuesKeepTheirMarkWhileShown()
{
    QFETCH(QString, command);
    QFETCH(QString, answers);
    QFETCH(bool, kept);

    // The window shows Na+; K+ is only there as a second record to move to.
    NaShown na("K+", 'P', {}, -282460.0);
    MasterView& view = na.view;
    RecordCommands& cmd = na.cmd;
    view.type([&](master_rec& r) {
        r.value(K_GF) = real_data_rec(1, -2.5);
        if (command == "Calc refused")
            r.value(K_CHARGE) = real_data_rec();
    });
    // Each 'y' becomes true and anything else false, queued in the order the questions come.
    for (QChar a : answers)
        na.seam.answers.push_back(a == QLatin1Char('y'));

    // Show has no pick queued: cancelled.
    const std::map<QString, void (RecordCommands::*)()> commands = {
        {"Show", &RecordCommands::Show}, {"Next", &RecordCommands::Next},
        {"New", &RecordCommands::New},   {"Erase", &RecordCommands::Erase},
        {"Calc", &RecordCommands::Calc}, {"Calc refused", &RecordCommands::Calc}};
    (cmd.*commands.at(command))();

    // kept means both that the mark stays and that the typed GF, status 1 and value -2.5, is still
    // in the buffer.
    QCOMPARE(view.modified, kept);
    QCOMPARE(view.buffer.value(K_GF).status == 1 && view.buffer.value(K_GF).value == -2.5, kept);
    // No row saves anything, so the stored Na+ still holds -261880 in joules.
    QCOMPARE(na.d.stored_master(0).value(K_GF).value, -261880.0);
}

// ---- units of the edit record -------------------------------------------------

void TestRecordCommands::editRecordIsInTheUsersUnitsAfterEveryCommand_data()
{
    QTest::addColumn<QString>("command");
    // Each name is both the row label and the command string that the test body matches on.
    for (const char* c : {"Save", "Check", "Calc stopped by the check", "Delete of no record",
                          "Prev on a new record", "Erase", "OPV"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestRecordCommands::editRecordIsInTheUsersUnitsAfterEveryCommand()
{
    QFETCH(QString, command);
    // NaOH is a secondary master whose reaction uses Na+, so the calculation commands have
    // something to work with.
    NaShown na("NaOH", 'S', {"Na+"}, -1000.0);
    Db& d = na.d;
    CommandSeam& seam = na.seam;
    MasterView& view = na.view;
    RecordCommands& cmd = na.cmd;
    // The stored -261880 shows as -261.88, a factor of 1000, before any command runs.
    QCOMPARE(view.buffer.value(K_GF).value, -261.88);

    if (command == "Calc stopped by the check")
        view.type([](master_rec& r) { r.value(K_CHARGE) = real_data_rec(); });
    // "Unknown" is a name not in the file, so Delete finds no record to delete.
    if (command == "Delete of no record" || command == "Prev on a new record")
        view.type([](master_rec& r) { bounded_copy(r.NAME, NAME_LEN, "Unknown"); });
    // Prev then has no changed text to ask about and moves straight on.
    if (command == "Prev on a new record")
        view.modified = false;
    // One answer is queued: true only for Erase, where yes keeps everything but the calculated
    // values. Any other command that asks gets false.
    seam.answers.push_back(command == "Erase"); // Erase: only calculated values
    // Several of these commands throw TError, for example Delete of a name not stored. The check
    // after the block holds whether or not one was thrown.
    try {
        if (command == "Save")
            QVERIFY(cmd.Save());
        else if (command == "Check")
            cmd.Check();
        else if (command == "Calc stopped by the check")
            cmd.Calc();
        else if (command == "Delete of no record")
            cmd.Delete();
        else if (command == "Prev on a new record") {
            d.db.masters.edit_rec = view.buffer; // as Save or Check leave it
            cmd.Prev();
        } else if (command == "Erase")
            cmd.Erase();
        else
            cmd.CalcSum(true);
    } catch (TError&) {
        // Shown by the caller; the units are what matters here.
    }
    // Whatever path the command took, the file's edit record ends in the user's units, GF -261.88,
    // not -261880.
    QVERIFY(user_units(d.db.masters.edit_units));
    QCOMPARE(d.db.masters.edit_rec.value(K_GF).value, -261.88);
    // The stored record is in joules whatever happened.
    QCOMPARE(d.stored_master(0).value(K_GF).value, -261880.0);
}

// ---- OPV and CHARGE -----------------------------------------------------------

void TestRecordCommands::opvAndChargeFollowTheKindShown()
{
    Db d;
    d.add_master("Na+", 'P', {}, -1000.0, 1.0);
    d.add_master("OH-", 'P', {}, -1000.0, -2.0);
    d.add_master("NaOH", 'S', {"Na+", "OH-"});
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;

    // Index 2 is NaOH, a secondary master, so the window switches to kind 5.
    seam.picks.push_back(2);
    cmd.Show();
    QCOMPARE(view.kind, 5);
    // Another operation loads a primary master into the edit record.
    d.db.masters.get_mst_record(0);
    // true asks for OPV and false for CHARGE. Both messages are captioned with the record shown,
    // NaOH, even though the edit record now holds Na+.
    cmd.CalcSum(true);
    cmd.CalcSum(false);
    QCOMPARE(seam.texts("message"),
             (std::vector<std::string>{"Calculated OPV = -1", "Calculated CHARGE = 2"}));
    QCOMPARE(seam.of_kind("message").front().caption, std::string("NaOH"));

    // A primary master shown: nothing at all, whatever the edit record holds.
    seam.calls.clear();
    seam.picks.push_back(0);
    cmd.Show();
    // The edit record now holds the secondary NaOH, yet with a primary master shown CalcSum
    // reports nothing.
    d.db.masters.get_mst_record(2);
    cmd.CalcSum(true);
    QVERIFY(seam.of_kind("message").empty());
}

// ---- saving a product species -------------------------------------------------

void TestRecordCommands::newProductOverAStoredMineralIsRefused()
{
    Db d;
    d.add_master("Na+");
    d.add_pmg("Halite", K_MINERAL, {"Na+"});
    CommandSeam seam;
    PMGEditor pe(d.db.products);
    PMGView& view = pe.view;
    RecordCommands& cmd = pe.cmd;

    // The kind picker's first entry gives a product, as the next check on view.kind shows.
    seam.picks.push_back(0); // Product
    cmd.New();
    QCOMPARE(view.kind, int(K_PRODUCT));
    view.type([](pmg_rec& r) { Db::fill_pmg(r, "Halite", K_PRODUCT, {"Na+"}); });
    try {
        // A product named like a stored mineral throws; the exception's context is the record
        // name.
        cmd.Save();
        QFAIL("saved over a mineral");
    } catch (TError& e) {
        QCOMPARE(std::string(e.context.CStr()), std::string("Halite"));
        QCOMPARE(std::string(e.message.CStr()),
                 std::string("A mineral of this name is stored in the database:\n"
                             "the product species is not saved."));
    }
    // The refusal keeps the typed text marked. The file still holds exactly one mineral and no
    // products, and the stored Halite is still a mineral.
    QVERIFY(view.modified);
    QCOMPARE(d.db.products.minerals.Count(), 1);
    QCOMPARE(d.db.products.products.Count(), 0);
    d.db.products.get_pmg_record(0);
    QCOMPARE(d.db.products.edit_rec.kind, int(K_MINERAL));

    // Asked to save before Next, the refusal stops Next too.
    view.buffer.kind = K_PRODUCT;
    view.kind = K_PRODUCT;
    view.number = -1;
    // "Yes" to saving hits the same refusal. Next stays on -1, and the error comes out as a
    // message box captioned Halite.
    seam.answers.push_back(true);
    cmd.Next();
    QCOMPARE(view.number, -1);
    QVERIFY(view.modified);
    QCOMPARE(seam.of_kind("message").back().caption, std::string("Halite"));

    // The same kind is rewritten in place.
    view.type([](pmg_rec& r) {
        Db::fill_pmg(r, "Halite", K_MINERAL, {"Na+"});
        r.value(K_LGK25) = real_data_rec(1, 2.5);
    });
    view.kind = K_MINERAL;
    QVERIFY(cmd.Save());
    d.db.products.get_pmg_record(0);
    QCOMPARE(d.db.products.edit_rec.value(K_LGK25).value, 2.5);
}

// ---- deleting -----------------------------------------------------------------

void TestRecordCommands::masterDeleteSaysWhatGoesWithIt()
{
    Db d;
    d.add_master("Na+");
    d.add_master("Cl-");
    d.add_pmg("NaCl", K_MINERAL, {"Na+", "Cl-"});
    d.add_pmg("NaOH", K_PRODUCT, {"Na+"});
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;

    // One Delete per case: the index picked with Show, the answer to the question, the exact
    // question expected and the product species names left afterwards.
    struct Case
    {
        int pick;
        bool answer;
        const char* question;
        std::vector<std::string> left;
    } cases[] = {
        {1, false,
         "Delete master species Cl-?\nThis also deletes the 1 product species, mineral or gas "
         "record(s) whose reaction uses it.",
         {"NaCl", "NaOH"}},
        {0, true,
         "Delete master species Na+?\nThis also deletes the 2 product species, mineral or gas "
         "record(s) whose reaction uses it.",
         {}},
        {0, false, "Delete master species Cl-?", {}},
    };
    for (const Case& c : cases) {
        // Calls are cleared so that each case counts only its own question.
        seam.calls.clear();
        seam.picks.push_back(c.pick);
        cmd.Show();
        seam.answers.push_back(c.answer);
        cmd.Delete();
        const auto asks = seam.of_kind("ask");
        QCOMPARE(int(asks.size()), 1);
        QCOMPARE(asks[0].caption, std::string("Delete command"));
        QCOMPARE(asks[0].text, std::string(c.question));
        // The delete question defaults to no.
        QVERIFY(asks[0].default_no);
        // Case 1 declines, so nothing goes. Case 2 deletes Na+ and both of its products. In case
        // 3, index 0 is Cl-, since Na+ is gone and the indexes have shifted; no product uses it,
        // so the question has no extra line.
        QCOMPARE(d.pmg_names(), c.left);
    }
    // Only the Na+ delete went through, hence one master left and exactly one refresh and one info
    // update.
    QCOMPARE(d.db.masters.record_count(), 1);
    QCOMPARE(view.refreshes, 1);
    QCOMPARE(view.infos, 1);

    // A record that is not in the file.
    view.type([](master_rec& r) { bounded_copy(r.NAME, NAME_LEN, "Gone"); });
    try {
        cmd.Delete();
        QFAIL("deleted a record that does not exist");
    } catch (TError& e) {
        QCOMPARE(std::string(e.context.CStr()), std::string("Gone"));
        QCOMPARE(std::string(e.message.CStr()), std::string("Record does not exist in the database"));
    }
}

void TestRecordCommands::masterUsedByOtherReactionsIsNotDeleted()
{
    Db d;
    d.add_master("CO3-2");
    d.add_master("H+");
    // HCO3- uses CO3-2 and H+, and H2CO3 uses HCO3- and H+; Calcite is a mineral built on CO3-2.
    d.add_master("HCO3-", 'S', {"CO3-2", "H+"});
    d.add_master("H2CO3", 'S', {"HCO3-", "H+"});
    d.add_pmg("Calcite", K_MINERAL, {"CO3-2"});
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;
    const std::string head = "Master species used in the reactions of other master species "
                             "cannot be deleted; delete those or change their reactions first.";

    // Refused before the question, before the other editors are asked and
    // before anything goes: Delete on the record shown, Delete List on the
    // records picked.
    struct Case
    {
        bool list;
        std::vector<int> picked;
        std::string lines;
    } cases[] = {
        {false, {0}, "\nCO3-2 is used by HCO3-"},
        {false, {1}, "\nH+ is used by HCO3-, H2CO3"},
        {true, {0, 3}, "\nCO3-2 is used by HCO3-"},
        {true, {0, 1, 2}, "\nCO3-2 is used by HCO3-\nH+ is used by HCO3-, H2CO3"
                          "\nHCO3- is used by H2CO3"},
    };
    for (const Case& c : cases) {
        if (c.list) {
            seam.many_picks.push_back(c.picked);
        } else {
            seam.picks.push_back(c.picked[0]);
            cmd.Show();
        }
        // Cleared after Show, so the checks below see only the delete's own calls.
        seam.calls.clear();
        try {
            c.list ? cmd.DeleteList() : cmd.Delete();
            QFAIL("deleted a master species that reactions use");
        } catch (TError& e) {
            QCOMPARE(std::string(e.context.CStr()), std::string("Delete command"));
            QCOMPARE(std::string(e.message.CStr()), head + c.lines);
        }
        // A refusal comes before the question, before the other editors are asked and before
        // anything is removed or refreshed.
        QVERIFY(seam.of_kind("ask").empty());
        QCOMPARE(view.others_asked, 0);
        QCOMPARE(d.db.masters.record_count(), 4);
        QCOMPARE(d.pmg_names(), std::vector<std::string>{"Calcite"});
        QCOMPARE(view.refreshes, 0);
    }

    // One that no reaction uses goes, with the species made from it.
    seam.picks.push_back(3);
    cmd.Show();
    seam.answers.push_back(true);
    cmd.Delete();
    QCOMPARE(d.db.masters.record_count(), 3);
    // Order matters. After H2CO3 is gone, index 2 is HCO3-, which nothing uses any more. After
    // that, index 0 is CO3-2, and Calcite goes with it, leaving H+ alone.
    for (int picked : {2, 0}) {
        seam.many_picks.push_back({picked});
        seam.answers.push_back(true);
        cmd.DeleteList();
    }
    QCOMPARE(d.db.masters.record_count(), 1);
    QVERIFY(d.pmg_names().empty());
}

void TestRecordCommands::deleteWaitsForTheOtherEditors()
{
    Db d;
    d.add_master("Na+");
    d.add_pmg("NaOH", K_PRODUCT, {"Na+"});
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;
    seam.picks.push_back(0);
    cmd.Show();

    // Another editor's save was refused: nothing is deleted.
    view.others_save = false;
    seam.answers.push_back(true);
    cmd.Delete();
    QCOMPARE(view.others_asked, 1);
    QCOMPARE(d.db.masters.record_count(), 1);
    QCOMPARE(view.refreshes, 0);
    // The same for a list; declined, nothing goes and nobody is asked.
    seam.many_picks.push_back({0});
    // Declined: the list delete stops before the other editors are asked, so the count stays at 1.
    seam.answers.push_back(false);
    cmd.DeleteList();
    QCOMPARE(view.others_asked, 1);
    seam.many_picks.push_back({0});
    seam.answers.push_back(true);
    // Accepted: the other editors are asked, refuse, and the master stays.
    cmd.DeleteList();
    QCOMPARE(view.others_asked, 2);
    QCOMPARE(d.db.masters.record_count(), 1);
    QCOMPARE(view.refreshes, 0);

    // Answered "no" to the delete question, nobody is asked.
    view.others_save = true;
    // "No" to the delete question means the other editors are never asked.
    seam.answers.push_back(false);
    cmd.Delete();
    QCOMPARE(view.others_asked, 2);
    seam.answers.push_back(true);
    cmd.Delete();
    QCOMPARE(view.others_asked, 3);
    // Na+ goes, and so does NaOH, whose reaction uses it.
    QCOMPARE(d.db.masters.record_count(), 0);
    QCOMPARE(d.db.products.record_count(), 0);

    // The element and product editors refresh only themselves and ask no one.
    d.add_master("K+");
    d.add_pmg("KOH", K_PRODUCT, {"K+"});
    PMGEditor pe(d.db.products);
    PMGView& pview = pe.view;
    RecordCommands& pcmd = pe.cmd;
    // The product editor's Show takes its pick from pmg_picks, not from picks.
    seam.pmg_picks.push_back(0);
    pcmd.Show();
    seam.answers.push_back(true);
    pcmd.Delete();
    QCOMPARE(pview.others_asked, 0);
    QCOMPARE(pview.refreshes, 0);
    QCOMPARE(d.db.products.record_count(), 0);
}

void TestRecordCommands::deleteListTakesThePickersOrder()
{
    Db d;
    d.add_master("M");
    const char* names[] = {"P0", "M1", "P2", "G3", "M4", "P5", "G6"};
    const int kinds[] = {K_PRODUCT, K_MINERAL, K_PRODUCT, K_GAS, K_MINERAL, K_PRODUCT, K_GAS};
    for (int k = 0; k < 7; ++k)
        d.add_pmg(names[k], kinds[k], {"M"});
    CommandSeam seam;
    PMGEditor pe(d.db.products);
    PMGView& view = pe.view;
    RecordCommands& cmd = pe.cmd;

    // Picked in the picker's order: products, then minerals, then gases.
    seam.many_picks.push_back({5, 2, 4, 1, 6});
    // Answers: P5 yes, P2 no, M4 yes, M1 yes, G6 yes, leaving P0, P2 and G3.
    for (bool a : {true, false, true, true, true})
        seam.answers.push_back(a);
    cmd.DeleteList();
    QCOMPARE(seam.texts("ask"),
             (std::vector<std::string>{"Delete product species P5?", "Delete product species P2?",
                                       "Delete product species M4?", "Delete product species M1?",
                                       "Delete product species G6?"}));
    QCOMPARE(d.pmg_names(), (std::vector<std::string>{"P0", "P2", "G3"}));
    QCOMPARE(seam.of_kind("refresh_pmg").size(), size_t(0)); // no editor exists yet
    // One list delete gives one update of the counts, however many records it removes.
    QCOMPARE(view.infos, 1);

    // Nothing picked: no question, the counts are still refreshed.
    seam.calls.clear();
    // many_picks is empty here, so nothing is picked.
    cmd.DeleteList();
    QVERIFY(seam.of_kind("ask").empty());
    QCOMPARE(view.infos, 2);
}

// ---- moving through the file --------------------------------------------------

void TestRecordCommands::nextAndPreviousAtTheEdges()
{
    Db d;
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;

    // An empty file: the file refuses the position.
    for (auto step : {&RecordCommands::Next, &RecordCommands::Prev}) {
        try {
            (cmd.*step)();
            QFAIL("moved in an empty file");
        } catch (TError& e) {
            QCOMPARE(std::string(e.context.CStr()), std::string("read_veld_file"));
        }
    }
    d.add_master("A");
    d.add_master("B");
    d.add_master("C");
    cmd.New();
    QCOMPARE(view.number, -1);
    // From a new record (-1), Next goes to index 0.
    cmd.Next(); // a new record leads to the first
    QCOMPARE(view.number, 0);
    cmd.Prev(); // the first stays
    QCOMPARE(view.number, 0);
    cmd.Next();
    cmd.Next();
    // With three records, the third Next from index 0 finds nothing past index 2 and stays there.
    cmd.Next(); // the last stays
    QCOMPARE(view.number, 2);
    QCOMPARE(std::string(view.buffer.NAME), std::string("C"));
    cmd.New();
    try {
        // Prev from a new record throws "bad index" instead of moving to the last record.
        cmd.Prev();
        QFAIL("Prev from a new record");
    } catch (TError& e) {
        QCOMPARE(std::string(e.message.CStr()), std::string("bad index"));
    }
    QCOMPARE(view.number, -1); // the window keeps what it showed
}

// ---- New ----------------------------------------------------------------------

void TestRecordCommands::newAsksByKind_data()
{
    QTest::addColumn<int>("pick");        // kind picker: -1 cancelled
    QTest::addColumn<bool>("hkf");        // answer to the HKF question
    QTest::addColumn<int>("kind");
    QTest::addColumn<char>("flag");
    QTest::addColumn<int>("questions");

    // Only a product asks the HKF question, and its answer sets HKF_FLAG to 'Y' or 'N'.
    QTest::newRow("product with HKF") << 0 << true << int(K_PRODUCT) << 'Y' << 1;
    QTest::newRow("product without") << 0 << false << int(K_PRODUCT) << 'N' << 1;
    // Minerals and gases ask nothing and get 'N', whatever answer is queued.
    QTest::newRow("mineral") << 1 << true << int(K_MINERAL) << 'N' << 0;
    QTest::newRow("gas") << 2 << true << int(K_GAS) << 'N' << 0;
    // A cancelled kind picker falls back to a product, so the HKF question is still asked and the
    // queued yes gives 'Y'.
    QTest::newRow("cancelled: a product") << -1 << true << int(K_PRODUCT) << 'Y' << 1;
}

void TestRecordCommands::newAsksByKind()
{
    QFETCH(int, pick);
    QFETCH(bool, hkf);
    QFETCH(int, kind);
    QFETCH(char, flag);
    QFETCH(int, questions);

    Db d;
    CommandSeam seam;
    PMGEditor pe(d.db.products);
    PMGView& view = pe.view;
    RecordCommands& cmd = pe.cmd;
    // This pick is for the kind picker, so it goes to picks, not to pmg_picks.
    seam.picks.push_back(pick);
    seam.answers.push_back(hkf);
    cmd.New();
    QCOMPARE(view.number, -1);
    QCOMPARE(view.kind, kind);
    QCOMPARE(view.buffer.HKF_FLAG, flag);
    QCOMPARE(int(seam.of_kind("ask").size()), questions);
    if (questions)
        QCOMPARE(seam.of_kind("ask")[0].caption, std::string("Product"));
    QCOMPARE(seam.of_kind("select")[0].caption, std::string("Please, Select type of new record"));
    // New only prepares the window; nothing reaches the file.
    QCOMPARE(d.db.products.record_count(), 0);

    // The master editor asks two questions, both captioned "Master".
    seam.calls.clear();
    MasterEditor me(d.db.masters);
    MasterView& mview = me.view;
    RecordCommands& mcmd = me.cmd;
    // First answer: yes to creating a secondary master, which gives kind 5. Second answer: the HKF
    // question.
    seam.answers.push_back(true);
    seam.answers.push_back(hkf);
    mcmd.New();
    QCOMPARE(mview.kind, 5);
    QCOMPARE(mview.buffer.HKF_FLAG, hkf ? 'Y' : 'N');
    QCOMPARE(seam.texts("ask"), (std::vector<std::string>{"Creating Secondary master species?",
                                                          "Use HKF EOS coefficients?"}));
}

// ---- Calculate, Erase, Check --------------------------------------------------

void TestRecordCommands::calculateReportsByKind()
{
    Db d;
    d.add_master("Na+", 'P', {}, -261880.0);
    d.add_master("NaX", 'S', {"Na+"});
    d.add_pmg("NaP", K_GAS, {"Na+"});
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;

    seam.picks.push_back(0);
    cmd.Show();
    // A primary master shown: Calc shows no message and the window stays on index 0.
    cmd.Calc(); // a primary master: no box
    QVERIFY(seam.of_kind("message").empty());
    QCOMPARE(view.number, 0);

    seam.picks.push_back(1);
    cmd.Show();
    // A secondary master gives one box, captioned with its name, that names the calculate type
    // used.
    cmd.Calc();
    QCOMPARE(int(seam.of_kind("message").size()), 1);
    QCOMPARE(seam.of_kind("message")[0].caption, std::string("NaX"));
    QVERIFY(seam.of_kind("message")[0].text.find("calculate type # ") != std::string::npos);

    seam.calls.clear();
    PMGEditor pe(d.db.products);
    RecordCommands& pcmd = pe.cmd;
    seam.pmg_picks.push_back(0);
    pcmd.Show();
    // The text must match exactly, with the file's own calc_type filled in.
    pcmd.Calc(); // every kind ends with the box, gases too
    QCOMPARE(int(seam.of_kind("message").size()), 1);
    QCOMPARE(seam.of_kind("message")[0].text,
             std::string(c_format("Calculation performed using calculate type # %d",
                                  d.db.products.calc_type)
                             .CStr()));
    // After a completion through the master file, its edit record is in the
    // user's units too.
    QVERIFY(user_units(d.db.masters.edit_units));
}

void TestRecordCommands::eraseAndCheck()
{
    Db d;
    d.add_master("NaX", 'P');
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;
    seam.picks.push_back(0);
    cmd.Show();

    cmd.Check();
    // Check on a master that passes shows one message box with this text.
    QCOMPARE(seam.of_kind("message").back().text,
             std::string("VMaster check data\nData checks out OK"));

    // Status 2 marks HF as a calculated value, 7.0.
    view.buffer.value(K_HF) = real_data_rec(2, 7.0);
    seam.answers.push_back(true); // only calculated values
    cmd.Erase();
    // Erase with yes clears only the calculated HF; GF keeps its stored value.
    QCOMPARE(view.buffer.value(K_HF).status, 0);
    QCOMPARE(view.buffer.value(K_GF).value, -1.0);
    seam.answers.push_back(false); // everything
    // Erase with no clears everything, name included, but the window stays on index 0.
    cmd.Erase();
    QCOMPARE(view.buffer.NAME[0], '\0');
    QCOMPARE(view.buffer.value(K_GF).status, 0);
    QCOMPARE(view.number, 0); // under the current index
    QCOMPARE(seam.of_kind("ask").back().caption, std::string("ERASE command"));

    // Element editor: Check always passes.
    ElementEditor ee(d.db.elements);
    TestView<TElement>& eview = ee.view;
    RecordCommands& ecmd = ee.cmd;
    // An element is typed from New and saved, then checked.
    ecmd.New();
    eview.type([](element_rec& r) { bounded_copy(r.NAME, NAME_LEN, "Sodium"); });
    QVERIFY(ecmd.Save());
    QCOMPARE(d.db.elements.record_count(), 1);
    ecmd.Check();
    QCOMPARE(seam.of_kind("message").back().text,
             std::string("Element check data\nData checks out OK"));
}

// ---- the worked examples of the help pages ------------------------------------

namespace {

// The path is relative to the working directory. A page that cannot be opened gives an empty
// string, so the find checks below fail instead of throwing.
std::string page(const char* name)
{
    QFile f(QStringLiteral("doc/html/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    return f.readAll().toStdString();
}

std::string rounded(double v, int decimals)
{
    // Rounds through printf formatting; for example, 57.0848 with 3 decimals gives "57.085".
    return c_format("%.*f", decimals, v).CStr();
}

} // namespace

void TestRecordCommands::helpPageExamplesHold()
{
    Db d;
    CommandSeam seam;
    MasterEditor me(d.db.masters);
    MasterView& view = me.view;
    RecordCommands& cmd = me.cmd;

    // Elements Ca, O and H.
    ElementEditor ee(d.db.elements);
    TestView<TElement>& eview = ee.view;
    RecordCommands& ecmd = ee.cmd;
    struct Elm
    {
        const char* name;
        const char* symbol;
        double no, mass, valence;
    } elements[] = {{"Calcium", "Ca", 20, 40.078, 2}, {"Oxygen", "O", 8, 15.999, -2},
                    {"Hydrogen", "H", 1, 1.008, 1}};
    for (const Elm& e : elements) {
        ecmd.New();
        eview.type([&](element_rec& r) {
            bounded_copy(r.NAME, NAME_LEN, e.name);
            bounded_copy(r.SYMBOL, SYMBOL_LEN, e.symbol);
            *r.value(K_ATOMIC_NO) = real_data_rec(1, e.no);
            *r.value(K_ATOMIC_MASS) = real_data_rec(1, e.mass);
            *r.value(K_VALENCE) = real_data_rec(1, e.valence);
        });
        QVERIFY(ecmd.Save());
    }

    // The three primary masters, typed in kJ.
    struct Mst
    {
        const char* name;
        double charge, gf, hf;
    } masters[] = {{"Ca+2", 2, -552.8, -543.0}, {"H2O", 0, -237.18, -285.83}, {"H+", 1, 0, 0}};
    for (const Mst& m : masters) {
        // Two answers for each master New: not secondary, and no HKF coefficients.
        seam.answers.push_back(false);
        seam.answers.push_back(false);
        cmd.New();
        view.type([&](master_rec& r) {
            bounded_copy(r.NAME, NAME_LEN, m.name);
            r.value(K_CHARGE) = real_data_rec(1, m.charge);
            r.value(K_GF) = real_data_rec(1, m.gf);
            r.value(K_HF) = real_data_rec(1, m.hf);
        });
        cmd.Calc();
        if (std::strcmp(m.name, "Ca+2") == 0) {
            QCOMPARE(view.buffer.value(K_SF).status, 2);
            // The calculated SF of Ca+2 matches (HF - GF) / 298.15 = (-543.0 + 552.8) kJ / 298.15
            // K = 32.87 J/K, and its status of 2 marks it as calculated.
            QCOMPARE(rounded(view.buffer.value(K_SF).value, 2), std::string("32.87"));
        }
        QVERIFY(cmd.Save());
    }
    QCOMPARE(d.db.masters.record_count(), 3);

    // The product species CaOH+ from LGK25 alone.
    PMGEditor pe(d.db.products);
    PMGView& pview = pe.view;
    RecordCommands& pcmd = pe.cmd;
    seam.picks.push_back(0);
    // Kind pick 0 gives a product, and "no" to the HKF question.
    seam.answers.push_back(false);
    pcmd.New();
    pview.type([](pmg_rec& r) {
        bounded_copy(r.NAME, NAME_LEN, "CaOH+");
        bounded_copy(r.COMPOSITION, FORMULA_LEN, "CaOH+");
        r.value(K_CHARGE) = real_data_rec(1, 1);
        r.value(K_LGK25) = real_data_rec(1, -12.78);
        // The reaction is Ca+2 + H2O - H+, with coefficients 1, 1 and -1 over the three primary
        // masters stored above.
        r.STOICH.count = 3;
        const char* names[] = {"Ca+2", "H2O", "H+"};
        const double coef[] = {1, 1, -1};
        for (int k = 0; k < 3; ++k) {
            bounded_copy(r.STOICH.name[k], NAME_LEN, names[k]);
            r.STOICH.coef[k] = coef[k];
        }
    });
    seam.calls.clear();
    pcmd.Calc();
    QCOMPARE(d.db.products.calc_type, 18);
    QCOMPARE(seam.of_kind("message").back().text,
             std::string("Calculation performed using calculate type # 18"));
    // The expected numbers agree with the arithmetic. 5.708 kJ (RT ln 10 at 298.15 K) × 12.78 ≈
    // 72.95 kJ, the negative of RT ln 10 times LGK25 -12.78. Then -552.8 - 237.18 - 0 + 72.95 =
    // -717.03.
    QCOMPARE(rounded(pview.buffer.value(K_DGR).value, 2), std::string("72.95"));
    QCOMPARE(rounded(pview.buffer.value(K_GF).value, 2), std::string("-717.03"));
    QCOMPARE(pview.buffer.value(K_GF).status, 2);
    QCOMPARE(rounded(pview.buffer.value(K_GFW).value, 3), std::string("57.085"));
    QCOMPARE(pview.buffer.value(K_CHARGE).value, 1.0);

    // The pages say the same numbers.
    const std::string mastersp = page("mastersp.html");
    const std::string productsp = page("productsp.html");
    const std::string elements_page = page("elements.html");
    // The help pages must show the same rounded numbers in bold, so the pages and the code cannot
    // drift apart unnoticed.
    QVERIFY(mastersp.find("<b>32.87</b>") != std::string::npos);
    QVERIFY(productsp.find("<b>72.95</b>") != std::string::npos);
    QVERIFY(productsp.find("<b>-717.03</b>") != std::string::npos);
    QVERIFY(productsp.find("calculate type # 18") != std::string::npos);
    QVERIFY(elements_page.find("<b>57.085</b>") != std::string::npos);
}

QTEST_MAIN(TestRecordCommands)
#include "test_recordcommands.moc"
