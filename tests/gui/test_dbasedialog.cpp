// The database manager driven through its menus: file names and answers
// come from a scripted seam, the manager itself is the real window.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backup.h"
#include "database.h"
#include "dbasedialog.h"
#include "dialogs.h"
#include "gui_test_seam.h"
#include "gui_test_util.h"
#include "helpwin.h"
#include "share_rules.h"
#include "systemdialog.h"
#include "units.h"
#include "veldrix.h"
#include "window_seam.h"

namespace {

// The database manager is the real window.
class ManagerSeam : public AnsweringSeam
{
public:
    // This is the only override: it builds and shows the real manager window, while file names,
    // answers and every other box still come from the scripted AnsweringSeam.
    void show_dbase_dialog(DBaseDialog*& dialog, TDataBase* base, QWidget* parent) override
    {
        show_database_manager(dialog, base, parent);
    }
};

// Makes the three record files believe their editors are open, so that a
// refresh shows in the seam's calls (the scripted seam only records the
// pointer, it never follows it).
class OpenEditors
{
public:
    // The three global record files are pointed at the address of a local char, so the manager
    // takes their editors as open and sends a refresh through the seam.
    OpenEditors()
    {
        master_file->editor = reinterpret_cast<MstDialog*>(&marker);
        element_file->editor = reinterpret_cast<ElmDialog*>(&marker);
        pmg_file->editor = reinterpret_cast<PMGDialog*>(&marker);
    }
    // Resets all three editor pointers to null, so later code never sees the marker's address once
    // this object is gone.
    ~OpenEditors()
    {
        master_file->editor = nullptr;
        element_file->editor = nullptr;
        pmg_file->editor = nullptr;
    }
    // Copies are refused: the marker's address would differ between copies, and each destructor
    // clears the same global pointers.
    OpenEditors(const OpenEditors&) = delete;
    OpenEditors& operator=(const OpenEditors&) = delete;

private:
    // Only its address is used; nothing reads its value.
    char marker = 0;
};

// The refreshes of open editors the seam saw, in order.
std::string refreshes(const ManagerSeam& seam)
{
    // Keeps the calls whose kind starts with "refresh_" (rfind at position 0 is a prefix test) and
    // drops that 8-character prefix; for example, refresh_elm, refresh_mst and refresh_pmg give
    // "elm mst pmg ", with a trailing space after each name.
    std::string out;
    for (const auto& c : seam.calls)
        if (c.kind.rfind("refresh_", 0) == 0)
            out += c.kind.substr(8) + " ";
    return out;
}



// A backup of 42 records as the writer lays it out in kilojoules: 8
// elements, 12 primary and 4 secondary masters, 10 product species, 5
// minerals and 3 gases.
std::string sample_backup()
{
    // The text must match the writer's output byte for byte, because
    // read_and_write_backup_round_trip compares the written file with this string as a whole.
    std::string t = "UNITS JOULES KILO\n\n";
    // Each row holds the record name, the chemical symbol and the atomic number.
    const char* elements[8][3] = {{"Hydrogen", "H", "1"},   {"Oxygen", "O", "8"},
                                  {"Carbon", "C", "6"},     {"Sodium", "Na", "11"},
                                  {"Chlorine", "Cl", "17"}, {"Calcium", "Ca", "20"},
                                  {"Sulfur", "S", "16"},    {"Magnesium", "Mg", "12"}};
    for (auto& e : elements) {
        t += std::string("ELEMENT  ") + e[0] + "\n";
        t += std::string("     SYMBOL  ") + e[1] + "\n";
        t += std::string("     ATOMIC_NO ") + e[2] + "\n";
        t += "ENDDATA\n\n";
    }
    // Each row holds the master's name, its composition and its charge; O2(aq) is the only one
    // whose composition differs from its name.
    const char* primaries[12][3] = {
        {"H+", "H+", "1"},       {"H2O", "H2O", "0"},     {"Na+", "Na+", "1"},
        {"Cl-", "Cl-", "-1"},    {"Ca+2", "Ca+2", "2"},   {"Mg+2", "Mg+2", "2"},
        {"CO3-2", "CO3-2", "-2"}, {"SO4-2", "SO4-2", "-2"}, {"e-", "e-", "-1"},
        {"O2(aq)", "O2", "0"},    {"HS-", "HS-", "-1"},    {"K+", "K+", "1"}};
    int n = 0;
    for (auto& p : primaries) {
        t += std::string("MASTER  ") + p[0] + "\n";
        t += "     PS_FLAG  P\n";
        t += std::string("     COMPOSITION  ") + p[1] + "\n";
        t += std::string("     CHARGE ") + p[2] + "\n";
        // The free energy falls by 10 per record: n = 0 gives "-100.5", n = 1 gives "-110.5" and n
        // = 11 gives "-210.5", so every master has a different value.
        t += "     GF " + std::to_string(-100 - 10 * n) + ".5\n";
        // Only the first primary, H+, carries a comment and a reference, which is why the round
        // trip expects two text records.
        if (n == 0) {
            t += "     COMMENT\nreference state of the aqueous species\n     ENDTXT\n";
            t += "     REFERENCE\nsome handbook, 1999\n     ENDTXT\n";
        }
        t += "ENDDATA\n\n";
        ++n;
    }
    // Each row holds the name, the charge and the two stoichiometry lines, which refer only to
    // masters defined above.
    const char* secondaries[4][4] = {{"OH-", "-1", "-1.0 H+", "+1.0 H2O"},
                                     {"HCO3-", "-1", "+1.0 H+", "+1.0 CO3-2"},
                                     {"H2S(aq)", "0", "+1.0 H+", "+1.0 HS-"},
                                     {"HSO4-", "-1", "+1.0 H+", "+1.0 SO4-2"}};
    for (auto& s : secondaries) {
        t += std::string("MASTER  ") + s[0] + "\n";
        t += "     PS_FLAG  S\n";
        t += std::string("     CHARGE ") + s[1] + "\n";
        t += "     LGK25 -7.25\n";
        t += "     STOICH\n";
        t += std::string("               ") + s[2] + "\n";
        t += std::string("               ") + s[3] + "\n";
        t += "     ENDST\n";
        t += "ENDDATA\n\n";
    }
    // A null charge writes no CHARGE line, as for minerals and gases. %.14g prints the constants
    // the way the writer does: -0.5 - k gives "-0.5", "-1.5" and so on, and 1.75 stays "1.75".
    auto species = [&t](const char* kind, const std::string& name, const char* charge,
                        const char* m1, const char* m2, double lgk) {
        t += std::string(kind) + " " + name + "\n";
        if (charge)
            t += std::string("     CHARGE ") + charge + "\n";
        char buf[64];
        std::snprintf(buf, sizeof buf, "     LGK25 %.14g\n", lgk);
        t += buf;
        t += "     STOICH\n";
        t += std::string("               +1.0 ") + m1 + "\n";
        t += std::string("               +1.0 ") + m2 + "\n";
        t += "     ENDST\n";
        t += "ENDDATA\n\n";
    };
    for (int k = 0; k < 10; ++k)
        species("PRODUCT", "NaCl(aq)_" + std::to_string(k), "0", "Na+", "Cl-", -0.5 - k);
    for (int k = 0; k < 5; ++k)
        species("MINERAL", "Calcite_" + std::to_string(k), nullptr, "Ca+2", "CO3-2", 1.75 + k);
    for (int k = 0; k < 3; ++k)
        species("GAS", "Gas_" + std::to_string(k), nullptr, "H2O", "H+", 2.5 + k);
    // With no records at all, the header and this ending give "UNITS JOULES KILO\n\n\n\nENDDATA
    // \n\n", which is exactly what write_backup_overwrite_question expects an empty database to
    // write.
    t += "\n\nENDDATA \n\n";
    return t;
}

} // namespace

