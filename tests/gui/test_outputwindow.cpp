// The formatted-output window and its dialogs, driven through the menus:
// file names, picks and answers come from a scripted seam, the window, the
// setup dialog and the two editors are the real ones.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <clocale>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "backup.h"
#include "cnum.h"
#include "dialogs.h"
#include "editor_fields.h"
#include "editwindow.h"
#include "fieldedit.h"
#include "gui_test_seam.h"
#include "gui_test_util.h"
#include "helpwin.h"
#include "keywords.h"
#include "mstdialog.h"
#include "output/editformat.h"
#include "output/formatdialog.h"
#include "output/fsetupdialog.h"
#include "output/lineeditdialog.h"
#include "output/scriptedit.h"
#include "recordeditor.h"
#include "units.h"
#include "veldrix.h"

namespace {

// Also answers multiple picks from a queue and opens the real output window.
class OutputSeam : public AnsweringSeam
{
public:
    std::deque<std::vector<int>> many; // select_many; cancelled when empty

    TCIntArray select_many(SelectDialog*, const TCStringArray& names, const char* prompt) override
    {
        record("many", gstring(prompt), gstring(), names.Count());
        TCIntArray out;
        if (!many.empty()) {
            for (int i : many.front())
                out.Add(i);
            many.pop_front();
        }
        return out;
    }
    void show_format_dialog(FormatDialog*& dialog, TFormatState* state, QWidget* parent) override
    {
        record("format", gstring(), gstring());
        show_output_window(dialog, state, parent);
    }
    // The real master species editor, for scripts run while it is open.
    void show_mst_editor(MstDialog*& editor, TMaster* file, QWidget* parent,
                         bool show_record) override
    {
        show_master_editor(editor, file, parent, show_record);
    }
    bool ask_save_mst_editor(MstDialog* editor, QWidget* except) override
    {
        return ask_save_editor(editor, except);
    }
    void refresh_mst_editor(MstDialog* editor) override
    {
        record("refresh_mst", gstring(), gstring());
        refresh_record_editor(editor);
    }

    // The texts of the boxes shown, as "caption|text".
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.kind == "message")
                out.push_back(c.caption + "|" + c.text);
        return out;
    }
    std::vector<std::string> prompts(const char* kind) const
    {
        std::vector<std::string> out;
        for (const Call& c : of_kind(kind))
            out.push_back(c.caption);
        return out;
    }
};

using Strings = std::vector<std::string>;



std::string std_path(const QString& path)
{
    return std::string(QFile::encodeName(path).constData());
}

QString label_text(QWidget* w, const char* name)
{
    QLabel* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no label>");
}

