// The main window, its command panel and the help window.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextList>
#include <QtTest>

#include "cnum.h"
#include "dialogs.h"
#include "gui_test_seam.h"
#include "gui_test_util.h"
#include "helpwin.h"
#include "maindialog.h"
#include "typeinfo.h"
#include "units.h"
#include "veldrix.h"

namespace {

QString label_text(QWidget* w, const char* name)
{
    QLabel* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    // The "<no label>" text stands in for a missing child, so a wrong object name fails the
    // caller's comparison with a readable value instead of dereferencing null.
    return l ? l->text() : QStringLiteral("<no label>");
}

void click(QWidget* w, const char* name)
{
    // QVERIFY2 inside this void helper only returns from the helper; the calling test records the
    // failure but keeps running its next lines.
    QPushButton* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void write_page(const QString& path, const QString& body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The body is written as Latin-1 bytes, so any character outside Latin-1 comes out as '?' in
    // the page.
    f.write(body.toLatin1());
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the help pages and every database these tests create; it is removed with the test
    // object.
    QTemporaryDir scratch;
    // The directory the runner started in, restored by cleanupTestCase because initTestCase moves
    // the current directory into scratch.
    QString start_dir;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowAndPanel();
    void refusalsWithoutDatabase();
    void panelShowsDatabase();
    void commandsReachTheData();
    void unitsRefreshOnlyWhenAccepted();
    void factorsBox();
    void aboutBox();
    void helpWindowLifecycle();
    void helpAnchorAndRichText();
    void closingClosesTheDatabase();
    void screenshot();
    void countsUpToAMillion();
};

void TestMainWindow::initTestCase()
{
    QVERIFY(scratch.isValid());
    start_dir = QDir::currentPath();
    // Help pages live under the current directory.
    QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("doc/html")));
    // The trailing slash lets each page name be appended directly, as in html + "index.html".
    const QString html = scratch.filePath(QStringLiteral("doc/html/"));
    // The top page, titled "Top", with one link to index.html; helpWindowLifecycle expects "&Help"
    // to open this file.
    write_page(html + "veldrix.html",
               "<html><head><title>Top</title></head><body><h1>VELDRIX</h1>"
               "<p><a href=\"index.html\">Index</a></body></html>");
    write_page(html + "index.html", "<html><body><h1>Index page</h1></body></html>");
    QString keywords = "<html><body><h1>Keywords</h1>";
    // Two hundred filler paragraphs before the GF anchor and two hundred after make the page far
    // taller than the 800 by 400 help window, so jumping to #GF must scroll.
    for (int i = 0; i < 200; ++i)
        keywords += QStringLiteral("<p>filler line %1</p>").arg(i);
    keywords += "<a name=\"GF\"></a><h2>GF</h2><p>Gibbs energy of formation</p>";
    for (int i = 0; i < 200; ++i)
        keywords += QStringLiteral("<p>more filler %1</p>").arg(i);
    keywords += "</body></html>";
    write_page(html + "keywords.html", keywords);
    // ShowHelp looks pages up under doc/html of the current directory, so this must run after the
    // pages exist; helpWindowLifecycle rebuilds the expected paths from QDir::currentPath().
    QVERIFY(QDir::setCurrent(scratch.path()));
}

void TestMainWindow::cleanupTestCase()
{
    QDir::setCurrent(start_dir);
}

void TestMainWindow::cleanup()
{
    // Runs after every test and puts the shared units back to joules and kilo, so the calories set
    // in unitsRefreshOnlyWhenAccepted cannot leak into later tests that expect "kJ" or "UNITS
    // JOULES KILO".
    global_units.set_units(true, true);
}

