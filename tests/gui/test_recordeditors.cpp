// The master species, element and product species editors as windows:
// opened from the main window, driven through their menus and tool buttons
// with scripted answers, the ask-to-save step before windows close and
// before the commands that empty them, and a user's whole day.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "backup.h"
#include "cnum.h"
#include "dbasedialog.h"
#include "dialogs.h"
#include "editor_fields.h"
#include "editor_test_db.h"
#include "editwindow.h"
#include "elmdialog.h"
#include "fieldedit.h"
#include "gui_test_seam.h"
#include "gui_test_util.h"
#include "helpwin.h"
#include "journal.h"
#include "mstdialog.h"
#include "output/formatdialog.h"
#include "pmgdialog.h"
#include "recordeditor.h"
#include "units.h"
#include "veldrix.h"

namespace {

// The real editors and the real database manager; answers, picks and file
// names from queues.
class EditorsSeam : public AnsweringSeam
{
public:
    std::deque<int> pmg_picks;

    void show_mst_editor(MstDialog*& editor, TMaster* file, QWidget* parent,
                         bool show_record) override
    {
        show_master_editor(editor, file, parent, show_record);
    }
    void show_elm_editor(ElmDialog*& editor, TElement* file, QWidget* parent,
                         bool show_record) override
    {
        show_element_editor(editor, file, parent, show_record);
    }
    void show_pmg_editor(PMGDialog*& editor, TPMGdata* file, QWidget* parent,
                         bool show_record) override
    {
        show_pmg_editor_window(editor, file, parent, show_record);
    }
    bool ask_save_mst_editor(MstDialog* editor, QWidget* except) override
    {
        return ask_save_editor(editor, except);
    }
    bool ask_save_elm_editor(ElmDialog* editor, QWidget* except) override
    {
        return ask_save_editor(editor, except);
    }
    bool ask_save_pmg_editor(PMGDialog* editor, QWidget* except) override
    {
        return ask_save_editor(editor, except);
    }
    void refresh_mst_editor(MstDialog* editor) override
    {
        record("refresh_mst", gstring(), gstring());
        refresh_record_editor(editor);
    }
    void refresh_elm_editor(ElmDialog* editor) override
    {
        record("refresh_elm", gstring(), gstring());
        refresh_record_editor(editor);
    }
    void refresh_pmg_editor(PMGDialog* editor) override
    {
        record("refresh_pmg", gstring(), gstring());
        refresh_record_editor(editor);
    }
    int select_pmg(SelectPMGDialog*&, TPMGdata*, QWidget*, const char* prompt, int) override
    {
        record("select_pmg", gstring(prompt), gstring());
        return pop(pmg_picks, -1);
    }
    void show_dbase_dialog(DBaseDialog*& dialog, TDataBase* base, QWidget* parent) override
    {
        show_database_manager(dialog, base, parent);
    }
    void show_format_dialog(FormatDialog*& dialog, TFormatState* state, QWidget* parent) override
    {
        show_output_window(dialog, state, parent);
    }

    std::vector<std::string> texts(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const Call& c : of_kind(kind))
            out.push_back(c.text);
        return out;
    }
};

QAction* menu_action(QMainWindow* w, const QString& menu, const QString& entry)
{
    for (QAction* m : w->menuBar()->actions())
        if (m->text() == menu && m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == entry)
                    return a;
    return nullptr;
}

QStringList menu_entries(QMainWindow* w, const QString& menu)
{
    QStringList out;
    for (QAction* m : w->menuBar()->actions())
        if (m->text() == menu && m->menu())
            for (QAction* a : m->menu()->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QStringList menu_titles(QMainWindow* w)
{
    QStringList out;
    for (QAction* m : w->menuBar()->actions())
        out << m->text();
    return out;
}

void trigger(QMainWindow* w, const char* menu, const char* entry)
{
    QAction* a = menu_action(w, QString::fromLatin1(menu), QString::fromLatin1(entry));
    QVERIFY2(a, entry);
    a->trigger();
}

void tool(EditDialog* w, const char* name)
{
    for (QAction* a : w->ToolBar()->actions())
        if (a->objectName() == QLatin1String(name)) {
            a->trigger();
            return;
        }
    QFAIL(name);
}

void save_png(QWidget* w, const char* name)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->grab().save(QStringLiteral(VELDRIX_TEST_OUTPUT_DIR "/") + QLatin1String(name)));
}

// One unsaved edit for each editor (master species, element, product
// species), typed over the first record of its file.
struct TypedEdit
{
    int id;
    const char* text;
    double stored; // the value the file holds before, in kJ where it has units
};
const TypedEdit TYPED[3] = {{K_GF, "-553", -552.8}, {K_ATOMIC_MASS, "40.1", 40.078},
                            {K_LGK25, "-12.5", -12.78}};

const char* const SAVE_QUESTION = "Data record has been changed!\n Save changes?";

std::vector<bool> answers_of(const QString& yes_no)
{
    std::vector<bool> out;
    for (QChar c : yes_no)
        out.push_back(c == QLatin1Char('y'));
    return out;
}

std::string backup_text()
{
    return "UNITS JOULES KILO\n"
           "ELEMENT Calcium SYMBOL Ca ATOMIC_NO 20 ATOMIC_MASS 40.078 VALENCE 2 ENDDATA\n"
           "ELEMENT Oxygen SYMBOL O ATOMIC_NO 8 ATOMIC_MASS 15.999 VALENCE -2 ENDDATA\n"
           "ELEMENT Hydrogen SYMBOL H ATOMIC_NO 1 ATOMIC_MASS 1.008 VALENCE 1 ENDDATA\n"
           "MASTER Ca+2 PS_FLAG P CHARGE 2 GF -552.8 HF -543.0 ENDDATA\n"
           "MASTER H2O PS_FLAG P CHARGE 0 GF -237.18 HF -285.83 ENDDATA\n"
           "MASTER H+ PS_FLAG P CHARGE 1 GF 0 HF 0 ENDDATA\n"
           "PRODUCT CaOH+ CHARGE 1 LGK25 -12.78 STOICH 1 Ca+2 1 H2O -1 H+ ENDST ENDDATA\n"
           "MINERAL Portlandite LGK25 22.8 STOICH 1 Ca+2 2 H2O -2 H+ ENDST ENDDATA\n"
           "GAS H2O(g) LGK25 1.5 STOICH 1 H2O ENDST ENDDATA\n"
           "ENDDATA\n";
}

} // namespace

class TestRecordEditors : public QObject
{
    Q_OBJECT

private:
    EditorsSeam* seam = nullptr;
    TVeldrix* main = nullptr;
    QTemporaryDir dir;

    TDataBase& db() { return main->DataBase(); }
    MstDialog* mst() { return db().masters.editor; }
    ElmDialog* elm() { return db().elements.editor; }
    PMGDialog* pmg() { return db().products.editor; }

