// The comment and reference text store.
#include "dbfile_util.h"
#include "txtdata.h"

using namespace dbtest;

namespace {

// Each test gets a fresh store file in its own temporary directory, created by make_new_file in
// SetUp before the test body runs.
struct TextStore : ::testing::Test
{
    TempDir tmp;
    std::string name = tmp.path("db.jtx");
    TTXTdata store;

    void SetUp() override { make_new_file(store, name); }

    // header_counts fills two counters; this helper returns the first, which grows with every
    // appended record, and counts_live returns the second, which tracks records still marked
    // valid.
    int counts_appended()
    {
        int a = 0, l = 0;
        store.header_counts(a, l);
        return a;
    }
    int counts_live()
    {
        int a = 0, l = 0;
        store.header_counts(a, l);
        return l;
    }
    std::string text_of(int key, int kind, const char* owner, bool comment)
    {
        const char* t = store.get_text(key, kind, owner, comment);
        return t ? std::string(t) : std::string("<none>");
    }
};

} // namespace

TEST_F(TextStore, RecordLayoutOnDisk)
{
    int key = 0;
    // The store header takes the first 52 bytes, so the first record's key, which is also its file
    // offset, is 52.
    EXPECT_EQ(store.put_text("0123456789", 3, "Calcite", true, key), 52);
    EXPECT_EQ(key, 52);
    std::vector<unsigned char> b = read_file(name);
    // A record is a 40-byte head (valid byte, 30-byte owner, 4-byte kind, comment byte, 4-byte
    // length) followed by the text with no terminating NUL.
    ASSERT_EQ(b.size(), 52u + 40u + 10u);
    EXPECT_EQ(b[52], 1);                                    // valid
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[53])), "Calcite");
    for (int k = 53 + 7; k < 53 + 30; ++k)
        EXPECT_EQ(b[k], 0) << k;                            // owner NUL-padded
    EXPECT_EQ(i32_at(b, 83), 3);                            // owner kind
    EXPECT_EQ(b[87], 1);                                    // comment flag
    EXPECT_EQ(i32_at(b, 88), 10);                           // length
    EXPECT_EQ(std::string(b.begin() + 92, b.end()), "0123456789");
    // The two header counters at offsets 44 and 48 both read 1 after a single append.
    EXPECT_EQ(i32_at(b, 44), 1);
    EXPECT_EQ(i32_at(b, 48), 1);
    EXPECT_EQ(text_of(key, 3, "Calcite", true), "0123456789");
}

TEST_F(TextStore, SameLengthInPlaceOtherLengthAppended)
{
    int key = 0;
    store.put_text("aaaaaaaaaa", 1, "Ca+2", true, key);
    long size = file_length(name);

    // Equal length (10 bytes) overwrites the text in place, so the key, the file size and both
    // counters stay the same.
    EXPECT_EQ(store.put_text("bbbbbbbbbb", 1, "Ca+2", true, key), 52);
    EXPECT_EQ(key, 52);
    EXPECT_EQ(file_length(name), size);
    EXPECT_EQ(text_of(key, 1, "Ca+2", true), "bbbbbbbbbb");
    EXPECT_EQ(counts_appended(), 1);
    EXPECT_EQ(counts_live(), 1);

    // An 11-byte text does not fit the old slot, so a new record goes at the old end of file (52 +
    // 40 + 10 = 102). The key moves to it and the old record's valid byte is cleared; appended
    // becomes 2 while live stays 1.
    int new_key = store.put_text("ccccccccccc", 1, "Ca+2", true, key);
    EXPECT_EQ(new_key, size);
    EXPECT_EQ(key, new_key);
    EXPECT_EQ(read_file(name)[52], 0); // old record replaced
    EXPECT_EQ(counts_appended(), 2);
    EXPECT_EQ(counts_live(), 1);
    EXPECT_EQ(text_of(key, 1, "Ca+2", true), "ccccccccccc");
}

TEST_F(TextStore, EmptyOrNullTextDropsTheRecord)
{
    // The loop runs once for null and once for the empty string; the second round appends a fresh
    // record because the first round left key at 0.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        int key = 0;
        store.put_text("a reference", 2, "CaCO3", false, key);
        int live = counts_live();
        int old_key = key;
        // Clearing an existing text returns 0, resets key to 0, clears the old valid byte and
        // lowers the live count by one.
        EXPECT_EQ(store.put_text(empty, 2, "CaCO3", false, key), 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(read_file(name)[old_key], 0);
        EXPECT_EQ(counts_live(), live - 1);
    }
    // No text and no key: nothing is written.
    long size = file_length(name);
    int key = 0;
    EXPECT_EQ(store.put_text("", 2, "CaCO3", false, key), 0);
    EXPECT_EQ(file_length(name), size);
}

