// What the output windows compute without a display, by tables of cases.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

#include "formatstate.h"
#include "gui_test_util.h"
#include "output/outputtext.h"
#include "terror.h"

namespace {



// Converts a Qt path into the local 8-bit file-name encoding, which is the form the C-string
// functions under test take.
std::string local(const QString& path)
{
    return std::string(QFile::encodeName(path).constData());
}

// "context|message" of the TError the call raises, or "" when none.
template <class F>
std::string error_of(F f)
{
    // Only TError is caught, so any other exception passes through and fails the test function.
    try {
        f();
    } catch (const TError& e) {
        return std::string(e.context.CStr()) + "|" + e.message.CStr();
    }
    return std::string();
}

} // namespace

class TestOutputText : public QObject
{
    Q_OBJECT

private:
    // Every file the tests write lies inside this folder, which is removed together with the test
    // object.
    QTemporaryDir scratch;
    // The same name always gives the same file, so each case of a table overwrites the file of the
    // case before it.
    std::string path(const char* name) const { return local(scratch.filePath(QString::fromLatin1(name))); }

private Q_SLOTS:
    void realModeLabels();
    void scriptFilesLoad();
    void scriptFilesSave();
    void deletingChosenFormats();
    void exportCommandText();
};

void TestOutputText::realModeLabels()
{
    const struct
    {
        const char* command;
        int status;
        const char* label;
    } cases[] = {
        {"NULL DEFAULT", 0, "DEFAULT"},      {"NULL BLANK", 0, "BLANK"},
        {"ENTERED STAR", 1, "STAR"},         {"CALCULATED 'calc. '", 2, "calc. "},
        {"ENTERED ''", 1, ""},               {"NULL 'it''s", 0, "it"},
    };
    // Each case starts from a fresh TFormatState, so the REAL mode set by one command cannot carry
    // into the next case.
    for (const auto& c : cases) {
        TFormatState st;
        st.real_command(c.command);
        QCOMPARE(real_mode_label(st, c.status).CStr(), c.label);
    }
}

void TestOutputText::scriptFilesLoad()
{
    const std::string a1200(1200, 'a'), b499(499, 'b'), c498(498, 'c');
    const struct
    {
        std::string file;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"OFFSET 1", "OFFSET 1"},
        {"OFFSET 1\n", "OFFSET 1"},
        {"  FORMAT f A10  \n\tWRITE f\t\n", "FORMAT f A10\nWRITE f"},
        {"a\n\n   \nb\n", "a\n\n\nb"},
        {"\nx", "\nx"},
        {"a\r\nb\r\n", "a\nb"},
        // Long lines stay whole: a line break of the file is never added.
        {a1200 + "\n" + b499 + "\n" + c498 + "\n", a1200 + "\n" + b499 + "\n" + c498},
        {b499, b499},
        {"FORMAT f 'x',+\n   A5\n", "FORMAT f 'x',+\nA5"},
    };
    // The expected texts show the loader's rules: the last newline is dropped, CR LF becomes LF,
    // leading and trailing blanks and tabs are trimmed, and a leading empty line stays.
    for (const auto& c : cases) {
        write_all(QString::fromStdString(path("load.scr")), c.file);
        QCOMPARE(load_script_text(path("load.scr").c_str()), c.shown);
    }
    // Nothing there yet: an empty script to be written later.
    QCOMPARE(load_script_text(path("missing.scr").c_str()), std::string());
    // There but unreadable: an error that names it.
    QVERIFY(QDir(scratch.path()).mkpath("folder.scr"));
    const std::string folder = path("folder.scr");
    // The path exists but is a folder, so it passes the existence check yet fails to open, and the
    // error carries the path as its context.
    QCOMPARE(error_of([&] { load_script_text(folder.c_str()); }), folder + "|Script file opens error.");
}

void TestOutputText::scriptFilesSave()
{
    const std::string long_line(5000, 'q');
    // Each text is checked twice, on the raw bytes and through load_script_text, which shows that
    // saving adds no trailing newline.
    for (const std::string& text : {std::string(), std::string("OFFSET 1"),
                                    std::string("a\n\nb"), long_line + "\nWRITE f"}) {
        save_script_text(path("save.scr").c_str(), text);
        QCOMPARE(read_all(QString::fromStdString(path("save.scr"))), text);
        QCOMPARE(load_script_text(path("save.scr").c_str()), text);
    }
    // The parent folders do not exist, so the file cannot be created.
    const std::string bad = path("no/such/folder/x.scr");
    QCOMPARE(error_of([&] { save_script_text(bad.c_str(), "x"); }), bad + "|Script file write error.");
    // A folder with the file's name stands in the way, so the write fails as well.
    QVERIFY(QDir(scratch.path()).mkpath("taken.scr"));
    const std::string taken = path("taken.scr");
    QCOMPARE(error_of([&] { save_script_text(taken.c_str(), "x"); }), taken + "|Script file write error.");
}

void TestOutputText::deletingChosenFormats()
{
    const struct
    {
        std::vector<int> chosen;
        const char* left;
    } cases[] = {
        {{}, "default a b c d"},
        {{1, 3}, "default b d"},
        {{0}, "a b c d"},
        {{4}, "default a b c"},
        {{0, 1, 2, 3, 4}, ""},
    };
    for (const auto& c : cases) {
        TFormatState st;
        // The state already holds "default" at position 0, so a to d sit at positions 1 to 4.
        // Positions count from before the deletion: {1, 3} removes a and c and leaves "default b
        // d".
        for (const char* f : {"a A1", "b A2", "c A3", "d A4"})
            st.format_command(f);
        TCIntArray chosen;
        for (int i : c.chosen)
            chosen.Add(i);
        delete_chosen_formats(st, chosen);
        std::string left;
        for (int i = 0; i < st.format_count(); ++i)
            left += (i ? " " : "") + std::string(st.format_name(i).CStr());
        QCOMPARE(left, std::string(c.left));
    }
}

void TestOutputText::exportCommandText()
{
    const struct
    {
        const char* type;
        const char* format;
        const char* fields;
        const char* text;
    } cases[] = {
        {"ELEMENT", "el", "NAME, ATOMIC_MASS", "ELEMENT el NAME, ATOMIC_MASS"},
        {"ALL", "t", "", "ALL t "},
        {"", "rule", "", "rule"},
        {nullptr, "rule", "NAME", "rule"},
    };
    // An empty or null type yields the format name alone and drops the fields. "ALL" with empty
    // fields keeps the blank that would separate them.
    for (const auto& c : cases)
        QCOMPARE(export_command_text(c.type, c.format, c.fields).CStr(), c.text);
    const TCStringArray& types = export_data_types();
    QStringList names;
    for (int i = 0; i < types.Count(); ++i)
        names << QString::fromLatin1(types[i].CStr());
    // Both the order and the count of seven types are fixed by this comparison.
    QCOMPARE(names, QStringList({"ALL", "ELEMENT", "PRI_MAST", "SEC_MAST", "PRODUCT", "MINERAL", "GAS"}));
}

// Runs under a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestOutputText)
#include "test_outputtext.moc"