    // A fresh main window on a fresh database filled from the backup.
    void fresh(const char* name)
    {
        delete main;
        main = new TVeldrix;
        const std::string base = dir.filePath(QString::fromLatin1(name)).toStdString();
        QVERIFY(db().create_database(nullptr, base.c_str()));
        const std::string path = base + ".txt";
        {
            std::ofstream out(path);
            out << backup_text();
        }
        read_backup(db(), nullptr, path.c_str());
        global_units.set_units(true, true);
        seam->calls.clear();
        seam->parents.clear();
    }
    RecordEditor* editor(int which)
    {
        return which == 0 ? static_cast<RecordEditor*>(mst())
                          : which == 1 ? static_cast<RecordEditor*>(elm()) : pmg();
    }
    // The typed field's value as a record of the editor's file (the first
    // unless told) stores it (kJ for energies).
    double stored_typed(int which, int index = 0)
    {
        switch (which) {
        case 0:
            db().masters.get_mst_record(index);
            return db().masters.edit_rec.value(K_GF).value / 1000.0;
        case 1:
            db().elements.get_elm_record(index);
            return db().elements.edit_rec.value(K_ATOMIC_MASS)->value;
        default:
            db().products.get_pmg_record(index);
            return db().products.edit_rec.value(K_LGK25).value;
        }
    }
    int record_count(int which)
    {
        return which == 0 ? db().masters.record_count()
                          : which == 1 ? db().elements.record_count() : db().products.record_count();
    }
    // Whether the editor still shows its typed edit, unsaved.
    bool keeps_edit(int which)
    {
        return editor(which)->IsModified()
               && value_text(editor(which), TYPED[which].id) == QLatin1String(TYPED[which].text);
    }
    // The main window's command that opens the editor.
    void edit_from_main(int which)
    {
        if (which == 0)
            main->CmEditMst();
        else if (which == 1)
            main->CmEditElm();
        else
            main->CmEditPMG();
    }
    // The three editors, opened from the main window on their first record.
    void open_editors()
    {
        seam->picks.push_back(0);
        main->CmEditMst();
        seam->picks.push_back(0);
        main->CmEditElm();
        seam->pmg_picks.push_back(0);
        main->CmEditPMG();
        QVERIFY(mst() && elm() && pmg());
        seam->calls.clear();
        seam->parents.clear();
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void mainWindowOpensTheRealEditors();
    void menusOfEachEditor();
    void pngOfEachLayout();
    void masterCommandsThroughTheWindow();
    void elementCommandsThroughTheWindow();
    void productCommandsThroughTheWindow();
    void fullWidthSymbolAndFormulaSavedWhole();
    void valueTextThatIsNoNumberIsRefused();
    void calculatedZeroShowsAsZero();
    void closingAsksToSaveAndStaysOpenWhenTheSaveFails();
    void aSaveRefusedForTheFilesKeepsTheTypedRecord();
    void deletionInTheMasterEditorAsksTheOthersFirst();
    void mainWindowAndDatabaseCommandsAskFirst();
    void deleteListAsksOnlyBeforeItDeletes_data();
    void deleteListAsksOnlyBeforeItDeletes();
    void reopeningFromTheMainWindowAsksFirst_data();
    void reopeningFromTheMainWindowAsksFirst();
    void declinedSaveKeepsTheMarkWhileTheTextIsShown_data();
    void declinedSaveKeepsTheMarkWhileTheTextIsShown();
    void noRecordToMoveToKeepsTheTypedValues_data();
    void noRecordToMoveToKeepsTheTypedValues();
    void captionsFollowTheOpenDatabase();
    void managerCountsFollowTheEditors();
    void unitsKeepEveryEditorInItsUnits();
    void helpEntries();
    void usersDay();
};

void TestRecordEditors::initTestCase()
{
    QVERIFY(dir.isValid());
    seam = new EditorsSeam;
}

void TestRecordEditors::cleanupTestCase()
{
    delete main;
    main = nullptr;
    delete seam;
    seam = nullptr;
}

void TestRecordEditors::init()
{
    global_units.set_units(true, true);
    seam->clear();
    seam->picks.clear();
    seam->pmg_picks.clear();
    seam->many_picks.clear();
}

// ---- opening ------------------------------------------------------------------

void TestRecordEditors::mainWindowOpensTheRealEditors()
{
    fresh("open");
    // A cancelled pick opens the editor on the (cleared) edit record.
    main->CmEditMst();
    QVERIFY(mst());
    QVERIFY(mst()->isVisible());
    QCOMPARE(mst()->windowTitle(), QStringLiteral("VELDRIX: Master Species in DataBase open"));
    QVERIFY(seam->of_kind("message").empty()); // no "not available" box
    MstDialog* first = mst();
    mst()->hide();
    seam->picks.push_back(1);
    main->CmEditMst();
    QCOMPARE(mst(), first);
    QVERIFY(mst()->isVisible());
    QCOMPARE(mst()->Window()->NameEdit()->text(), QStringLiteral("H2O"));
    QCOMPARE(value_text(mst(), K_GF), QStringLiteral("-237.18"));

    seam->picks.push_back(2);
    main->CmEditElm();
    QCOMPARE(elm()->windowTitle(), QStringLiteral("VELDRIX: Elements in DataBase open"));
    QCOMPARE(elm()->Window()->SymbolEdit()->text(), QStringLiteral("H"));

    seam->pmg_picks.push_back(1);
    main->CmEditPMG();
    QCOMPARE(pmg()->windowTitle(), QStringLiteral("VELDRIX: Minerals in DataBase open"));
    QCOMPARE(pmg()->Window()->NameEdit()->text(), QStringLiteral("Portlandite"));
    QCOMPARE(seam->of_kind("select_pmg")[0].caption,
             std::string("Please, Select Non-Master Species name"));
}

void TestRecordEditors::menusOfEachEditor()
{
    fresh("menus");
    open_editors();
    const QStringList titles{"&Record", "Record &List", "&Calculate", "&Help"};
    QCOMPARE(menu_titles(mst()), titles);
    QCOMPARE(menu_titles(elm()), titles);
    QCOMPARE(menu_titles(pmg()), titles);
    const QStringList with_sums{"&Calculate Thermo", "Calculate &OPV", "Calculate &CHARGE", "-",
                                "C&heck", "-", "&Erase"};
    QCOMPARE(menu_entries(mst(), "&Calculate"), with_sums);
    QCOMPARE(menu_entries(pmg(), "&Calculate"), with_sums);
    QCOMPARE(menu_entries(elm(), "&Calculate"),
             (QStringList{"&Calculate Thermo", "-", "C&heck", "-", "&Erase"}));
    QCOMPARE(menu_entries(mst(), "&Help"),
             (QStringList{"&MasterSp", "&Keywords", "&Index", "&Factors"}));
    QCOMPARE(menu_entries(elm(), "&Help")[0], QStringLiteral("&Elements"));
    QCOMPARE(menu_entries(pmg(), "&Help")[0], QStringLiteral("&ProductSp"));
    QCOMPARE(menu_action(mst(), "&Calculate", "&Calculate Thermo")->shortcut(),
             QKeySequence(Qt::Key_F9));
}

void TestRecordEditors::pngOfEachLayout()
{
    fresh("layouts");
    open_editors();
    save_png(mst(), "mstdialog_primary.png");
    // A secondary master species with HKF values.
    seam->answers = {true, true};
    trigger(mst(), "&Record", "&Create");
    QCOMPARE(mst()->Window()->GetKind(), 5);
    QVERIFY(mst()->Window()->ValueEdit(28)); // A1
    save_png(mst(), "mstdialog_secondary_hkf.png");
    save_png(elm(), "elmdialog.png");
    save_png(pmg(), "pmgdialog_product.png");
    seam->pmg_picks.push_back(1);
    tool(pmg(), "show");
    save_png(pmg(), "pmgdialog_mineral.png");
    seam->pmg_picks.push_back(2);
    tool(pmg(), "show");
    save_png(pmg(), "pmgdialog_gas.png");
    // The window holds the whole layout: nothing below the status bar.
    for (RecordEditor* e : std::vector<RecordEditor*>{mst(), elm(), pmg()})
        QVERIFY(e->height() >= e->Window()->height() + e->menuBar()->height());
}

// ---- commands through the windows -----------------------------------------------

void TestRecordEditors::masterCommandsThroughTheWindow()
{
    fresh("master");
    open_editors();
    MstDialog* e = mst();

    // Next and Previous through the tool bar.
    tool(e, "next");
    QCOMPARE(e->Window()->NameEdit()->text(), QStringLiteral("H2O"));
    tool(e, "previous");
    QCOMPARE(e->Window()->NameEdit()->text(), QStringLiteral("Ca+2"));

    // Change a value and save: the stored record is in joules.
    type_value(e, K_GF, "-553.5");
    QVERIFY(e->IsModified());
    tool(e, "save");
    QVERIFY(!e->IsModified());
    db().masters.get_mst_record(0);
    QCOMPARE(db().masters.edit_rec.value(K_GF).value, -553500.0);

    // Calculate through the menu: SF filled in, no box for a primary master.
    seam->calls.clear();
    trigger(e, "&Calculate", "&Calculate Thermo");
    QVERIFY(seam->of_kind("message").empty());
    QVERIFY(value_text(e, K_SF).startsWith(QStringLiteral("35.2")));

    // Check: the check's own box (all three entered) answered no, then OK.
    seam->calls.clear();
    trigger(e, "&Calculate", "C&heck");
    QCOMPARE(seam->of_kind("message").back().text,
             std::string("VMaster check data\nData checks out OK"));
    QCOMPARE(seam->parents.back(), static_cast<QWidget*>(e));

    // A new secondary master: the two questions, then its reaction sums.
    seam->answers = {true, false};
    trigger(e, "&Record", "&Create");
    QCOMPARE(e->Window()->Number(), -1);
    QCOMPARE(e->Window()->GetKind(), 5);
    e->Buffer().set_term_count(2);
    e->Buffer().set_term(0, "Ca+2", 1);
    e->Buffer().set_term(1, "H+", 1);
    e->Window()->FillWindow(-1, KIND_PRIMARY, &e->Buffer());
    e->Window()->NameEdit()->setText(QStringLiteral("CaH+3"));
    seam->calls.clear();
    trigger(e, "&Calculate", "Calculate &CHARGE");
    QCOMPARE(seam->texts("message"), std::vector<std::string>{"Calculated CHARGE = 3"});
    QCOMPARE(seam->of_kind("message")[0].caption, std::string("CaH+3"));

    // Save refused by the check (no CHARGE): the warning, nothing written.
    seam->calls.clear();
    tool(e, "save");
    QCOMPARE(seam->of_kind("message").back().number, 1);
    QCOMPARE(db().masters.record_count(), 3);
    QVERIFY(e->IsModified());

    // Previous from a new record: "bad index", the window keeps its values.
    seam->calls.clear();
    seam->answers = {false};
    tool(e, "previous");
    QCOMPARE(seam->of_kind("message").back().caption, std::string("read_veld_file"));
    QCOMPARE(e->Window()->NameEdit()->text(), QStringLiteral("CaH+3"));

    // Delete of a name that is not stored: the runner's box.
    seam->calls.clear();
    trigger(e, "&Record", "&Delete");
    QCOMPARE(seam->of_kind("message").back().text,
             std::string("Record does not exist in the database"));

    // Delete H+ (no species use it... but CaOH+ and Portlandite do).
    seam->picks.push_back(2);
    tool(e, "show");
    seam->calls.clear();
    seam->answers = {false};
    trigger(e, "&Record", "&Delete");
    const auto asks = seam->of_kind("ask");
    QCOMPARE(asks.size(), size_t(1));
    QVERIFY(asks[0].default_no);
    QCOMPARE(asks[0].text,
             std::string("Delete master species H+?\nThis also deletes the 2 product species, "
                         "mineral or gas record(s) whose reaction uses it."));
    QCOMPARE(db().masters.record_count(), 3);

    // Delete List of H2O answered yes: the gas goes with it, every open
    // editor shows its emptied record.
    seam->calls.clear();
    seam->many_picks.push_back({1});
    seam->answers = {true};
    trigger(e, "Record &List", "&Delete List");
    QCOMPARE(db().masters.record_count(), 2);
    QCOMPARE(db().products.record_count(), 0);
    QCOMPARE(pmg()->Window()->NameEdit()->text(), QString());
    QCOMPARE(elm()->Window()->NameEdit()->text(), QString());
}

void TestRecordEditors::elementCommandsThroughTheWindow()
{
    fresh("element");
    open_editors();
    ElmDialog* e = elm();
    QCOMPARE(e->Window()->GetKind(), 0);

    // New asks nothing and shows an empty element under -1.
    trigger(e, "&Record", "&Create");
    QVERIFY(seam->of_kind("ask").empty());
    QCOMPARE(e->Window()->Number(), -1);
    e->Window()->NameEdit()->setText(QStringLiteral("Sodium"));
    e->Window()->SymbolEdit()->setText(QStringLiteral("Na"));
    type_value(e, K_ATOMIC_MASS, "22.99");
    type_value(e, K_S0, "51.3");
    tool(e, "save");
    QCOMPARE(db().elements.record_count(), 4);
    QCOMPARE(main->Panel() != nullptr, true);

    // Check always passes; Calculate shows no box.
    trigger(e, "&Calculate", "C&heck");
    QCOMPARE(seam->of_kind("message").back().text,
             std::string("Element check data\nData checks out OK"));
    QCOMPARE(seam->of_kind("message").back().caption, std::string("Sodium"));
    seam->calls.clear();
    trigger(e, "&Calculate", "&Calculate Thermo");
    QVERIFY(seam->of_kind("message").empty());
    QCOMPARE(e->Window()->Number(), 3);

    // Delete: only this editor goes blank.
    const QString master_name = mst()->Window()->NameEdit()->text();
    seam->answers = {true};
    trigger(e, "&Record", "&Delete");
    QCOMPARE(seam->of_kind("ask").back().text, std::string("Delete element species Sodium?"));
    QCOMPARE(db().elements.record_count(), 3);
    QCOMPARE(e->Window()->NameEdit()->text(), QString());
    QCOMPARE(mst()->Window()->NameEdit()->text(), master_name);
}

void TestRecordEditors::productCommandsThroughTheWindow()
{
    fresh("product");
    open_editors();
    PMGDialog* e = pmg();
    QCOMPARE(e->windowTitle(),
             QStringLiteral("VELDRIX: Product (Aqueous/Surface) Species in DataBase product"));

    // Calculate: the box with the calculation type, here LGK25 alone.
    trigger(e, "&Calculate", "&Calculate Thermo");
    QCOMPARE(seam->of_kind("message").back().text,
             std::string("Calculation performed using calculate type # 18"));
    QCOMPARE(value_text(e, K_GF).left(7), QStringLiteral("-717.03"));

    // OPV on a mineral sums like on a product species.
    seam->pmg_picks.push_back(1);
    tool(e, "show");
    seam->calls.clear();
    trigger(e, "&Calculate", "Calculate &OPV");
    QCOMPARE(seam->texts("message"), std::vector<std::string>{"Calculated OPV = 0"});

    // New gas: no HKF question; caption for gases.
    seam->picks.push_back(2);
    seam->calls.clear();
    trigger(e, "&Record", "&Create");
    QVERIFY(seam->of_kind("ask").empty());
    QCOMPARE(e->windowTitle(), QStringLiteral("VELDRIX: Gases in DataBase product"));
    QCOMPARE(e->Window()->GetKind(), int(KIND_GAS));

    // Named like the stored mineral: refused, nothing written.
    e->Buffer().set_term_count(1);
    e->Buffer().set_term(0, "H2O", 1);
    e->Buffer().value(K_LGK25) = real_data_rec(1, 1.0);
    e->Window()->FillWindow(-1, KIND_GAS, &e->Buffer());
    e->Window()->NameEdit()->setText(QStringLiteral("Portlandite"));
    seam->calls.clear();
    tool(e, "save");
    QCOMPARE(seam->of_kind("message").back().caption, std::string("Portlandite"));
    QCOMPARE(seam->of_kind("message").back().text,
             std::string("A mineral of this name is stored in the database:\nthe gas is not saved."));
    QCOMPARE(db().products.minerals.Count(), 1);
    QCOMPARE(db().products.gases.Count(), 1);

    // Delete List in the picker's order; only this editor goes blank.
    seam->answers = {false}; // not saving the refused gas when asked by Show
    seam->pmg_picks.push_back(0);
    tool(e, "show");
    const QString master_name = mst()->Window()->NameEdit()->text();
    seam->many_picks.push_back({0, 2}); // CaOH+, then the gas
    seam->answers = {true, true};
    seam->calls.clear();
    trigger(e, "Record &List", "&Delete List");
    QCOMPARE(seam->texts("ask"), (std::vector<std::string>{"Delete product species CaOH+?",
                                                          "Delete product species H2O(g)?"}));
    QCOMPARE(db().products.record_count(), 1);
    QCOMPARE(e->Window()->NameEdit()->text(), QString());
    QCOMPARE(mst()->Window()->NameEdit()->text(), master_name);
}

void TestRecordEditors::fullWidthSymbolAndFormulaSavedWhole()
{
    fresh("widths");
    open_editors();
    // A symbol of five characters, as surface sites have, and a formula of
    // sixty go into the files whole and come back whole.
    const QString formula = QStringLiteral("CaOH").repeated(15);
    elm()->Window()->NameEdit()->setText(QStringLiteral("Strong_site"));
    elm()->Window()->SymbolEdit()->setText(QStringLiteral("Hfo_s"));
    tool(elm(), "save");
    mst()->Window()->CompositionEdit()->setText(formula);
    tool(mst(), "save");
    QVERIFY(seam->of_kind("message").empty());

    const int site = db().elements.find_elm_symbol("Hfo_s");
    QVERIFY(site >= 0);
    QCOMPARE(db().elements.find_elm_symbol("Hfo_"), -1);
    db().elements.get_elm_record(site);
    QCOMPARE(field_text(db().elements.edit_rec.SYMBOL, SYMBOL_LEN).CStr(), "Hfo_s");
    db().masters.get_mst_record(0);
    QCOMPARE(QString::fromLatin1(field_text(db().masters.edit_rec.COMPOSITION, FORMULA_LEN).CStr()),
             formula);

    // Shown again from the files: whole in the fields.
    tool(mst(), "next");
    tool(mst(), "previous");
    QCOMPARE(mst()->Window()->CompositionEdit()->text(), formula);
    seam->picks.push_back(site);
    tool(elm(), "show");
    QCOMPARE(elm()->Window()->SymbolEdit()->text(), QStringLiteral("Hfo_s"));
}

void TestRecordEditors::calculatedZeroShowsAsZero()
{
    fresh("zero");
    open_editors();
    // LGK25 0 gives DGR = -R T ln(10) x 0, a negative zero.
    PMGDialog* e = pmg();
    type_value(e, K_LGK25, "0");
    trigger(e, "&Calculate", "&Calculate Thermo");
    QCOMPARE(e->Buffer().value(K_DGR).status, 2);
    QCOMPARE(value_text(e, K_DGR), QStringLiteral("0"));
    save_png(e, "pmgdialog_calculated_zero.png");
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id) {
        bool number = false;
        const QString text = value_text(e, id);
        const double v = text.toDouble(&number);
        QVERIFY2(!(number && v == 0.0 && text.startsWith(QLatin1Char('-'))), keyword_table[id]);
    }
    // Shown so, it stays the calculated value when read back.
    tool(e, "save");
    QCOMPARE(e->Buffer().value(K_DGR).status, 2);
}