void TestMainWindow::windowAndPanel()
{
    TVeldrix main;
    // The constructor publishes itself through the global main_window.
    QCOMPARE(main_window, &main);
    QCOMPARE(main.windowTitle(), QStringLiteral("VELDRIX for Windows v1.1"));
    QCOMPARE(main.objectName(), QStringLiteral("VELDRIX v1.1"));
    // Equal minimum and maximum sizes fix the window at 380 by 450.
    QCOMPARE(main.minimumSize(), QSize(380, 450));
    QCOMPARE(main.maximumSize(), QSize(380, 450));
    QCOMPARE(QString::fromLatin1(TVeldrix::GetTitle()), QStringLiteral("VELDRIX for Windows v1.1"));
    QCOMPARE(field_table.Count(), FIELD_TABLE_ROWS);

    MainDialog* panel = main.Panel();
    QCOMPARE(main.centralWidget(), panel);
    QCOMPARE(panel->size(), QSize(380, 450));
    QCOMPARE(panel->minimumSize(), QSize(380, 450));
    QCOMPARE(panel->maximumSize(), QSize(380, 450));
    QCOMPARE(panel->windowTitle(), QStringLiteral("VELDRIX for Windows v1.1"));

    // Each entry holds the object name, the text with its & mnemonic marker, and the geometry in
    // panel coordinates; the product button's text carries an embedded newline.
    struct Button { const char* name; const char* text; QRect geometry; };
    const Button buttons[] = {
        {"PushButton_1", "&Database ", QRect(20, 90, 240, 40)},
        {"PushButton_11", "&Elements", QRect(20, 150, 240, 40)},
        {"PushButton_3", "&Master Species", QRect(20, 200, 240, 40)},
        {"PushButton_6", "&Product Species, \nMinerals, and Gases", QRect(20, 250, 240, 70)},
        {"PushButton_5", "Formatted &Output", QRect(20, 340, 240, 40)},
        {"PushButton_7", "E&xit", QRect(20, 400, 100, 30)},
        {"PushButton_8", "&Help", QRect(140, 400, 100, 30)},
        {"PushButton_9", "&About", QRect(260, 400, 100, 30)},
    };
    for (const Button& b : buttons) {
        QPushButton* w = panel->findChild<QPushButton*>(QString::fromLatin1(b.name));
        QVERIFY2(w, b.name);
        QCOMPARE(w->text(), QString::fromLatin1(b.text));
        QCOMPARE(w->geometry(), b.geometry);
        // No panel button is a default or auto-default button.
        QVERIFY(!w->isDefault() && !w->autoDefault());
    }
    struct Label { const char* name; const char* text; QRect geometry; };
    // Initial texts before any database: name "Undefined", counts "0", the three-part product
    // count "0/ 0/ 0", and an empty Label_6.
    const Label labels[] = {
        {"Label_2", "Undefined", QRect(280, 90, 80, 30)},
        {"Label_3", "0", QRect(280, 160, 80, 30)},
        {"Label_4", "0", QRect(280, 210, 80, 30)},
        {"Label_5", "0/ 0/ 0", QRect(280, 250, 80, 70)},
        {"Label_6", "", QRect(280, 350, 80, 30)},
    };
    for (const Label& l : labels) {
        QLabel* w = panel->findChild<QLabel*>(QString::fromLatin1(l.name));
        QVERIFY2(w, l.name);
        QCOMPARE(w->text(), QString::fromLatin1(l.text));
        QCOMPARE(w->geometry(), l.geometry);
    }
    QLabel* title = panel->findChild<QLabel*>(QStringLiteral("Label_1"));
    QVERIFY(title);
    QCOMPARE(title->geometry(), QRect(20, 10, 340, 60));
    QVERIFY(title->text().startsWith(QStringLiteral("VELDRIX")));
    QCOMPARE(title->alignment(), Qt::Alignment(Qt::AlignCenter));
}

void TestMainWindow::refusalsWithoutDatabase()
{
    TVeldrix main;
    GuiTestSeam seam;
    // Each row pairs a panel button with the caption its refusal message must carry.
    struct Row { const char* button; const char* context; };
    const Row rows[] = {
        {"PushButton_3", "EDIT MASTER"},
        {"PushButton_11", "EDIT ELEMENT"},
        {"PushButton_6", "EDIT NON MASTER"},
        {"PushButton_5", "OUTPUT"},
    };
    for (const Row& r : rows) {
        // Cleared before each click so calls[0] is the message from this click alone.
        seam.calls.clear();
        click(main.Panel(), r.button);
        QCOMPARE(int(seam.calls.size()), 1);
        QCOMPARE(seam.calls[0].kind, std::string("message"));
        QCOMPARE(seam.calls[0].caption, std::string(r.context));
        QCOMPARE(seam.calls[0].text, std::string("Cannot operate until a valid data base has been set"));
        // The refusal is a plain message, with its number field 0.
        QCOMPARE(seam.calls[0].number, 0);
    }
    // "&Database " works without a database and refreshes the panel.
    seam.calls.clear();
    // The database button goes to the "dbase" dialog instead of refusing, and no message appears.
    click(main.Panel(), "PushButton_1");
    QCOMPARE(int(seam.of_kind("dbase").size()), 1);
    QCOMPARE(int(seam.of_kind("message").size()), 0);
    // Label_2 still reads "Undefined" after the dialog.
    QCOMPARE(label_text(main.Panel(), "Label_2"), QStringLiteral("Undefined"));
}

