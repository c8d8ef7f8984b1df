// The record editor frame, the record edit window, the term dialog and the
// field editors, driven through a small editor made for the tests: the
// boxes come from a scripted seam, the windows are real.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

#include "cnum.h"
#include "dialogs.h"
#include "editdata.h"
#include "editdialog.h"
#include "editwindow.h"
#include "fieldedit.h"
#include "gui_test_seam.h"
#include "gui_test_util.h"
#include "helpwin.h"
#include "resources.h"
#include "stoichdialog.h"
#include "typeinfo.h"
#include "units.h"
#include "veldrix.h"

namespace {

// The smallest editor on the frame: it records the record commands, and
// Save fails so that the runner shows its error.
class TestEditor : public EditDialog
{
public:
    // The record the window edits: the window is built on a pointer to it, so ReadWindow writes
    // into it and show_kind fills the window from it.
    EditData buffer;
    // Created in the constructor with the editor as parent and set as the central widget, so the
    // editor's widget tree owns it.
    EditWindow* window;
    // Each command override appends its word here in call order; the tests compare the whole
    // vector with the sequence they triggered.
    std::vector<std::string> commands;
    // Counts calls to closeEvent, so a test can see that both Ctrl+F4 and the Close menu entry
    // reach it.
    int closes = 0;

    TestEditor(QWidget* parent, int kind, char hkf = 'N') : EditDialog(parent)
    {
        // The flag is set before the window is built from the buffer, so the first layout already
        // follows it; with the default 'N' a product layout has no field 28.
        buffer.HKF_FLAG = hkf;
        window = new EditWindow(-1, kind, &buffer, this, "EditWindow");
        setCentralWidget(window);
        setWindowTitle(QStringLiteral("Test editor"));
    }
    void CmShow() override { commands.push_back("show"); }
    void CmNew() override { commands.push_back("new"); }
    void CmNext() override { commands.push_back("next"); }
    void CmPrev() override { commands.push_back("prev"); }
    // Records the command first, then throws through throw_error, so the frame's runner catches it
    // and shows one message box captioned "save context".
    void CmSave() override
    {
        commands.push_back("save");
        throw_error("save context", "save refused");
    }
    void CmDelete() override { commands.push_back("delete"); }
    void CmDeleteList() override { commands.push_back("delete list"); }
    void CmCalc() override { commands.push_back("calc"); }
    void CmErase() override { commands.push_back("erase"); }
    void RefreshRecord() override { commands.push_back("refresh"); }

    // Sets both flags, then refills the window; the hkf test shows that FillWindow rebuilds the
    // fields only when kind or flags change.
    void show_kind(int kind, char hkf = 'N', char ps = 'P')
    {
        buffer.HKF_FLAG = hkf;
        buffer.PS_FLAG = ps;
        window->FillWindow(3, kind, &buffer);
    }

protected:
    // The count is raised before the base handler runs, so the frame's own close handling still
    // happens after it.
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        EditDialog::closeEvent(event);
    }
};

// Matches the exact texts, & mnemonics included, and returns the first entry found; returns
// nullptr when the menu or the entry is absent.
QAction* menu_action(QMainWindow* w, const QString& menu, const QString& entry)
{
    for (QAction* m : w->menuBar()->actions())
        if (m->text() == menu && m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == entry)
                    return a;
    return nullptr;
}

