// The application object, the entry point's run and the real seam.
#include <stdexcept>

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

#include "dbasedialog.h"
#include "dialogs.h"
#include "gui_test_util.h"
#include "guiseam.h"
#include "helpwin.h"
#include "selectdialog.h"
#include "terror.h"
#include "unitdialog.h"
#include "units.h"
#include "output/formatdialog.h"
#include "veldrix.h"
#include "veldrixapp.h"

namespace {

TVeldrixApp* the_app()
{
    return static_cast<TVeldrixApp*>(QApplication::instance());
}

// Answers the next critical box and tells what it said.
struct CriticalBox
{
    QString caption, text;
    int icon = -1;
    QWidget* parent = reinterpret_cast<QWidget*>(1);

    void arm()
    {
        when_modal([this](QWidget* w) {
            QMessageBox* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = int(box->icon());
            parent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
    }
};

// An object whose timer event throws what it is given.
class Thrower : public QObject
{
public:
    std::function<void()> what;
    void timerEvent(QTimerEvent* e) override
    {
        killTimer(e->timerId());
        what();
    }
};

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void applicationSetup();
    void errorsEndingTheRun_data();
    void errorsEndingTheRun();
    void errorEscapingAnEventHandler();
    void commandWaitingInABoxStopsAfterAnEscape_data();
    void commandWaitingInABoxStopsAfterAnEscape();
    void escapeBeforeTheLoopEndsTheRun();
    void closingTheMainWindowEndsTheLoop();
    void realQuestionsThroughTheSeam();
    void unitsDialogThroughTheSeam();
    void pickersThroughTheSeam();
    void everyWindowOpensWithoutABox();
};

void TestApp::cleanup()
{
    global_units.set_units(true, true);
}

void TestApp::applicationSetup()
{
    TVeldrixApp* app = the_app();
    QVERIFY(app);
    QCOMPARE(app->style()->name().toLower(), QStringLiteral("windows"));
    // The real windows answer the core from the start.
    QVERIFY(dynamic_cast<GuiSeam*>(&window_seam()));
    QVERIFY(help_style_sheet().contains(QStringLiteral("head")));
}

void TestApp::errorsEndingTheRun_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("caption");
    QTest::newRow("error") << 0 << 1 << QStringLiteral("VELDRIX error");
    QTest::newRow("fatal error") << 1 << 1 << QStringLiteral("VELDRIX fatal error");
    QTest::newRow("other exception") << 2 << -1 << QString();
}

void TestApp::errorsEndingTheRun()
{
    QFETCH(int, which);
    QFETCH(int, result);
    QFETCH(QString, caption);
    CriticalBox box;
    if (which != 2)
        box.arm();
    const int got = run_guarded(*the_app(), [which] {
        if (which == 0)
            throw_error("read_veld_file", "file is not open");
        if (which == 1)
            throw TFatalError("ctx", "fatal");
        throw std::runtime_error("not ours");
    });
    QCOMPARE(got, result);
    if (which == 2) {
        QCOMPARE(box.icon, -1); // no box
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        return;
    }
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, which == 0 ? QStringLiteral("read_veld_file: file is not open")
                                  : QStringLiteral("ctx: fatal"));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.parent, nullptr);
}

void TestApp::errorEscapingAnEventHandler()
{
    // An error thrown inside the event loop ends the loop and reaches the
    // entry point's handler instead of unwinding through the toolkit, also
    // from a nested loop.
    CriticalBox box;
    Thrower thrower;
    thrower.what = [] { throw_error("CmSomething", "escaped"); };
    const int got = run_guarded(*the_app(), [&] {
        QTimer::singleShot(0, [&] {
            thrower.startTimer(0);
            QDialog nested;
            nested.exec(); // left when the error ends every loop
            box.arm();
        });
    });
    QCOMPARE(got, 1);
    QCOMPARE(box.caption, QStringLiteral("VELDRIX error"));
    QCOMPARE(box.text, QStringLiteral("CmSomething: escaped"));
    QVERIFY(!the_app()->HasEscaped());
}

void TestApp::commandWaitingInABoxStopsAfterAnEscape_data()
{
    QTest::addColumn<int>("waiting_in");
    QTest::newRow("question") << 0;
    QTest::newRow("question defaulting to no") << 1;
    QTest::newRow("message box") << 2;
    QTest::newRow("file dialog") << 3;
}