void TestMainWindow::panelShowsDatabase()
{
    TVeldrix main;
    GuiTestSeam seam;
    TDataBase& db = main.DataBase();
    const QString base = scratch.filePath(QStringLiteral("panel_db"));
    // encodeName turns the path into local 8-bit file-name bytes for the char* API.
    QVERIFY(db.create_database(&main, QFile::encodeName(base).constData()));
    const char* symbols[] = {"H", "O", "Ca"};
    for (const char* s : symbols) {
        // Reset before each record so fields from the previous record are not carried into the
        // next add.
        db.elements.edit_rec.reset();
        bounded_copy(db.elements.edit_rec.NAME, NAME_LEN, s);
        bounded_copy(db.elements.edit_rec.SYMBOL, SYMBOL_LEN, s);
        db.elements.add_elm_record();
    }
    const char* masters[] = {"H+", "H2O"};
    for (const char* m : masters) {
        db.masters.edit_rec.reset();
        db.masters.edit_rec.PS_FLAG = 'P';
        bounded_copy(db.masters.edit_rec.NAME, NAME_LEN, m);
        db.masters.add_mst_record();
    }
    struct Pmg { const char* name; int kind; };
    // Kinds 2 and 4 land in the first and third parts of Label_5: two of kind 2 and one of kind 4
    // give "2/ 0/ 1".
    const Pmg pmgs[] = {{"OH-", 2}, {"CaOH+", 2}, {"O2(g)", 4}};
    for (const Pmg& p : pmgs) {
        db.products.edit_rec.reset();
        db.products.edit_rec.kind = p.kind;
        bounded_copy(db.products.edit_rec.NAME, NAME_LEN, p.name);
        db.products.add_pmg_record();
    }
    // The panel shows what the files hold once it is refreshed.
    QCOMPARE(label_text(main.Panel(), "Label_2"), QStringLiteral("Undefined"));
    // The preceding check shows the labels do not follow the files by themselves; only this
    // refresh reads the new counts.
    main.UpdateInfo();
    QCOMPARE(label_text(main.Panel(), "Label_2"), QStringLiteral("panel_db"));
    QCOMPARE(label_text(main.Panel(), "Label_3"), QStringLiteral("3"));
    QCOMPARE(label_text(main.Panel(), "Label_4"), QStringLiteral("2"));
    // Three elements, two masters, and products, minerals and gases of 2, 0 and 1, as added above.
    QCOMPARE(label_text(main.Panel(), "Label_5"), QStringLiteral("2/ 0/ 1"));
    QCOMPARE(label_text(main.Panel(), "Label_6"), QString());
    QCOMPARE(QString::fromLatin1(main.DataBaseName()), QStringLiteral("panel_db"));
    // With the joules and kilo units set by cleanup, this unit label reads "kJ".
    QCOMPARE(main.UnitLabel(18).CStr(), "kJ");
}

void TestMainWindow::commandsReachTheData()
{
    TVeldrix main;
    GuiTestSeam seam;
    TDataBase& db = main.DataBase();
    const QString base = scratch.filePath(QStringLiteral("cmd_db"));
    QVERIFY(db.create_database(&main, QFile::encodeName(base).constData()));
    db.masters.edit_rec.reset();
    db.masters.edit_rec.PS_FLAG = 'P';
    bounded_copy(db.masters.edit_rec.NAME, NAME_LEN, "Ca+2");
    db.masters.add_mst_record();

    // A master file with records: pick one (cancelled here), then the editor.
    click(main.Panel(), "PushButton_3");
    // With one master record, the picker is made once and shown once with the master caption; the
    // seam cancels it and the master editor still opens.
    QCOMPARE(int(seam.of_kind("make_select").size()), 1);
    QCOMPARE(int(seam.of_kind("select").size()), 1);
    QCOMPARE(seam.of_kind("select")[0].caption, std::string("Please, Select Master Species name"));
    QCOMPARE(int(seam.of_kind("mst_editor").size()), 1);
    // The picker is the main window's child and is kept.
    QVERIFY(db.masters.picker);
    // The picker is parented to the main window and stays referenced after the selection.
    QCOMPARE(reinterpret_cast<QObject*>(db.masters.picker)->parent(), &main);
    // The element file is empty: no picker, straight to the editor.
    click(main.Panel(), "PushButton_11");
    QCOMPARE(int(seam.of_kind("elm_editor").size()), 1);
    // The select count staying at 1 shows no picker was shown for the empty element file.
    QCOMPARE(int(seam.of_kind("select").size()), 1);
    click(main.Panel(), "PushButton_5");
    QCOMPARE(int(seam.of_kind("format").size()), 1);
    // With a database open, the output command reaches the "format" dialog and no refusal message
    // is shown.
    QCOMPARE(int(seam.of_kind("message").size()), 0);

    // The output window writes its backup through the main window.
    const QString backup = scratch.filePath(QStringLiteral("cmd_db.txt"));
    // The backup file is written through the main window.
    main.WriteBackup(&main, QFile::encodeName(backup).constData());
    QFile f(backup);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The first line names the current units, joules and kilo here because of cleanup.
    QVERIFY(text.startsWith("UNITS JOULES KILO"));
    QVERIFY(text.contains("Ca+2"));
}

