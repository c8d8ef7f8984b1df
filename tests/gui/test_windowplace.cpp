// Where the windows open: inside the available area of the screen, on a
// small screen of the offscreen platform (1280 x 1000), whether shown for
// the first time, shown again or grown while shown.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <string>

#include "database.h"
#include "dbasedialog.h"
#include "editwindow.h"
#include "elmdialog.h"
#include "formatdialog.h"
#include "helpwin.h"
#include "mstdialog.h"
#include "pmgdialog.h"
#include "recordeditor.h"
#include "units.h"
#include "veldrix.h"
#include "veldrixapp.h"
#include "windowplace.h"

namespace {

const QRect SCREEN(0, 0, 1280, 1000);

QString outside(QWidget* w)
{
    const QRect available = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    if (available.contains(frame))
        return QString();
    return QStringLiteral("%1: frame %2,%3 %4x%5 outside %6x%7")
        .arg(w->windowTitle())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(available.width())
        .arg(available.height());
}

QWidget* output_window()
{
    return main_window->findChild<FormatDialog*>();
}

} // namespace

class TestWindowPlace : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private Q_SLOTS:
    void frame_fits_the_area();
    void the_screen_is_the_small_one();
    void every_window_opens_inside_the_screen();
    void a_window_shown_again_comes_back_inside();
    void an_editor_that_grows_stays_inside();
};

void TestWindowPlace::frame_fits_the_area()
{
    struct Case
    {
        QRect frame;
        QRect available;
        QPoint at;
    };
    const QRect area(0, 0, 1280, 1000);
    const QRect panels(0, 30, 1280, 940);  // a panel above and one below
    const QRect second(1280, 0, 1024, 768); // a second screen to the right
    const Case cases[] = {
        // Inside: stays.
        {{100, 100, 810, 760}, area, {100, 100}},
        {{0, 0, 1280, 1000}, area, {0, 0}},
        // Out below, right, above, left: moved just inside.
        {{300, 500, 810, 760}, area, {300, 240}},
        {{900, 100, 810, 760}, area, {470, 100}},
        {{100, -50, 810, 760}, area, {100, 0}},
        {{-20, 100, 810, 760}, area, {0, 100}},
        {{900, 500, 810, 760}, area, {470, 240}},
        // The area without the panels.
        {{100, 10, 400, 300}, panels, {100, 30}},
        {{100, 800, 400, 300}, panels, {100, 670}},
        // Larger than the area: the top-left corner at the area's.
        {{100, 100, 810, 1200}, area, {100, 0}},
        {{100, 100, 1500, 300}, area, {0, 100}},
        {{-40, -40, 1500, 1200}, area, {0, 0}},
        {{100, 100, 810, 941}, panels, {100, 30}},
        // Another screen's area.
        {{1300, 500, 810, 760}, second, {1300, 8}},
        {{2000, 100, 810, 600}, second, {1494, 100}},
        {{100, 100, 810, 600}, second, {1280, 100}},
    };
    for (const Case& c : cases)
        QCOMPARE(fit_position(c.frame, c.available), c.at);
}

void TestWindowPlace::the_screen_is_the_small_one()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), SCREEN);
}