// Looks a tool bar action up by its objectName, which frame_menus_and_tool_bar shows to be the
// lowercase names such as "save".
QAction* tool_action(EditDialog* w, const char* name)
{
    for (QAction* a : w->ToolBar()->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

// Gives an empty string while no help window exists, so an endsWith check then fails instead of
// dereferencing null.
QString help_source()
{
    HelpWin* help = main_window->HelpWindow();
    return help ? help->Browser()->source().toString() : QString();
}

} // namespace

// One database, created in initTestCase, is shared by every test; the seam is cleared before each
// test so its records belong to that test alone.
class TestEditWindow : public QObject
{
    Q_OBJECT

private:
    // Created once; init clears it before each test, so of_kind counts and parents[0] refer only
    // to boxes shown in the running test.
    AnsweringSeam* seam = nullptr;
    // Parent of every TestEditor and owner of the database and the help window.
    TVeldrix* main = nullptr;
    // Holds the database files for the whole run.
    QTemporaryDir dir;

    // Clears the master edit record, copies the name bounded to NAME_LEN, marks value 5 as entered
    // with 0.0 and adds the record; the names added become the masters a term may use.
    void add_master(const char* name)
    {
        TMaster& m = main->DataBase().masters;
        m.clear_mst_record(false);
        bounded_copy(m.edit_rec.NAME, NAME_LEN, name);
        m.edit_rec.PS_FLAG = 'P';
        m.edit_rec.value(5) = real_data_rec(1, 0.0);
        m.add_mst_record();
    }
    // Runs the term dialog that the button opens: name and coefficient are
    // typed, then OK.
    void answer_term(const QString& name, const QString& coefficient)
    {
        // Registered before the click that opens the dialog, since the dialog runs modally inside
        // that click and the callback answers it.
        when_modal([name, coefficient](QWidget* w) {
            StoichDialog* d = qobject_cast<StoichDialog*>(w);
            QVERIFY(d);
            d->NameField()->setText(name);
            d->CoefficientField()->setText(coefficient);
            button_with_text(d, QStringLiteral("&OK"))->click();
        });
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void frame_menus_and_tool_bar();
    void frame_commands_reach_the_editor();
    void frame_without_overrides_does_nothing();
    void help_units_and_close();
    void six_layouts_with_their_sizes();
    void hkf_flag_rebuilds_the_layout();
    void secondary_master_shows_the_list();
    void reading_back_clears_hidden_fields();
    void each_editor_keeps_its_own_changed_flag();
    void value_field_keys_and_help_anchors();
    void calculated_to_entered_cycle();
    void typed_value_saved_before_focus_leaves_is_entered();
    void shown_values_read_back_unchanged();
    void value_text_that_is_no_number_is_refused();
    void stoich_lines_and_buttons();
    void eleventh_term_is_refused();
    void term_dialog_refuses_a_non_number();
    void term_dialog_unknown_name();
    void term_dialog_opens_on_the_name_with_whole_labels();
    void full_length_names();
    void texts_as_long_as_their_record_fields();
    void tab_selects_the_whole_text();
    void help_and_pictures_found_from_another_folder();
};

// The database is created under dir as "db"; four masters are added, the last of 30 characters,
// the width the name fields accept in full_length_names.
void TestEditWindow::initTestCase()
{
    QVERIFY(dir.isValid());
    seam = new AnsweringSeam;
    main = new TVeldrix;
    const std::string base = dir.filePath(QStringLiteral("db")).toStdString();
    QVERIFY(main->DataBase().create_database(nullptr, base.c_str()));
    add_master("Ca+2");
    add_master("H2O");
    add_master("CO3-2");
    add_master(std::string(30, 'M').c_str());
}

void TestEditWindow::cleanupTestCase()
{
    // The main window goes first, then the seam.
    delete main;
    main = nullptr;
    delete seam;
    seam = nullptr;
}

void TestEditWindow::init()
{
    // Drops queued answers and recorded calls, and resets the units, so no test sees what an
    // earlier one left.
    seam->clear();
    global_units.set_units(true, true);
}

void TestEditWindow::frame_menus_and_tool_bar()
{
    // The editor is a top-level window parented to the main window, with a status bar that starts
    // empty.
    TestEditor e(main, KIND_ELEMENT);
    QVERIFY(e.isWindow());
    QCOMPARE(e.parentWidget(), static_cast<QWidget*>(main));
    QVERIFY(e.statusBar());
    QCOMPARE(e.statusBar()->currentMessage(), QString());

    // One expected menu entry: an empty text stands for a separator, and an empty key sequence for
    // an entry without shortcut.
    struct Entry
    {
        const char* menu;
        const char* text; // empty: separator
        QKeySequence key;
    };
    // Both menus in order: Show and Close alone carry shortcuts, F6 and Ctrl+F4.
    const Entry entries[] = {
        {"&Record", "&Show", QKeySequence(Qt::Key_F6)},
        {"&Record", "&Create", {}},
        {"&Record", "", {}},
        {"&Record", "&Next", {}},
        {"&Record", "&Previous", {}},
        {"&Record", "", {}},
        {"&Record", "S&ave", {}},
        {"&Record", "&Delete", {}},
        {"&Record", "", {}},
        {"&Record", "C&lose", QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {"Record &List", "&Delete List", {}},
        {"Record &List", "", {}},
        {"Record &List", "&Units", {}},
    };
    const QList<QAction*> menus = e.menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("&Record"));
    QCOMPARE(menus[1]->text(), QStringLiteral("Record &List"));
    // Both menus are joined into one list, so an entry moved from one menu to the other shifts
    // every later index and fails the check.
    QList<QAction*> got = menus[0]->menu()->actions() + menus[1]->menu()->actions();
    QCOMPARE(got.size(), int(std::size(entries)));
    for (int k = 0; k < got.size(); ++k) {
        const Entry& want = entries[k];
        // An empty text is found by its first character being zero.
        if (!*want.text) {
            QVERIFY(got[k]->isSeparator());
            continue;
        }
        QCOMPARE(got[k]->text(), QString::fromLatin1(want.text));
        QCOMPARE(got[k]->shortcut(), want.key);
    }

    QCOMPARE(e.ToolBar()->objectName(), QStringLiteral("mtoolbar"));
    QCOMPARE(e.ToolBar()->windowTitle(), QStringLiteral("mtoolbar"));
    QCOMPARE(e.toolBarArea(e.ToolBar()), Qt::TopToolBarArea);
    // Pairs of objectName and text; an empty pair is a separator, so the tool bar expects ten
    // actions, three of them separators.
    const char* tools[][2] = {{"show", "Show"},         {"calculate", "Calculate"},
                              {"save", "Save"},         {"", ""},
                              {"previous", "Previous"}, {"next", "Next"},
                              {"", ""},                 {"help", "Help"},
                              {"", ""},                 {"erase", "Erase calculated"}};
    const QList<QAction*> buttons = e.ToolBar()->actions();
    QCOMPARE(buttons.size(), int(std::size(tools)));
    for (int k = 0; k < buttons.size(); ++k) {
        if (!*tools[k][0]) {
            QVERIFY(buttons[k]->isSeparator());
            continue;
        }
        QCOMPARE(buttons[k]->objectName(), QString::fromLatin1(tools[k][0]));
        QCOMPARE(buttons[k]->text(), QString::fromLatin1(tools[k][1]));
        // Every button shows a picture; resource_icon's fallback, tested at the end, keeps this
        // true when a file is missing.
        QVERIFY(!buttons[k]->icon().isNull());
        // The tool button itself carries the name too, so a lookup by name
        // finds the button.
        QToolButton* button = e.findChild<QToolButton*>(QString::fromLatin1(tools[k][0]));
        QVERIFY2(button, tools[k][0]);
        QCOMPARE(button->defaultAction(), buttons[k]);
        QCOMPARE(e.ToolBar()->widgetForAction(buttons[k]), static_cast<QWidget*>(button));
    }
}

void TestEditWindow::frame_commands_reach_the_editor()
{
    TestEditor e(main, KIND_ELEMENT);
    const char* menu_entries[][2] = {{"&Record", "&Show"},      {"&Record", "&Create"},
                                     {"&Record", "&Next"},      {"&Record", "&Previous"},
                                     {"&Record", "&Delete"},    {"Record &List", "&Delete List"}};
    // Menu order gives show, new, next, prev, delete, delete list; the five tools then add show,
    // calc, prev, next, erase, eleven entries in all.
    for (auto& m : menu_entries)
        menu_action(&e, QString::fromLatin1(m[0]), QString::fromLatin1(m[1]))->trigger();
    for (const char* t : {"show", "calculate", "previous", "next", "erase"})
        tool_action(&e, t)->trigger();
    const std::vector<std::string> want = {"show", "new",  "next", "prev", "delete", "delete list",
                                           "show", "calc", "prev", "next", "erase"};
    QCOMPARE(e.commands, want);
    // Commands that return normally show no box.
    QVERIFY(seam->calls.empty());

    // A command that fails: one information box over the editor, captioned
    // with the error's context.
    tool_action(&e, "save")->trigger();
    menu_action(&e, QStringLiteral("&Record"), QStringLiteral("S&ave"))->trigger();
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(2));
    QCOMPARE(boxes[0].caption, std::string("save context"));
    QCOMPARE(boxes[0].text, std::string("save refused"));
    QCOMPARE(boxes[0].number, 0);
    QCOMPARE(seam->parents[0], static_cast<QWidget*>(&e));

    // Menus an editor adds run through the same runner.
    int runs = 0;
    // The added menu becomes the third top-level menu; its entries run through the same runner, so
    // the throwing entry shows a box captioned "added".
    e.AddMenu("&Calculate", {{"C&heck", {}, [&runs] { ++runs; }},
                             {nullptr, {}, {}},
                             {"&Fail", {}, [] { throw_error("added", "failed"); }}});
    menu_action(&e, QStringLiteral("&Calculate"), QStringLiteral("C&heck"))->trigger();
    menu_action(&e, QStringLiteral("&Calculate"), QStringLiteral("&Fail"))->trigger();
    QCOMPARE(runs, 1);
    QCOMPARE(seam->of_kind("message").back().caption, std::string("added"));
    QCOMPARE(e.menuBar()->actions().size(), 3);
}

void TestEditWindow::frame_without_overrides_does_nothing()
{
    // A bare frame with no overrides: every menu entry and tool is fired and nothing may reach the
    // seam.
    EditDialog frame(main);
    for (QAction* m : frame.menuBar()->actions())
        for (QAction* a : m->menu()->actions())
            if (!a->isSeparator() && a->text() != QStringLiteral("&Units")
                && a->text() != QStringLiteral("C&lose"))
                a->trigger();
    for (QAction* a : frame.ToolBar()->actions())
        if (a->objectName() != QStringLiteral("help"))
            a->trigger();
    frame.RefreshRecord();
    frame.CmCheck();
    QVERIFY(seam->calls.empty());
}

void TestEditWindow::help_units_and_close()
{
    TestEditor e(main, KIND_PRIMARY);
    // The Help button opens the general page, whatever the editor.
    tool_action(&e, "help")->trigger();
    QVERIFY2(help_source().endsWith(QStringLiteral("/doc/html/veldrix.html")), qPrintable(help_source()));

    // Units runs the units dialog.
    seam->unit_answers.push_back(false);
    menu_action(&e, QStringLiteral("Record &List"), QStringLiteral("&Units"))->trigger();
    QCOMPARE(seam->of_kind("units").size(), size_t(1));

    // Close (Ctrl+F4) lets the editor's closeEvent run, then hides it.
    e.show();
    e.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    QTest::keyClick(&e, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(e.closes, 1);
    QVERIFY(!e.isVisible());
    // Shown again so that the menu route can close it too; the count reaching 2 shows both routes
    // pass through closeEvent.
    e.show();
    menu_action(&e, QStringLiteral("&Record"), QStringLiteral("C&lose"))->trigger();
    QCOMPARE(e.closes, 2);
}

void TestEditWindow::six_layouts_with_their_sizes()
{
    // One layout: kind, the two flags, the expected window height at a fixed width of 810, and the
    // screenshot file.
    struct Case
    {
        int kind;
        char hkf;
        char ps;
        int height;
        const char* png;
    };
    // A primary with PS 'S' switches to the secondary layout, as secondary_master_shows_the_list
    // checks.
    const Case cases[] = {
        {KIND_ELEMENT, 'N', 'P', 275, "layout_element.png"},
        {KIND_PRIMARY, 'Y', 'P', 475, "layout_primary_master.png"},
        {KIND_PRODUCT, 'Y', 'P', 680, "layout_product.png"},
        {KIND_MINERAL, 'N', 'P', 555, "layout_mineral.png"},
        {KIND_GAS, 'Y', 'P', 555, "layout_gas.png"},
        {KIND_PRIMARY, 'Y', 'S', 680, "layout_secondary_master.png"},
    };
    for (const Case& c : cases) {
        TestEditor e(main, KIND_ELEMENT);
        // Long negative values test the field widths; ids that are multiples of 3 get status 2,
        // the rest status 1, for example id 6 gets status 2 and -20576.1315020575.
        for (int id = 5; id <= 49; ++id)
            e.buffer.value(id) = real_data_rec(id % 3 ? 1 : 2, -123456.789012345 / id);
        e.buffer.value(55) = real_data_rec(1, 20);
        e.buffer.value(56) = real_data_rec(1, 40.078);
        e.buffer.value(57) = real_data_rec(1, 2);
        e.buffer.NAME = "Calcium carbonate species name";
        e.buffer.COMPOSITION = "CaCO3";
        e.buffer.SYMBOL = "Ca";
        e.buffer.COMMENT = "A comment";
        e.buffer.REFERENCE = "A reference";
        e.buffer.set_term(0, "Ca+2", 1);
        e.buffer.set_term(1, "CO3-2", 1);
        // A 30-character name and a ten-decimal coefficient give the widest list line.
        e.buffer.set_term(2, std::string(30, 'M').c_str(), -0.3333333333);
        e.buffer.set_term_count(3);
        e.show_kind(c.kind, c.hkf, c.ps);
        // Checked before showing, so the size comes from the layout and not from the window
        // system.
        QCOMPARE(e.window->size(), QSize(810, c.height));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // The editor is fixed at the layout plus its bars: the whole layout
        // is visible.
        QCOMPARE(e.minimumSize(), e.maximumSize());
        QCOMPARE(e.centralWidget()->geometry().size(), QSize(810, c.height));
        // The layout ends above the status bar, so no field is hidden behind it.
        QVERIFY(e.centralWidget()->geometry().bottom() < e.statusBar()->geometry().top());
        // Screenshot saved in the test output folder for inspection.
        QVERIFY(e.grab().save(QStringLiteral(VELDRIX_TEST_OUTPUT_DIR "/") + QLatin1String(c.png)));
    }
}

void TestEditWindow::hkf_flag_rebuilds_the_layout()
{
    TestEditor e(main, KIND_PRODUCT);
    QVERIFY(!e.window->ValueEdit(28));
    QVERIFY(e.window->ValueEdit(35));
    const int before = e.window->height();
    // The QPointer turns null if the field is deleted: same pointer after same flags means no
    // rebuild, null after 'Y' means the fields were rebuilt.
    QPointer<RecLineEdit> gf = e.window->ValueEdit(18);
    e.show_kind(KIND_PRODUCT, 'N');
    QCOMPARE(e.window->ValueEdit(18), gf.data()); // no change, no rebuild
    e.show_kind(KIND_PRODUCT, 'Y');
    QVERIFY(gf.isNull());
    for (int id = 28; id <= 34; ++id)
        QVERIFY(e.window->ValueEdit(id));
    // Fields 28 to 34 add one row, 50 pixels higher.
    QCOMPARE(e.window->height(), before + 50);
    QCOMPARE(e.window->GetKind(), int(KIND_PRODUCT));
    e.show_kind(KIND_MINERAL, 'Y');
    QVERIFY(!e.window->ValueEdit(28));
    QVERIFY(!e.window->ValueEdit(5));
    // Mineral drops fields 28 and 5 even with 'Y', and its height matches the 555 in
    // six_layouts_with_their_sizes.
    QCOMPARE(e.window->height(), 555);
}

void TestEditWindow::secondary_master_shows_the_list()
{
    TestEditor e(main, KIND_PRIMARY);
    QVERIFY(!e.window->StoichList());
    // On a primary the comment is 370 wide and the reference starts at x 420.
    QCOMPARE(e.window->CommentEdit()->width(), 370);
    QCOMPARE(e.window->ReferenceEdit()->x(), 420);
    e.show_kind(KIND_PRIMARY, 'N', 'S');
    QCOMPARE(e.window->GetKind(), int(KIND_SECONDARY));
    QVERIFY(e.window->StoichList());
    // With the list present the comment moves to x 430 and narrows to 360.
    QCOMPARE(e.window->CommentEdit()->geometry(), QRect(430, 425, 360, 50));
    QCOMPARE(e.window->StoichButton(0)->text(), QStringLiteral("&Edit Stoich"));
    QCOMPARE(e.window->StoichButton(1)->text(), QStringLiteral("&New Stoich"));
    QCOMPARE(e.window->StoichButton(2)->text(), QStringLiteral("&Delete Stoich"));
    QCOMPARE(e.window->StoichButton(2)->toolTip(), QStringLiteral("Delete selected stoich element"));
    // Back to 'P': the list and its buttons are removed again.
    e.show_kind(KIND_PRIMARY, 'N', 'P');
    QCOMPARE(e.window->GetKind(), int(KIND_PRIMARY));
    QVERIFY(!e.window->StoichList());
    QVERIFY(!e.window->StoichButton(0));
}

void TestEditWindow::reading_back_clears_hidden_fields()
{
    TestEditor e(main, KIND_MINERAL);
    // Every value holds its own id as an entered number, so a value that survives reading back
    // shows it, for example id 6 stays 6.0.
    for (int id = 5; id <= 49; ++id)
        e.buffer.value(id) = real_data_rec(1, id);
    for (int id = 55; id <= 57; ++id)
        e.buffer.value(id) = real_data_rec(1, id);
    e.buffer.SYMBOL = "kept";
    e.show_kind(KIND_MINERAL, 'Y');
    e.window->ReadWindow();
    // Ids without a field on the mineral layout are cleared to status 0 and value 0; 28 to 34 are
    // among them even with 'Y'.
    for (int id : {55, 56, 57, 5, 7, 8, 9, 14, 15, 16, 28, 29, 30, 31, 32, 33, 34})
        QVERIFY2(e.buffer.value(id).status == 0 && e.buffer.value(id).value == 0.0,
                 qPrintable(QString::number(id)));
    for (int id : {6, 10, 11, 12, 13, 17, 27, 35, 49})
        QCOMPARE(e.buffer.value(id).value, double(id));
    // Text fields that have no editor on this layout are left as they are.
    QCOMPARE(e.buffer.SYMBOL.CStr(), "kept"); // no SYMBOL field: the buffer keeps it
}

void TestEditWindow::each_editor_keeps_its_own_changed_flag()
{
    TestEditor a(main, KIND_PRIMARY);
    TestEditor b(main, KIND_ELEMENT);
    a.buffer.value(18) = real_data_rec(2, 1.0);
    // Each editor fills its own window, and its flag must not leak to the other.
    a.show_kind(KIND_PRIMARY);
    b.show_kind(KIND_ELEMENT);
    // Showing a record changes the field texts, yet counts as no change.
    QVERIFY(!a.window->IsModified());
    QVERIFY(!b.window->IsModified());

    a.window->NameEdit()->setText(QStringLiteral("edited"));
    QVERIFY(a.window->IsModified());
    QVERIFY(!b.window->IsModified());

    // Editing the comment box counts as a change just as editing a line does.
    b.window->CommentEdit()->setPlainText(QStringLiteral("note"));
    QVERIFY(b.window->IsModified());
    // An answer in one editor clears its flag only.
    a.window->SetModified(false);
    QVERIFY(!a.window->IsModified());
    QVERIFY(b.window->IsModified());

    a.window->ValueEdit(18)->setText(QStringLiteral("2"));
    QVERIFY(a.window->IsModified());
    // Refilling clears this editor's flag, while the other keeps its own.
    a.show_kind(KIND_PRIMARY);
    QVERIFY(!a.window->IsModified());
    QVERIFY(b.window->IsModified());
}

void TestEditWindow::value_field_keys_and_help_anchors()
{
    TestEditor e(main, KIND_PRODUCT);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // Field 10, labelled VO.
    RecLineEdit* v0 = e.window->ValueEdit(10);
    QCOMPARE(v0->NameLabel()->text(), QStringLiteral("VO"));
    v0->setFocus();
    v0->setText(QString());
    // The key filter drops a, x, X, comma and space and keeps digits, point, e, E, plus and minus,
    // leaving "1.5e-3+E".
    QTest::keyClicks(v0, QStringLiteral("ax, 1.5e-3xX+E"));
    QCOMPARE(v0->text(), QStringLiteral("1.5e-3+E"));
    QTest::keyClick(v0, Qt::Key_Backspace);
    QTest::keyClick(v0, Qt::Key_Home);
    // Backspace removes the final E, Home and Delete remove the leading 1, leaving ".5e-3+".
    QTest::keyClick(v0, Qt::Key_Delete);
    QCOMPARE(v0->text(), QStringLiteral(".5e-3+"));
    QTest::keyClick(v0, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(v0, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(v0, Qt::Key_End);
    // Copy then paste at the end appends the whole text, so pasted text keeps those same
    // characters: ".5e-3+.5e-3+".
    QTest::keyClick(v0, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(v0->text(), QStringLiteral(".5e-3+.5e-3+"));

    struct Anchor
    {
        QWidget* field;
        const char* anchor;
    };
    // Each field paired with the anchor F1 must open in keywords.html; field 18 answers GF and the
    // term list answers STOICH.
    const Anchor anchors[] = {
        {v0, "VO"},
        {e.window->ValueEdit(18), "GF"},
        {e.window->NameEdit(), "NAME"},
        {e.window->CompositionEdit(), "COMPOSITION"},
        {e.window->CommentEdit(), "COMMENT"},
        {e.window->ReferenceEdit(), "REFERENCE"},
        {e.window->StoichList(), "STOICH"},
    };
    for (const Anchor& a : anchors) {
        a.field->setFocus();
        QTest::keyClick(a.field, Qt::Key_F1);
        QVERIFY2(help_source().endsWith(QStringLiteral("/doc/html/keywords.html#")
                                        + QLatin1String(a.anchor)),
                 qPrintable(help_source()));
    }
    // The symbol field is checked on an element editor, the kind that has one.
    TestEditor el(main, KIND_ELEMENT);
    el.window->SymbolEdit()->setFocus();
    QTest::keyClick(el.window->SymbolEdit(), Qt::Key_F1);
    QVERIFY(help_source().endsWith(QStringLiteral("keywords.html#SYMBOL")));
    // F1 wrote nothing; leaving the field kept a text that is no number as
    // typed.
    QCOMPARE(v0->text(), QStringLiteral(".5e-3+.5e-3+"));
}

// Status 2 is shown with "*kJ" and status 1 with " kJ"; entered value 20 gets " J/K".
void TestEditWindow::calculated_to_entered_cycle()
{
    TestEditor e(main, KIND_PRIMARY);
    e.buffer.value(18) = real_data_rec(2, -553.58);
    e.buffer.value(19) = real_data_rec(2, -543.0);
    e.buffer.value(20) = real_data_rec(1, 4.5);
    e.show_kind(KIND_PRIMARY);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    RecLineEdit* gf = e.window->ValueEdit(18);
    QCOMPARE(gf->text(), QStringLiteral("-553.58"));
    QCOMPARE(gf->UnitsLabel()->text(), QStringLiteral("*kJ"));
    QCOMPARE(e.window->ValueEdit(20)->UnitsLabel()->text(), QStringLiteral(" J/K"));

    // Typing 1.50 and leaving the field shows 1.5 as entered.
    gf->setFocus();
    QVERIFY(gf->hasFocus());
    gf->selectAll();
    // Typing sets Edited; leaving the field rewrites "1.50" as "1.5", switches the label to the
    // entered form and clears Edited.
    QTest::keyClicks(gf, QStringLiteral("1.50"));
    QVERIFY(gf->Edited());
    e.window->ValueEdit(19)->setFocus();
    QCOMPARE(gf->text(), QStringLiteral("1.5"));
    QCOMPARE(gf->UnitsLabel()->text(), QStringLiteral(" kJ"));
    QVERIFY(!gf->Edited());

    // "---" leaves the value unset.
    RecLineEdit* hf = e.window->ValueEdit(19);
    hf->selectAll();
    // "---" is kept as typed when the focus leaves and reads back as status 0.
    QTest::keyClicks(hf, QStringLiteral("---"));
    gf->setFocus();
    QCOMPARE(hf->text(), QStringLiteral("---"));

    // After reading back: 18 entered as 1.5, 19 unset, 20 still entered 4.5.
    e.window->ReadWindow();
    QCOMPARE(e.buffer.value(18).status, 1);
    QCOMPARE(e.buffer.value(18).value, 1.5);
    QCOMPARE(e.buffer.value(19).status, 0);
    QCOMPARE(e.buffer.value(20).status, 1);
    QCOMPARE(e.buffer.value(20).value, 4.5);

    // A calculated value nobody touched stays calculated.
    e.buffer.value(18) = real_data_rec(2, 7.25);
    e.show_kind(KIND_PRIMARY);
    e.window->ReadWindow();
    QCOMPARE(e.buffer.value(18).status, 2);
    QCOMPARE(e.buffer.value(18).value, 7.25);
}

void TestEditWindow::typed_value_saved_before_focus_leaves_is_entered()
{
    TestEditor e(main, KIND_PRIMARY);
    e.buffer.value(18) = real_data_rec(2, -553.58);
    e.show_kind(KIND_PRIMARY);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    RecLineEdit* gf = e.window->ValueEdit(18);
    gf->setFocus();
    gf->selectAll();
    // The focus never leaves, so the label still shows the calculated marker, yet ReadWindow takes
    // the typed text and stores it as entered -550.
    QTest::keyClicks(gf, QStringLiteral("-550"));
    // Saved by key or menu while the focus is still in the field.
    QCOMPARE(gf->UnitsLabel()->text(), QStringLiteral("*kJ"));
    e.window->ReadWindow();
    QCOMPARE(e.buffer.value(18).status, 1);
    QCOMPARE(e.buffer.value(18).value, -550.0);
}

void TestEditWindow::shown_values_read_back_unchanged()
{
    TestEditor e(main, KIND_PRODUCT);
    // Values near the double limits, 1/3 and 0.1+0.2: the shown text must carry enough digits to
    // give the same double back.
    const double values[] = {-1.23456789012345e-308, -9.87654321098765e+300, 1.0 / 3.0, 0.1 + 0.2,
                             -2.0 / 7.0e-200};
    int id = 18;
    for (double v : values) {
        // Even ids get status 2 and odd ids status 1, so both kinds of value make the round trip.
        e.buffer.value(id) = real_data_rec(id % 2 ? 1 : 2, v);
        ++id;
    }
    e.show_kind(KIND_PRODUCT);
    for (int k = 18; k < id; ++k) {
        // Each field shows exactly the text value_text gives for its value.
        QCOMPARE(e.window->ValueEdit(k)->text(), to_qstring(e.buffer.value(k).value_text()));
    }
    // A copy to compare against after reading back.
    EditData before = e.buffer;
    e.window->ReadWindow();
    for (int k = 18; k < id; ++k) {
        QCOMPARE(e.buffer.value(k).value, before.value(k).value);
        QCOMPARE(e.buffer.value(k).status, before.value(k).status);
    }
}

void TestEditWindow::value_text_that_is_no_number_is_refused()
{
    // Texts the key filter lets through yet no number: leaving the field
    // keeps them as typed, and reading the window back refuses them, naming
    // the field, before anything reaches the buffer.
    const char* const texts[] = {"e", "+", "-", "+-", "1e", "1e+", ".", "1.2.3", "---5", "1e999"};
    TestEditor e(main, KIND_PRIMARY);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // Each text gets a freshly filled record, so a refused text leaves nothing behind for the next
    // one.
    for (const char* text : texts) {
        e.buffer.NAME = "Ca+2";
        e.buffer.value(18) = real_data_rec(1, -553.58);
        e.buffer.value(19) = real_data_rec(2, -543.0);
        e.show_kind(KIND_PRIMARY);
        RecLineEdit* gf = e.window->ValueEdit(18);
        RecLineEdit* hf = e.window->ValueEdit(19);
        hf->setFocus();
        // Field 19 is changed first, so the checks below show that no field, even one read
        // earlier, reaches the buffer when one text is refused.
        hf->setText(QStringLiteral("-540"));
        gf->setFocus();
        gf->selectAll();
        QTest::keyClicks(gf, QString::fromLatin1(text));
        hf->setFocus();
        QCOMPARE(gf->text(), QString::fromLatin1(text));

        bool refused = false;
        // The refusal comes as a TError whose context is GF and whose message names both the field
        // and the text.
        try {
            e.window->ReadWindow();
        } catch (TError& err) {
            refused = true;
            QCOMPARE(err.context.CStr(), "GF");
            QVERIFY2(std::strstr(err.message.CStr(), "GF") && std::strstr(err.message.CStr(), text),
                     err.message.CStr());
        }
        QVERIFY2(refused, text);
        QCOMPARE(gf->text(), QString::fromLatin1(text));
        QCOMPARE(e.buffer.value(18).value, -553.58);
        QCOMPARE(e.buffer.value(19).status, 2);
        QCOMPARE(e.buffer.value(19).value, -543.0);
        // The window still counts as modified after the refusal.
        QVERIFY(e.window->IsModified());
    }
}

void TestEditWindow::stoich_lines_and_buttons()
{
    TestEditor e(main, KIND_PRODUCT);
    for (int k = 0; k < 9; ++k)
        e.buffer.set_term(k, "H2O", k + 1);
    // Nine terms shown, then six: the list follows the term count and drops the old lines.
    e.buffer.set_term_count(9);
    e.show_kind(KIND_PRODUCT);
    QCOMPARE(e.window->StoichList()->count(), 9);
    for (int k = 0; k < 6; ++k)
        e.buffer.set_term(k, "Ca+2", 2);
    e.buffer.set_term(5, "CO3-2", 0.3333333333);
    e.buffer.set_term_count(6);
    e.show_kind(KIND_PRODUCT);
    QListWidget* list = e.window->StoichList();
    QCOMPARE(list->count(), 6);
    // Each line pads the name to 31 columns and then shows the coefficient with its sign: "Ca+2"
    // takes 4 plus 27 spaces, "CO3-2" 5 plus 26.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Ca+2") + QString(27, QLatin1Char(' ')) + "+2");
    QCOMPARE(list->item(5)->text(), QStringLiteral("CO3-2") + QString(26, QLatin1Char(' ')) + "+0.3333333333");
    QVERIFY(!e.window->IsModified());

    // Edit and Delete without a current term do nothing.
    list->setCurrentRow(-1);
    QTest::mouseClick(e.window->StoichButton(0), Qt::LeftButton);
    QTest::mouseClick(e.window->StoichButton(2), Qt::LeftButton);
    QCOMPARE(list->count(), 6);
    QVERIFY(!e.window->IsModified());

    // Edit the second term: the dialog gets its two parts.
    list->setCurrentRow(1);
    QString seen_name, seen_coefficient;
    when_modal([&](QWidget* w) {
        StoichDialog* d = qobject_cast<StoichDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("VELDRIX: Reaction Stoichiometry"));
        QCOMPARE(d->height(), 160);
        // The dialog is 160 high and at least 380 wide.
        QVERIFY(d->width() >= 380); // wider only where a label needs it
        seen_name = d->NameField()->text();
        seen_coefficient = d->CoefficientField()->text();
        // Only "H2O" appears in the list, so the name keeps its first word alone.
        d->NameField()->setText(QStringLiteral("H2O extra words"));
        d->CoefficientField()->setText(QStringLiteral("-0.5"));
        button_with_text(d, QStringLiteral("&OK"))->click();
    });
    QTest::mouseClick(e.window->StoichButton(0), Qt::LeftButton);
    QCOMPARE(seen_name, QStringLiteral("Ca+2"));
    QCOMPARE(seen_coefficient, QStringLiteral("+2"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("H2O") + QString(28, QLatin1Char(' ')) + "-0.5");
    QVERIFY(e.window->IsModified());

    // New: an empty name and +1 to start with; the term goes at the end.
    e.window->SetModified(false);
    when_modal([&](QWidget* w) {
        StoichDialog* d = qobject_cast<StoichDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->NameField()->text(), QString());
        QCOMPARE(d->CoefficientField()->text(), QStringLiteral("+1"));
        d->NameField()->setText(QStringLiteral("CO3-2"));
        button_with_text(d, QStringLiteral("&OK"))->click();
    });
    QTest::mouseClick(e.window->StoichButton(1), Qt::LeftButton);
    QCOMPARE(list->count(), 7);
    QCOMPARE(list->item(6)->text(), QStringLiteral("CO3-2") + QString(26, QLatin1Char(' ')) + "+1");
    QVERIFY(e.window->IsModified());

    // Cancel changes nothing.
    e.window->SetModified(false);
    // Cancel leaves the list at seven lines and the flag clear.
    when_modal([](QWidget* w) { button_with_text(w, QStringLiteral("&Cancel"))->click(); });
    QTest::mouseClick(e.window->StoichButton(1), Qt::LeftButton);
    QCOMPARE(list->count(), 7);
    QVERIFY(!e.window->IsModified());

    // Delete takes the current term without a question.
    list->setCurrentRow(0);
    // Row 0, the first Ca+2, goes; the edited H2O moves up to row 0.
    QTest::mouseClick(e.window->StoichButton(2), Qt::LeftButton);
    QCOMPARE(list->count(), 6);
    QVERIFY(e.window->IsModified());
    QVERIFY(seam->calls.empty());

    // The list reads back into the buffer exactly as shown.
    e.window->ReadWindow();
    QCOMPARE(int(e.buffer.STOICH_count), 6);
    QCOMPARE(e.buffer.species[0], "H2O");
    QCOMPARE(e.buffer.coef[0], -0.5);
    QCOMPARE(e.buffer.species[4], "CO3-2");
    QCOMPARE(e.buffer.coef[4], 0.3333333333);
    QCOMPARE(e.buffer.species[5], "CO3-2");
    QCOMPARE(e.buffer.coef[5], 1.0);
}

void TestEditWindow::eleventh_term_is_refused()
{
    TestEditor e(main, KIND_GAS);
    // The list is filled up to MAX_STOICH terms before New is pressed.
    for (int k = 0; k < MAX_STOICH; ++k)
        e.buffer.set_term(k, "H2O", 1);
    e.buffer.set_term_count(MAX_STOICH);
    e.show_kind(KIND_GAS);
    // New on a full list adds nothing and shows one box, parented to the window rather than the
    // editor.
    QTest::mouseClick(e.window->StoichButton(1), Qt::LeftButton);
    QCOMPARE(e.window->StoichList()->count(), MAX_STOICH);
    QVERIFY(!e.window->IsModified());
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].text, std::string("A reaction holds at most 10 terms."));
    QCOMPARE(seam->parents[0], static_cast<QWidget*>(e.window));
    // Reading back keeps the count at MAX_STOICH.
    e.window->ReadWindow();
    QCOMPARE(int(e.buffer.STOICH_count), MAX_STOICH);
}

void TestEditWindow::term_dialog_refuses_a_non_number()
{
    TestEditor e(main, KIND_PRODUCT);
    e.show_kind(KIND_PRODUCT);
    int refusals = 0;
    // Each refused text keeps the dialog open; a number then closes it.
    when_modal([&](QWidget* w) {
        StoichDialog* d = qobject_cast<StoichDialog*>(w);
        QVERIFY(d);
        d->NameField()->setText(QStringLiteral("H2O"));
        // Six texts that are no number; each OK keeps the dialog visible and shows one box
        // captioned with the dialog title.
        for (const char* bad : {"", "+", "-", "e", "1e", "+-"}) {
            d->CoefficientField()->setText(QString::fromLatin1(bad));
            button_with_text(d, QStringLiteral("&OK"))->click();
            if (d->isVisible())
                ++refusals;
        }
        // A number is accepted and closes the dialog, adding one term shown as "+3".
        d->CoefficientField()->setText(QStringLiteral("3"));
        button_with_text(d, QStringLiteral("&OK"))->click();
    });
    QTest::mouseClick(e.window->StoichButton(1), Qt::LeftButton);
    QCOMPARE(refusals, 6);
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(6));
    QCOMPARE(boxes[0].caption, std::string("VELDRIX: Reaction Stoichiometry"));
    QCOMPARE(boxes[0].text, std::string("The stoichiometric coefficient must be a number"));
    QCOMPARE(e.window->StoichList()->count(), 1);
    QCOMPARE(e.window->StoichList()->item(0)->text().right(2), QStringLiteral("+3"));

    // The coefficient field takes the characters of a number only.
    StoichDialog* d = e.window->TermDialog();
    d->CoefficientField()->setText(QString());
    // The coefficient filter drops a, comma, space and x: "a-2,5 x" becomes "-25".
    QTest::keyClicks(d->CoefficientField(), QStringLiteral("a-2,5 x"));
    QCOMPARE(d->CoefficientField()->text(), QStringLiteral("-25"));
}

void TestEditWindow::term_dialog_unknown_name()
{
    TestEditor e(main, KIND_PRODUCT);
    e.buffer.set_term(0, "H2O", 1);
    e.buffer.set_term_count(1);
    e.show_kind(KIND_PRODUCT);
    e.window->StoichList()->setCurrentRow(0);
    // An unknown name gets a box captioned with that name; the term keeps H2O +1 and the flag
    // stays clear.
    answer_term(QStringLiteral("Unobtainium"), QStringLiteral("2"));
    QTest::mouseClick(e.window->StoichButton(0), Qt::LeftButton);
    const auto boxes = seam->of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, std::string("Unobtainium"));
    QCOMPARE(boxes[0].text, std::string("No Master Species name"));
    QCOMPARE(seam->parents[0], static_cast<QWidget*>(e.window));
    QCOMPARE(e.window->StoichList()->item(0)->text(), QStringLiteral("H2O") + QString(28, ' ') + "+1");
    QVERIFY(!e.window->IsModified());

    // The picker fills the name.
    StoichDialog* d = e.window->TermDialog();
    // The dialog is emptied first, so the name seen afterwards comes from the picker.
    d->SetData("");
    // The seam answers the select box with index 1, which gives H2O from the masters.
    seam->picks.push_back(1);
    QMetaObject::invokeMethod(d, "MstList");
    QCOMPARE(d->NameField()->text(), QStringLiteral("H2O"));
    QCOMPARE(seam->of_kind("select").back().caption, std::string("Please, Select Master Species name"));
    // No pick is queued for this second call, so the name stays as it was.
    QMetaObject::invokeMethod(d, "MstList"); // cancelled: unchanged
    QCOMPARE(d->NameField()->text(), QStringLiteral("H2O"));
}