void TestMainWindow::unitsRefreshOnlyWhenAccepted()
{
    TVeldrix main;
    GuiTestSeam seam;
    // Pretend the three editors are open: the refresh reaches them through
    // the seam.
    int dummy = 0;
    TDataBase& db = main.DataBase();
    db.masters.editor = reinterpret_cast<MstDialog*>(&dummy);
    db.elements.editor = reinterpret_cast<ElmDialog*>(&dummy);
    db.products.editor = reinterpret_cast<PMGDialog*>(&dummy);

    // Cancelled: nothing changes, no editor loses its edits.
    seam.unit_answers.push_back(false);
    main.CmSetUnits(nullptr);
    QCOMPARE(int(seam.of_kind("units").size()), 1);
    QCOMPARE(int(seam.of_kind("refresh_mst").size()), 0);
    QCOMPARE(int(seam.of_kind("refresh_elm").size()), 0);
    // A cancel leaves the units as cleanup set them.
    QVERIFY(global_units.joules && global_units.kilo);

    // Accepted: new units, every open editor shows its record again.
    seam.unit_answers.push_back(true);
    // The accepted dialog reports neither joules nor kilo, so energies switch to calories.
    seam.unit_joules = false;
    seam.unit_kilo = false;
    main.CmSetUnits(main.Panel());
    QVERIFY(!global_units.joules && !global_units.kilo);
    // 4.184 is the same calorie-to-joule factor the factors box prints.
    QCOMPARE(global_units.energy_factor, 4.184);
    QCOMPARE(int(seam.of_kind("refresh_elm").size()), 1);
    QCOMPARE(int(seam.of_kind("refresh_mst").size()), 1);
    QCOMPARE(int(seam.of_kind("refresh_pmg").size()), 1);

    // The editor pointers are put back to null before main goes out of scope.
    db.masters.editor = nullptr;
    db.elements.editor = nullptr;
    db.products.editor = nullptr;
}