void TestRecordEditors::valueTextThatIsNoNumberIsRefused()
{
    fresh("nonumber");
    open_editors();
    // Save, Check and Calculate read the fields back: each refuses a value
    // text that is no number with one box naming the field, over the editor,
    // and changes nothing, in the window or in the files.
    struct Case
    {
        RecordEditor* editor;
        int id;
        const char* keyword;
        const char* text;
        const char* menu; // null: the tool bar's Save
        const char* entry;
    };
    const Case cases[] = {
        {mst(), K_GF, "GF", "e", nullptr, nullptr},
        {mst(), K_GF, "GF", "+", "&Calculate", "C&heck"},
        {mst(), K_HF, "HF", "+-", "&Calculate", "&Calculate Thermo"},
        {elm(), K_ATOMIC_MASS, "ATOMIC_MASS", "1e", nullptr, nullptr},
        {elm(), K_ATOMIC_MASS, "ATOMIC_MASS", "e", "&Calculate", "C&heck"},
        {elm(), K_ATOMIC_MASS, "ATOMIC_MASS", "-", "&Calculate", "&Calculate Thermo"},
        {pmg(), K_LGK25, "LGK25", "1e+", nullptr, nullptr},
        {pmg(), K_LGK25, "LGK25", "+-", "&Calculate", "C&heck"},
        {pmg(), K_LGK25, "LGK25", "e", "&Calculate", "&Calculate Thermo"},
    };
    auto files = [this] {
        std::string all;
        const QStringList names =
            QDir(dir.path()).entryList({QStringLiteral("nonumber.*")}, QDir::Files);
        for (const QString& n : names)
            all += read_all(dir.filePath(n));
        return all;
    };
    const std::string before = files();
    for (const Case& c : cases) {
        c.editor->RefreshRecord(); // the record as stored, no text left over
        type_value(c.editor, c.id, c.text);
        seam->calls.clear();
        seam->parents.clear();
        seam->answers = {true}; // Calculate asks to save first: yes
        if (c.menu)
            trigger(c.editor, c.menu, c.entry);
        else
            tool(c.editor, "save");
        const auto boxes = seam->of_kind("message");
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].caption, std::string(c.keyword));
        QCOMPARE(boxes[0].text, value_refusal_text(c.keyword, c.text).CStr());
        QCOMPARE(seam->parents.back(), static_cast<QWidget*>(c.editor));
        QCOMPARE(value_text(c.editor, c.id), QString::fromLatin1(c.text));
        QVERIFY(c.editor->IsModified());
    }
    QVERIFY(before.size() > 3 * 52);
    QVERIFY(files() == before);

    // Mended, the field saves.
    type_value(mst(), K_HF, "-540");
    type_value(mst(), K_GF, "-553.5");
    tool(mst(), "save");
    QVERIFY(!mst()->IsModified());
    db().masters.get_mst_record(0);
    QCOMPARE(db().masters.edit_rec.value(K_GF).value, -553500.0);
    QCOMPARE(db().masters.edit_rec.value(K_HF).value, -540000.0);
}

