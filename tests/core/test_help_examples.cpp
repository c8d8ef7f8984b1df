// Every example of the format and script help pages runs as written and
// writes exactly the text the page shows, so the pages never go stale.
//
// In a page, <pre class="script"> holds a script; the <pre class="output">
// after it (before the next script) holds what it writes into the output
// file ("default", or the file named by data-file), and <pre class="error">
// the box it stops with ("caption: ..." and "text: ..." lines). The sample
// database is the backup text in <pre class="backup"> of formats.html.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "backup.h"
#include "database.h"
#include "dbfile_util.h"
#include "formatstate.h"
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

class HelpExamples : public ::testing::TestWithParam<const char*>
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
        db.create_database(nullptr, tmp.path("sample").c_str());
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
    const std::vector<Example> all = examples(page(GetParam()));
    ASSERT_GE(all.size(), 10u) << GetParam();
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

INSTANTIATE_TEST_SUITE_P(Pages, HelpExamples, ::testing::Values("formats.html", "scripts.html"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

} // namespace