void TestMainWindow::factorsBox()
{
    TVeldrix main;
    QWidget asker;
    QString caption, text;
    QWidget* parent = nullptr;
    // when_modal runs the callback on the next modal widget; it records the box and clicks OK so
    // the box returns.
    when_modal([&](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    main.CmGetFactors(&asker);
    QCOMPARE(caption, QStringLiteral("Factors and Conversions"));
    // The factors box is parented to the widget passed in, not to the main window.
    QCOMPARE(parent, &asker);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5); // four lines, each ended by a newline
    // Trailing and inner spaces are part of each line and are compared exactly.
    QCOMPARE(lines[0], QStringLiteral("Cal       = 4.184    Joules"));
    QCOMPARE(lines[1], QStringLiteral("R         = 8.31451  J/K/mol       "));
    QCOMPARE(lines[2], QStringLiteral("Ln(10)  = 2.30259 "));
    QCOMPARE(lines[3], QStringLiteral("T0ref    = 298.15    K"));
    QCOMPARE(lines[4], QString());
}

void TestMainWindow::aboutBox()
{
    TVeldrix main;
    QString caption, text;
    QWidget* parent = nullptr;
    when_modal([&](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    click(main.Panel(), "PushButton_9");
    QCOMPARE(caption, QStringLiteral("VELDRIX About"));
    // Opened from the panel, the about box is parented to the main window.
    QCOMPARE(parent, &main);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Only the first two lines are checked loosely; the last line is compared in full.
    QVERIFY(lines.first().contains(QStringLiteral("VELDRIX")));
    QVERIFY(lines.value(1).contains(QStringLiteral("1.0")));
    QCOMPARE(lines.last(), QStringLiteral("Compiled: 05 Nov 2001"));
}

void TestMainWindow::helpWindowLifecycle()
{
    TVeldrix main;
    const QString html = QDir::currentPath() + "/doc/html/";
    // No help window exists until one is requested.
    QVERIFY(!main.HelpWindow());

    // "&Help" opens the top page in a new 800 by 400 window.
    click(main.Panel(), "PushButton_8");
    QPointer<HelpWin> first = main.HelpWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("VELDRIX Help"));
    QCOMPARE(first->size(), QSize(800, 400));
    // The help window is top-level, with no parent widget.
    QVERIFY(!first->parentWidget());
    QCOMPARE(first->Browser()->source().toLocalFile(), html + "veldrix.html");
    QVERIFY(first->Browser()->minimumSize() == QSize(300, 220));
    // A fresh window starts with no back history.
    QVERIFY(!first->Browser()->isBackwardAvailable());

    // A second request reuses it; "&Back" returns to the first page.
    main.ShowHelp("index.html");
    QCOMPARE(main.HelpWindow(), first.data());
    QCOMPARE(first->Browser()->source().toLocalFile(), html + "index.html");
    QTest::mouseClick(button_with_text(first, QStringLiteral("&Back")), Qt::LeftButton);
    QCOMPARE(first->Browser()->source().toLocalFile(), html + "veldrix.html");
    QTest::mouseClick(button_with_text(first, QStringLiteral("&Forward")), Qt::LeftButton);
    QCOMPARE(first->Browser()->source().toLocalFile(), html + "index.html");

    // Escape hides it but the main window still knows it: the next request
    // shows it again.
    QTest::keyClick(first, Qt::Key_Escape);
    QVERIFY(!first->isVisible());
    // Deferred deletions are flushed here so that, had Escape scheduled one, the QPointer would
    // now be null; it still being set shows Escape only hides the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);
    QCOMPARE(main.HelpWindow(), first.data());
    main.ShowHelp("veldrix.html");
    QVERIFY(first->isVisible());
    QCOMPARE(first->Browser()->source().toLocalFile(), html + "veldrix.html");

    // "&Close": the main window forgets it, the next request makes a new one
    // with a fresh history.
    QTest::mouseClick(button_with_text(first, QStringLiteral("&Close")), Qt::LeftButton);
    QVERIFY(!main.HelpWindow());
    // Deletion is deferred, so QTRY_VERIFY keeps processing events until the QPointer clears.
    QTRY_VERIFY(first.isNull()); // closed help windows are deleted
    main.ShowHelp("index.html");
    QVERIFY(main.HelpWindow());
    QVERIFY(main.HelpWindow()->isVisible());
    // The new window's empty back history shows it is not the old one reshown.
    QVERIFY(!main.HelpWindow()->Browser()->isBackwardAvailable());
    QCOMPARE(main.HelpWindow()->Browser()->source().toLocalFile(), html + "index.html");
}

void TestMainWindow::helpAnchorAndRichText()
{
    TVeldrix main;
    // The fragment travels with the page name: the source keeps keywords.html and the browser
    // scrolls to the GF anchor.
    main.ShowHelp("keywords.html#GF");
    HelpWin* help = main.HelpWindow();
    QVERIFY(help);
    QTextBrowser* browser = help->Browser();
    QCOMPARE(browser->source().fileName(), QStringLiteral("keywords.html"));
    QCOMPARE(browser->source().fragment(), QStringLiteral("GF"));
    // Polled because the jump to the anchor can land only after the page has been laid out.
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);

    // The rich-text rules: no head, dl and dt as blocks, p and li not nested.
    browser->setHtml(QStringLiteral(
        "<html><head><title>Hidden title</title></head><body>"
        "<dl><dt>Term</dt><dd>Meaning</dd></dl>"
        "<p>first<p>second"
        "<ul><li>one<li>two</ul></body></html>"));
    // Text from the head's title must not appear in the document body.
    const QString plain = browser->toPlainText();
    QVERIFY(!plain.contains(QStringLiteral("Hidden title")));
    QTextDocument* doc = browser->document();
    QStringList blocks;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        blocks << b.text();
    QVERIFY2(blocks.contains(QStringLiteral("Term")), qPrintable(blocks.join('|')));
    QVERIFY(blocks.contains(QStringLiteral("Meaning")));
    QVERIFY(blocks.contains(QStringLiteral("first")));
    QVERIFY(blocks.contains(QStringLiteral("second")));
    QVERIFY(blocks.contains(QStringLiteral("one")));
    QVERIFY(blocks.contains(QStringLiteral("two")));
    // Siblings: the second paragraph is no deeper than the first.
    auto block_of = [&](const QString& t) {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.text() == t)
                return b;
        return QTextBlock();
    };
    QCOMPARE(block_of(QStringLiteral("second")).blockFormat().indent(),
             block_of(QStringLiteral("first")).blockFormat().indent());
    // Both items share one text list, so the second li was not nested inside the first.
    QCOMPARE(block_of(QStringLiteral("two")).textList(), block_of(QStringLiteral("one")).textList());
}