void TestWindowPlace::every_window_opens_inside_the_screen()
{
    QVERIFY(dir.isValid());
    TVeldrixApp& app = *static_cast<TVeldrixApp*>(qApp);
    create_main_window(app);
    QVERIFY(main_window);
    QVERIFY(QTest::qWaitForWindowExposed(main_window));
    QCOMPARE(outside(main_window), QString());
    TDataBase& db = main_window->DataBase();
    const QByteArray base = dir.filePath(QStringLiteral("db")).toLocal8Bit();
    QVERIFY(db.create_database(nullptr, base.constData()));

    // The main window low on the screen: windows opened over it would go
    // below the screen's edge.
    main_window->move(300, 1000 - main_window->frameGeometry().height());
    QCOMPARE(outside(main_window), QString());

    show_master_editor(db.masters.editor, &db.masters, main_window, true);
    show_element_editor(db.elements.editor, &db.elements, main_window, true);
    show_pmg_editor_window(db.products.editor, &db.products, main_window, true);
    show_database_manager(db.manager, &db, main_window);
    main_window->FormatState().show_format_dialog(main_window);
    main_window->ShowHelp("index.html");
    QWidget* const windows[] = {db.masters.editor, db.elements.editor, db.products.editor,
                                db.manager, output_window(),
                                main_window->HelpWindow()};
    for (QWidget* w : windows) {
        QVERIFY(w && w->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(outside(w), QString());
    }
    // A window with a parent opens over the middle of the parent's window,
    // as far as the screen allows: here across it, and up from the bottom
    // edge, which it would otherwise have crossed.
    const QRect main_frame = main_window->frameGeometry();
    QWidget* const over_main[] = {db.products.editor, db.manager};
    for (QWidget* w : over_main) {
        const QRect frame = w->frameGeometry();
        QVERIFY2(qAbs(frame.center().x() - main_frame.center().x()) <= 1,
                 qPrintable(w->windowTitle()));
        QVERIFY(main_frame.center().y() + frame.height() / 2 > SCREEN.bottom());
        QCOMPARE(frame.bottom(), SCREEN.bottom());
    }
}

void TestWindowPlace::a_window_shown_again_comes_back_inside()
{
    TDataBase& db = main_window->DataBase();
    QWidget* const windows[] = {db.masters.editor, db.manager, output_window(),
                                main_window->HelpWindow()};
    for (QWidget* w : windows) {
        w->hide();
        w->move(1100, 900); // as if the screen had been smaller or moved
    }
    show_master_editor(db.masters.editor, &db.masters, main_window, true);
    show_database_manager(db.manager, &db, main_window);
    main_window->FormatState().show_format_dialog(main_window);
    main_window->ShowHelp("index.html");
    for (QWidget* w : windows) {
        QVERIFY(w->isVisible());
        QCOMPARE(outside(w), QString());
    }
}

void TestWindowPlace::an_editor_that_grows_stays_inside()
{
    MstDialog* editor = main_window->DataBase().masters.editor;
    // A primary master species, low on the screen; then a secondary one with
    // HKF coefficients, whose layout is much taller.
    editor->Buffer().PS_FLAG = 'P';
    editor->Buffer().HKF_FLAG = 'N';
    editor->Window()->FillWindow(-1, KIND_PRIMARY, &editor->Buffer());
    const QRect available = editor->screen()->availableGeometry();
    editor->move(200, available.bottom() + 1 - editor->frameGeometry().height());
    QCOMPARE(outside(editor), QString());
    const int before = editor->height();
    editor->Buffer().PS_FLAG = 'S';
    editor->Buffer().HKF_FLAG = 'Y';
    editor->Window()->FillWindow(-1, KIND_PRIMARY, &editor->Buffer());
    QVERIFY(editor->height() > before + 200);
    QCOMPARE(outside(editor), QString());
    QCOMPARE(editor->x(), 200);
}

// The offscreen platform with one small screen, set up before the
// application object exists.
int main(int argc, char** argv)
{
    QTemporaryDir config_dir;
    const QString config = config_dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral("{\"windowFrameMargins\": true, \"screens\": [{\"name\": \"small\","
                              " \"x\": %1, \"y\": %2, \"width\": %3, \"height\": %4,"
                              " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(SCREEN.x())
                   .arg(SCREEN.y())
                   .arg(SCREEN.width())
                   .arg(SCREEN.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    TVeldrixApp app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestWindowPlace test;
    const int result = QTest::qExec(&test, argc, argv);
    delete main_window;
    main_window = nullptr;
    return result;
}

#include "test_windowplace.moc"