void TestEditWindow::term_dialog_opens_on_the_name_with_whole_labels()
{
    TestEditor e(main, KIND_PRODUCT);
    e.buffer.set_term(0, "H2O", 1);
    e.buffer.set_term_count(1);
    e.show_kind(KIND_PRODUCT);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // Every opening, New or Edit, puts the focus in the name field, even
    // after the last one was left in the coefficient field.
    QStringList focus, cut;
    // Records which field has the focus at each opening and every label that is cut or overlaps a
    // field; only the first opening is saved as a picture.
    auto answer = [&focus, &cut](bool save_png) {
        when_modal([&focus, &cut, save_png](QWidget* w) {
            StoichDialog* d = qobject_cast<StoichDialog*>(w);
            QVERIFY(d);
            focus << (d->focusWidget() ? d->focusWidget()->objectName() : QStringLiteral("none"));
            // Each label whole, beside its field, not under it.
            for (QLabel* label : d->findChildren<QLabel*>()) {
                const QRect at = label->geometry();
                if (!label_text_fits(label) || at.intersects(d->NameField()->geometry())
                    || at.intersects(d->CoefficientField()->geometry()))
                    cut << label->text();
            }
            if (save_png)
                QVERIFY(d->grab().save(
                    QStringLiteral(VELDRIX_TEST_OUTPUT_DIR "/stoich_dialog.png")));
            d->NameField()->setText(QStringLiteral("H2O"));
            // The focus is left in the coefficient field on purpose, so the next opening must move
            // it back.
            d->CoefficientField()->setFocus();
            d->CoefficientField()->setText(QStringLiteral("2"));
            button_with_text(d, QStringLiteral("&OK"))->click();
        });
    };
    answer(true);
    QTest::mouseClick(e.window->StoichButton(1), Qt::LeftButton);
    e.window->StoichList()->setCurrentRow(0);
    answer(false);
    QTest::mouseClick(e.window->StoichButton(0), Qt::LeftButton);
    answer(false);
    QTest::mouseClick(e.window->StoichButton(1), Qt::LeftButton);
    // LineEdit_1 is the name field at all three openings: New adds a term, Edit replaces row 0,
    // New adds another, giving three lines.
    QCOMPARE(focus, QStringList({"LineEdit_1", "LineEdit_1", "LineEdit_1"}));
    QCOMPARE(cut, QStringList());
    QCOMPARE(e.window->StoichList()->count(), 3);
    QCOMPARE(e.window->TermDialog()->findChild<QLabel*>(QStringLiteral("Label_2"))->text(),
             QStringLiteral("Stoichiometric Coefficients"));
}