template <class W>
W* child(QWidget* parent, const char* name)
{
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

void press(QWidget* parent, const char* name)
{
    QPushButton* b = child<QPushButton>(parent, name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The action of a menu entry, found by the menu's and the entry's texts.
QAction* menu_action(QMainWindow* w, const char* menu, const char* entry)
{
    for (QAction* m : w->menuBar()->actions()) {
        if (m->text() != QString::fromLatin1(menu) || !m->menu())
            continue;
        for (QAction* a : m->menu()->actions())
            if (a->text() == QString::fromLatin1(entry))
                return a;
    }
    qWarning("no menu entry %s %s", menu, entry);
    return nullptr;
}

void trigger(QMainWindow* w, const char* menu, const char* entry)
{
    QAction* a = menu_action(w, menu, entry);
    QVERIFY(a);
    a->trigger();
}

// Runs action on the next modal dialog of type D; with an owner, as long
// as the owner lives.
template <class D>
void on_dialog(std::function<void(D*)> action, QObject* owner = nullptr)
{
    when_modal(
        [action](QWidget* w) {
            D* d = qobject_cast<D*>(w);
            if (!d) {
                qWarning("unexpected modal widget %s", w->metaObject()->className());
                return;
            }
            action(d);
        },
        nullptr, owner);
}

// The format editor filled and accepted.
void answer_format_editor(const QString& name, const QString& text, QString* shown_name = nullptr,
                          QString* shown_text = nullptr)
{
    on_dialog<EditFormat>([=](EditFormat* d) {
        QLineEdit* n = child<QLineEdit>(d, "LineEdit_1");
        QPlainTextEdit* t = child<QPlainTextEdit>(d, "MultiLineEdit_1");
        if (shown_name)
            *shown_name = n->text();
        if (shown_text)
            *shown_text = t->toPlainText();
        n->setText(name);
        t->setPlainText(text);
        press(d, "PushButton_1");
    });
}

// The format editor filled with a format that is refused and accepted; the
// editor that comes back is cancelled (while owner lives), after its text
// was read into back_text.
void answer_refused_format(const QString& name, const QString& text, QObject* owner,
                           QString* back_text = nullptr)
{
    on_dialog<EditFormat>([=](EditFormat* d) {
        child<QLineEdit>(d, "LineEdit_1")->setText(name);
        child<QPlainTextEdit>(d, "MultiLineEdit_1")->setPlainText(text);
        on_dialog<EditFormat>(
            [=](EditFormat* back) {
                if (back_text)
                    *back_text = child<QPlainTextEdit>(back, "MultiLineEdit_1")->toPlainText();
                press(back, "PushButton_2");
            },
            owner);
        press(d, "PushButton_1");
    });
}

void cancel_dialog()
{
    when_modal([](QWidget* w) {
        if (QDialog* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
}

// The script editor: what it shows, then text typed and a button pressed.
struct ScriptAnswer
{
    QString shown_path;
    QString shown_text;
    bool open_after = false; // still open after the button: cancelled by the test
};

void answer_script_editor(const QString& text, const char* button, ScriptAnswer* seen,
                          bool replace_text = true)
{
    on_dialog<ScriptEdit>([=](ScriptEdit* d) {
        QPlainTextEdit* t = child<QPlainTextEdit>(d, "MultiLineEdit_1");
        if (seen) {
            seen->shown_path = label_text(d, "Label_3");
            seen->shown_text = t->toPlainText();
        }
        if (replace_text)
            t->setPlainText(text);
        press(d, button);
        if (d->isVisible()) {
            if (seen)
                seen->open_after = true;
            press(d, "PushButton_3");
        }
    });
}

// Adds an element to the open database.
void add_element(TDataBase& db, const char* name, const char* symbol, double number, double mass)
{
    element_rec& r = db.elements.edit_rec;
    r.reset();
    bounded_copy(r.NAME, NAME_LEN, name);
    bounded_copy(r.SYMBOL, SYMBOL_LEN, symbol);
    *r.value(K_ATOMIC_NO) = real_data_rec(1, number);
    *r.value(K_ATOMIC_MASS) = real_data_rec(1, mass);
    db.elements.add_elm_record();
}

Strings format_names(TFormatState& st)
{
    Strings out;
    for (int i = 0; i < st.format_count(); ++i)
        out.push_back(st.format_name(i).CStr());
    return out;
}

void save_png(QWidget* w, const char* file)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QImage image = w->grab().toImage();
    const QString path = QStringLiteral(VELDRIX_TEST_OUTPUT_DIR "/") + QString::fromLatin1(file);
    QVERIFY(image.save(path));
    QVERIFY(QFileInfo(path).size() > 0);
}

QString units_text(RecordEditor* e, int id)
{
    RecLineEdit* field = e->Window()->ValueEdit(id);
    return field && field->UnitsLabel() ? field->UnitsLabel()->text() : QStringLiteral("(none)");
}

// Persian (Iran), as a user's LANG=fa_IR.UTF-8 sets it: the C library's
// locale (made with localedef into a folder of its own when the machine has
// none) and the toolkit's default locale, whose digits are not ASCII. Both
// come back as they were when the object goes.
class PersianLocale
{
public:
    PersianLocale() : saved_qt(QLocale())
    {
        saved_c = std::setlocale(LC_ALL, nullptr);
        if (const char* p = std::getenv("LOCPATH"))
            saved_locpath = p;
        had_locpath = std::getenv("LOCPATH") != nullptr;
        const QLocale persian(QLocale::Persian, QLocale::Iran);
        if (persian.language() != QLocale::Persian || persian.zeroDigit() == QLatin1String("0"))
            return;
        if (!set_c_locale() && !build_c_locale())
            return;
        QLocale::setDefault(persian);
        made = true;
    }
    ~PersianLocale()
    {
        QLocale::setDefault(saved_qt);
        std::setlocale(LC_ALL, saved_c.c_str());
        if (had_locpath)
            ::setenv("LOCPATH", saved_locpath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    bool Made() const { return made; }

private:
    QLocale saved_qt;
    std::string saved_c;
    std::string saved_locpath;
    bool had_locpath = false;
    bool made = false;
    QTemporaryDir dir;

    static bool set_c_locale()
    {
        for (const char* name : {"fa_IR.UTF-8", "fa_IR.utf8"})
            if (std::setlocale(LC_ALL, name))
                return true;
        return false;
    }
    bool build_c_locale()
    {
        if (!dir.isValid())
            return false;
        const std::string folder = std_path(dir.path());
        const std::string command =
            "localedef -c -i fa_IR -f UTF-8 '" + folder + "/fa_IR.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == -1)
            return false;
        ::setenv("LOCPATH", folder.c_str(), 1);
        return std::setlocale(LC_ALL, "fa_IR.UTF-8") != nullptr;
    }
};

} // namespace

class TestOutputWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;
    QString start_dir;
    TVeldrix* main = nullptr;
    OutputSeam* seam = nullptr;
    FormatDialog* window = nullptr;

    TFormatState& state() { return main->FormatState(); }
    QString path(const char* name) const { return scratch.filePath(QString::fromLatin1(name)); }
    std::string spath(const char* name) const { return std_path(path(name)); }
    QWidget* panel() const { return window->Panel(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void windowFormAndMenus();
    void openedOnceFromThePanel();
    void everyMenuEntryReachesItsCommand();
    void outputFile();
    void setupRoundTripOfEverySetting();
    void setupRefusalStopsTheWriteBack();
    void setupUnderALanguageWithOtherDigits();
    void formatDefineEditShowDelete();
    void formatCommandsOnEmptyLists();
    void formatsAreLookedUpEachTime();
    void refusedFormatGivesTheEditorBack();
    void scriptNewSaveOpenRun();
    void runScriptFromAFile();
    void scriptLinesLoadWhole();
    void scriptFileErrorsAreReported();
    void newScriptNeverReplacesAFileUnasked();
    void cancelledScriptNameKeepsTheEditorOpen();
    void escapeAsksBeforeDroppingAChangedScript();
    void scriptEditorStartsWithTheKeysInItsText();
    void scriptUnitsReachTheOpenEditors();
    void writeBackup();
    void exportData();
    void helpAndFactors();
    void screenshots();
};

void TestOutputWindow::initTestCase()
{
    QVERIFY(scratch.isValid());
    start_dir = QDir::currentPath();
    // Relative output files ("default") land in the scratch folder.
    QVERIFY(QDir::setCurrent(scratch.path()));
}

void TestOutputWindow::cleanupTestCase()
{
    QDir::setCurrent(start_dir);
}

void TestOutputWindow::init()
{
    global_units.set_units(true, true);
    main = new TVeldrix;
    seam = new OutputSeam;
    // A database of its own for each test.
    QVERIFY(QDir(scratch.path()).mkpath(QString::fromLatin1(QTest::currentTestFunction())));
    const std::string base = spath(QTest::currentTestFunction()) + "/outdb";
    QVERIFY(main->DataBase().create_database(main, base.c_str()));
    main->out_command();
    window = main->findChild<FormatDialog*>();
    QVERIFY(window);
    seam->clear();
}

void TestOutputWindow::cleanup()
{
    delete seam;
    seam = nullptr;
    delete main;
    main = nullptr;
    window = nullptr;
    global_units.set_units(true, true);
}

void TestOutputWindow::windowFormAndMenus()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("VELDRIX: Formatted Output Controls outdb"));
    QVERIFY(window->isWindow());
    QCOMPARE(window->parent(), main);
    QVERIFY(window->isVisible());
    QVERIFY(window->statusBar()->isVisible());
    // Fixed size; the panel keeps its whole 430 by 470 between the bars.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->width(), 430);
    QCOMPARE(window->centralWidget(), panel());
    QCOMPARE(panel()->size(), QSize(430, 470));

    struct Label
    {
        const char* name;
        const char* text;
        QRect geometry;
        bool framed;
    };
    const Label labels[] = {
        {"Label_10", "File name", QRect(20, 20, 100, 30), true},
        {"Label_11", "default", QRect(140, 30, 270, 20), false},
        {"Label_12", "Entered reals", QRect(20, 60, 120, 30), true},
        {"Label_30", "DEFAULT", QRect(170, 70, 140, 20), false},
        {"Label_14", "Calculated reals", QRect(20, 90, 120, 30), true},
        {"Label_31", "DEFAULT", QRect(170, 100, 140, 20), false},
        {"Label_16", "Null reals", QRect(20, 120, 120, 30), true},
        {"Label_17", "DEFAULT", QRect(170, 130, 140, 20), false},
        {"Label_18", "Index offset", QRect(20, 160, 100, 30), true},
        {"Label_19", "0", QRect(140, 170, 60, 20), false},
        {"Label_20", "Line length", QRect(230, 160, 80, 30), true},
        {"Label_21", "80", QRect(340, 170, 40, 20), false},
        {"Label_22", "Stoich", QRect(20, 200, 120, 30), true},
        {"Label_23", "A15,5X,F12.5", QRect(160, 210, 230, 20), false},
        {"Label_24", "Comment", QRect(20, 230, 120, 30), true},
        {"Label_25", "/,A80", QRect(160, 240, 240, 20), false},
        {"Label_26", "Reference", QRect(20, 260, 120, 30), true},
        {"Label_27", "/,A80", QRect(160, 270, 240, 20), false},
        {"Label_28", "Format", QRect(20, 300, 190, 30), true},
        {"Label_29", "", QRect(30, 340, 370, 110), false},
    };
    for (const Label& l : labels) {
        QLabel* w = child<QLabel>(panel(), l.name);
        QVERIFY2(w, l.name);
        QCOMPARE(w->text(), QString::fromLatin1(l.text));
        QCOMPARE(w->geometry(), l.geometry);
        if (l.framed) {
            QCOMPARE(w->frameShape(), QFrame::Panel);
            QCOMPARE(w->frameShadow(), QFrame::Raised);
            QCOMPARE(w->lineWidth(), 1);
        } else {
            QCOMPARE(w->frameShape(), QFrame::NoFrame);
        }
        const Qt::Alignment v = QString::fromLatin1(l.name) == "Label_29" ? Qt::AlignTop : Qt::AlignVCenter;
        QCOMPARE(w->alignment(), Qt::AlignLeft | v);
    }

    // The menus, entries and separators in order; "C&lose" alone has a key.
    QStringList menus;
    for (QAction* m : window->menuBar()->actions()) {
        QString line = m->text() + ":";
        for (QAction* a : m->menu()->actions()) {
            line += a->isSeparator() ? QStringLiteral(" |") : " " + a->text();
            if (!a->shortcut().isEmpty())
                line += "[" + a->shortcut().toString() + "]";
        }
        menus << line;
    }
    QCOMPARE(menus, QStringList({
        "&Files: &Setup | &Output File | Write &Backup | &Export Data | C&lose[Ctrl+F4]",
        "F&ormats: &New &Edit &View &Delete",
        "&Scripts: &New Script &Open Script &Run Script",
        "&Help: &Output | &Keywords &Formats &Scripts | &Index F&actors",
    }));
}

void TestOutputWindow::openedOnceFromThePanel()
{
    // A format on view, then the window closed and opened again: the same
    // window, captioned with the database now open, still showing it.
    state().format_command("kept A10");
    seam->picks.push_back(1);
    window->CmShowFormat();
    window->CloseWin();
    QVERIFY(!window->isVisible());
    QVERIFY(main->DataBase().create_database(main, spath("second").c_str()));
    main->out_command();
    QCOMPARE(main->findChildren<FormatDialog*>().size(), 1);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("VELDRIX: Formatted Output Controls second"));
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("kept"));
    QCOMPARE(label_text(panel(), "Label_29"), QStringLiteral("A10"));
    // No "not available" box any more.
    QCOMPARE(seam->boxes(), Strings());
}

void TestOutputWindow::everyMenuEntryReachesItsCommand()
{
    // Every pick, file dialog and dialog cancelled: each entry shows that it
    // ran by the call it makes.
    struct Case
    {
        const char* menu;
        const char* entry;
        const char* call; // seam call kind, or "" for a real modal dialog
        const char* prompt;
    };
    const Case cases[] = {
        {"&Files", "&Output File", "save", "Please, enter new file name"},
        {"F&ormats", "&Edit", "select", "Please, select Format name"},
        {"F&ormats", "&View", "select", "Please, select Format name"},
        {"F&ormats", "&Delete", "many", "Please, select formats to be deleted"},
        {"&Scripts", "&Open Script", "open", "Please, select a script file"},
        {"&Scripts", "&Run Script", "open", "Please, select a script file"},
        {"&Files", "&Export Data", "select", "Please, select data type"},
    };
    for (const Case& c : cases) {
        seam->clear();
        trigger(window, c.menu, c.entry);
        const Strings prompts = seam->prompts(c.call);
        QVERIFY2(!prompts.empty(), c.entry);
        QCOMPARE(prompts.front(), std::string(c.prompt));
        for (QWidget* p : seam->parents)
            QCOMPARE(p, static_cast<QWidget*>(window));
    }
    // The entries that open a dialog of the window's own.
    const char* dialogs[][3] = {{"&Files", "&Setup", "FSetupDialog"},
                                {"F&ormats", "&New", "EditFormat"},
                                {"&Scripts", "&New Script", "ScriptEdit"}};
    for (auto& d : dialogs) {
        QString seen;
        when_modal([&seen](QWidget* w) {
            seen = QString::fromLatin1(w->metaObject()->className());
            static_cast<QDialog*>(w)->reject();
        });
        trigger(window, d[0], d[1]);
        QCOMPARE(seen, QString::fromLatin1(d[2]));
    }
    trigger(window, "&Files", "C&lose");
    QVERIFY(!window->isVisible());
}

void TestOutputWindow::outputFile()
{
    window->CmSelectFile();
    QCOMPARE(state().get_out_file().CStr(), "default");
    state().set_device(DEV_SCREEN);
    seam->files.push_back(spath("chosen.txt"));
    window->CmSelectFile();
    QCOMPARE(state().get_device(), int(DEV_FILE));
    QCOMPARE(std::string(state().get_out_file().CStr()), spath("chosen.txt"));
    QCOMPARE(label_text(panel(), "Label_11"), path("chosen.txt"));
    // Each choice starts from an empty name.
    QCOMPARE(seam->of_kind("save").size(), size_t(2));
}

void TestOutputWindow::setupRoundTripOfEverySetting()
{
    TFormatState& st = state();
    st.set_real_mode(0, REAL_BLANK);
    st.set_real_mode(1, REAL_OWN_TEXT);
    st.set_real_text(1, "ent ");
    st.set_real_mode(2, REAL_STAR);
    st.offset_command("7");
    st.linelen_command("120");
    st.set_print_valence(false);
    st.stoich_command("A10,F8.2");
    st.comref_command(true, "/,A40");
    st.comref_command(false, "'r: ',A60");

    // Shown as set; accepted unchanged, every setting is written back as it was.
    QStringList shown;
    on_dialog<FSetupDialog>([&shown](FSetupDialog* d) {
        for (const char* r : {"RadioButton_3", "RadioButton_9", "RadioButton_12"})
            shown << QString::fromLatin1(r) + "=" + (child<QRadioButton>(d, r)->isChecked() ? "on" : "off");
        shown << child<QLineEdit>(d, "LineEdit_4")->text();
        shown << child<QSpinBox>(d, "SpinBox_1")->text() << child<QSpinBox>(d, "SpinBox_2")->text();
        shown << (child<QCheckBox>(d, "CheckBox_1")->isChecked() ? "valence" : "no valence");
        for (const char* e : {"LineEdit_6", "LineEdit_7", "LineEdit_8"})
            shown << child<QLineEdit>(d, e)->text();
        press(d, "PushButton_6");
    });
    window->CmSetup();
    QCOMPARE(shown, QStringList({"RadioButton_3=on", "RadioButton_9=on", "RadioButton_12=on", "ent ",
                                 "7", "120", "no valence", "A10,F8.2", "/,A40", "'r: ',A60"}));
    QCOMPARE(st.get_real_mode(0), int(REAL_BLANK));
    QCOMPARE(st.get_real_mode(1), int(REAL_OWN_TEXT));
    QCOMPARE(st.get_real_text(1).CStr(), "ent ");
    QCOMPARE(st.get_real_mode(2), int(REAL_STAR));
    QCOMPARE(st.get_offset(), 7);
    QCOMPARE(st.get_line_len(), 120);
    QVERIFY(!st.get_print_valence());
    QCOMPARE(st.stoich_format().item_count(), 2);
    QCOMPARE(st.reference_format().get_format_string().CStr(), "'r: ',A60");
    QCOMPARE(label_text(panel(), "Label_17"), QStringLiteral("BLANK"));
    QCOMPARE(label_text(panel(), "Label_30"), QStringLiteral("ent "));
    QCOMPARE(label_text(panel(), "Label_31"), QStringLiteral("STAR"));
    QCOMPARE(label_text(panel(), "Label_19"), QStringLiteral("7"));
    QCOMPARE(label_text(panel(), "Label_21"), QStringLiteral("120"));

    // Every setting changed in the dialog reaches the state and the panel.
    on_dialog<FSetupDialog>([](FSetupDialog* d) {
        child<QRadioButton>(d, "RadioButton_5")->setChecked(true);
        child<QLineEdit>(d, "LineEdit_3")->setText(QString());
        child<QRadioButton>(d, "RadioButton_6")->setChecked(true);
        child<QRadioButton>(d, "RadioButton_11")->setChecked(true);
        QSpinBox* offset = child<QSpinBox>(d, "SpinBox_1");
        QSpinBox* linelen = child<QSpinBox>(d, "SpinBox_2");
        // The spin boxes offer only what the setters take.
        QCOMPARE(offset->minimum(), 0);
        QCOMPARE(offset->maximum(), 1000);
        QCOMPARE(linelen->minimum(), 80);
        QCOMPARE(linelen->maximum(), 255);
        offset->setValue(1000);
        linelen->setValue(255);
        child<QCheckBox>(d, "CheckBox_1")->setChecked(true);
        child<QLineEdit>(d, "LineEdit_6")->setText("A15,I3,F12.5");
        child<QLineEdit>(d, "LineEdit_7")->setText("/,'Data',A80");
        child<QLineEdit>(d, "LineEdit_8")->setText("/,A70");
        press(d, "PushButton_6");
    });
    window->CmSetup();
    QCOMPARE(st.get_real_mode(0), int(REAL_OWN_TEXT));
    QCOMPARE(st.get_real_text(0).CStr(), "");
    QCOMPARE(st.get_real_mode(1), int(REAL_DEFAULT));
    QCOMPARE(st.get_real_mode(2), int(REAL_BLANK));
    QCOMPARE(st.get_offset(), 1000);
    QCOMPARE(st.get_line_len(), 255);
    QVERIFY(st.get_print_valence());
    QCOMPARE(st.stoich_format().get_format_string().CStr(), "A15,I3,F12.5");
    QCOMPARE(st.comment_format().get_format_string().CStr(), "/,'Data',A80");
    QCOMPARE(st.reference_format().get_format_string().CStr(), "/,A70");
    QCOMPARE(label_text(panel(), "Label_17"), QString());
    QCOMPARE(label_text(panel(), "Label_30"), QStringLiteral("DEFAULT"));
    QCOMPARE(label_text(panel(), "Label_31"), QStringLiteral("BLANK"));
    QCOMPARE(label_text(panel(), "Label_23"), QStringLiteral("A15,I3,F12.5"));

    // A group whose mode is not own text keeps the line edit of last time;
    // Cancel changes nothing.
    QString kept;
    on_dialog<FSetupDialog>([&kept](FSetupDialog* d) {
        kept = child<QLineEdit>(d, "LineEdit_4")->text();
        child<QRadioButton>(d, "RadioButton_8")->setChecked(true);
        press(d, "PushButton_7");
    });
    window->CmSetup();
    QCOMPARE(kept, QStringLiteral("ent "));
    QCOMPARE(st.get_real_mode(1), int(REAL_DEFAULT));
    QCOMPARE(seam->boxes(), Strings());
}

void TestOutputWindow::setupRefusalStopsTheWriteBack()
{
    TFormatState& st = state();
    const struct
    {
        const char* stoich;
        const char* comment;
        const char* box;
    } cases[] = {
        {"", "/,A80", "|no/insufficient data for command STOICH"},
        {"5X,'x'", "/,A80", "5X,'x'|no I, A, or real specifier in format"},
        {"A15,5X,F12.5", "", "COMMENT/REFERENCE|no/insufficient data for command"},
        {"A15,5X,F12.5", "/,'x'", "/,'x'|no A specifier in format"},
        {"A15,5X,F5.3", "/,A80", "5.3|Illegal integer"},
    };
    for (const auto& c : cases) {
        seam->clear();
        st.set_real_mode(2, REAL_DEFAULT);
        st.offset_command("");
        st.set_print_valence(false);
        panel()->findChild<QLabel*>("Label_19")->setText("before");
        on_dialog<FSetupDialog>([&c](FSetupDialog* d) {
            child<QRadioButton>(d, "RadioButton_12")->setChecked(true);
            child<QSpinBox>(d, "SpinBox_1")->setValue(12);
            child<QCheckBox>(d, "CheckBox_1")->setChecked(true);
            child<QLineEdit>(d, "LineEdit_6")->setText(c.stoich);
            child<QLineEdit>(d, "LineEdit_7")->setText(c.comment);
            press(d, "PushButton_6");
        });
        window->CmSetup();
        QCOMPARE(seam->boxes(), Strings({c.box}));
        QCOMPARE(seam->parents, std::vector<QWidget*>({window}));
        // Written before the refusal: the modes and the offset; after it:
        // nothing, and the panel keeps its display.
        QCOMPARE(st.get_real_mode(2), int(REAL_STAR));
        QCOMPARE(st.get_offset(), 12);
        QVERIFY(!st.get_print_valence());
        QCOMPARE(label_text(panel(), "Label_19"), QStringLiteral("before"));
    }
}

void TestOutputWindow::setupUnderALanguageWithOtherDigits()
{
    PersianLocale persian;
    if (!persian.Made())
        QSKIP("no Persian locale here, and localedef could not make one");
    TFormatState& st = state();
    st.set_real_mode(0, REAL_DEFAULT);
    QStringList shown;
    on_dialog<FSetupDialog>([&shown](FSetupDialog* d) {
        child<QRadioButton>(d, "RadioButton_4")->setChecked(true);
        QSpinBox* offset = child<QSpinBox>(d, "SpinBox_1");
        QSpinBox* linelen = child<QSpinBox>(d, "SpinBox_2");
        offset->setValue(12);
        linelen->setValue(120);
        shown << offset->text() << linelen->text();
        child<QLineEdit>(d, "LineEdit_7")->setText("/,A40");
        child<QCheckBox>(d, "CheckBox_1")->setChecked(true);
        save_png(d, "output_setup_persian.png");
        press(d, "PushButton_6");
    });
    window->CmSetup();
    // Every setting reaches the state whole; numbers show in plain digits,
    // as everywhere else in the windows.
    QCOMPARE(seam->boxes(), Strings());
    QCOMPARE(st.get_real_mode(0), int(REAL_STAR));
    QCOMPARE(st.get_offset(), 12);
    QCOMPARE(st.get_line_len(), 120);
    QCOMPARE(st.comment_format().get_format_string().CStr(), "/,A40");
    QVERIFY(st.get_print_valence());
    QCOMPARE(shown, QStringList({"12", "120"}));
    QCOMPARE(label_text(panel(), "Label_19"), QStringLiteral("12"));
    QCOMPARE(label_text(panel(), "Label_21"), QStringLiteral("120"));
    // Shown again as set.
    on_dialog<FSetupDialog>([&shown](FSetupDialog* d) {
        shown << child<QSpinBox>(d, "SpinBox_1")->text() << child<QSpinBox>(d, "SpinBox_2")->text();
        press(d, "PushButton_7");
    });
    window->CmSetup();
    QCOMPARE(shown, QStringList({"12", "120", "12", "120"}));
}

void TestOutputWindow::formatDefineEditShowDelete()
{
    TFormatState& st = state();
    // New: the editor proposes "new" with an empty text.
    QString name, text;
    answer_format_editor("f1", "A10,\nF12.3", &name, &text);
    window->CmNewFormat();
    QCOMPARE(name, QStringLiteral("new"));
    QCOMPARE(text, QString());
    QCOMPARE(format_names(st), Strings({"default", "f1"}));
    QCOMPARE(st.format_at(1)->item_count(), 2);
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("f1"));
    QCOMPARE(label_text(panel(), "Label_29"), QStringLiteral("A10,\nF12.3"));

    // Edit, name kept: re-read in place.
    seam->picks.push_back(1);
    answer_format_editor("f1", "I5", &name, &text);
    window->CmEditFormat();
    QCOMPARE(name, QStringLiteral("f1"));
    QCOMPARE(text, QStringLiteral("A10,\nF12.3"));
    QCOMPARE(format_names(st), Strings({"default", "f1"}));
    QCOMPARE(st.format_at(1)->get_format_string().CStr(), "I5");
    QCOMPARE(label_text(panel(), "Label_29"), QStringLiteral("I5"));
    QCOMPARE(seam->prompts("select"), Strings({"Please, select Format name"}));

    // Edit, name changed: a further format, the old one as it was. A name
    // longer than 16 characters is cut by the field.
    seam->picks.push_back(1);
    answer_format_editor("a_very_long_format_name", "'x'", &name, &text);
    window->CmEditFormat();
    QCOMPARE(format_names(st), Strings({"default", "f1", "a_very_long_form"}));
    QCOMPARE(st.format_at(1)->get_format_string().CStr(), "I5");
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("a_very_long_form"));

    // A refused format text: the box, nothing defined, the panel as it was.
    seam->clear();
    answer_refused_format("bad", "A10,Q3", window);
    window->CmNewFormat();
    QCOMPARE(seam->boxes(), Strings({"Q3|Unknown format"}));
    QCOMPARE(format_names(st), Strings({"default", "f1", "a_very_long_form"}));
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("a_very_long_form"));
    // An empty name with an empty text reaches FORMAT as one blank.
    seam->clear();
    answer_refused_format("", "", window);
    window->CmNewFormat();
    QCOMPARE(seam->boxes(), Strings({" |no/insufficient data for command FORMAT"}));
    // Cancel: nothing.
    cancel_dialog();
    window->CmNewFormat();
    QCOMPARE(st.format_count(), 3);

    // View.
    seam->picks.push_back(0);
    window->CmShowFormat();
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("default"));
    QCOMPARE(label_text(panel(), "Label_29"), QStringLiteral("/,'default'"));
    seam->picks.push_back(-1);
    window->CmShowFormat();
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("default"));

    // Delete positions 1 and 3 of five: the second and fourth go, nothing
    // asked; the format display is cleared.
    st.format_command("g4 A1");
    st.format_command("g5 A2");
    seam->clear();
    seam->many.push_back({1, 3});
    window->CmDeleteFormat();
    QCOMPARE(format_names(st), Strings({"default", "a_very_long_form", "g5"}));
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("Format"));
    QCOMPARE(label_text(panel(), "Label_29"), QString());
    QCOMPARE(seam->of_kind("ask").size(), size_t(0));
    // Cancelled: nothing removed, the display still cleared.
    seam->picks.push_back(2);
    window->CmShowFormat();
    window->CmDeleteFormat();
    QCOMPARE(st.format_count(), 3);
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("Format"));
    // "default" goes like any other; the lists may become empty.
    seam->many.push_back({0, 1, 2});
    window->CmDeleteFormat();
    QCOMPARE(st.format_count(), 0);
    QCOMPARE(seam->boxes(), Strings());
}