// A single main window and its manager serve every test, so tests share the open database; each
// test creates its own database under the temporary folder before it relies on one.
class TestDBaseDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Made in initTestCase and deleted in cleanupTestCase only after the window, so that every box
    // the window raises while closing still goes through it.
    ManagerSeam* seam = nullptr;
    TVeldrix* window = nullptr;

    // Read through the window's database on each call, so the manager that database_command most
    // recently built is the one that is returned.
    DBaseDialog* manager() { return window->DataBase().manager; }
    TDataBase& base() { return window->DataBase(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::string spath(const char* name) const { return path(name).toStdString(); }

    // Searches all descendants of the manager by object name and returns null when no label has
    // that name.
    QLabel* label(const char* object_name)
    {
        return manager()->findChild<QLabel*>(QString::fromLatin1(object_name));
    }
    QString panel_name()
    {
        // Label_2 of the main window shows the database name, without its folder.
        return window->findChild<QLabel*>(QStringLiteral("Label_2"))->text();
    }
    // Menu and entry texts are matched exactly, ampersand mnemonics included, for example "&File"
    // and "C&lose"; the result is null when no entry matches.
    QAction* action(const QString& menu_title, const QString& entry)
    {
        for (QAction* m : manager()->menuBar()->actions())
            if (m->text() == menu_title)
                for (QAction* a : m->menu()->actions())
                    if (a->text() == entry)
                        return a;
        return nullptr;
    }
    // Triggering the action runs the command before this helper returns, so the seam's calls can
    // be checked straight afterwards.
    void run(const char* menu, const char* entry)
    {
        QAction* a = action(QString::fromLatin1(menu), QString::fromLatin1(entry));
        QVERIFY2(a, entry);
        a->trigger();
    }
    // The seam saw one question, with that caption and text, whose default
    // answer is No.
    void expect_asked_once(const std::string& caption, const std::string& text)
    {
        // Exactly one question must have been recorded; default_no marks a question whose default
        // answer, taken on Return, is No.
        const auto asks = seam->of_kind("ask");
        QCOMPARE(asks.size(), size_t(1));
        QCOMPARE(asks[0].caption, caption);
        QCOMPARE(asks[0].text, text);
        QVERIFY(asks[0].default_no);
    }
    // Creates a new database through the menu; the question, when asked,
    // is answered yes.
    void new_database(const char* name)
    {
        // Queues the file name and a Yes answer. The Yes is used only if files with that name
        // already exist and the overwrite question comes up. Clearing the seam afterwards leaves
        // the caller's checks only the calls of its own commands.
        seam->files.push_back(spath(name));
        seam->answers.push_back(true);
        run("&File", "&New Database");
        seam->clear();
        QVERIFY(base().database_is_open());
    }

private Q_SLOTS:
    // The seam exists before the window, so the window's first database_command already builds the
    // manager through ManagerSeam.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void window_layout();
    void counts_up_to_a_million();
    void close_and_reopen();
    void new_database_and_overwrite_question();
    void new_database_drops_a_database_extension();
    void open_database_by_any_file();
    void base_path_of_chosen_file();
    void failed_open_keeps_the_open_database();
    void files_that_are_not_one_database_are_refused_in_a_whole_box();
    void refusals_name_commands_there_are();
    void declined_take_back_keeps_every_window();
    void read_backup_needs_open_database();
    void read_and_write_backup_round_trip();
    void read_backup_reports_skipped_records();
    void read_backup_lists_every_skipped_record();
    void read_backup_failure_keeps_counts_and_units();
    void write_backup_overwrite_question();
    void import_data_refreshes_counts();
    void help_commands();
    void file_names_outside_ascii();
};

void TestDBaseDialog::initTestCase()
{
    QVERIFY(dir.isValid());
    seam = new ManagerSeam;
    window = new TVeldrix;
    window->database_command();
    QVERIFY(manager());
    QVERIFY(manager()->isVisible());
}

// The window is deleted before the seam, and both pointers are reset to null afterwards.
void TestDBaseDialog::cleanupTestCase()
{
    delete window;
    window = nullptr;
    delete seam;
    seam = nullptr;
}

// Each test starts with an empty call log and with kilojoules, which set_units(true, true)
// selects.
void TestDBaseDialog::init()
{
    seam->clear();
    global_units.set_units(true, true);
}

// The manager is a separate top-level window owned by the main window, with a fixed size of 530 by
// 560 pixels and the panel as its central widget.
void TestDBaseDialog::window_layout()
{
    DBaseDialog* m = manager();
    QVERIFY(m->isWindow());
    QCOMPARE(m->parentWidget(), static_cast<QWidget*>(window));
    QCOMPARE(m->minimumSize(), QSize(530, 560));
    QCOMPARE(m->maximumSize(), QSize(530, 560));
    QVERIFY(m->statusBar()->isVisible());
    QCOMPARE(m->centralWidget(), static_cast<QWidget*>(m->Panel()));

    // A null text skips the text check; only the path label Label_217 has one, and its text
    // depends on the database that is open.
    struct Row
    {
        const char* name;
        const char* text;
        QRect geometry;
        bool heading;
    };
    // In the order the form creates them.
    const Row rows[] = {
        {"Label_216", "File Path ", {20, 10, 100, 30}, true},
        {"Label_217", nullptr, {30, 50, 470, 30}, false},
        {"Label_218", "File Type", {20, 90, 100, 30}, true},
        {"Label_219", "Records Total", {140, 90, 110, 30}, true},
        {"Label_220", "Records Valid", {270, 90, 120, 30}, true},
        {"Label_221", "*.MST", {20, 160, 100, 30}, true},
        {"Label_222", "*.PMG", {20, 190, 100, 30}, true},
        {"Label_223", "*.TXT", {20, 220, 100, 30}, true},
        {"Label_224", "0", {160, 170, 100, 20}, false},
        {"Label_225", "0", {160, 200, 100, 20}, false},
        {"Label_226", "0", {160, 230, 100, 20}, false},
        {"Label_227", "0", {290, 170, 100, 20}, false},
        {"Label_228", "0", {290, 200, 100, 20}, false},
        {"Label_229", "0", {290, 230, 100, 20}, false},
        {"Label_230", "Data Type", {20, 290, 100, 30}, true},
        {"Label_231", "Number of Records", {130, 290, 160, 30}, true},
        {"Label_232", "Master", {20, 360, 100, 30}, true},
        {"Label_233", "Product", {20, 390, 100, 30}, true},
        {"Label_234", "Mineral", {20, 420, 100, 30}, true},
        {"Label_236", "0", {200, 370, 100, 20}, false},
        {"Label_237", "0", {200, 400, 100, 20}, false},
        {"Label_238", "0", {200, 430, 100, 20}, false},
        {"Label_239", "0", {200, 460, 100, 20}, false},
        {"Label_240", "*.ELM", {20, 130, 100, 30}, true},
        {"Label_241", "0", {160, 140, 100, 20}, false},
        {"Label_242", "0", {290, 140, 100, 20}, false},
        {"Label_243", "Element", {20, 330, 100, 30}, true},
        {"Label_244", "0", {200, 340, 100, 20}, false},
        {"Label_235", "Gas", {20, 450, 100, 30}, true},
    };
    // Only direct children of the panel are listed, in the order they were created, and the table
    // follows that order; this is why Label_235 comes last.
    const QList<QLabel*> labels =
        m->Panel()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(labels.size(), 29);
    // Headings are raised panels, while value labels have no frame; every label is aligned left
    // and centred vertically.
    for (int k = 0; k < 29; ++k) {
        const Row& r = rows[k];
        QLabel* l = labels[k];
        QCOMPARE(l->objectName(), QString::fromLatin1(r.name));
        if (r.text)
            QCOMPARE(l->text(), QString::fromLatin1(r.text));
        QCOMPARE(l->geometry(), r.geometry);
        QCOMPARE(l->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        if (r.heading)
            QCOMPARE(l->frameStyle(), int(QFrame::Panel | QFrame::Raised));
        else
            QCOMPARE(l->frameShape(), QFrame::NoFrame);
    }

    // Before any database (this test runs first) the caption and the path
    // say "Undefined".
    QCOMPARE(m->windowTitle(), QStringLiteral("VELDRIX Database Manager: Undefined"));
    QCOMPARE(label("Label_217")->text(), QStringLiteral("Undefined"));

    // The menus, entry by entry.
    const QList<QAction*> menus = m->menuBar()->actions();
    // The menu bar holds just File and Help.
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Help"));
    // An empty string marks a separator. Close, at index 8, is the only entry with a shortcut,
    // Ctrl+F4.
    const char* file_entries[] = {"&New Database", "&Open Database", "", "&Read Backup",
                                  "&Import Data",  "",               "&Write Backup", "",
                                  "C&lose"};
    const QList<QAction*> file = menus[0]->menu()->actions();
    QCOMPARE(file.size(), 9);
    for (int k = 0; k < 9; ++k) {
        QCOMPARE(file[k]->isSeparator(), file_entries[k][0] == '\0');
        QCOMPARE(file[k]->text(), QString::fromLatin1(file_entries[k]));
        const QKeySequence key = k == 8 ? QKeySequence(Qt::CTRL | Qt::Key_F4) : QKeySequence();
        QCOMPARE(file[k]->shortcut(), key);
    }
    const QList<QAction*> help = menus[1]->menu()->actions();
    QCOMPARE(help.size(), 3);
    const char* help_entries[] = {"&Database", "&Index", "&Factors"};
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(help[k]->text(), QString::fromLatin1(help_entries[k]));
        QVERIFY(help[k]->shortcut().isEmpty());
    }
}

// The test window must be exposed before the labels are measured, so that fitting and overlap are
// judged on the laid-out panel.
void TestDBaseDialog::counts_up_to_a_million()
{
    // Every count shows all its digits, whatever its place in the panel:
    // each label gets a different value of up to seven digits.
    const char* count_labels[SYSTEM_COUNT_SIZE] = {
        "Label_224", "Label_227", "Label_225", "Label_228", "Label_226", "Label_229", "Label_236",
        "Label_237", "Label_238", "Label_239", "Label_241", "Label_242", "Label_244"};
    // For k with k % 3 == 0 the value is 1000000; for the other k it is 987654 - 11111k, so k = 1
    // gives 976543 and k = 2 gives 965432. Entries 9 and 12 are then set to 58741 and 100000, so
    // digit counts of five, six and seven all occur.
    system_counts counts;
    for (int k = 0; k < SYSTEM_COUNT_SIZE; ++k)
        counts[k] = k % 3 == 0 ? 1000000 : 987654 - 11111 * k;
    counts[9] = 58741;
    counts[12] = 100000;
    DBaseDialog* m = manager();
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    // SetData writes the counts straight into the panel, which no database holds, together with a
    // long path.
    m->Panel()->SetData("/data/geochemistry/databases/large", counts);
    for (int k = 0; k < SYSTEM_COUNT_SIZE; ++k) {
        QLabel* l = label(count_labels[k]);
        QCOMPARE(l->text(), QString::number(counts[k]));
        QVERIFY2(label_text_fits(l), count_labels[k]);
    }
    const QStringList overlaps = overlapping_children(m->Panel());
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral(", "))));

    // A picture of the manager is saved in the test output folder, and the test fails if it cannot
    // be saved.
    const QImage image = m->grab().toImage();
    const QString png = QStringLiteral(VELDRIX_TEST_OUTPUT_DIR) + "/database_manager_counts.png";
    QVERIFY(image.save(png));
    // UpdateInfo redraws the panel from the database, so the made-up counts do not stay on screen
    // for later tests.
    m->UpdateInfo();
}

