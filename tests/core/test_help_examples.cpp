// Every example of the format and script help pages runs as written and
// writes exactly the text the page shows, so the pages never go stale.
//
// In a page, <pre class="script"> holds a script; the <pre class="output">
// after it (before the next script) holds what it writes into the output
// file ("default", or the file named by data-file), and <pre class="error">
// the box it stops with ("caption: ..." and "text: ..." lines). The sample
// database is the backup text in <pre class="backup"> of formats.html.
//
// The backup page's examples are read into an empty database: a
// <pre class="written"> after one holds what Write Backup then writes in
// kilojoules, a <pre class="skipped"> the records the read skips ("KIND
// name" lines); every other record of the example is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "backup.h"
#include "check.h"
#include "database.h"
#include "dbfile_util.h"
#include "dbio.h"
#include "formatstate.h"
#include "keywords.h"
#include "scripted_seam.h"
#include "terror.h"
#include "typeinfo.h"
#include "units.h"

namespace {

struct Block
{
    std::string kind; // backup, script, output or error
    std::string file; // data-file of an output block
    std::string text;
};

struct Example
{
    std::string script;
    std::string output_file = "default";
    bool has_output = false;
    std::string output;
    bool has_error = false;
    std::string error;
};

std::string read_text(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string page(const char* name)
{
    return read_text(std::string(VELDRIX_SOURCE_DIR "/doc/html/") + name);
}

// A page's text with its line ends and indentation read as one blank.
// A text with every run of blanks and line breaks made one blank, as a
// page flows.
std::string flowed(const std::string& words)
{
    std::string text;
    for (char ch : words) {
        const bool blank = ch == ' ' || ch == '\n';
        if (!blank || text.empty() || text.back() != ' ')
            text += blank ? ' ' : ch;
    }
    return text;
}

std::string flowing_text(const char* name)
{
    return flowed(page(name));
}

std::string unescape(const std::string& html)
{
    static const std::pair<const char*, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}};
    std::string out;
    for (size_t i = 0; i < html.size();) {
        bool done = false;
        for (const auto& e : entities) {
            const std::string name = e.first;
            if (html.compare(i, name.size(), name) == 0) {
                out += e.second;
                i += name.size();
                done = true;
                break;
            }
        }
        if (!done)
            out += html[i++];
    }
    return out;
}

std::vector<Block> blocks(const std::string& html)
{
    std::vector<Block> out;
    const std::string open = "<pre class=\"";
    for (size_t p = html.find(open); p != std::string::npos; p = html.find(open, p)) {
        p += open.size();
        Block b;
        b.kind = html.substr(p, html.find('"', p) - p);
        const size_t end_tag = html.find('>', p);
        const std::string attrs = html.substr(p, end_tag - p);
        const size_t file = attrs.find("data-file=\"");
        if (file != std::string::npos) {
            const size_t start = file + 11;
            b.file = attrs.substr(start, attrs.find('"', start) - start);
        }
        const size_t close = html.find("</pre>", end_tag);
        b.text = unescape(html.substr(end_tag + 1, close - end_tag - 1));
        out.push_back(b);
        p = close;
    }
    return out;
}

std::vector<Example> examples(const std::string& html)
{
    std::vector<Example> out;
    for (const Block& b : blocks(html)) {
        if (b.kind == "script") {
            out.push_back(Example());
            out.back().script = b.text;
        } else if (b.kind == "output" && !out.empty()) {
            out.back().has_output = true;
            out.back().output = b.text;
            if (!b.file.empty())
                out.back().output_file = b.file;
        } else if (b.kind == "error" && !out.empty()) {
            out.back().has_error = true;
            out.back().error = b.text;
        }
    }
    return out;
}

std::string sample_backup()
{
    for (const Block& b : blocks(page("formats.html")))
        if (b.kind == "backup")
            return b.text;
    return std::string();
}

// A page and the fewest examples it holds, so that examples lost from a
// page are noticed.
struct PageExamples
{
    const char* page;
    size_t at_least;
};

void PrintTo(const PageExamples& p, std::ostream* os)
{
    *os << p.page;
}

class HelpExamples : public ::testing::TestWithParam<PageExamples>
{
protected:
    dbtest::TempDir tmp;
    ScriptedSeam seam;
    TDataBase db;
    std::string start_dir;

    void SetUp() override
    {
        global_units.set_units(true, true);
        build_field_table();
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        start_dir = buf;
        ASSERT_EQ(chdir(tmp.path("").c_str()), 0);
        const std::string backup = sample_backup();
        ASSERT_FALSE(backup.empty());
        std::ofstream("sample.txt", std::ios::binary) << backup;
        EXPECT_TRUE(db.create_database(nullptr, tmp.path("sample").c_str()));
        const backup_result read = read_backup(db, nullptr, "sample.txt");
        ASSERT_TRUE(read.skipped.empty());
    }
    void TearDown() override
    {
        db.close_database(nullptr);
        global_units.set_units(true, true);
        EXPECT_EQ(chdir(start_dir.c_str()), 0);
    }
};