void TestEditWindow::full_length_names()
{
    const QString name30(30, QLatin1Char('M'));
    TestEditor e(main, KIND_PRODUCT);
    e.buffer.NAME = std::string(30, 'N').c_str();
    e.show_kind(KIND_PRODUCT);
    QCOMPARE(e.window->NameEdit()->text(), QString(30, QLatin1Char('N')));
    e.window->NameEdit()->setFocus();
    e.window->NameEdit()->setText(QString());
    QTest::keyClicks(e.window->NameEdit(), QString(32, QLatin1Char('x')));
    // Thirty-two keys leave 30 characters, the name's limit.
    QCOMPARE(e.window->NameEdit()->text().size(), 30);

    // A master of 30 characters goes through the term dialog whole.
    answer_term(name30, QStringLiteral("-1"));
    QTest::mouseClick(e.window->StoichButton(1), Qt::LeftButton);
    QVERIFY(seam->of_kind("message").empty());
    // The 30-character name fills the column, so a single space stands before the coefficient; the
    // tooltip carries the same text.
    QCOMPARE(e.window->StoichList()->item(0)->text(), name30 + " -1");
    QCOMPARE(e.window->StoichList()->item(0)->toolTip(), name30 + " -1");
    e.window->ReadWindow();
    QCOMPARE(QString::fromLatin1(e.buffer.species[0]), name30);
    // The name read back keeps all 30 characters.
    QCOMPARE(e.buffer.NAME.Length(), 30u);
    QCOMPARE(e.window->TermDialog()->NameField()->maxLength(), 30);
}