// Close hides the manager but keeps the object, so database_command must show the same pointer
// again.
void TestDBaseDialog::close_and_reopen()
{
    DBaseDialog* m = manager();
    run("&File", "C&lose");
    QVERIFY(!m->isVisible());
    // The window is kept: the next request shows the same one, refreshed.
    new_database("reopen");
    // The stale title shows that reopening the manager refreshes it from the database rather than
    // only showing it again.
    m->setWindowTitle(QStringLiteral("stale"));
    window->database_command();
    QCOMPARE(manager(), m);
    QVERIFY(m->isVisible());
    QCOMPARE(m->windowTitle(), QStringLiteral("VELDRIX Database Manager: reopen"));

    // The window's own close button hides it as well.
    QVERIFY(m->close());
    QVERIFY(!m->isVisible());
    window->database_command();
    QVERIFY(m->isVisible());

    // And so does Ctrl+F4.
    m->activateWindow();
    // Waiting until the window is active lets the Ctrl+F4 key press reach the manager's shortcut.
    QVERIFY(QTest::qWaitForWindowActive(m));
    QTest::keyClick(m, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(!m->isVisible());
    window->database_command();
    QVERIFY(m->isVisible());
}

// Nothing is queued in files, so the save dialog the seam shows gives no name and the command
// records nothing after it.
void TestDBaseDialog::new_database_and_overwrite_question()
{
    // A cancelled file dialog changes nothing.
    run("&File", "&New Database");
    QCOMPARE(seam->calls.size(), size_t(1));
    QCOMPARE(seam->calls[0].kind, std::string("save"));
    QCOMPARE(seam->calls[0].caption, std::string("Please, type new database file name"));

    // The editors stay open until the end of this test, so every later refresh would show up in
    // refreshes().
    OpenEditors editors;
    seam->clear();
    seam->files.push_back(spath("set1"));
    run("&File", "&New Database");
    QVERIFY(seam->of_kind("ask").empty());
    QVERIFY(seam->of_kind("message").empty());
    QCOMPARE(refreshes(*seam), std::string("elm mst pmg "));
    for (const char* ext : {".jtx", ".pmg", ".mst", ".elm"})
        QCOMPARE(QFileInfo(path("set1") + QString::fromLatin1(ext)).size(), qint64(52));
    QVERIFY(base().database_is_open());
    QCOMPARE(manager()->windowTitle(), QStringLiteral("VELDRIX Database Manager: set1"));
    QCOMPARE(label("Label_217")->text(), path("set1"));
    QCOMPARE(panel_name(), QStringLiteral("set1"));

    // The same name again, answered "No": nothing is created and no window
    // is refreshed.
    new_database("other");
    // The unsaved record name and the two labels set to "untouched" would change if a refresh or a
    // panel update ran, so they stay the same only when nothing is redrawn.
    std::strcpy(master_file->edit_rec.NAME, "unsaved");
    label("Label_224")->setText(QStringLiteral("untouched"));
    window->findChild<QLabel*>(QStringLiteral("Label_3"))->setText(QStringLiteral("untouched"));
    // The question belongs to the manager, even while the main window is
    // the active one.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(window));
    seam->parents.clear();
    seam->files.push_back(spath("set1"));
    seam->answers.push_back(false);
    run("&File", "&New Database");
    const auto asks = seam->of_kind("ask");
    QCOMPARE(asks.size(), size_t(1));
    // The first recorded parent belongs to the file dialog and the second to the question.
    QCOMPARE(seam->parents.size(), size_t(2)); // the file dialog, then the question
    QCOMPARE(seam->parents.back(), static_cast<QWidget*>(manager()));
    window->hide();
    // The question is captioned with the .mst path of the chosen name.
    QCOMPARE(asks[0].caption, spath("set1") + ".mst");
    QCOMPARE(asks[0].text,
             std::string("Files with this name already exist.\nDo you want to overwrite them?"));
    QVERIFY(asks[0].default_no);
    QVERIFY(seam->of_kind("message").empty());
    QCOMPARE(refreshes(*seam), std::string());
    QCOMPARE(master_file->edit_rec.NAME, "unsaved");
    QCOMPARE(base().database_name(), "other");
    QCOMPARE(label("Label_224")->text(), QStringLiteral("untouched"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label_3"))->text(),
             QStringLiteral("untouched"));

    // A creation that fails shows the error; the database that was open
    // stays open and no window is refreshed.
    seam->clear();
    seam->files.push_back(spath("no-such-dir/set2"));
    run("&File", "&New Database");
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("no-such-dir/set2") + ".jtx");
    QCOMPARE(boxes[0].number, 0);
    QCOMPARE(seam->parents.back(), static_cast<QWidget*>(manager()));
    QCOMPARE(refreshes(*seam), std::string());
    QCOMPARE(master_file->edit_rec.NAME, "unsaved");
    QVERIFY(base().database_is_open());
    QCOMPARE(base().database_name(), "other");
    QCOMPARE(label("Label_224")->text(), QStringLiteral("untouched"));
    QCOMPARE(manager()->windowTitle(), QStringLiteral("VELDRIX Database Manager: other"));
}

// Each round picks the same base name with a different extension, so the database made in the
// first round is overwritten in the later ones.
void TestDBaseDialog::new_database_drops_a_database_extension()
{
    // A name picked from the file list ends in one of the four extensions:
    // the database is the one without it, as Open Database reads it.
    for (const char* ext : {".mst", ".pmg", ".elm", ".jtx"}) {
        const std::string chosen = spath("picked") + ext;
        seam->clear();
        seam->files.push_back(chosen);
        // From the second round on, the files exist and the overwrite question uses this Yes; in
        // the first round it stays unused.
        seam->answers.push_back(true); // the files exist after the first round
        run("&File", "&New Database");
        QVERIFY2(seam->of_kind("message").empty(), ext);
        QCOMPARE(base().database_path(), spath("picked").c_str());
        QCOMPARE(manager()->windowTitle(), QStringLiteral("VELDRIX Database Manager: picked"));
        for (const char* made : {".jtx", ".pmg", ".mst", ".elm"}) {
            QCOMPARE(QFileInfo(path("picked") + QString::fromLatin1(made)).size(), qint64(52));
            // No file such as picked.mst.jtx is made: the chosen extension is removed before the
            // database's own extensions are added.
            QVERIFY(!QFileInfo::exists(QString::fromStdString(chosen) + QString::fromLatin1(made)));
        }
    }
    // Any other name is the database's own.
    seam->clear();
    // ".v2" is not one of the four extensions, so it stays part of the database name, and
    // picked.v2.mst is made.
    seam->files.push_back(spath("picked.v2"));
    run("&File", "&New Database");
    QCOMPARE(base().database_path(), spath("picked.v2").c_str());
    QVERIFY(QFileInfo::exists(path("picked.v2.mst")));
}

void TestDBaseDialog::open_database_by_any_file()
{
    // The folder name contains a dot, so only the last part of the path may be treated as an
    // extension.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("lib.v2")));
    new_database("lib.v2/set1");
    new_database("plain");

    const char* chosen[] = {"lib.v2/set1.mst", "lib.v2/set1.pmg", "lib.v2/set1.elm",
                            "lib.v2/set1.jtx"};
    for (const char* c : chosen) {
        // Close only hides the manager, and its menu actions still work while it is hidden.
        run("&File", "C&lose"); // the commands work on a hidden window too
        seam->files.push_back(spath(c));
        run("&File", "&Open Database");
        QVERIFY2(seam->of_kind("message").empty(), c);
        QCOMPARE(seam->of_kind("open")[0].caption,
                 std::string("Please, select database file name"));
        QCOMPARE(base().database_path(), spath("lib.v2/set1").c_str());
        QCOMPARE(manager()->windowTitle(), QStringLiteral("VELDRIX Database Manager: set1"));
        QCOMPARE(label("Label_217")->text(), path("lib.v2/set1"));
        QCOMPARE(panel_name(), QStringLiteral("set1"));
        seam->clear();
    }

    // Only three of the four files: refused, the open database stays open.
    QVERIFY(QFile::remove(path("plain.jtx")));
    OpenEditors editors;
    std::strcpy(master_file->edit_rec.NAME, "unsaved");
    seam->files.push_back(spath("plain.mst"));
    run("&File", "&Open Database");
    QCOMPARE(refreshes(*seam), std::string());
    QCOMPARE(master_file->edit_rec.NAME, "unsaved");
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("plain"));
    QCOMPARE(boxes[0].text, std::string("required file(s) does/do not exist"));
    QVERIFY(base().database_is_open());
    QCOMPARE(base().database_name(), "set1");
    QCOMPARE(manager()->windowTitle(), QStringLiteral("VELDRIX Database Manager: set1"));
}