TEST_P(HelpExamples, WriteWhatThePageSays)
{
    const std::vector<Example> all = examples(page(GetParam().page));
    ASSERT_GE(all.size(), GetParam().at_least) << GetParam().page;
    for (const Example& ex : all) {
        SCOPED_TRACE(ex.script);
        ASSERT_TRUE(ex.has_output || ex.has_error) << "an example without its result";
        std::remove(ex.output_file.c_str());
        std::ofstream("example.txt", std::ios::binary) << ex.script;
        // Each example starts from the settings of a fresh start.
        global_units.set_units(true, true);
        TFormatState state;
        std::string error;
        try {
            state.run_script(nullptr, "example.txt");
        } catch (const TError& e) {
            error = std::string("caption: ") + e.context.CStr() + "\ntext: " + e.message.CStr();
        }
        EXPECT_EQ(error, ex.has_error ? ex.error : std::string());
        EXPECT_EQ(read_text(ex.output_file), ex.has_output ? ex.output : std::string());
        std::remove(ex.output_file.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpExamples,
                         ::testing::Values(PageExamples{"formats.html", 10},
                                           PageExamples{"scripts.html", 10},
                                           PageExamples{"index.html", 1}),
                         [](const ::testing::TestParamInfo<PageExamples>& info) {
                             const std::string name = info.param.page;
                             return name.substr(0, name.find('.'));
                         });

// ---- the backup page ------------------------------------------------------------

struct BackupExample
{
    std::string text;
    bool has_written = false;
    std::string written;
    bool has_skipped = false;
    std::vector<std::string> skipped; // "KIND name"
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<BackupExample> backup_examples(const std::string& html)
{
    std::vector<BackupExample> out;
    for (const Block& b : blocks(html)) {
        if (b.kind == "backup") {
            out.push_back(BackupExample());
            out.back().text = b.text;
        } else if (b.kind == "written" && !out.empty()) {
            out.back().has_written = true;
            out.back().written = b.text;
        } else if (b.kind == "skipped" && !out.empty()) {
            out.back().has_skipped = true;
            out.back().skipped = lines_of(b.text);
        }
    }
    return out;
}

std::string record_line(int kind, const std::string& name)
{
    return field_text(keyword_table[kind], KEYWORD_WIDTH).CStr() + std::string(" ") + name;
}

// "KIND name" of every record a backup text starts, its name cut to a
// record name's length.
std::vector<std::string> record_heads(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        const int kind = keyword_index(word.c_str());
        std::string name;
        if (kind >= K_ELEMENT && kind <= K_GAS && in >> name)
            out.push_back(record_line(kind, name.substr(0, NAME_LEN)));
    }
    return out;
}

std::vector<std::string> stored_records(TDataBase& db)
{
    std::vector<std::string> out;
    for (int i = 0; i < db.elements.record_count(); ++i)
        out.push_back(record_line(K_ELEMENT, db.elements.names[i].CStr()));
    for (int i = 0; i < db.masters.record_count(); ++i)
        out.push_back(record_line(K_MASTER, db.masters.names[i].CStr()));
    for (int kind = K_PRODUCT; kind <= K_GAS; ++kind) {
        const TCIntArray& list = *db.products.kind_list(kind);
        for (int k = 0; k < list.Count(); ++k)
            out.push_back(record_line(kind, db.products.names[list[k]].CStr()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A new, empty database in a private folder, with a backup text read into
// it in kilojoules.
struct ExampleDatabase
{
    dbtest::TempDir tmp;
    TDataBase db;
    backup_result read;

    explicit ExampleDatabase(const std::string& text)
    {
        global_units.set_units(true, true);
        EXPECT_TRUE(db.create_database(nullptr, tmp.path("example").c_str()));
        const std::string file = tmp.path("example.txt");
        std::ofstream(file, std::ios::binary) << text;
        read = read_backup(db, nullptr, file.c_str());
        global_units.set_units(true, true);
    }
    ~ExampleDatabase() { db.close_database(nullptr); }
    ExampleDatabase(const ExampleDatabase&) = delete;
    ExampleDatabase& operator=(const ExampleDatabase&) = delete;
};

TEST(HelpBackupPage, ReadsEachExampleAsThePageSays)
{
    const std::vector<BackupExample> all = backup_examples(page("backup.html"));
    ASSERT_GE(all.size(), 2u);
    for (const BackupExample& ex : all) {
        SCOPED_TRACE(ex.text);
        ASSERT_TRUE(ex.has_written || ex.has_skipped) << "an example without its result";
        ScriptedSeam seam;
        ExampleDatabase example(ex.text);
        TDataBase& db = example.db;
        const backup_result& read = example.read;
        std::vector<std::string> skipped;
        for (const backup_skip& s : read.skipped)
            skipped.push_back(record_line(s.kind, s.name.CStr()));
        EXPECT_EQ(skipped, ex.skipped);
        EXPECT_TRUE(seam.calls.empty()) << "a question while reading into an empty database";

        // Every record the page does not list as skipped is stored.
        std::vector<std::string> expected;
        for (const std::string& head : record_heads(ex.text))
            if (std::find(skipped.begin(), skipped.end(), head) == skipped.end())
                expected.push_back(head);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored_records(db), expected);

        if (ex.has_written) {
            const std::string written = example.tmp.path("written.txt");
            write_backup(db, nullptr, written.c_str());
            EXPECT_EQ(read_text(written), ex.written);
        }
    }
}

// The elements of the page's first example carry no S0: a master species
// given S0 gets no entropy of formation from them, no warning, and no SF
// or HF that would follow from one.
TEST(HelpBackupPage, FirstExampleGivesNoEntropyFromElementsWithoutS0)
{
    const std::vector<BackupExample> all = backup_examples(page("backup.html"));
    ASSERT_FALSE(all.empty());
    ScriptedSeam seam;
    ExampleDatabase example(all[0].text);
    ASSERT_TRUE(example.read.skipped.empty());

    TMaster& m = example.db.masters;
    const int h2o = m.find_mst_record("H2O");
    ASSERT_GE(h2o, 0);
    for (bool with_hf : {true, false}) {
        SCOPED_TRACE(with_hf ? "GF and HF" : "GF alone");
        m.get_mst_record(h2o);
        m.edit_rec.value(K_S0) = real_data_rec(1, 69.95);
        if (!with_hf)
            m.edit_rec.value(K_HF) = real_data_rec();
        calc_mst_record(false);
        EXPECT_TRUE(seam.calls.empty());
        EXPECT_EQ(m.edit_rec.value(K_SFE).status, 0);
        if (with_hf) {
            EXPECT_EQ(m.edit_rec.value(K_SF).status, 2);
            EXPECT_NEAR(m.edit_rec.value(K_SF).value, (-285830. + 237180.) / 298.15, 1e-9);
        } else {
            EXPECT_EQ(m.edit_rec.value(K_SF).status, 0);
            EXPECT_EQ(m.edit_rec.value(K_HF).status, 0);
        }
        seam.calls.clear();
    }
}

// Every page is listed on the index, and every link of every page leads to
// a page that exists and, with "#", to an anchor on it.
TEST(HelpPages, LinksLeadToPagesAndAnchors)
{
    std::vector<std::string> pages;
    for (const auto& entry :
         std::filesystem::directory_iterator(VELDRIX_SOURCE_DIR "/doc/html"))
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path().filename().string());
    std::sort(pages.begin(), pages.end());
    ASSERT_NE(std::find(pages.begin(), pages.end(), "backup.html"), pages.end());

    const std::string index = page("index.html");
    for (const std::string& name : pages) {
        if (name != "index.html") {
            EXPECT_NE(index.find("href=\"" + name + "\""), std::string::npos)
                << name << " is not on the index";
        }
    }

    const std::string href = "href=\"";
    for (const std::string& name : pages) {
        const std::string html = page(name.c_str());
        for (size_t p = html.find(href); p != std::string::npos; p = html.find(href, p)) {
            p += href.size();
            const std::string link = html.substr(p, html.find('"', p) - p);
            const size_t hash = link.find('#');
            // "#anchor" alone is on the page itself
            const std::string target = hash == 0 ? name : link.substr(0, hash);
            SCOPED_TRACE(name + ": " + link);
            ASSERT_NE(std::find(pages.begin(), pages.end(), target), pages.end());
            if (hash != std::string::npos) {
                EXPECT_NE(page(target.c_str()).find("name=\"" + link.substr(hash + 1) + "\""),
                          std::string::npos);
            }
        }
    }
}

// The keyword page gives each value the units that the program converts it
// by, and none to a value it never converts.
TEST(HelpPages, KeywordPageStatesTheUnitsOfEachValue)
{
    const std::string html = page("keywords.html");
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id) {
        // the editors label V0 as VO, and the page follows the labels
        const std::string keyword = id == K_V0 ? "VO" : keyword_table[id];
        const size_t entry = html.find("<a name=\"" + keyword + "\">");
        ASSERT_NE(entry, std::string::npos) << keyword;
        const size_t units = html.find("<p>Units", entry);
        ASSERT_NE(units, std::string::npos) << keyword;
        const std::string line = html.substr(units, html.find("</p>", units) - units);
        const std::string expected =
            TUnits::is_energy_id(id)    ? "<p>Units (label kJ, J, kC or C):"
            : TUnits::is_entropy_id(id) ? "<p>Units (label J/K or C/K):"
            : TUnits::is_volume_id(id)  ? "<p>Units: cm&sup3;/mol"
                                        : "<p>Units: none; the value is never converted";
        EXPECT_EQ(line.substr(0, expected.size()), expected) << keyword;
    }
}

// What the pages say of the lengths of names, formulas and symbols and of
// the terms of a reaction is what the records hold.
TEST(HelpPages, StateTheLimitsTheRecordsHold)
{
    const struct
    {
        const char* page;
        const char* phrase; // %d: the limit
        int limit;
    } cases[] = {
        {"keywords.html", "The record's name, up to %d characters", NAME_LEN},
        {"keywords.html", "The chemical formula, up to %d characters", FORMULA_LEN},
        {"keywords.html", "symbol of an element, up to %d characters", SYMBOL_LEN},
        {"keywords.html", "up to %d terms", MAX_STOICH},
        {"elements.html", "in formulas (up to %d characters", SYMBOL_LEN},
        {"mastersp.html", "The name (up to %d characters", NAME_LEN},
        {"mastersp.html", "a reaction holds at most %d terms", MAX_STOICH},
        {"productsp.html", "(at most %d terms", MAX_STOICH},
        {"database.html", "a name of more than %d characters", NAME_LEN},
        {"database.html", "a formula of more than %d characters", FORMULA_LEN},
        {"database.html", "a reaction of more than %d terms", MAX_STOICH},
        {"backup.html", "in a reaction): at most %d characters", NAME_LEN},
        {"backup.html", "formulas (COMPOSITION): at most %d characters", FORMULA_LEN},
        {"backup.html", "element symbols: at most %d characters", SYMBOL_LEN},
        {"backup.html", "a reaction: at most %d terms", MAX_STOICH},
    };
    for (const auto& c : cases) {
        const std::string text = flowing_text(c.page);
        std::string phrase = c.phrase;
        phrase.replace(phrase.find("%d"), 2, std::to_string(c.limit));
        EXPECT_NE(text.find(phrase), std::string::npos) << c.page << ": " << phrase;
    }
}

// The messages the database page and the README quote are the ones the
// program shows.
TEST(HelpPages, QuoteTheDatabaseMessagesAsShown)
{
    // The boxes of the lock and the take-back, quoted by both.
    const std::vector<std::string> both = {
        std::string(DATABASE_IN_USE_TEXT),
        dbtest::S(lock_failure_text("File lock error.", ENOLCK)),
        dbtest::S(journal_folder_text(EACCES)),
        dbtest::S(journal_kept_text(EPERM)),
        std::string(AGREED_CHANGE_TAKEN_BACK_TEXT),
        std::string(AGREED_TAKEN_BACK_BEFORE_FAILURE_TEXT + 1), // without its line break
    };
    struct Quoting
    {
        std::string file;
        std::vector<std::string> more;
    };
    const Quoting quoting[] = {
        {"doc/html/database.html",
         {dbtest::S(dbio::with_reason("File opens error.", EACCES)),
          dbtest::S(dbio::with_reason(JOURNAL_FAILURE_TEXT, EACCES)),
          dbtest::S(dbio::with_reason("record write error", ENOSPC)),
          dbtest::S(dbio::with_reason("File opens error.", dbio::IS_PIPE)),
          dbtest::S(apart_from_store_text("File opens error.", "/data/thermo.elm",
                                          "/home/ann/project/U.jtx")),
          dbtest::S(more_names_text("File opens error.", 2)),
          std::string(FILE_REPLACED_TEXT), std::string(JOURNAL_NAME_TAKEN_TEXT),
          dbtest::S(dbio::with_reason("File creation error.", ELOOP)),
          dbtest::S(dbio::with_reason("File creation error.", EACCES)),
          dbtest::S(dbio::with_reason("File lock error.", EIO)),
          flowed(UNLOCKED_JOURNAL_QUESTION), std::string(UNLOCKED_JOURNAL_REFUSED_TEXT),
          dbtest::S(dbio::with_reason(JOURNAL_LOCK_FAILURE_TEXT, EIO)),
          std::string(TAKEN_BACK_BEFORE_FAILURE_TEXT + 1)}},
        {"README.md", {std::string(JOURNAL_LOCK_FAILURE_TEXT)}},
    };
    for (const Quoting& q : quoting) {
        const std::string text = flowed(read_text(VELDRIX_SOURCE_DIR "/" + q.file));
        for (const std::vector<std::string>* texts : {&both, &q.more})
            for (const std::string& quoted : *texts)
                EXPECT_NE(text.find("\"" + quoted + "\""), std::string::npos)
                    << q.file << ": " << quoted;
    }
}

} // namespace