void TestMainWindow::closingClosesTheDatabase()
{
    TVeldrix main;
    GuiTestSeam seam;
    main.show();
    const QString base = scratch.filePath(QStringLiteral("close_db"));
    QVERIFY(main.DataBase().create_database(&main, QFile::encodeName(base).constData()));
    QVERIFY(main.DataBase().database_is_open());
    // Exit on the panel closes the window, which closes the files.
    click(main.Panel(), "PushButton_7");
    QVERIFY(!main.isVisible());
    // Closing the window clears the open database, its name and the masters file.
    QVERIFY(!main.DataBase().database_is_open());
    QVERIFY(main.DataBase().database_name().Empty());
    QVERIFY(!main.DataBase().masters.is_opened());
    // No question was asked on the way out.
    QCOMPARE(int(seam.calls.size()), 0);
}

void TestMainWindow::screenshot()
{
    TVeldrix main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QImage image = main.grab().toImage();
    // Multiplying by devicePixelRatio lets the check pass on high-DPI screens, where the grab
    // holds more pixels than 380 by 450.
    QCOMPARE(image.size(), QSize(380, 450) * image.devicePixelRatio());
    const QString path = QStringLiteral(VELDRIX_TEST_OUTPUT_DIR) + "/main_window.png";
    QVERIFY(image.save(path));
    QVERIFY(QFileInfo(path).size() > 0);
    // Not blank: many colours, and a fair share of the pixels differ from
    // the background.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // The background is taken to be the most frequent colour.
    int background = 0;
    for (int c : counts)
        background = std::max(background, c);
    const int total = image.width() * image.height();
    QVERIFY2(counts.size() > 8, qPrintable(QString::number(counts.size())));
    // At ratio 1 the total is 380 × 450 = 171000, so more than 3420 pixels must differ from the
    // background.
    QVERIFY(total - background > total / 50);
}

void TestMainWindow::countsUpToAMillion()
{
    TVeldrix main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    MainDialog* panel = main.Panel();
    struct Case { int elements, masters, products, minerals, gases; const char* pmg; };
    // Each case lists elements, masters, products, minerals and gases; Label_5 shows the last
    // three as products/ minerals/ gases, e.g. 12345, 7 and 100000 give "12345/ 7/ 100000".
    const Case cases[] = {
        {1000000, 1000000, 1000000, 1000000, 1000000, "1000000/ 1000000/ 1000000"},
        {99999, 58741, 12345, 7, 100000, "12345/ 7/ 100000"},
        {3, 12, 5, 0, 2, "5/ 0/ 2"},
    };
    for (const Case& c : cases) {
        // ShowCounts sets the labels directly, without a database.
        panel->ShowCounts(c.elements, c.masters, c.products, c.minerals, c.gases);
        QCOMPARE(label_text(panel, "Label_3"), QString::number(c.elements));
        QCOMPARE(label_text(panel, "Label_4"), QString::number(c.masters));
        QCOMPARE(label_text(panel, "Label_5"), QString::fromLatin1(c.pmg));
        // Each count label must show its whole text, up to seven-digit values.
        for (const char* name : {"Label_3", "Label_4", "Label_5"})
            QVERIFY2(label_text_fits(panel->findChild<QLabel*>(QString::fromLatin1(name))),
                     qPrintable(QStringLiteral("%1: %2").arg(name, label_text(panel, name))));
    }
    // No two panel children may overlap after the widest counts.
    const QStringList overlaps = overlapping_children(panel);
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral(", "))));

    // The largest counts are shown again for the saved picture, since the loop ended on small
    // ones.
    panel->ShowCounts(1000000, 1000000, 1000000, 1000000, 1000000);
    const QImage image = main.grab().toImage();
    QVERIFY(image.save(QStringLiteral(VELDRIX_TEST_OUTPUT_DIR) + "/main_window_counts.png"));
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