void TestOutputWindow::formatCommandsOnEmptyLists()
{
    TFormatState& st = state();
    seam->many.push_back({0});
    window->CmDeleteFormat();
    QCOMPARE(st.format_count(), 0);
    window->CmShowFormat();
    window->CmDeleteFormat();
    window->CmExportData();
    QCOMPARE(seam->boxes(), Strings({"Show Format|List of user-defined formats is empty",
                                     "Delete Format|list of user-defined formats is empty",
                                     "Export Data|List of user-defined formats is empty"}));
    for (QWidget* p : seam->parents)
        QCOMPARE(p, static_cast<QWidget*>(window));
    // Edit turns into New: the editor proposes "new".
    QString name;
    answer_format_editor("new", "A5", &name, nullptr);
    window->CmEditFormat();
    QCOMPARE(name, QStringLiteral("new"));
    QCOMPARE(format_names(st), Strings({"new"}));
    QCOMPARE(seam->of_kind("select").size(), size_t(0));
    // Accepting "new" again re-reads it.
    answer_format_editor("new", "A6", nullptr, nullptr);
    window->CmNewFormat();
    QCOMPARE(format_names(st), Strings({"new"}));
    QCOMPARE(st.format_at(0)->get_format_string().CStr(), "A6");
}

void TestOutputWindow::formatsAreLookedUpEachTime()
{
    // A format on view, then freed by DELFORMAT and re-created by FORMAT in
    // a script: the window reaches no freed format (the sanitizer would
    // stop here) and goes on looking formats up by position and name.
    TFormatState& st = state();
    st.format_command("gone A10,I5");
    seam->picks.push_back(1);
    window->CmShowFormat();
    write_all(path("free.txt"), "DELFORMAT gone\nFORMAT other A3\nDELFORMAT ALL\nFORMAT gone I7\n");
    seam->files.push_back(spath("free.txt"));
    window->CmRunScript();
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("gone"));
    QCOMPARE(label_text(panel(), "Label_29"), QStringLiteral("A10,I5"));
    seam->picks.push_back(1);
    window->CmShowFormat();
    QCOMPARE(label_text(panel(), "Label_29"), QStringLiteral("I7"));
    // Edit of a format that a script re-reads in between.
    seam->picks.push_back(1);
    answer_format_editor("gone", "A2", nullptr, nullptr);
    window->CmEditFormat();
    QCOMPARE(format_names(st), Strings({"default", "gone"}));
    QCOMPARE(label_text(panel(), "Label_29"), QStringLiteral("A2"));
}