void TestDBaseDialog::base_path_of_chosen_file()
{
    // Each case pairs the chosen file name with the database path expected from it.
    struct Case
    {
        const char* chosen;
        const char* base;
    };
    // Only .mst, .pmg, .elm and .jtx at the end of the last path part are removed.
    // "/data/set1.txt" stays as it is, "/data/.mst" has nothing before the dot and stays, and the
    // empty name gives an empty path.
    const Case cases[] = {
        {"/data/set1.mst", "/data/set1"},
        {"/data/set1.pmg", "/data/set1"},
        {"/data/set1.elm", "/data/set1"},
        {"/data/set1.jtx", "/data/set1"},
        {"set1.mst", "set1"},
        {"/data/set1", "/data/set1"},
        {"/data.v2/set1", "/data.v2/set1"},
        {"/data.v2/set1.mst", "/data.v2/set1"},
        {"/data/set1.v2.elm", "/data/set1.v2"},
        {"/data/set1.txt", "/data/set1.txt"},
        {"/data/.mst", "/data/.mst"},
        {"", ""},
    };
    for (const Case& c : cases)
        QCOMPARE(database_base_path(c.chosen), c.base);
}

void TestDBaseDialog::failed_open_keeps_the_open_database()
{
    new_database("broken");
    new_database("good");
    // A master file that is no database file: the open fails, the good
    // database stays open and every window goes on showing it.
    write_all(path("broken.mst"), std::string(52, 'x'));
    OpenEditors editors;
    std::strcpy(master_file->edit_rec.NAME, "unsaved");
    seam->files.push_back(spath("broken.elm"));
    run("&File", "&Open Database");
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("broken.mst"));
    QCOMPARE(refreshes(*seam), std::string());
    QCOMPARE(master_file->edit_rec.NAME, "unsaved");
    QVERIFY(base().database_is_open());
    QCOMPARE(base().database_name(), "good");
    QCOMPARE(manager()->windowTitle(), QStringLiteral("VELDRIX Database Manager: good"));
    QCOMPARE(label("Label_217")->text(), path("good"));
    QCOMPARE(panel_name(), QStringLiteral("good"));

    // With no database open, the failed open leaves none open: every
    // window shows what it shows at start, not an empty name.
    base().close_database(nullptr);
    window->UpdateInfo();
    seam->clear();
    seam->files.push_back(spath("broken.elm"));
    run("&File", "&Open Database");
    QCOMPARE(seam->of_kind("message").size(), size_t(1));
    QVERIFY(!base().database_is_open());
    QCOMPARE(manager()->windowTitle(), QStringLiteral("VELDRIX Database Manager: Undefined"));
    QCOMPARE(label("Label_217")->text(), QStringLiteral("Undefined"));
    QCOMPARE(panel_name(), QStringLiteral("Undefined"));
    seam->clear();
    // A working open afterwards shows that the failed one left nothing behind that blocks it.
    seam->files.push_back(spath("good.mst"));
    run("&File", "&Open Database");
    QCOMPARE(panel_name(), QStringLiteral("good"));
}

