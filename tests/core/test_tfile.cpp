// The file base, seen through the text store (the simplest derived file).
#include "dbfile_util.h"
#include "txtdata.h"

using namespace dbtest;

namespace {

// Lays out the 52-byte header a text store file must begin with. The label is copied without its
// terminator at offset 0 and the rest of the first 40 bytes stay zero. The version, appended count
// and live count follow as 32-bit integers at offsets 40, 44 and 48. A label longer than 40 bytes
// would run into the version field.
std::vector<unsigned char> header_bytes(const char* label, int32_t version, int32_t appended,
                                        int32_t live)
{
    std::vector<unsigned char> b(52, 0);
    std::memcpy(b.data(), label, std::strlen(label));
    put_i32_at(b, 40, version);
    put_i32_at(b, 44, appended);
    put_i32_at(b, 48, live);
    return b;
}

} // namespace

// make_new_file over a 100-byte file must leave exactly 52 bytes, so the old contents are cut off
// rather than overwritten in place. The new header carries version 4 and both counts at 0.
TEST(TFile, NewFileIsExactlyTheHeader)
{
    TempDir tmp;
    std::string name = tmp.path("a.jtx");
    TTXTdata f;
    EXPECT_FALSE(f.is_opened());
    // Made over a file that held something: emptied first.
    make_new_file(f, name, std::vector<unsigned char>(100, 'x'));
    EXPECT_TRUE(f.is_opened());

    std::vector<unsigned char> b = read_file(name);
    ASSERT_EQ(b.size(), 52u);
    std::vector<unsigned char> want = header_bytes("VELDRIX TXT FILE", 4, 0, 0);
    EXPECT_EQ(b, want);
    // Starting at -1 makes a header_counts that writes nothing fail the checks below.
    int appended = -1, live = -1;
    f.header_counts(appended, live);
    EXPECT_EQ(appended, 0);
    EXPECT_EQ(live, 0);
}

// Covers a wrong label, versions one below and one above 4, a header one byte short and an empty
// file. Label and version faults are reported under the file name, short reads under write_header.
TEST(TFile, OpenRefusesForeignAndDamagedFiles)
{
    TempDir tmp;
    std::string name = tmp.path("x.jtx");
    std::vector<unsigned char> short_header = header_bytes("VELDRIX TXT FILE", 4, 0, 0);
    // Dropping the last byte cuts the live count short, leaving 51 bytes.
    short_header.pop_back();
    struct Case
    {
        std::vector<unsigned char> bytes;
        const char* context; // "" stands for the file name
        const char* message;
    } cases[] = {
        {header_bytes("VELDRIX MASTER FILE", 4, 0, 0), "", "file is not a VELDRIX file"},
        {header_bytes("VELDRIX TXT FILE", 3, 0, 0), "", "file created by different version of VELDRIX"},
        {header_bytes("VELDRIX TXT FILE", 5, 0, 0), "", "file created by different version of VELDRIX"},
        {short_header, "write_header", "File header read error."},
        {{}, "write_header", "File header read error."},
    };
    // Each case overwrites the same file and uses a fresh object; after the failed open,
    // make_new_file on that same object has to succeed.
    for (const Case& c : cases) {
        write_file(name, c.bytes);
        TTXTdata f;
        EXPECT_TERROR(f.open_file(name.c_str()), *c.context ? c.context : name.c_str(), c.message);
        EXPECT_FALSE(f.is_opened());
        // The file object is usable again.
        make_new_file(f, name);
        EXPECT_TRUE(f.is_opened());
    }
}

TEST(TFile, MissingFileAndFolderSayWhy)
{
    // Each failure ends with the system's reason.
    TempDir tmp;
    std::string missing = tmp.path("none.jtx");
    std::string folder = tmp.path("folder.jtx");
    std::filesystem::create_directory(folder);
    TTXTdata f;
    // A missing file must be refused without being created, as the existence check after it shows.
    EXPECT_TERROR(f.open_file(missing.c_str()), missing,
                  "File opens error. (No such file or directory)");
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A directory is refused at open time as well, with its own reason appended.
    EXPECT_TERROR(f.open_file(folder.c_str()), folder, "File opens error. (Is a directory)");
    EXPECT_FALSE(f.is_opened());
}

TEST(TFile, OpenReadsTheCountsAndCloseForgetsThem)
{
    TempDir tmp;
    std::string name = tmp.path("a.jtx");
    {
        // The inner block ends this object's life before a second object opens the same file.
        TTXTdata f;
        make_new_file(f, name);
        int k1 = 0, k2 = 0;
        f.put_text("first", 1, "A", true, k1);
        f.put_text("second", 1, "A", false, k2);
        // This call passes k1 as the first call set it. The counts read back show it adds a record
        // (appended 3) without adding a live one (live stays 2).
        f.put_text("first, longer", 1, "A", true, k1);
    }
    TTXTdata f;
    f.open_file(name.c_str());
    int appended = 0, live = 0;
    f.header_counts(appended, live);
    EXPECT_EQ(appended, 3);
    EXPECT_EQ(live, 2);
    // After close_file the counts read as 0, not as the last header's values.
    f.close_file();
    EXPECT_FALSE(f.is_opened());
    f.header_counts(appended, live);
    EXPECT_EQ(appended, 0);
    EXPECT_EQ(live, 0);
}