TEST_F(TextStore, WrongOwnerIsReportedNotFollowed)
{
    int key = 0;
    store.put_text("comment", 1, "Na+", true, key);
    // Owner name, kind and comment flag must all match the stored head; a name mismatch and a kind
    // or flag mismatch give different messages, each with the requested owner as context.
    EXPECT_TERROR(store.get_text(key, 1, "K+", true), "K+", "Error record name");
    EXPECT_TERROR(store.get_text(key, 1, "Na+", false), "Na+", "Error record type");
    EXPECT_TERROR(store.get_text(key, 2, "Na+", true), "Na+", "Error record type");
    // A wrong owner stops put_text before it writes anything.
    long size = file_length(name);
    int k2 = key;
    EXPECT_TERROR(store.put_text("other text", 1, "K+", true, k2), "K+", "Error record name");
    EXPECT_EQ(k2, key);
    EXPECT_EQ(file_length(name), size);
    EXPECT_EQ(read_file(name)[key], 1);
}

TEST_F(TextStore, FullWidthOwnerNamesWithoutNul)
{
    char field[30];
    // A 30-character name fills the owner field exactly, so both storing and comparing must stop
    // at 30 bytes instead of looking for a terminator.
    std::memset(field, 'N', sizeof field); // a 30-character name has no NUL
    int key = 0;
    store.put_text("text", 1, field, true, key);
    std::vector<unsigned char> b = read_file(name);
    EXPECT_EQ(std::string(b.begin() + 53, b.begin() + 83), std::string(30, 'N'));
    EXPECT_EQ(i32_at(b, 83), 1); // the name did not run into the kind
    EXPECT_EQ(text_of(key, 1, field, true), "text");

    char other[30];
    std::memset(other, 'M', sizeof other);
    // The error context holds exactly the 30 characters, showing the name is copied with its width
    // bounded.
    EXPECT_TERROR(store.get_text(key, 1, other, true), std::string(30, 'M'), "Error record name");
}

TEST_F(TextStore, ClosedStoreRefuses)
{
    store.close_file();
    // Both reading and writing fail with the same closed-file error.
    EXPECT_TERROR(store.get_text(52, 1, "A", true), "read_veld_file", "file is not open");
    int key = 0;
    EXPECT_TERROR(store.put_text("x", 1, "A", true, key), "read_veld_file", "file is not open");
}

// Damaged text records: a clear error, no overrun, no huge allocation, and
// the store keeps working afterwards.
TEST_F(TextStore, DamagedRecordsAreClearErrors)
{
    int key = 0;
    store.put_text("0123456789", 1, "Mg+2", true, key);
    store.close_file();

    struct Case
    {
        const char* what;
        int32_t length;
    } cases[] = {
        {"negative length", -5},
        {"length past the end of the file", 11},
        {"huge length", 0x7fffffff},
    };
    for (const Case& c : cases) {
        // Offset 88 is the length field of the record at key 52; a length of 11 reaches one byte
        // past the 10 text bytes that end the file.
        patch_i32(name, 88, c.length);
        SCOPED_TRACE(c.what);
        TTXTdata s;
        s.open_file(name.c_str());
        EXPECT_TERROR(s.get_text(52, 1, "Mg+2", true), "read_veld_file", "record reading error.");
        // The stream is usable again: a new text is stored and read back.
        int k = 0;
        // The new text is appended after the damaged record and stored as a reference, not a
        // comment.
        s.put_text("after", 1, "Mg+2", false, k);
        EXPECT_STREQ(s.get_text(k, 1, "Mg+2", false), "after");
        s.close_file();
        // Restoring the length, cutting off the appended record and resetting both counters
        // returns the file to its one-record state for the next case.
        patch_i32(name, 88, 10);
        truncate_file(name, 52 + 40 + 10);
        patch_i32(name, 44, 1);
        patch_i32(name, 48, 1);
    }

    TTXTdata s;
    s.open_file(name.c_str());
    // Keys 1, 20 and 51 fall inside the 52-byte header and -3 is negative; 5000 lies past the end
    // of the file.
    for (int bad : {1, 20, 51, -3}) {
        SCOPED_TRACE(bad);
        EXPECT_TERROR(s.get_text(bad, 1, "Mg+2", true), "read_veld_file", "record reading error.");
    }
    EXPECT_TERROR(s.get_text(5000, 1, "Mg+2", true), "read_veld_file", "record reading error.");
    // A key inside the header under a positive key stops put_text as well.
    int k = 7;
    EXPECT_TERROR(s.put_text("x", 1, "Mg+2", true, k), "read_veld_file", "record reading error.");
    // After all these failures the intact record at 52 still reads back unchanged.
    EXPECT_STREQ(s.get_text(52, 1, "Mg+2", true), "0123456789");
}

TEST_F(TextStore, TextsSurviveReopening)
{
    int c = 0, r = 0;
    // A comment and a reference for the same owner and kind are separate records, each found by
    // its own key; the embedded newline is stored as-is.
    store.put_text("line one\nline two", 0, "Calcium", true, c);
    store.put_text("Doe et al. (1999)", 0, "Calcium", false, r);
    store.close_file();
    TTXTdata s;
    s.open_file(name.c_str());
    EXPECT_STREQ(s.get_text(c, 0, "Calcium", true), "line one\nline two");
    EXPECT_STREQ(s.get_text(r, 0, "Calcium", false), "Doe et al. (1999)");
}