// Builds the list of File entries with ampersands removed, so that the refusal texts can be
// compared with what the menu actually offers.
void TestDBaseDialog::refusals_name_commands_there_are()
{
    // A database refused because another program has it, or because its
    // files were replaced, says what to do with what the windows offer:
    // Open Database, from this File menu, or leaving the program. The
    // manager's Close only hides the manager: no refusal tells to close a
    // database.
    QStringList entries;
    for (QAction* m : manager()->menuBar()->actions())
        if (m->text() == QStringLiteral("&File"))
            for (QAction* a : m->menu()->actions())
                entries << a->text().remove(QLatin1Char('&'));
    QVERIFY(entries.contains(QStringLiteral("Open Database")));
    QVERIFY(QString::fromLatin1(FILE_REPLACED_TEXT).contains(QStringLiteral("Open Database")));
    for (const char* text : {DATABASE_IN_USE_TEXT, FILE_REPLACED_TEXT}) {
        QVERIFY2(!QString::fromLatin1(text).contains(QStringLiteral("close"), Qt::CaseInsensitive),
                 text);
        QVERIFY2(QString::fromLatin1(text).contains(QStringLiteral("leave")), text);
    }
    // Each check passes when the information or question box shows its whole text over the
    // manager; the last argument names the picture for that case.
    QVERIFY(information_box_fits(manager(), spath("db"), DATABASE_IN_USE_TEXT,
                                 "refused_in_use.png"));
    // A share whose lock service cannot lock a file now, and a filesystem
    // that keeps no locks: what to do, in a whole box.
    QVERIFY(information_box_fits(manager(), spath("db.jtx"),
                                 lock_failure_text("File lock error.", ENOLCK).CStr(),
                                 "refused_no_locks_available.png"));
    QVERIFY(question_box_fits(manager(), spath("db"), UNLOCKED_JOURNAL_QUESTION,
                              "ask_take_back_without_locks.png"));
    QVERIFY(information_box_fits(manager(), spath("db"), UNLOCKED_JOURNAL_REFUSED_TEXT,
                                 "refused_journal_without_locks.png"));
    QVERIFY(information_box_fits(manager(), spath("db"), AGREED_CHANGE_TAKEN_BACK_TEXT,
                                 "taken_back_as_agreed.png"));
    QVERIFY(information_box_fits(
        manager(), spath("db.elm"),
        (std::string("file is not a VELDRIX file") + AGREED_TAKEN_BACK_BEFORE_FAILURE_TEXT).c_str(),
        "failed_after_agreed_take_back.png"));
    // A folder where no journal can be made or removed, a journal that
    // cannot be locked, and one that a take-back could not remove.
    QVERIFY(information_box_fits(manager(), dir.path().toStdString(),
                                 journal_folder_text(EACCES).CStr(), "refused_journal_folder.png"));
    QVERIFY(information_box_fits(manager(), spath("db.jnl"),
                                 lock_failure_text(JOURNAL_LOCK_FAILURE_TEXT, ENOLCK).CStr(),
                                 "refused_journal_lock.png"));
    QVERIFY(information_box_fits(manager(), spath("db.jnl"), journal_kept_text(EPERM).CStr(),
                                 "journal_kept_after_take_back.png"));
}