// ---- the ask-to-save step -------------------------------------------------------

void TestRecordEditors::closingAsksToSaveAndStaysOpenWhenTheSaveFails()
{
    fresh("closing");
    open_editors();
    MstDialog* e = mst();
    e->show();
    type_value(e, K_CHARGE, "---"); // the master check will refuse it
    type_value(e, K_GF, "-600");

    seam->answers = {true};
    trigger(e, "&Record", "C&lose");
    QVERIFY(e->isVisible());
    QVERIFY(e->IsModified());
    QCOMPARE(value_text(e, K_GF), QStringLiteral("-600"));
    QCOMPARE(seam->of_kind("ask")[0].caption, std::string("Question"));
    QCOMPARE(seam->of_kind("ask")[0].text,
             std::string("Data record has been changed!\n Save changes?"));

    // Answered no: the edits are dropped, the window hides. Opened again
    // with the pick cancelled it shows the record as stored, asking nothing.
    seam->answers = {false};
    e->CloseWin();
    QVERIFY(!e->isVisible());
    QVERIFY(!e->IsModified());
    db().masters.get_mst_record(0);
    QCOMPARE(db().masters.edit_rec.value(K_GF).value, -552800.0);
    seam->calls.clear();
    seam->picks.push_back(-1);
    main->CmEditMst();
    QVERIFY(e->isVisible());
    QVERIFY(seam->of_kind("ask").empty());
    QVERIFY(!e->IsModified());
    QCOMPARE(e->Window()->NameEdit()->text(), QStringLiteral("Ca+2"));
    QCOMPARE(value_text(e, K_GF), QStringLiteral("-552.8"));
    QCOMPARE(value_text(e, K_CHARGE), QStringLiteral("2"));

    // Each editor keeps its own flag: an edit in the element editor does not
    // make the master editor ask.
    seam->calls.clear();
    elm()->Window()->NameEdit()->setText(QStringLiteral("Calcium2"));
    tool(e, "next");
    QVERIFY(seam->of_kind("ask").empty());
    QVERIFY(elm()->IsModified());
}