void TestOutputWindow::refusedFormatGivesTheEditorBack()
{
    TFormatState& st = state();
    st.format_command("f1 I5");
    // New: the refusal is shown over the window, then the editor is back
    // with the text as typed; corrected, the format is defined.
    QString again_name, again_text;
    on_dialog<EditFormat>([&](EditFormat* d) {
        child<QLineEdit>(d, "LineEdit_1")->setText("f2");
        child<QPlainTextEdit>(d, "MultiLineEdit_1")->setPlainText("A10,\nF5.3");
        on_dialog<EditFormat>([&](EditFormat* back) {
            again_name = child<QLineEdit>(back, "LineEdit_1")->text();
            again_text = child<QPlainTextEdit>(back, "MultiLineEdit_1")->toPlainText();
            child<QPlainTextEdit>(back, "MultiLineEdit_1")->setPlainText("A10,\nF12.3");
            press(back, "PushButton_1");
        }, window);
        press(d, "PushButton_1");
    });
    window->CmNewFormat();
    QCOMPARE(seam->boxes(), Strings({"5.3|Illegal integer"}));
    QCOMPARE(seam->parents, std::vector<QWidget*>({window}));
    QCOMPARE(again_name, QStringLiteral("f2"));
    QCOMPARE(again_text, QStringLiteral("A10,\nF5.3"));
    QCOMPARE(format_names(st), Strings({"default", "f1", "f2"}));
    QCOMPARE(st.format_at(2)->get_format_string().CStr(), "A10,\nF12.3");
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("f2"));

    // Edit of an existing format refused, then cancelled: the format keeps
    // its old text and items, and the panel what it showed.
    seam->clear();
    seam->picks.push_back(1);
    answer_refused_format("f1", "I5,Q3", window, &again_text);
    window->CmEditFormat();
    QCOMPARE(seam->boxes(), Strings({"Q3|Unknown format"}));
    QCOMPARE(again_text, QStringLiteral("I5,Q3"));
    QCOMPARE(st.format_at(1)->get_format_string().CStr(), "I5");
    QCOMPARE(st.format_at(1)->item_count(), 1);
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("f2"));
}