void TestDBaseDialog::declined_take_back_keeps_every_window()
{
    // On a filesystem that keeps no locks, a journal lies beside a
    // database: Open Database asks before taking it back. No opens nothing
    // and leaves every window, open editors included, as it was; Yes opens.
    new_database("unfinished");
    new_database("good");
    write_all(path("unfinished.jnl"), "an unfinished change");
    // While this object exists, the share behaves like a filesystem that keeps no locks and fails
    // with EOPNOTSUPP, so a journal found beside the database cannot be taken back without asking.
    const sharetest::ShareRules without_locks(
        {"a filesystem without locks", sharetest::share::no_locks, EOPNOTSUPP});
    OpenEditors editors;
    std::strcpy(master_file->edit_rec.NAME, "unsaved");
    seam->files.push_back(spath("unfinished.mst"));
    // No keeps the good database open and leaves the journal's contents untouched.
    seam->answers.push_back(false);
    run("&File", "&Open Database");
    expect_asked_once(spath("unfinished"), UNLOCKED_JOURNAL_QUESTION);
    QVERIFY(seam->of_kind("message").empty());
    QCOMPARE(refreshes(*seam), std::string());
    QCOMPARE(master_file->edit_rec.NAME, "unsaved");
    QCOMPARE(base().database_name(), "good");
    QCOMPARE(label("Label_217")->text(), path("good"));
    QCOMPARE(read_all(path("unfinished.jnl")), std::string("an unfinished change"));

    seam->clear();
    seam->files.push_back(spath("unfinished.mst"));
    // Yes opens the unfinished database and removes its journal.
    seam->answers.push_back(true);
    run("&File", "&Open Database");
    QCOMPARE(seam->of_kind("ask").size(), size_t(1));
    QCOMPARE(base().database_name(), "unfinished");
    QCOMPARE(label("Label_217")->text(), path("unfinished"));
    QVERIFY(!QFile::exists(path("unfinished.jnl")));
}

void TestDBaseDialog::files_that_are_not_one_database_are_refused_in_a_whole_box()
{
    // A text store copied into a folder of its own, the other three files
    // linked from there; then a file with a second name. The open says
    // which file and why, in a box that shows every word of it, and the
    // database that was open stays open.
    new_database("real");
    new_database("good");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("project")));
    // The text store is copied into the project folder, while the other three files are symbolic
    // links back to real.*, so the four names resolve to two different folders.
    QVERIFY(QFile::copy(path("real.jtx"), path("project/U.jtx")));
    for (const char* ext : {".elm", ".mst", ".pmg"})
        QVERIFY(QFile::link(path("real") + ext, path("project/U") + ext));
    // The expected text names resolved paths, so both paths are made canonical in the same way.
    const std::string real = QFileInfo(path("real.elm")).canonicalFilePath().toStdString();
    const std::string store = QFileInfo(path("project")).canonicalFilePath().toStdString() + "/U.jtx";
    // A hard link gives real.pmg a second name; opening real.jtx is then refused with a caption
    // naming real.pmg and a name count of 2.
    QVERIFY(::link(spath("real.pmg").c_str(), spath("hard.pmg").c_str()) == 0);
    struct Case
    {
        const char* open;
        std::string caption;
        std::string text;
        const char* png;
    };
    const Case cases[] = {
        {"project/U.elm", spath("project/U.elm"),
         std::string(apart_from_store_text("File opens error.", real, store).CStr()),
         "refused_files_apart.png"},
        {"real.jtx", spath("real.pmg"), std::string(more_names_text("File opens error.", 2).CStr()),
         "refused_second_name.png"},
    };
    for (const Case& c : cases) {
        seam->clear();
        seam->files.push_back(spath(c.open));
        run("&File", "&Open Database");
        const auto boxes = seam->of_kind("message");
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].caption, c.caption);
        QCOMPARE(boxes[0].text, c.text);
        QCOMPARE(base().database_name(), "good");
        QCOMPARE(label("Label_217")->text(), path("good"));

        QVERIFY2(information_box_fits(manager(), c.caption, c.text, c.png), c.png);
    }
    // Removing the link leaves real.pmg with a single name again.
    QVERIFY(QFile::remove(path("hard.pmg")));
}

void TestDBaseDialog::read_backup_needs_open_database()
{
    new_database("gone");
    base().close_database(nullptr);
    QVERIFY(!base().database_is_open());

    // Calories are set before the command to check that the refusal leaves the user's units
    // unchanged.
    global_units.set_units(false, false);
    seam->files.push_back(spath("whatever.txt"));
    run("&File", "&Read Backup");
    // The refusal comes before any file dialog: no open call is recorded even though a file name
    // is queued.
    QVERIFY(seam->of_kind("open").empty());
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, std::string("Read Backup"));
    QCOMPARE(boxes[0].text,
             std::string("cannot perfom commands until a valid database has been set"));
    bool joules = true, kilo = true;
    global_units.get_units(joules, kilo);
    QVERIFY(!joules);
    QVERIFY(!kilo);
}