void TestRecordEditors::aSaveRefusedForTheFilesKeepsTheTypedRecord()
{
    // Something put at the journal's name, then the text store replaced by
    // rename while the database is open: each save is refused in a box that
    // names the file and shows every word, and the editor keeps what was
    // typed, unsaved, until the cause is gone.
    fresh("held");
    open_editors();
    MstDialog* e = mst();
    e->show();
    const std::string base = db().database_path().CStr();
    const std::string journal = base + ".jnl";
    const std::string notes = dir.filePath(QStringLiteral("notes.txt")).toStdString();
    {
        std::ofstream out(notes);
        out << "my notes\n";
    }
    struct Case
    {
        std::function<void()> cause;
        std::string caption;
        const char* text;
        const char* png;
    };
    const Case cases[] = {
        {[&] { QCOMPARE(::symlink(notes.c_str(), journal.c_str()), 0); }, journal,
         JOURNAL_NAME_TAKEN_TEXT, "refused_journal_name_taken.png"},
        {[&] {
             QCOMPARE(::unlink(journal.c_str()), 0);
             const std::string store = base + ".jtx";
             QVERIFY(QFile::copy(QString::fromStdString(store),
                                 QString::fromStdString(store + ".next")));
             QCOMPARE(std::rename((store + ".next").c_str(), store.c_str()), 0);
         },
         base + ".jtx", FILE_REPLACED_TEXT, "refused_file_replaced.png"},
    };
    type_value(e, K_GF, "-600");
    for (const Case& c : cases) {
        c.cause();
        seam->calls.clear();
        tool(e, "save");
        const auto boxes = seam->of_kind("message");
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(boxes[0].caption, c.caption);
        QCOMPARE(boxes[0].text, std::string(c.text));
        QVERIFY(e->IsModified());
        QCOMPARE(value_text(e, K_GF), QStringLiteral("-600"));
        db().masters.get_mst_record(0);
        QCOMPARE(db().masters.edit_rec.value(K_GF).value, -552800.0);

        QVERIFY2(information_box_fits(e, c.caption, c.text, c.png), c.png);
    }
    std::ifstream in(notes);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QCOMPARE(kept, std::string("my notes\n"));
    // Opened again, the file now at the name is the database's, and the
    // typed record is saved.
    QVERIFY(db().open_database(nullptr, base.c_str()));
    seam->calls.clear();
    tool(e, "save");
    QVERIFY(seam->of_kind("message").empty());
    QVERIFY(!e->IsModified());
    db().masters.get_mst_record(0);
    QCOMPARE(db().masters.edit_rec.value(K_GF).value, -600000.0);
}

void TestRecordEditors::deletionInTheMasterEditorAsksTheOthersFirst()
{
    fresh("others");
    open_editors();
    // An unsaved product edit that its check refuses (no CHARGE).
    type_value(pmg(), K_CHARGE, "---");
    QVERIFY(pmg()->IsModified());
    seam->picks.push_back(2);
    tool(mst(), "show"); // H+
    seam->answers = {true /* delete */, true /* save the product */};
    trigger(mst(), "&Record", "&Delete");
    // The product's save was refused: nothing is deleted, its edits stay.
    QCOMPARE(db().masters.record_count(), 3);
    QCOMPARE(db().products.record_count(), 3);
    QVERIFY(pmg()->IsModified());
    QCOMPARE(seam->parents[1], static_cast<QWidget*>(pmg()));

    // Answered no in the product editor: its edits go, the master goes.
    seam->answers = {true, false};
    trigger(mst(), "&Record", "&Delete");
    QCOMPARE(db().masters.record_count(), 2);
    QCOMPARE(db().products.record_count(), 1); // the gas stays
    QVERIFY(!pmg()->IsModified());
    QCOMPARE(pmg()->Window()->NameEdit()->text(), QString());
}

void TestRecordEditors::mainWindowAndDatabaseCommandsAskFirst()
{
    fresh("gate");
    open_editors();
    main->database_command();
    DBaseDialog* manager = db().manager;
    QVERIFY(manager);

    // Read Backup: the editor asks first; a refused save stops the command.
    const std::string path = dir.filePath(QStringLiteral("gate2.txt")).toStdString();
    {
        std::ofstream out(path);
        out << "MASTER OH- PS_FLAG P CHARGE -1 ENDDATA ENDDATA\n";
    }
    type_value(mst(), K_CHARGE, "---");
    seam->files = {path};
    seam->answers = {true};
    manager->CmReadBackup();
    QCOMPARE(db().masters.record_count(), 3);
    QVERIFY(mst()->IsModified());

    // Answered no: the backup is read, every editor shows an empty record.
    seam->files = {path};
    seam->answers = {false};
    manager->CmReadBackup();
    QCOMPARE(db().masters.record_count(), 4);
    QCOMPARE(mst()->Window()->NameEdit()->text(), QString());
    QCOMPARE(db().masters.edit_rec.NAME[0], '\0');

    // Open Database: a pending edit asks; a refused save keeps the database.
    elm()->Window()->NameEdit()->setText(QStringLiteral("Sodium"));
    type_value(elm(), K_ATOMIC_MASS, "22.99"); // elements always pass the check
    seam->calls.clear();
    type_value(mst(), K_CHARGE, "---");
    mst()->Window()->NameEdit()->setText(QStringLiteral("Bad"));
    seam->files = {dir.filePath(QStringLiteral("gate.mst")).toStdString()};
    seam->answers = {true, true}; // element saved, then the master refused
    manager->CmOpenDatabase();
    QCOMPARE(seam->of_kind("ask").size(), size_t(2));
    QVERIFY(mst()->IsModified());
    QVERIFY(!elm()->IsModified());

    // The main window does not close while a save the user asked for failed.
    seam->answers = {true};
    QVERIFY(!main->close());
    QVERIFY(db().database_is_open());
    seam->answers = {false};
    QVERIFY(main->close());
    QVERIFY(!db().database_is_open());
}