void TestEditWindow::texts_as_long_as_their_record_fields()
{
    // Each text field takes what its record field holds, no character less:
    // shown whole, read back whole, typing stops at the record's width.
    struct Case
    {
        int kind;
        const char* field;
        int width;
    };
    // Each case names a kind, a text field and the width its record field holds.
    const Case cases[] = {
        {KIND_PRODUCT, "NAME", 30},
        {KIND_PRODUCT, "COMPOSITION", 60},
        {KIND_SECONDARY, "COMPOSITION", 60},
        {KIND_ELEMENT, "NAME", 30},
        {KIND_ELEMENT, "SYMBOL", 5},
    };
    for (const Case& c : cases) {
        TestEditor e(main, c.kind);
        const std::string field = c.field;
        // Picks the editor and the buffer text for the case by the field's name.
        auto edit = [&e, &field]() -> QLineEdit* {
            if (field == "NAME")
                return e.window->NameEdit();
            return field == "SYMBOL" ? static_cast<QLineEdit*>(e.window->SymbolEdit())
                                     : e.window->CompositionEdit();
        };
        auto text = [&e, &field]() -> gstring& {
            if (field == "NAME")
                return e.buffer.NAME;
            return field == "SYMBOL" ? e.buffer.SYMBOL : e.buffer.COMPOSITION;
        };
        const QString full(c.width, QLatin1Char('x'));
        text() = from_qstring(full);
        // The secondary layout is reached through PS 'S'.
        e.show_kind(c.kind, 'N', c.kind == KIND_SECONDARY ? 'S' : 'P');
        QVERIFY2(edit(), c.field);
        QCOMPARE(edit()->text(), full);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QVERIFY(e.window->grab().save(QStringLiteral(VELDRIX_TEST_OUTPUT_DIR "/full_width_%1_%2.png")
                                          .arg(c.kind)
                                          .arg(QLatin1String(c.field))));
        // The buffer text is emptied before reading back, so the full length must come from the
        // widget.
        text() = "";
        e.window->ReadWindow();
        QCOMPARE(int(text().Length()), c.width);

        edit()->setFocus();
        edit()->setText(QString());
        // Two keys beyond the width are dropped, and maxLength equals the width.
        QTest::keyClicks(edit(), QString(c.width + 2, QLatin1Char('y')));
        QCOMPARE(edit()->text().size(), c.width);
        QCOMPARE(edit()->maxLength(), c.width);
    }
}