void TestOutputWindow::scriptNewSaveOpenRun()
{
    TFormatState& st = state();
    const std::string script = spath("new.scr");
    const std::string out = spath("new.out");
    // New, Save: asks for the name, writes the file, runs nothing.
    ScriptAnswer seen;
    seam->files.push_back(script);
    const QString text = QString::fromLatin1("OUTDEV FILE ") + QString::fromStdString(out)
                         + "\nFORMAT h 'hello',1X,'world'\nWRITE h\nOFFSET 5";
    answer_script_editor(text, "PushButton_1", &seen);
    window->CmNewScript();
    QCOMPARE(seen.shown_path, QStringLiteral("new file"));
    QCOMPARE(seen.shown_text, QString());
    QCOMPARE(seam->prompts("save"), Strings({"Please, insert new script file name"}));
    QCOMPARE(read_all(path("new.scr")), text.toStdString());
    QCOMPARE(read_all(path("new.out")), std::string("<missing>"));
    QCOMPARE(seam->boxes(), Strings());
    QCOMPARE(st.get_offset(), 0);

    // Open: the file as written, indentation and trailing blanks dropped;
    // Run writes it back to the same file without a question and runs it.
    write_all(path("new.scr"), "   OUTDEV FILE " + out + "  \n\tFORMAT h 'hello',1X,'world'\n\nWRITE h\n  OFFSET 5\n");
    seam->clear();
    seam->files.push_back(script);
    answer_script_editor(QString(), "PushButton_2", &seen, false);
    window->CmOpenScript();
    QCOMPARE(seen.shown_path, path("new.scr"));
    QCOMPARE(seen.shown_text, QString::fromStdString("OUTDEV FILE " + out
                                                     + "\nFORMAT h 'hello',1X,'world'\n\nWRITE h\nOFFSET 5"));
    QCOMPARE(read_all(path("new.scr")), seen.shown_text.toStdString());
    QCOMPARE(read_all(path("new.out")), std::string("hello world\n"));
    QCOMPARE(st.get_offset(), 5);
    QCOMPARE(label_text(panel(), "Label_19"), QStringLiteral("5"));
    QCOMPARE(label_text(panel(), "Label_11"), path("new.out"));
    QCOMPARE(seam->boxes(), Strings({std_path(path("new.scr")) + "|script was executed successfully."}));
    QCOMPARE(seam->prompts("save"), Strings());

    // New, Run: named, written and run; the output file is appended to.
    seam->clear();
    seam->files.push_back(spath("run.scr"));
    answer_script_editor("WRITE h\nLINELEN 100", "PushButton_2", &seen);
    window->CmNewScript();
    QCOMPARE(read_all(path("run.scr")), std::string("WRITE h\nLINELEN 100"));
    QCOMPARE(read_all(path("new.out")), std::string("hello world\nhello world\n"));
    QCOMPARE(label_text(panel(), "Label_21"), QStringLiteral("100"));
    QCOMPARE(seam->boxes(), Strings({spath("run.scr") + "|script was executed successfully."}));

    // New, Run with the name prompt cancelled: the editor stays open with
    // the text; cancelled then, nothing is written or run.
    seam->clear();
    answer_script_editor("LINELEN 200", "PushButton_2", &seen);
    window->CmNewScript();
    QVERIFY(seen.open_after);
    QCOMPARE(st.get_line_len(), 100);
    QCOMPARE(seam->boxes(), Strings());
    // Cancel: nothing written, nothing run.
    seam->files.push_back(spath("run.scr"));
    answer_script_editor("LINELEN 200", "PushButton_3", &seen);
    window->CmOpenScript();
    QCOMPARE(read_all(path("run.scr")), std::string("WRITE h\nLINELEN 100"));
    QCOMPARE(st.get_line_len(), 100);
    // An empty editor saved leaves an empty file.
    seam->files.push_back(spath("empty.scr"));
    answer_script_editor(QString(), "PushButton_1", &seen);
    window->CmNewScript();
    QCOMPARE(read_all(path("empty.scr")), std::string());
    // A missing file for Open Script.
    seam->clear();
    seam->files.push_back(spath("nothere.scr"));
    window->CmOpenScript();
    QCOMPARE(seam->boxes(), Strings({spath("nothere.scr") + "|File does not exist"}));
}