void TestRecordEditors::deleteListAsksOnlyBeforeItDeletes_data()
{
    QTest::addColumn<int>("which");      // 0 master, 1 element, 2 product editor
    QTest::addColumn<int>("pick");       // the record picked, -1 cancelled
    QTest::addColumn<QString>("answers"); // y/n: delete question, then save questions
    QTest::addColumn<bool>("refused");   // the editor's own record fails its check
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("saveQuestions");

    // The master's deletion empties every editor, the others their own.
    QTest::newRow("master, cancelled") << 0 << -1 << "" << false << false << 0;
    QTest::newRow("master, declined") << 0 << 2 << "n" << false << false << 0;
    QTest::newRow("master, deleted") << 0 << 2 << "yyyy" << false << true << 3;
    QTest::newRow("master, own save refused") << 0 << 2 << "yy" << true << false << 1;
    QTest::newRow("element, cancelled") << 1 << -1 << "" << false << false << 0;
    QTest::newRow("element, declined") << 1 << 2 << "n" << false << false << 0;
    QTest::newRow("element, deleted") << 1 << 2 << "yy" << false << true << 1;
    QTest::newRow("product, cancelled") << 2 << -1 << "" << false << false << 0;
    QTest::newRow("product, declined") << 2 << 2 << "n" << false << false << 0;
    QTest::newRow("product, deleted") << 2 << 2 << "yy" << false << true << 1;
    QTest::newRow("product, own save refused") << 2 << 2 << "yy" << true << false << 1;
}

void TestRecordEditors::deleteListAsksOnlyBeforeItDeletes()
{
    QFETCH(int, which);
    QFETCH(int, pick);
    QFETCH(QString, answers);
    QFETCH(bool, refused);
    QFETCH(bool, deleted);
    QFETCH(int, saveQuestions);

    fresh(qPrintable("deletelist" + QString::number(qHash(QLatin1String(QTest::currentDataTag())))));
    open_editors();
    for (int k = 0; k < 3; ++k)
        type_value(editor(k), TYPED[k].id, TYPED[k].text);
    if (refused)
        type_value(editor(which), K_CHARGE, "---");
    const int before = record_count(which);
    if (pick >= 0)
        seam->many_picks.push_back({pick});
    for (bool a : answers_of(answers))
        seam->answers.push_back(a);

    trigger(editor(which), "Record &List", "&Delete List");

    const std::vector<std::string> asks = seam->texts("ask");
    QCOMPARE(int(std::count(asks.begin(), asks.end(), std::string(SAVE_QUESTION))),
             saveQuestions);
    if (pick >= 0)
        QVERIFY(asks.size() >= 1 && asks[0].rfind("Delete ", 0) == 0);
    QCOMPARE(record_count(which), before - (deleted ? 1 : 0));
    if (!deleted) {
        // Nothing deleted: no editor is emptied, every typed edit stays.
        for (int k = 0; k < 3; ++k)
            QVERIFY2(keeps_edit(k), qPrintable(QString::number(k)));
        QCOMPARE(stored_typed(which), TYPED[which].stored);
        return;
    }
    // Asked and answered yes: the typed values were saved before the
    // deletion emptied the editors.
    for (int k = 0; k < 3; ++k) {
        const bool emptied = k == which || which == 0;
        QCOMPARE(editor(k)->Window()->NameEdit()->text().isEmpty(), emptied);
        QCOMPARE(keeps_edit(k), !emptied);
    }
    QCOMPARE(stored_typed(which), atof(TYPED[which].text));
    if (which == 0)
        QCOMPARE(stored_typed(1), atof(TYPED[1].text));
}

void TestRecordEditors::reopeningFromTheMainWindowAsksFirst_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("answer"); // to the save question
    QTest::addColumn<bool>("refused");   // the typed record fails its check
    QTest::addColumn<int>("pick");       // -1 cancelled
    QTest::addColumn<QString>("shown");  // the name shown afterwards
    QTest::addColumn<bool>("saved");

    const char* first[3] = {"Ca+2", "Calcium", "CaOH+"};
    const char* second[3] = {"H2O", "Oxygen", "Portlandite"};
    const char* editors[3] = {"master", "element", "product"};
    for (int k = 0; k < 3; ++k) {
        const QString e = QLatin1String(editors[k]);
        QTest::newRow(qPrintable(e + ", cancelled, not saved"))
            << k << "n" << false << -1 << first[k] << false;
        QTest::newRow(qPrintable(e + ", cancelled, saved")) << k << "y" << false << -1 << first[k] << true;
        QTest::newRow(qPrintable(e + ", picked, not saved"))
            << k << "n" << false << 1 << second[k] << false;
        QTest::newRow(qPrintable(e + ", picked, saved")) << k << "y" << false << 1 << second[k] << true;
        if (k != 1) // an element always passes its check
            QTest::newRow(qPrintable(e + ", save refused"))
                << k << "y" << true << 1 << first[k] << false;
    }
}

void TestRecordEditors::reopeningFromTheMainWindowAsksFirst()
{
    QFETCH(int, which);
    QFETCH(QString, answer);
    QFETCH(bool, refused);
    QFETCH(int, pick);
    QFETCH(QString, shown);
    QFETCH(bool, saved);

    fresh(qPrintable("reopen" + QString::number(qHash(QLatin1String(QTest::currentDataTag())))));
    open_editors();
    RecordEditor* e = editor(which);
    type_value(e, TYPED[which].id, TYPED[which].text);
    if (refused)
        type_value(e, K_CHARGE, "---");
    seam->answers.push_back(answer == QLatin1String("y"));
    if (which == 2)
        seam->pmg_picks.push_back(pick);
    else
        seam->picks.push_back(pick);

    edit_from_main(which);

    QCOMPARE(seam->texts("ask"), std::vector<std::string>{SAVE_QUESTION});
    QCOMPARE(seam->of_kind("ask")[0].caption, std::string("Question"));
    QCOMPARE(e->Window()->NameEdit()->text(), shown);
    QCOMPARE(stored_typed(which), saved ? atof(TYPED[which].text) : TYPED[which].stored);
    const size_t picks = seam->of_kind(which == 2 ? "select_pmg" : "select").size();
    if (refused) {
        // The save did not happen: no pick, the typed record stays.
        QCOMPARE(picks, size_t(0));
        QVERIFY(keeps_edit(which));
        return;
    }
    QCOMPARE(picks, size_t(1));
    // A cancelled pick leaves the window as it was, typed text included;
    // text not saved keeps its changed mark.
    QCOMPARE(e->IsModified(), pick < 0 && !saved);
    if (pick < 0)
        QCOMPARE(value_text(e, TYPED[which].id), QLatin1String(TYPED[which].text));
}