void TestEditWindow::tab_selects_the_whole_text()
{
    TestEditor e(main, KIND_PRIMARY);
    e.buffer.NAME = "Ca+2";
    e.buffer.COMPOSITION = "Ca";
    e.show_kind(KIND_PRIMARY);
    e.show();
    e.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    e.window->NameEdit()->setFocus();
    // Tab moves to the next line edit, which must have its whole text selected.
    QTest::keyClick(e.window->NameEdit(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    QLineEdit* line = qobject_cast<QLineEdit*>(focus);
    QVERIFY(line);
    QVERIFY(line->hasSelectedText());
    QCOMPARE(line->selectedText(), line->text());
}

void TestEditWindow::help_and_pictures_found_from_another_folder()
{
    const QString start = QDir::currentPath();
    QTemporaryDir elsewhere;
    // The help must be found while the working folder is some other temporary folder.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    main->ShowHelp("keywords.html#GF");
    const QUrl source = main->HelpWindow()->Browser()->source();
    // The folder is restored before the checks, so a failed check cannot leave the run in the
    // other folder.
    QDir::setCurrent(start);
    QVERIFY2(QFileInfo::exists(source.toLocalFile()), qPrintable(source.toString()));
    QCOMPARE(source.fragment(), QStringLiteral("GF"));
    QVERIFY(!main->HelpWindow()->Browser()->toPlainText().isEmpty());

    // The field page has an anchor for every keyword a field can ask for.
    QFile page(resource_path("doc/html/keywords.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    // Every keyword in field_table needs a name="..." anchor in the page, or F1 on that field
    // opens no target.
    for (int row = 0; row < FIELD_COUNT; ++row) {
        const QByteArray anchor = "name=\"" + QByteArray(field_table[row]->keyword.CStr()) + "\"";
        QVERIFY2(html.contains(anchor), anchor.constData());
    }

    // A missing picture gives the style's icon, never an empty button.
    QVERIFY(!resource_icon("bmp/no-such-picture.png", QStyle::SP_DialogHelpButton).isNull());
    // Each picture the tool bar uses must load from the resource folder.
    for (const char* p : {"bmp/fileopen.png", "bmp/filesave.png", "bmp/filesaveas.png",
                          "bmp/reccalc.png", "bmp/arrow_left2.png", "bmp/arrow_right2.png",
                          "bmp/help.png", "bmp/iconclose.png"})
        QVERIFY2(!QPixmap(resource_path(p)).isNull(), p);
}

QTEST_MAIN(TestEditWindow)
#include "test_editwindow.moc"