void TestOutputWindow::runScriptFromAFile()
{
    TFormatState& st = state();
    // Its third command fails: the first two keep their effect, the error
    // is shown, no success box; the panel shows what the script left.
    write_all(path("third.scr"), "OFFSET 3\nREAL NULL STAR\nLINELEN 79\nOFFSET 9\n");
    seam->files.push_back(spath("third.scr"));
    window->CmRunScript();
    QCOMPARE(st.get_offset(), 3);
    QCOMPARE(st.get_real_mode(0), int(REAL_STAR));
    QCOMPARE(st.get_line_len(), 80);
    QCOMPARE(seam->boxes(), Strings({"79|line length must be in range 80 to 255"}));
    QCOMPARE(seam->parents, std::vector<QWidget*>({window, window}));
    QCOMPARE(label_text(panel(), "Label_19"), QStringLiteral("3"));
    QCOMPARE(label_text(panel(), "Label_17"), QStringLiteral("STAR"));
    // A good one: the panel shows what it set, then the success box.
    seam->clear();
    write_all(path("good.scr"), "OFFSET 9\nREAL ENTERED 'ok'\n");
    seam->files.push_back(spath("good.scr"));
    window->CmRunScript();
    QCOMPARE(label_text(panel(), "Label_19"), QStringLiteral("9"));
    QCOMPARE(label_text(panel(), "Label_30"), QStringLiteral("ok"));
    QCOMPARE(seam->boxes(), Strings({spath("good.scr") + "|script was executed successfully."}));
    // Missing file; cancelled dialog.
    seam->clear();
    seam->files.push_back(spath("missing.scr"));
    window->CmRunScript();
    window->CmRunScript();
    QCOMPARE(seam->boxes(), Strings({spath("missing.scr") + "|File does not exist"}));
}

void TestOutputWindow::scriptLinesLoadWhole()
{
    // Lines of 1,200, 499 and 498 characters load as they are, each one
    // line, and are written back unchanged by Save.
    const std::string a(1200, 'a'), b(499, 'b'), c(498, 'c');
    write_all(path("long.scr"), a + "\n" + b + "\n" + c + "\n");
    seam->files.push_back(spath("long.scr"));
    ScriptAnswer seen;
    answer_script_editor(QString(), "PushButton_1", &seen, false);
    window->CmOpenScript();
    const QStringList lines = seen.shown_text.split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].size(), 1200);
    QCOMPARE(lines[1].size(), 499);
    QCOMPARE(lines[2].size(), 498);
    QCOMPARE(read_all(path("long.scr")), a + "\n" + b + "\n" + c);
    // And run as one command each.
    write_all(path("longfmt.scr"), "OUTDEV FILE " + spath("long.out") + "\nFORMAT l '" + std::string(600, 'x')
                                       + "'\nWRITE l\n");
    seam->files.push_back(spath("longfmt.scr"));
    answer_script_editor(QString(), "PushButton_2", &seen, false);
    window->CmOpenScript();
    QCOMPARE(read_all(path("long.out")), std::string(600, 'x') + "\n");
}

void TestOutputWindow::scriptFileErrorsAreReported()
{
    TFormatState& st = state();
    // A script that exists but cannot be read: a box naming it, and no
    // editor that could write an empty text over it.
    QVERIFY(QDir(scratch.path()).mkpath("adir.scr"));
    seam->files.push_back(spath("adir.scr"));
    // Posted now, seen inside the editor's event loop if it ever runs.
    bool editor_shown = false;
    QTimer::singleShot(0, this, [&editor_shown] {
        if (ScriptEdit* d = qobject_cast<ScriptEdit*>(QApplication::activeModalWidget())) {
            editor_shown = true;
            d->reject();
        }
    });
    window->CmOpenScript();
    QApplication::processEvents();
    QCOMPARE(seam->boxes(), Strings({spath("adir.scr") + "|Script file opens error."}));
    QVERIFY(!editor_shown);

    // Save and Run to a file that cannot be written: a box naming it, the
    // editor stays open with its text, nothing runs.
    const std::string bad = spath("no/such/dir.scr");
    for (const char* button : {"PushButton_1", "PushButton_2"}) {
        seam->clear();
        seam->files.push_back(bad);
        ScriptAnswer seen;
        answer_script_editor("OFFSET 44", button, &seen);
        window->CmNewScript();
        QVERIFY(seen.open_after);
        QCOMPARE(seam->boxes(), Strings({bad + "|Script file write error."}));
        QCOMPARE(seam->parents.back()->metaObject()->className(), "ScriptEdit");
        QCOMPARE(st.get_offset(), 0);
    }
    // An opened script whose file became unwritable: the same, and the text
    // typed is still there to be saved elsewhere.
    write_all(path("ro.scr"), "OFFSET 1\n");
    seam->clear();
    seam->files.push_back(spath("ro.scr"));
    on_dialog<ScriptEdit>([this](ScriptEdit* d) {
        QVERIFY(QFile::remove(path("ro.scr")));
        QVERIFY(QDir(scratch.path()).mkpath("ro.scr"));
        child<QPlainTextEdit>(d, "MultiLineEdit_1")->setPlainText("OFFSET 2");
        press(d, "PushButton_2");
        QVERIFY(d->isVisible());
        QCOMPARE(child<QPlainTextEdit>(d, "MultiLineEdit_1")->toPlainText(), QStringLiteral("OFFSET 2"));
        press(d, "PushButton_3");
    });
    window->CmOpenScript();
    QCOMPARE(seam->boxes(), Strings({spath("ro.scr") + "|Script file write error."}));
    QCOMPARE(st.get_offset(), 0);
}

void TestOutputWindow::newScriptNeverReplacesAFileUnasked()
{
    TFormatState& st = state();
    const std::string mst = spath(QTest::currentTestFunction()) + "/outdb.mst";
    const std::string stored = read_all(QString::fromStdString(mst));
    write_all(path("old.scr"), "OFFSET 1");
    // Save: a file of the open database is refused with a box, the editor
    // stays open with its text; an existing file is asked about, No being
    // the default, and kept on No; on Yes it is replaced.
    seam->files = {mst, spath("old.scr"), spath("old.scr")};
    seam->answers = {false, true};
    QStringList after;
    on_dialog<ScriptEdit>([&](ScriptEdit* d) {
        QPlainTextEdit* text = child<QPlainTextEdit>(d, "MultiLineEdit_1");
        text->setPlainText("OFFSET 7");
        for (int k = 0; k < 3; ++k) {
            press(d, "PushButton_1");
            after << QString::fromLatin1(d->isVisible() ? "open " : "closed ") + text->toPlainText();
        }
        if (d->isVisible())
            press(d, "PushButton_3");
    });
    window->CmNewScript();
    QCOMPARE(after, QStringList({"open OFFSET 7", "open OFFSET 7", "closed OFFSET 7"}));
    QCOMPARE(seam->boxes(), Strings({mst + "|This is a file of the open database: choose another file; "
                                           "nothing was written"}));
    QCOMPARE(read_all(QString::fromStdString(mst)), stored);
    const auto asked = seam->of_kind("ask");
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[0].caption, spath("old.scr"));
    QCOMPARE(asked[0].text, std::string("Script file already exists; Overwrite ?"));
    QVERIFY(asked[0].default_no && asked[1].default_no);
    QCOMPARE(read_all(path("old.scr")), std::string("OFFSET 7"));
    QCOMPARE(st.get_offset(), 0);

    // Run the same way: answered No, nothing is written and nothing runs.
    seam->clear();
    seam->files = {spath("old.scr")};
    ScriptAnswer seen;
    answer_script_editor("OFFSET 9", "PushButton_2", &seen);
    window->CmNewScript();
    QVERIFY(seen.open_after);
    QCOMPARE(read_all(path("old.scr")), std::string("OFFSET 7"));
    QCOMPARE(st.get_offset(), 0);
    QCOMPARE(seam->boxes(), Strings());

    // A file of the open database opened as a script is not written back.
    seam->clear();
    seam->files = {mst};
    answer_script_editor("OFFSET 9", "PushButton_2", &seen);
    window->CmOpenScript();
    QVERIFY(seen.open_after);
    QCOMPARE(read_all(QString::fromStdString(mst)), stored);
    QCOMPARE(seam->boxes(), Strings({mst + "|This is a file of the open database: choose another file; "
                                           "nothing was written"}));
}

void TestOutputWindow::cancelledScriptNameKeepsTheEditorOpen()
{
    // Save or Run on a new script with the name prompt cancelled: the
    // editor stays open with the text typed and still asks for a name; the
    // next press, named, writes it (and Run runs it).
    struct Case
    {
        const char* button;
        const char* file;
        int offset; // after the editor closed
    } cases[] = {{"PushButton_1", "named-on-save.scr", 0}, {"PushButton_2", "named-on-run.scr", 6}};
    for (const Case& c : cases) {
        seam->clear();
        QStringList after;
        on_dialog<ScriptEdit>([&](ScriptEdit* d) {
            QPlainTextEdit* text = child<QPlainTextEdit>(d, "MultiLineEdit_1");
            text->setPlainText("OFFSET 6");
            press(d, c.button);
            after << QString::fromLatin1(d->isVisible() ? "open " : "closed ") + text->toPlainText()
                         + " | " + label_text(d, "Label_3");
            if (!d->isVisible())
                return;
            seam->files.push_back(spath(c.file));
            press(d, c.button);
            after << QString::fromLatin1(d->isVisible() ? "open" : "closed");
            if (d->isVisible())
                press(d, "PushButton_3");
        });
        window->CmNewScript();
        QCOMPARE(after, QStringList({"open OFFSET 6 | new file", "closed"}));
        QCOMPARE(seam->prompts("save"), Strings(2, "Please, insert new script file name"));
        QCOMPARE(read_all(path(c.file)), std::string("OFFSET 6"));
        QCOMPARE(state().get_offset(), c.offset);
    }
}

