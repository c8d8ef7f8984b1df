// The help pages as the help window shows them: the index opens with its
// first steps and leads to every page, the backup text page among them,
// whose examples show as the text they are.
#include <QImage>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include "gui_test_util.h"
#include "helpwin.h"
#include "veldrix.h"

namespace {

// The non-empty blocks of the page shown, in order.
QStringList shown_blocks(QTextBrowser* browser)
{
    QStringList out;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        if (!b.text().trimmed().isEmpty())
            out << b.text().trimmed();
    return out;
}

// The targets of the links of the page shown.
QStringList link_targets(QTextBrowser* browser)
{
    QStringList out;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty() && !out.contains(f.anchorHref()))
                out << f.anchorHref();
        }
    return out;
}

// Saves the window as shown into the build folder, for a look at it, and
// checks that it is no blank picture.
void save_picture(QWidget* w, const QString& name)
{
    const QImage image = w->grab().toImage();
    QVERIFY(image.save(QStringLiteral(VELDRIX_TEST_OUTPUT_DIR) + "/" + name));
    QHash<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++colours[image.pixel(x, y)];
    QVERIFY2(colours.size() > 8, qPrintable(name));
}

// Follows a link of the page shown, as a click on it does.
void follow(QTextBrowser* browser, const QString& href)
{
    browser->setSource(browser->source().resolved(QUrl(href)));
}

} // namespace

class TestHelpPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indexBeginsWithFirstSteps();
    void backupPageShowsItsExamples();
};

void TestHelpPages::indexBeginsWithFirstSteps()
{
    TVeldrix main;
    main.ShowHelp("index.html");
    HelpWin* help = main.HelpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QTextBrowser* browser = help->Browser();

    const QStringList blocks = shown_blocks(browser);
    QCOMPARE(blocks.value(0), QStringLiteral("Index"));
    QCOMPARE(blocks.value(1), QStringLiteral("First steps"));
    const QStringList steps{"Create a database.", "Read a backup.", "Edit a record.",
                            "Write output."};
    for (int k = 0; k < steps.size(); ++k)
        QVERIFY2(blocks.value(2 + k).startsWith(steps[k]), qPrintable(blocks.value(2 + k)));
    save_picture(help, QStringLiteral("help_index.png"));

    // Every link leads to a page the window shows, the backup page among them.
    const QStringList links = link_targets(browser);
    QVERIFY2(links.contains(QStringLiteral("backup.html")), qPrintable(links.join(' ')));
    const QUrl index = browser->source();
    for (const QString& href : links) {
        follow(browser, href);
        QVERIFY2(!browser->documentTitle().isEmpty(), qPrintable(href));
        QVERIFY2(!browser->toPlainText().trimmed().isEmpty(), qPrintable(href));
        browser->setSource(index);
    }
    follow(browser, QStringLiteral("backup.html"));
    QCOMPARE(browser->documentTitle(), QStringLiteral("VELDRIX: the backup text"));
}

void TestHelpPages::backupPageShowsItsExamples()
{
    TVeldrix main;
    main.ShowHelp("backup.html");
    HelpWin* help = main.HelpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QTextBrowser* browser = help->Browser();
    QCOMPARE(browser->documentTitle(), QStringLiteral("VELDRIX: the backup text"));
    const QStringList blocks = shown_blocks(browser);
    QCOMPARE(blocks.value(0), QStringLiteral("The backup text"));
    for (const char* heading : {"How the text is read", "UNITS", "Records", "Limits",
                                "An example", "What a read skips and why"})
        QVERIFY2(blocks.contains(QString::fromLatin1(heading)), heading);
    save_picture(help, QStringLiteral("help_backup.png"));

    // The examples keep their lines and their indentation, in a fixed font.
    QVERIFY(browser->find(QStringLiteral("MASTER  HCO3-")));
    const QTextBlock line = browser->textCursor().block();
    QCOMPARE(line.text(), QStringLiteral("MASTER  HCO3-"));
    QCOMPARE(line.next().text(), QStringLiteral("     PS_FLAG  S"));
    QVERIFY(line.blockFormat().nonBreakableLines());
    QVERIFY(line.begin().fragment().charFormat().fontFamilies().toStringList().contains(
        QStringLiteral("monospace")));
    browser->ensureCursorVisible();
    save_picture(help, QStringLiteral("help_backup_example.png"));

    QVERIFY(browser->find(QStringLiteral("A record is skipped when")));
    browser->ensureCursorVisible();
    save_picture(help, QStringLiteral("help_backup_skips.png"));
}

QTEST_MAIN(TestHelpPages)
#include "test_helppages.moc"