void TestDBaseDialog::read_and_write_backup_round_trip()
{
    new_database("roundtrip");
    const std::string sample = sample_backup();
    write_all(path("sample.txt"), sample);

    // The user works in calories; the backup is read in kilojoules.
    global_units.set_units(false, true);
    seam->files.push_back(spath("sample.txt"));
    run("&File", "&Read Backup");
    QCOMPARE(seam->of_kind("open")[0].caption,
             std::string("Please, select backup format file name"));
    QVERIFY(seam->of_kind("ask").empty());
    auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("sample.txt"));
    QCOMPARE(boxes[0].text, std::string("File read successfully"));
    bool joules = true, kilo = false;
    global_units.get_units(joules, kilo);
    QVERIFY(!joules);
    QVERIFY(kilo);

    struct Count
    {
        const char* label;
        int value;
    };
    // The expected values follow from sample_backup: 8 elements, 12 + 4 = 16 masters, 10 + 5 + 3 =
    // 18 species in the *.PMG file, and 2 texts, since only H+ has a comment and a reference.
    const Count counts[] = {
        {"Label_241", 8},  {"Label_242", 8},  {"Label_244", 8},  // elements
        {"Label_224", 16}, {"Label_227", 16}, {"Label_236", 16}, // masters
        {"Label_225", 18}, {"Label_228", 18},                    // products, minerals, gases
        {"Label_237", 10}, {"Label_238", 5},  {"Label_239", 3},
        {"Label_226", 2},  {"Label_229", 2}, // texts: one comment, one reference
    };
    for (const Count& c : counts)
        QCOMPARE(label(c.label)->text(), QString::number(c.value));
    // Label_4 of the main window shows the master count, and Label_5 the product, mineral and gas
    // counts separated by slashes.
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label_4"))->text(),
             QStringLiteral("16"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label_5"))->text(),
             QStringLiteral("10/ 5/ 3"));

    // Written back in kilojoules it is the same text.
    global_units.set_units(true, true);
    seam->clear();
    seam->files.push_back(spath("written.txt"));
    run("&File", "&Write Backup");
    QCOMPARE(seam->of_kind("save")[0].caption,
             std::string("Please, type new backup format file name"));
    QVERIFY(seam->of_kind("ask").empty());
    boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("written.txt"));
    QCOMPARE(boxes[0].text, std::string("File written successfully"));
    QCOMPARE(read_all(path("written.txt")), sample);
}

void TestDBaseDialog::read_backup_reports_skipped_records()
{
    new_database("skips");
    // NoCharge has no charge, and Orphan refers to a master that does not exist; both are skipped.
    // H+ and Fine are stored, which leaves one master and one product.
    std::string text = "UNITS JOULES KILO\n"
                       "MASTER H+ PS_FLAG P CHARGE 1 ENDDATA\n"
                       "MASTER NoCharge PS_FLAG P GF -5 ENDDATA\n"
                       "PRODUCT Orphan CHARGE 0 LGK25 1 STOICH +1.0 Unknown ENDST ENDDATA\n"
                       "PRODUCT Fine CHARGE 1 LGK25 1 STOICH +1.0 H+ ENDST ENDDATA\n"
                       "ENDDATA \n";
    write_all(path("skips.txt"), text);
    seam->files.push_back(spath("skips.txt"));
    run("&File", "&Read Backup");
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("skips.txt"));
    const std::string& report = boxes[0].text;
    QVERIFY2(report.find("2 record(s) skipped") != std::string::npos, report.c_str());
    QVERIFY2(report.find("MASTER NoCharge") != std::string::npos, report.c_str());
    QVERIFY2(report.find("PRODUCT Orphan") != std::string::npos, report.c_str());
    QCOMPARE(label("Label_227")->text(), QStringLiteral("1"));
    QCOMPARE(label("Label_237")->text(), QStringLiteral("1"));

    // Reading it again asks before each known name is replaced.
    seam->clear();
    seam->files.push_back(spath("skips.txt"));
    run("&File", "&Read Backup");
    const auto asks = seam->of_kind("ask");
    QCOMPARE(asks.size(), size_t(2));
    QCOMPARE(asks[0].text, std::string("A record exists with the same key! Replace?"));
    QVERIFY(asks[0].default_no);
    // both answered No: the report counts them
    const std::string again = seam->of_kind("message").at(0).text;
    QVERIFY2(again.find("File read; 2 record(s) kept as they were; 2 record(s) skipped:") == 0,
             again.c_str());
}

void TestDBaseDialog::read_backup_lists_every_skipped_record()
{
    // 45 records the check refuses: the box names 30, its details all 45.
    new_database("many_skips");
    // Every record lacks a charge, so all 45 are refused and none is stored.
    std::string text = "UNITS JOULES KILO\n";
    for (int k = 1; k <= 45; ++k)
        text += "MASTER NoCharge" + std::to_string(k) + " PS_FLAG P GF -5 ENDDATA\n";
    text += "ENDDATA \n";
    write_all(path("many_skips.txt"), text);
    seam->files.push_back(spath("many_skips.txt"));
    run("&File", "&Read Backup");
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("many_skips.txt"));
    const std::string& report = boxes[0].text;
    QVERIFY2(report.find("45 record(s) skipped") != std::string::npos, report.c_str());
    // The box lists the first 30 and then "... and 15 more", so NoCharge31 appears only in the
    // details, one line per record and in file order.
    QVERIFY2(report.find("... and 15 more") != std::string::npos, report.c_str());
    QVERIFY2(report.find("NoCharge31") == std::string::npos, report.c_str());
    const QStringList lines =
        QString::fromStdString(boxes[0].details).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 45);
    for (int k = 1; k <= 45; ++k)
        QVERIFY2(lines[k - 1].startsWith(QStringLiteral("MASTER NoCharge%1:").arg(k)),
                 qPrintable(lines[k - 1]));

    // Nothing skipped: a plain box, no details.
    seam->clear();
    write_all(path("clean.txt"), "UNITS JOULES KILO\nMASTER H+ PS_FLAG P CHARGE 1 ENDDATA\nENDDATA \n");
    seam->files.push_back(spath("clean.txt"));
    run("&File", "&Read Backup");
    QCOMPARE(seam->of_kind("message").at(0).details, std::string());
}