void TestOutputWindow::scriptEditorStartsWithTheKeysInItsText()
{
    // However the last use ended (Run, Cancel), the next one, new or opened,
    // takes what is typed into the script, not as a press of that button.
    write_all(path("typed.scr"), "OFFSET 1");
    struct Use
    {
        bool open;
        const char* last_button; // focused and pressed
        const char* text;        // then in the editor
    } uses[] = {{false, "PushButton_2", "FORMAT pk A8"},
                {false, "PushButton_3", "FORMAT pk A8"},
                {true, "PushButton_3", "FORMAT pk A8OFFSET 1"}};
    seam->answers.assign(3, true); // drop the typed text on Cancel
    for (const Use& u : uses) {
        QString typed = QStringLiteral("<not shown>");
        bool in_text = false;
        if (u.open)
            seam->files.push_back(spath("typed.scr"));
        on_dialog<ScriptEdit>([&](ScriptEdit* d) {
            QWidget* keys = d->focusWidget();
            QPlainTextEdit* text = child<QPlainTextEdit>(d, "MultiLineEdit_1");
            in_text = keys == text;
            if (keys)
                QTest::keyClicks(keys, QStringLiteral("FORMAT pk A8"));
            typed = text->toPlainText();
            if (!d->isVisible())
                return;
            QPushButton* last = child<QPushButton>(d, u.last_button);
            last->setFocus();
            if (last->objectName() == QLatin1String("PushButton_2"))
                seam->files.push_back(spath("typed-run.scr"));
            QTest::keyClick(last, Qt::Key_Space);
        });
        if (u.open)
            window->CmOpenScript();
        else
            window->CmNewScript();
        QVERIFY(in_text);
        QCOMPARE(typed, QString::fromLatin1(u.text));
    }
}

void TestOutputWindow::escapeAsksBeforeDroppingAChangedScript()
{
    write_all(path("kept.scr"), "OFFSET 3");
    // A changed script: Escape asks, No being the default; No keeps the
    // editor and its text, Yes closes it without writing or running.
    seam->files = {spath("kept.scr")};
    seam->answers = {false, true};
    QStringList after;
    on_dialog<ScriptEdit>([&](ScriptEdit* d) {
        QPlainTextEdit* text = child<QPlainTextEdit>(d, "MultiLineEdit_1");
        text->setPlainText("OFFSET 4");
        for (int k = 0; k < 2; ++k) {
            QTest::keyClick(text, Qt::Key_Escape);
            after << QString::fromLatin1(d->isVisible() ? "open " : "closed ") + text->toPlainText();
        }
        if (d->isVisible())
            press(d, "PushButton_3");
    });
    window->CmOpenScript();
    QCOMPARE(after, QStringList({"open OFFSET 4", "closed OFFSET 4"}));
    const auto asked = seam->of_kind("ask");
    QCOMPARE(asked.size(), size_t(2));
    QCOMPARE(asked[0].caption, std::string("Question"));
    QCOMPARE(asked[0].text, std::string("Script has been changed!\n Close without saving?"));
    QVERIFY(asked[0].default_no);
    QCOMPARE(read_all(path("kept.scr")), std::string("OFFSET 3"));
    QCOMPARE(state().get_offset(), 0);

    // Unchanged, a new one or one as loaded: Escape closes without a question.
    for (const char* file : {"", "kept.scr"}) {
        seam->clear();
        if (*file)
            seam->files = {spath(file)};
        bool open_after = true;
        on_dialog<ScriptEdit>([&](ScriptEdit* d) {
            QTest::keyClick(child<QPlainTextEdit>(d, "MultiLineEdit_1"), Qt::Key_Escape);
            open_after = d->isVisible();
            if (open_after)
                press(d, "PushButton_3");
        });
        if (*file)
            window->CmOpenScript();
        else
            window->CmNewScript();
        QVERIFY(!open_after);
        QCOMPARE(seam->of_kind("ask").size(), size_t(0));
    }
}

void TestOutputWindow::scriptUnitsReachTheOpenEditors()
{
    TDataBase& db = main->DataBase();
    write_all(path("ca.txt"), "UNITS JOULES KILO\n"
                              "MASTER Ca+2 PS_FLAG P CHARGE 2 GF -552.8 HF -543.0 ENDDATA\nENDDATA\n");
    read_backup(db, nullptr, spath("ca.txt").c_str());
    seam->picks.push_back(0);
    main->CmEditMst();
    MstDialog* e = db.masters.editor;
    QVERIFY(e);
    QCOMPARE(units_text(e, K_GF), QStringLiteral(" kJ"));
    const auto stored_gf = [&db] {
        db.masters.get_mst_record(0);
        return db.masters.edit_rec.value(K_GF).value;
    };
    write_all(path("cal.scr"), "UNITS CALORIES\n");
    write_all(path("back.scr"), "UNITS JOULES\n");
    write_all(path("fails.scr"), "UNITS JOULES\nBOGUS\n");

    // An unsaved typed value: the editor asks first and saves it in the
    // units it was typed in; then the editor shows the new units.
    type_value(e, K_GF, "-553.5");
    seam->clear();
    seam->answers = {true};
    seam->files = {spath("cal.scr")};
    window->CmRunScript();
    QCOMPARE(seam->of_kind("ask").size(), size_t(1));
    QCOMPARE(seam->of_kind("ask")[0].text, std::string("Data record has been changed!\n Save changes?"));
    QCOMPARE(stored_gf(), -553500.0);
    QVERIFY(!global_units.joules);
    QCOMPARE(units_text(e, K_GF), QStringLiteral(" kC"));
    QCOMPARE(units_text(e, K_HF), QStringLiteral(" kC"));
    QVERIFY(!e->IsModified());
    QCOMPARE(seam->boxes(), Strings({spath("cal.scr") + "|script was executed successfully."}));

    // Shown again it is in kcal, and a value typed in kcal is stored as such.
    seam->picks.push_back(0);
    main->CmEditMst();
    QVERIFY(qAbs(value_text(e, K_GF).toDouble() + 553.5 / 4.184) < 1e-9);
    type_value(e, K_GF, "-132.3");
    e->CmSave();
    QVERIFY(qAbs(stored_gf() + 132.3 * 4184.0) < 1e-6);

    // A save that does not happen stops the run: nothing of the script is
    // done, the typed values stay.
    type_value(e, K_CHARGE, "---"); // the master check refuses it
    type_value(e, K_GF, "-140");
    seam->clear();
    seam->answers = {true};
    seam->files = {spath("back.scr")};
    window->CmRunScript();
    QVERIFY(!global_units.joules);
    QVERIFY(e->IsModified());
    QCOMPARE(value_text(e, K_GF), QStringLiteral("-140"));
    QCOMPARE(units_text(e, K_GF), QStringLiteral(" kC"));
    for (const std::string& box : seam->boxes())
        QVERIFY2(box.find("script was executed") == std::string::npos, box.c_str());

    // Answered No the edits go; a script that fails after its UNITS still
    // leaves the editors in the units then in force.
    seam->clear();
    seam->answers = {false};
    seam->files = {spath("fails.scr")};
    window->CmRunScript();
    QVERIFY(global_units.joules);
    QCOMPARE(units_text(e, K_GF), QStringLiteral(" kJ"));
    QVERIFY(!e->IsModified());
    QCOMPARE(seam->boxes(), Strings({"Illegal command|BOGUS"}));
    QVERIFY(qAbs(stored_gf() + 132.3 * 4184.0) < 1e-6);

    // A script that leaves the units as they were leaves the editors alone.
    seam->picks.push_back(0);
    main->CmEditMst();
    type_value(e, K_HF, "-541");
    seam->clear();
    seam->answers = {false};
    seam->files = {spath("back.scr")};
    window->CmRunScript();
    QCOMPARE(seam->of_kind("refresh_mst").size(), size_t(0));
    QCOMPARE(value_text(e, K_HF), QStringLiteral("-541"));
}