void TestApp::commandWaitingInABoxStopsAfterAnEscape()
{
    // While a command waits in a box, another event's handler throws. The
    // box answers nothing for the user: the command goes no further, no
    // later box or question runs, and the run ends with the escaped error.
    QFETCH(int, waiting_in);
    CriticalBox box;
    Thrower thrower;
    // The critical box comes up only after the loops have ended.
    thrower.what = [&box] {
        box.arm();
        throw_error("CmOther", "escaped");
    };
    bool went_on = false;
    int later_boxes = 0;
    const int got = run_guarded(*the_app(), [&] {
        QTimer::singleShot(0, [&] {
            thrower.startTimer(0);
            gstring name;
            switch (waiting_in) {
            case 0:
                ask_yes_no(gstring("CmWaiting"), gstring("Replace?"));
                break;
            case 1:
                ask_yes_no_default_no(gstring("CmWaiting"), gstring("Overwrite ?"));
                break;
            case 2:
                message_box(gstring("CmWaiting"), gstring("done"), 0);
                break;
            case 3:
                open_file_dialog(nullptr, name, "Please, select backup format file name");
                break;
            }
            went_on = true;
            ask_yes_no(gstring("CmWaiting"), gstring("Delete?"));
            ++later_boxes;
            message_box(gstring("CmWaiting"), gstring("deleted"), 0);
            ++later_boxes;
        });
    });
    QCOMPARE(got, 1);
    QVERIFY(!went_on);
    QCOMPARE(later_boxes, 0);
    QCOMPARE(box.caption, QStringLiteral("VELDRIX error"));
    QCOMPARE(box.text, QStringLiteral("CmOther: escaped"));
    QVERIFY(!the_app()->HasEscaped());

    // The run is over: questions are shown and answered again.
    when_modal([&](QWidget* w) { button_with_text(w, QStringLiteral("&Yes"))->click(); });
    QVERIFY(ask_yes_no(gstring("next"), gstring("question")));
}

void TestApp::escapeBeforeTheLoopEndsTheRun()
{
    // An exception escapes an event handler while the program starts; the
    // question that follows is not answered "no" unseen, and the escaped
    // error ends the run with its box.
    CriticalBox box;
    Thrower thrower;
    thrower.what = [] { throw_error("CmStart", "escaped early"); };
    bool asked = false;
    const int got = run_guarded(*the_app(), [&] {
        QTimerEvent event(0);
        QCoreApplication::sendEvent(&thrower, &event);
        box.arm();
        ask_yes_no(gstring("start"), gstring("question"));
        asked = true;
    });
    QCOMPARE(got, 1);
    QVERIFY(!asked);
    QCOMPARE(box.caption, QStringLiteral("VELDRIX error"));
    QCOMPARE(box.text, QStringLiteral("CmStart: escaped early"));
    QVERIFY(!the_app()->HasEscaped());
}

void TestApp::closingTheMainWindowEndsTheLoop()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TVeldrix* created = nullptr;
    bool was_open = false;
    const int got = run_guarded(*the_app(), [&] {
        create_main_window(*the_app());
        created = main_window;
        QVERIFY(created->isVisible());
        QCOMPARE(the_app()->MainWidget(), created);
        was_open = created->DataBase().create_database(
            created, QFile::encodeName(dir.filePath(QStringLiteral("run_db"))).constData());
        // Another top-level window stays open: the main window's close ends
        // the run all the same.
        created->ShowHelp("veldrix.html");
        QTimer::singleShot(0, created, [created] { created->CmExit(); });
    });
    QCOMPARE(got, 0);
    QVERIFY(was_open);
    QVERIFY(!created->DataBase().database_is_open());
    delete created;
    QCOMPARE(main_window, nullptr);
}