void TestDBaseDialog::read_backup_failure_keeps_counts_and_units()
{
    new_database("partial");
    // The file's units line is never applied because the read fails at NONSENSE; the units set
    // just below must still be there after the read.
    write_all(path("partial.txt"), "UNITS CALORIES ONE\n"
                                   "MASTER H+ PS_FLAG P CHARGE 1 ENDDATA\n"
                                   "MASTER Na+ PS_FLAG P CHARGE 1 ENDDATA\n"
                                   "NONSENSE\n"
                                   "MASTER K+ PS_FLAG P CHARGE 1 ENDDATA\n"
                                   "ENDDATA \n");
    global_units.set_units(true, false);
    seam->files.push_back(spath("partial.txt"));
    run("&File", "&Read Backup");
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, std::string("NONSENSE"));
    QCOMPARE(boxes[0].text, std::string("Data name invalid"));
    bool joules = false, kilo = true;
    global_units.get_units(joules, kilo);
    QVERIFY(joules);
    QVERIFY(!kilo);
    // The two masters stored before the fault are shown.
    QCOMPARE(label("Label_227")->text(), QStringLiteral("2"));
    QCOMPARE(label("Label_236")->text(), QStringLiteral("2"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label_4"))->text(), QStringLiteral("2"));

    // A file that cannot be opened.
    seam->clear();
    seam->files.push_back(spath("missing.txt"));
    run("&File", "&Read Backup");
    QCOMPARE(seam->of_kind("message")[0].text, std::string("Free-format text file opens error."));
}

void TestDBaseDialog::write_backup_overwrite_question()
{
    new_database("writer");
    const std::string old_text = "keep me";
    write_all(path("exists.txt"), old_text);

    seam->files.push_back(spath("exists.txt"));
    // No leaves the old file exactly as it was, and no message is shown.
    seam->answers.push_back(false);
    run("&File", "&Write Backup");
    expect_asked_once(spath("exists.txt"), "Output file already exists; Overwrite ?");
    QVERIFY(seam->of_kind("message").empty());
    QCOMPARE(read_all(path("exists.txt")), old_text);

    seam->clear();
    seam->files.push_back(spath("exists.txt"));
    seam->answers.push_back(true);
    run("&File", "&Write Backup");
    QCOMPARE(seam->of_kind("message")[0].text, std::string("File written successfully"));
    QCOMPARE(read_all(path("exists.txt")), std::string("UNITS JOULES KILO\n\n\n\nENDDATA \n\n"));

    // A file that cannot be made.
    seam->clear();
    seam->files.push_back(spath("no-such-dir/out.txt"));
    run("&File", "&Write Backup");
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, spath("no-such-dir/out.txt"));
    QCOMPARE(boxes[0].text, std::string("Free-format text file opens error."));

    // A file of the open database is refused before any question.
    seam->clear();
    // The database's own .mst file is refused before the overwrite question, so the queued Yes
    // goes unused and the file keeps its bytes.
    const std::string mst = read_all(path("writer.mst"));
    seam->files.push_back(spath("writer.mst"));
    seam->answers.push_back(true);
    run("&File", "&Write Backup");
    QVERIFY(seam->of_kind("ask").empty());
    const auto refused = seam->of_kind("message");
    QCOMPARE(refused.size(), size_t(1));
    QCOMPARE(refused[0].text,
             std::string("This is a file of the open database: choose another file; nothing was written"));
    QCOMPARE(read_all(path("writer.mst")), mst);

    // Cancelled: nothing asked, nothing written.
    seam->clear();
    // Nothing is queued in files: the save dialog is the only recorded call.
    run("&File", "&Write Backup");
    QCOMPARE(seam->calls.size(), size_t(1));
}

void TestDBaseDialog::import_data_refreshes_counts()
{
    new_database("import");
    QCOMPARE(label("Label_224")->text(), QStringLiteral("0"));
    // One master added and one deleted behind the manager's back.
    TMaster& mst = *master_file;
    for (const char* name : {"A+", "B+"}) {
        mst.edit_rec.reset();
        std::strncpy(mst.edit_rec.NAME, name, NAME_LEN);
        mst.edit_rec.PS_FLAG = 'P';
        mst.edit_rec.value(5).status = 1;
        mst.edit_rec.value(5).value = 1;
        mst.add_mst_record();
    }
    // Two masters are added and one is deleted: the total stays 2, while the valid count, the
    // Master count and Label_4 drop to 1.
    mst.delete_mst_record(0);
    QCOMPARE(label("Label_224")->text(), QStringLiteral("0"));
    const QString title = manager()->windowTitle();

    // Import Data only rereads the counts: it raises no box and leaves the title unchanged.
    run("&File", "&Import Data");
    QVERIFY(seam->calls.empty());
    QCOMPARE(label("Label_224")->text(), QStringLiteral("2"));
    QCOMPARE(label("Label_227")->text(), QStringLiteral("1"));
    QCOMPARE(label("Label_236")->text(), QStringLiteral("1"));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label_4"))->text(), QStringLiteral("1"));
    QCOMPARE(manager()->windowTitle(), title);
}

void TestDBaseDialog::help_commands()
{
    run("&Help", "&Database");
    HelpWin* help = window->HelpWindow();
    QVERIFY(help);
    // The page path ends the way the main window builds it.
    QVERIFY(help->Browser()->source().toString().endsWith(QStringLiteral("/doc/html/database.html")));
    run("&Help", "&Index");
    QVERIFY(help->Browser()->source().toString().endsWith(QStringLiteral("/doc/html/index.html")));

    // The factors box is modal: a timer reads and closes it.
    QString title, text;
    QWidget* parent = nullptr;
    // Modal widgets that are not message boxes are left alone, so only the factors box is read and
    // accepted.
    when_modal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        box->accept();
    });
    run("&Help", "&Factors");
    QCOMPARE(title, QStringLiteral("Factors and Conversions"));
    QVERIFY(text.startsWith(QStringLiteral("Cal       = 4.184    Joules")));
    QCOMPARE(parent, static_cast<QWidget*>(manager()));
}

void TestDBaseDialog::file_names_outside_ascii()
{
    // File names reach the windows in the file-name encoding, not as
    // Latin-1 record text.
    const QString db = dir.filePath(QString::fromUtf8("donn\xC3\xA9" "es"));
    // encodeName gives the bytes of the local file-name encoding, which is what the seam passes on
    // as the chosen file.
    seam->files.push_back(QFile::encodeName(db).toStdString());
    run("&File", "&New Database");
    QVERIFY(base().database_is_open());
    const QString name = QString::fromUtf8("donn\xC3\xA9" "es");
    QCOMPARE(panel_name(), name);
    QCOMPARE(manager()->windowTitle(), "VELDRIX Database Manager: " + name);
    QCOMPARE(label("Label_217")->text(), db);

    // The boxes about a backup file are captioned with its name as shown.
    const QString out = dir.filePath(QString::fromUtf8("sortie-\xC3\xA9t\xC3\xA9.txt"));
    write_all(out, "old");
    seam->clear();
    seam->files.push_back(QFile::encodeName(out).toStdString());
    seam->answers.push_back(true);
    run("&File", "&Write Backup");
    const auto asks = seam->of_kind("ask");
    QCOMPARE(asks.size(), size_t(1));
    // to_qstring turns the caption back into text, which must match the path the test started
    // from.
    QCOMPARE(to_qstring(asks[0].caption.c_str()), out);
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].text, std::string("File written successfully"));
    QCOMPARE(to_qstring(boxes[0].caption.c_str()), out);

    seam->clear();
    seam->files.push_back(QFile::encodeName(out).toStdString());
    run("&File", "&Read Backup");
    QCOMPARE(to_qstring(seam->of_kind("message").at(0).caption.c_str()), out);
}

QTEST_MAIN(TestDBaseDialog)
#include "test_dbasedialog.moc"