void TestOutputWindow::writeBackup()
{
    // "default" in the current folder, written without a file dialog.
    QFile::remove(path("default"));
    window->CmBackup();
    QCOMPARE(seam->of_kind("save").size(), size_t(0));
    QVERIFY(read_all(path("default")).rfind("UNITS JOULES KILO", 0) == 0);
    QCOMPARE(seam->boxes(), Strings({"default|File written successfully."}));
    // It exists now: asked first; "no" writes nothing.
    write_all(path("default"), "mine");
    seam->clear();
    window->CmBackup();
    QCOMPARE(seam->of_kind("ask").size(), size_t(1));
    QCOMPARE(seam->of_kind("ask")[0].caption, std::string("default"));
    QCOMPARE(seam->of_kind("ask")[0].text, std::string("Output file already exists; Overwrite ?"));
    // Enter alone does not overwrite it.
    QVERIFY(seam->of_kind("ask")[0].default_no);
    QCOMPARE(read_all(path("default")), std::string("mine"));
    QCOMPARE(seam->boxes(), Strings());
    seam->answers.push_back(true);
    window->CmBackup();
    QVERIFY(read_all(path("default")) != "mine");
    // An empty output file name asks for one; the settings stay as they were.
    state().set_out_file("");
    seam->clear();
    window->CmBackup();
    QCOMPARE(seam->prompts("save"), Strings({"Please, enter new backup-format file name"}));
    seam->files.push_back(spath("named.bak"));
    window->CmBackup();
    QVERIFY(read_all(path("named.bak")).rfind("UNITS JOULES KILO", 0) == 0);
    QCOMPARE(state().get_out_file().CStr(), "");
    // A file the writer cannot write: its error, no success box.
    QVERIFY(QDir(scratch.path()).mkpath("taken.bak"));
    state().set_out_file(spath("taken.bak").c_str());
    seam->clear();
    seam->answers.push_back(true);
    window->CmBackup();
    const Strings boxes = seam->boxes();
    QCOMPARE(boxes.size(), size_t(1));
    QVERIFY(boxes[0].find("File written") == std::string::npos);
    for (QWidget* p : seam->parents)
        QCOMPARE(p, static_cast<QWidget*>(window));
    // A file of the open database: refused before any question, untouched.
    const std::string mst = spath(QTest::currentTestFunction()) + "/outdb.mst";
    const std::string stored = read_all(QString::fromStdString(mst));
    state().set_out_file(mst.c_str());
    seam->clear();
    seam->answers.push_back(true);
    window->CmBackup();
    QCOMPARE(seam->of_kind("ask").size(), size_t(0));
    QCOMPARE(seam->of_kind("message").size(), size_t(1));
    QCOMPARE(seam->of_kind("message")[0].text,
             std::string("This is a file of the open database: choose another file; nothing was written"));
    QCOMPARE(read_all(QString::fromStdString(mst)), stored);
}

void TestOutputWindow::exportData()
{
    TFormatState& st = state();
    TDataBase& db = main->DataBase();
    add_element(db, "Hydrogen", "H", 1, 1.008);
    add_element(db, "Oxygen", "O", 8, 15.999);
    st.format_command("el A10,F8.3");
    st.format_command("rule '----'");
    st.set_out_file(spath("export.txt").c_str());
    st.set_device(DEV_SCREEN);

    // Type ELEMENT, format "el", the field list typed in the line window.
    QString caption;
    int max_length = 0;
    on_dialog<LineEditDialog>([&](LineEditDialog* d) {
        caption = d->windowTitle();
        QLineEdit* e = child<QLineEdit>(d, "LineEdit_1");
        max_length = e->maxLength();
        QCOMPARE(label_text(d, "Label_1"), QStringLiteral("List of Field Names"));
        e->setText("NAME, ATOMIC_MASS");
        press(d, "PushButton_1");
    });
    seam->picks = {1, 1};
    window->CmExportData();
    QCOMPARE(caption, QStringLiteral("Line Edit Window"));
    QCOMPARE(max_length, 300);
    QCOMPARE(read_all(path("export.txt")), std::string("Hydrogen     1.008 \nOxygen      15.999 \n\n"));
    QCOMPARE(st.get_device(), int(DEV_FILE));
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("el"));
    QCOMPARE(seam->prompts("select"), Strings({"Please, select data type", "Please, select Format name"}));
    QCOMPARE(seam->of_kind("select")[0].number, 7);
    QCOMPARE(seam->boxes(), Strings());

    // No type: the format alone (a format of control items).
    seam->clear();
    seam->picks = {-1, 2};
    window->CmExportData();
    QCOMPARE(read_all(path("export.txt")), std::string("Hydrogen     1.008 \nOxygen      15.999 \n\n----\n"));
    QCOMPARE(label_text(panel(), "Label_28"), QStringLiteral("rule"));

    // Cancelled format pick or field list: nothing written.
    seam->picks = {1, -1};
    window->CmExportData();
    cancel_dialog();
    seam->picks = {0, 1};
    window->CmExportData();
    QCOMPARE(read_all(path("export.txt")).size(), size_t(46));

    // A WRITE refusal is shown; an empty output file name is asked for.
    seam->clear();
    on_dialog<LineEditDialog>([](LineEditDialog* d) {
        child<QLineEdit>(d, "LineEdit_1")->setText("NAME, GF");
        press(d, "PushButton_1");
    });
    seam->picks = {1, 1};
    window->CmExportData();
    QCOMPARE(seam->boxes(), Strings({"GF|requires no real spec"}));
    st.set_out_file("");
    seam->clear();
    seam->picks = {-1, 2};
    seam->files.push_back(spath("asked.txt"));
    window->CmExportData();
    QCOMPARE(seam->prompts("save"), Strings({"Please, enter new file name"}));
    QCOMPARE(read_all(path("asked.txt")), std::string("----\n"));
    QCOMPARE(label_text(panel(), "Label_11"), path("asked.txt"));
}

void TestOutputWindow::helpAndFactors()
{
    struct
    {
        void (FormatDialog::*slot)();
        const char* page;
    } pages[] = {{&FormatDialog::CmHelpGeneral, "output.html"},
                 {&FormatDialog::CmHelpKeywords, "keywords.html"},
                 {&FormatDialog::CmHelpFormats, "formats.html"},
                 {&FormatDialog::CmHelpScripts, "scripts.html"},
                 {&FormatDialog::CmHelpIndex, "index.html"}};
    for (const auto& p : pages) {
        (window->*p.slot)();
        HelpWin* help = main->HelpWindow();
        QVERIFY(help);
        QVERIFY2(help->Browser()->source().toString().endsWith(QString::fromLatin1(p.page)), p.page);
    }
    QString title;
    QWidget* parent = nullptr;
    when_modal([&](QWidget* w) {
        title = w->windowTitle();
        parent = w->parentWidget();
        static_cast<QDialog*>(w)->accept();
    });
    window->CmFactors();
    QCOMPARE(title, QStringLiteral("Factors and Conversions"));
    QCOMPARE(parent, static_cast<QWidget*>(window));
}

void TestOutputWindow::screenshots()
{
    // The panel with a long format on view, and each dialog filled.
    state().format_command("long A30,5X,'Gibbs energy of formation',F12.5,/,"
                           "'Enthalpy of formation',F12.5,/,C2,R,I5,T40,'end',S,/,A15");
    seam->picks.push_back(1);
    window->CmShowFormat();
    save_png(window, "output_window.png");

    state().offset_command("1000");
    state().linelen_command("255");
    state().real_command("CALCULATED 'calc. '");
    FSetupDialog setup(window);
    setup.SetData(&state());
    // Every label shows its whole word.
    for (QLabel* l : setup.findChildren<QLabel*>())
        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
    save_png(&setup, "output_setup.png");
    EditFormat editor(window);
    editor.SetData("sixteen_chars_ok", "A15,5X,F12.5,/,'text'");
    save_png(&editor, "output_format_editor.png");
    ScriptEdit script(window);
    write_all(path("shot.scr"), "FORMAT f A10,F12.3\nWRITE ELEMENT f NAME, ATOMIC_MASS\n");
    script.ReadScript(spath("shot.scr").c_str());
    save_png(&script, "output_script_editor.png");
    LineEditDialog fields(window);
    fields.SetData("NAME, GF, HF, SF, LGK25");
    save_png(&fields, "output_field_list.png");
}

QTEST_MAIN(TestOutputWindow)
#include "test_outputwindow.moc"