void TestRecordEditors::declinedSaveKeepsTheMarkWhileTheTextIsShown_data()
{
    QTest::addColumn<int>("which");        // the editor with the typed edit
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answers");  // y/n, in the order asked
    QTest::addColumn<bool>("otherRefused"); // the product editor holds a refused edit

    // Every way a command asks to save, is answered no, and then leaves the
    // typed text on show.
    const char* editors[3] = {"master", "element", "product"};
    for (int k = 0; k < 3; ++k) {
        const QString e = QLatin1String(editors[k]);
        QTest::newRow(qPrintable(e + ", main window, pick cancelled"))
            << k << "main window" << "n" << false;
        QTest::newRow(qPrintable(e + ", Show, pick cancelled")) << k << "Show" << "n" << false;
        QTest::newRow(qPrintable(e + ", Units cancelled")) << k << "Units" << "n" << false;
        QTest::newRow(qPrintable(e + ", New Database not overwritten"))
            << k << "New Database" << "nn" << false;
    }
    // A master deletion that another editor's refused save stops.
    QTest::newRow("element, master Delete stopped")
        << 1 << "master Delete" << "yny" << true;
    QTest::newRow("master, master Delete List stopped")
        << 0 << "master Delete List" << "yny" << true;
}

void TestRecordEditors::declinedSaveKeepsTheMarkWhileTheTextIsShown()
{
    QFETCH(int, which);
    QFETCH(QString, command);
    QFETCH(QString, answers);
    QFETCH(bool, otherRefused);

    const QString name = "declined" + QString::number(qHash(QLatin1String(QTest::currentDataTag())));
    fresh(qPrintable(name));
    open_editors();
    main->database_command();
    RecordEditor* e = editor(which);
    type_value(e, TYPED[which].id, TYPED[which].text);
    if (otherRefused)
        type_value(pmg(), K_CHARGE, "---");
    for (bool a : answers_of(answers))
        seam->answers.push_back(a);

    if (command == "main window") {
        edit_from_main(which);
    } else if (command == "Show") {
        tool(e, "show");
    } else if (command == "Units") {
        trigger(e, "Record &List", "&Units");
    } else if (command == "New Database") {
        seam->files = {dir.filePath(name).toStdString()};
        db().manager->CmNewDatabase();
    } else if (command == "master Delete") {
        trigger(mst(), "&Record", "&Delete");
    } else {
        seam->many_picks.push_back({2});
        trigger(mst(), "Record &List", "&Delete List");
    }

    const std::vector<std::string> asks = seam->texts("ask");
    QCOMPARE(int(std::count(asks.begin(), asks.end(), std::string(SAVE_QUESTION))),
             1 + (otherRefused ? 1 : 0));
    QCOMPARE(stored_typed(which), TYPED[which].stored);
    QCOMPARE(db().masters.record_count(), 3);
    QVERIFY(keeps_edit(which));
    // So closing the editor asks again before the text goes.
    seam->calls.clear();
    seam->answers = {false};
    trigger(e, "&Record", "C&lose");
    QCOMPARE(seam->texts("ask"), std::vector<std::string>{SAVE_QUESTION});
    QVERIFY(!e->isVisible());
}

void TestRecordEditors::noRecordToMoveToKeepsTheTypedValues_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("next"); // Next on the last record, else Previous on the first
    const char* editors[3] = {"master", "element", "product"};
    for (int k = 0; k < 3; ++k) {
        QTest::newRow(qPrintable(QLatin1String(editors[k]) + ", Previous on the first")) << k << false;
        QTest::newRow(qPrintable(QLatin1String(editors[k]) + ", Next on the last")) << k << true;
    }
}

void TestRecordEditors::noRecordToMoveToKeepsTheTypedValues()
{
    // Values typed over a record, then Next on the last record (Previous on
    // the first) and No to the save question: there is no record to move
    // to, so the typed values stay on show, marked, and nothing is stored.
    QFETCH(int, which);
    QFETCH(bool, next);
    fresh(qPrintable(QStringLiteral("nomove%1%2").arg(which).arg(next ? "next" : "prev")));
    open_editors();
    RecordEditor* e = editor(which);
    const int at = next ? record_count(which) - 1 : 0;
    if (next) {
        if (which == 2)
            seam->pmg_picks.push_back(at);
        else
            seam->picks.push_back(at);
        tool(e, "show");
    }
    QCOMPARE(e->Window()->Number(), at);
    const double stored = stored_typed(which, at);
    type_value(e, TYPED[which].id, TYPED[which].text);
    seam->calls.clear();
    seam->answers = {false};
    tool(e, next ? "next" : "previous");
    QCOMPARE(seam->texts("ask"), std::vector<std::string>{SAVE_QUESTION});
    QVERIFY(keeps_edit(which));
    QCOMPARE(e->Window()->Number(), at);
    QCOMPARE(stored_typed(which, at), stored);
}

void TestRecordEditors::captionsFollowTheOpenDatabase()
{
    fresh("firstbase");
    open_editors();
    main->out_command();
    FormatDialog* output = main->findChild<FormatDialog*>();
    QVERIFY(output);
    main->database_command();
    DBaseDialog* manager = db().manager;
    struct Case
    {
        bool create;
        const char* file;
        const char* name;
    } cases[] = {{true, "secondbase", "secondbase"},
                 {false, "firstbase.mst", "firstbase"},
                 {false, "secondbase.mst", "secondbase"}};
    for (const Case& c : cases) {
        seam->files = {dir.filePath(QLatin1String(c.file)).toStdString()};
        if (c.create)
            manager->CmNewDatabase();
        else
            manager->CmOpenDatabase();
        QCOMPARE(QString::fromLatin1(db().database_name().CStr()), QLatin1String(c.name));
        const QString name = QLatin1String(c.name);
        QCOMPARE(mst()->windowTitle(), "VELDRIX: Master Species in DataBase " + name);
        QCOMPARE(elm()->windowTitle(), "VELDRIX: Elements in DataBase " + name);
        QCOMPARE(pmg()->windowTitle(),
                 "VELDRIX: Product (Aqueous/Surface) Species in DataBase " + name);
        QCOMPARE(output->windowTitle(), "VELDRIX: Formatted Output Controls " + name);
    }
}