void TestApp::realQuestionsThroughTheSeam()
{
    // ask_yes_no and message_box of the core show real boxes; the parent of
    // a window's own box is that window.
    QWidget owner;
    QWidget* parent = nullptr;
    when_modal([&](QWidget* w) {
        parent = w->parentWidget();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!ask_yes_no(&owner, gstring("cap"), gstring("text")));
    QCOMPARE(parent, &owner);

    when_modal([&](QWidget* w) { button_with_text(w, QStringLiteral("&Yes"))->click(); });
    QVERIFY(ask_yes_no(gstring("core"), gstring("question")));

    // A question that overwrites: Return takes its default, No.
    QString default_button;
    when_modal([&](QWidget* w) {
        if (QAbstractButton* b = qobject_cast<QMessageBox*>(w)->defaultButton())
            default_button = b->text();
        QTest::keyClick(w, Qt::Key_Return);
    });
    QVERIFY(!ask_yes_no_default_no(gstring("core"), gstring("overwrite?")));
    QCOMPARE(default_button, QStringLiteral("&No"));

    QString caption;
    when_modal([&](QWidget* w) {
        caption = w->windowTitle();
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    message_box(gstring("Ca+2"), gstring("checked"), 0);
    QCOMPARE(caption, QStringLiteral("Ca+2"));
    QVERIFY(file_exists("."));
    QVERIFY(!file_exists("no/such/file"));
}

void TestApp::unitsDialogThroughTheSeam()
{
    // Kilocalories: the dialog opens with "C&alories" and "&Kilo".
    global_units.set_units(false, true);
    bool calories_on = false, kilo_on = false;
    when_modal([&](QWidget* w) {
        calories_on = w->findChild<QRadioButton*>(QStringLiteral("RadioButton_2"))->isChecked();
        kilo_on = w->findChild<QRadioButton*>(QStringLiteral("RadioButton_3"))->isChecked();
        QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RadioButton_4")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RadioButton_1")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("PushButton_37")), Qt::LeftButton);
    });
    QVERIFY(global_units.edit_units());
    QVERIFY(calories_on && kilo_on);
    QVERIFY(global_units.joules && !global_units.kilo);
    QCOMPARE(global_units.energy_factor, 1.0);
    UnitDialog* dialog = global_units.unit_dialog;
    QVERIFY(dialog);
    QVERIFY(!dialog->parentWidget());

    // Cancelled: nothing changes, and the next opening shows the old units.
    when_modal([&](QWidget* w) {
        QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RadioButton_2")), Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QVERIFY(!global_units.edit_units());
    QVERIFY(global_units.joules && !global_units.kilo);
    bool joules_on = false;
    when_modal([&](QWidget* w) {
        joules_on = w->findChild<QRadioButton*>(QStringLiteral("RadioButton_1"))->isChecked();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("PushButton_38")), Qt::LeftButton);
    });
    QVERIFY(!global_units.edit_units());
    QVERIFY(joules_on);
    QCOMPARE(global_units.unit_dialog, dialog); // one dialog for the run
}

void TestApp::pickersThroughTheSeam()
{
    QWidget owner;
    SelectDialog* picker = nullptr;
    TCStringArray names;
    names.Add(gstring("Ca+2"));
    names.Add(gstring("Mg+2"));
    // Without a picker nothing is shown.
    QCOMPARE(select_one(picker, names, "p", 0), -1);
    window_seam().make_select_dialog(picker, &owner);
    QVERIFY(picker);
    QCOMPARE(picker->parentWidget(), &owner);
    SelectDialog* same = picker;
    window_seam().make_select_dialog(picker, nullptr);
    QCOMPARE(picker, same);
    when_modal([](QWidget* w) {
        QTest::keyClick(w->findChild<QWidget*>(QStringLiteral("ListBox_1")), Qt::Key_Down);
        QTest::keyClick(w->findChild<QWidget*>(QStringLiteral("ListBox_1")), Qt::Key_Return);
    });
    QCOMPARE(select_one(picker, names, "Please, Select Master Species name", 0), 1);
    when_modal([](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("PushButton_2")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("PushButton_1")), Qt::LeftButton);
    });
    QCOMPARE(select_many(picker, names, "Select").Count(), 2);
}

void TestApp::everyWindowOpensWithoutABox()
{
    TVeldrix main;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The database manager is there: it opens without a box.
    main.database_command();
    QVERIFY(main.DataBase().manager);
    QVERIFY(main.DataBase().manager->isVisible());
    QVERIFY(main.DataBase().create_database(
        &main, QFile::encodeName(dir.filePath(QStringLiteral("later"))).constData()));
    // So is the output window.
    main.out_command();
    FormatDialog* output = main.findChild<FormatDialog*>();
    QVERIFY(output);
    QVERIFY(output->isVisible());
    // The record editors are there too: they open without a box.
    main.CmEditElm();
    main.CmEditMst();
    QVERIFY(main.DataBase().elements.editor);
    QVERIFY(main.DataBase().masters.editor);
    QVERIFY(!QApplication::activeModalWidget());
    main.close();
}

int main(int argc, char** argv)
{
    TVeldrixApp app(argc, argv);
    TestApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app.moc"