void TestRecordEditors::managerCountsFollowTheEditors()
{
    fresh("counts");
    open_editors();
    main->database_command();
    DBaseDialog* manager = db().manager;
    auto label = [manager](const char* name) {
        QLabel* l = manager->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    };
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<const char*, const char*>> labels; // object name, count
    } cases[] = {
        {"master saved anew",
         [this] {
             seam->answers = {false, false}; // a primary master without HKF values
             trigger(mst(), "&Record", "&Create");
             mst()->Window()->NameEdit()->setText(QStringLiteral("OH-"));
             type_value(mst(), K_CHARGE, "-1");
             tool(mst(), "save");
         },
         {{"Label_224", "4"}, {"Label_227", "4"}, {"Label_236", "4"}}},
        {"element deleted",
         [this] {
             seam->picks.push_back(2);
             tool(elm(), "show");
             seam->answers = {true};
             trigger(elm(), "&Record", "&Delete");
         },
         {{"Label_241", "3"}, {"Label_242", "2"}, {"Label_244", "2"}}},
        {"gas deleted from a list",
         [this] {
             seam->many_picks.push_back({2});
             seam->answers = {true};
             trigger(pmg(), "Record &List", "&Delete List");
         },
         {{"Label_228", "2"}, {"Label_239", "0"}}},
        {"master deleted with its species",
         [this] {
             seam->picks.push_back(2);
             tool(mst(), "show");
             seam->answers = {true};
             trigger(mst(), "&Record", "&Delete");
         },
         {{"Label_227", "3"}, {"Label_228", "0"}, {"Label_237", "0"}, {"Label_238", "0"}}},
    };
    for (const Case& c : cases) {
        c.act();
        for (const auto& l : c.labels)
            QVERIFY2(label(l.first) == QLatin1String(l.second),
                     qPrintable(QString::fromLatin1(c.what) + ": " + l.first + " "
                                + label(l.first)));
    }
    save_png(manager, "dbasedialog_after_edits.png");
}

void TestRecordEditors::unitsKeepEveryEditorInItsUnits()
{
    fresh("units");
    open_editors();
    type_value(mst(), K_HF, "-540");
    // The units dialog over the editor: first the editor asks; answered yes
    // the record is saved in kJ before the units change.
    seam->answers = {true};
    seam->unit_answers = {true};
    seam->unit_joules = false;
    seam->unit_kilo = true;
    trigger(mst(), "Record &List", "&Units");
    QCOMPARE(seam->of_kind("ask").size(), size_t(1));
    QCOMPARE(seam->of_kind("units").size(), size_t(1));
    db().masters.get_mst_record(0);
    QCOMPARE(db().masters.edit_rec.value(K_HF).value, -540000.0);
    QCOMPARE(mst()->Window()->NameEdit()->text(), QString()); // emptied

    // In kcal a pick shows the record in kcal; a cancelled pick too.
    seam->picks.push_back(0);
    tool(mst(), "show");
    QVERIFY(qAbs(value_text(mst(), K_HF).toDouble() + 540.0 / 4.184) < 1e-9);
    seam->picks.push_back(-1);
    main->CmEditMst();
    QVERIFY(qAbs(value_text(mst(), K_HF).toDouble() + 540.0 / 4.184) < 1e-9);

    // A completion of the gas loads H2O into the master file's edit record:
    // after a cancelled pick the editor still shows Ca+2, and the edit
    // record that its next command starts from is in kcal, not in joules.
    seam->pmg_picks.push_back(2);
    tool(pmg(), "show");
    trigger(pmg(), "&Calculate", "&Calculate Thermo");
    seam->picks.push_back(-1);
    main->CmEditMst();
    QCOMPARE(mst()->Window()->NameEdit()->text(), QStringLiteral("Ca+2"));
    QVERIFY(qAbs(value_text(mst(), K_HF).toDouble() + 540.0 / 4.184) < 1e-9);
    QCOMPARE(QString::fromLatin1(db().masters.edit_rec.NAME), QStringLiteral("H2O"));
    QVERIFY(qAbs(db().masters.edit_rec.value(K_GF).value + 237.18 / 4.184) < 1e-9);
    global_units.set_units(true, true);
}

void TestRecordEditors::helpEntries()
{
    fresh("help");
    open_editors();
    struct Case
    {
        RecordEditor* editor;
        const char* entry;
        const char* page;
    } cases[] = {{mst(), "&MasterSp", "mastersp.html"}, {elm(), "&Elements", "elements.html"},
                 {pmg(), "&ProductSp", "productsp.html"}, {mst(), "&Keywords", "keywords.html"},
                 {pmg(), "&Index", "index.html"}};
    for (const Case& c : cases) {
        trigger(c.editor, "&Help", c.entry);
        HelpWin* help = main->HelpWindow();
        QVERIFY(help);
        QVERIFY2(help->Browser()->source().toString().endsWith(QLatin1String(c.page)), c.page);
    }
    // The tool bar's Help opens the general page in every editor.
    tool(mst(), "help");
    QVERIFY(main->HelpWindow()->Browser()->source().toString().endsWith(QLatin1String("veldrix.html")));
}

// ---- a user's day -------------------------------------------------------------

void TestRecordEditors::usersDay()
{
    delete main;
    main = new TVeldrix;
    const std::string base = dir.filePath(QStringLiteral("day")).toStdString();
    const std::string backup = base + "_backup.txt";
    {
        std::ofstream out(backup);
        out << backup_text();
    }

    // Create a database and read the backup through the database manager.
    main->database_command();
    DBaseDialog* manager = db().manager;
    seam->files = {base};
    manager->CmNewDatabase();
    QVERIFY(db().database_is_open());
    seam->files = {backup};
    manager->CmReadBackup();
    QCOMPARE(db().masters.record_count(), 3);
    QCOMPARE(db().products.record_count(), 3);

    // The master species editor: change a value of Ca+2 and save.
    seam->picks.push_back(0);
    main->CmEditMst();
    type_value(mst(), K_HF, "-542.83");
    tool(mst(), "save");

    // Complete the gas H2O(g) and save it with its calculated values.
    seam->pmg_picks.push_back(2);
    main->CmEditPMG();
    type_value(pmg(), K_LGK25, "1.6");
    trigger(pmg(), "&Calculate", "&Calculate Thermo");
    QCOMPARE(seam->of_kind("message").back().text,
             std::string("Calculation performed using calculate type # 18"));
    tool(pmg(), "save");

    // Delete the master H+: the product species and the mineral go with it.
    seam->picks.push_back(2);
    tool(mst(), "show");
    seam->answers = {true};
    trigger(mst(), "&Record", "&Delete");
    QCOMPARE(db().masters.record_count(), 2);
    QCOMPARE(db().products.record_count(), 1);
    QCOMPARE(pmg()->Window()->NameEdit()->text(), QString());

    // Close, reopen, and find every change.
    QVERIFY(main->close());
    delete main;
    main = new TVeldrix;
    main->database_command();
    seam->files = {base + ".mst"};
    db().manager->CmOpenDatabase();
    QVERIFY(db().database_is_open());
    QCOMPARE(db().masters.record_count(), 2);
    QCOMPARE(db().masters.find_mst_record("H+"), -1);
    db().masters.get_mst_record(db().masters.find_mst_record("Ca+2"));
    QCOMPARE(db().masters.edit_rec.value(K_HF).value, -542830.0);
    QCOMPARE(db().products.record_count(), 1);
    QCOMPARE(std::string(db().products.names[0].CStr()), std::string("H2O(g)"));
    db().products.get_pmg_record(0);
    const pmg_rec& gas = db().products.edit_rec;
    QCOMPARE(gas.value(K_LGK25).value, 1.6);
    QCOMPARE(gas.value(K_GF).status, 2);
    // GF = -R T ln(10) LGK25 + GF(H2O), in joules as stored.
    QVERIFY(qAbs(gas.value(K_GF).value - (-5708.0420309191 * 1.6 - 237180.0)) < 1e-6);
    QCOMPARE(db().elements.record_count(), 3);
}

QTEST_MAIN(TestRecordEditors)
#include "test_recordeditors.moc"
