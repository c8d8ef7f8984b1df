// Fuzz target: opening a database whose four files are mutated bytes.
//
// The input holds the four files one after another, in the order text
// store, element file, master file, product file, separated by the line
// FILE_SEPARATOR (missing parts are empty files), and after a fifth
// separator the database's journal, as a stopped program leaves it. The
// database is opened and, when that succeeds, every record of every file is
// read, every name looked up, every record completed quietly, the whole
// database written as a backup and once through a WRITE ALL script.
// Without a journal, an open that fails changes no byte of the four files,
// and one that succeeds changes only a file whose header says a batch was
// cut short, taking it back to its counted records, and the text keys of
// records whose texts the store does not hold, which become 0. With one,
// the open first puts the files back by it; a journal is gone after an open
// that succeeds. Nothing after the open changes a byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backup.h"
#include "check.h"
#include "database.h"
#include "formatstate.h"
#include "fuzz_common.h"
#include "terror.h"
#include "tfile.h"
#include "units.h"

namespace {

const std::string FILE_SEPARATOR = "\n--VELDRIX-FILE--\n";
const char* const EXTENSIONS[5] = {".jtx", ".elm", ".mst", ".pmg", ".jnl"};
// The record size of each file; 0 for the text store.
const size_t RECORD_SIZES[4] = {0, 116, 1023, 1026};

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t i32_at(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k)
        v |= uint32_t(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return int32_t(v);
}

// Whether after is what an open may leave of before: its bytes, but that
// a header that said a batch was cut short says nothing of it and the file
// is cut back, perhaps, to its counted records; and that text keys (the
// last 8 bytes of a record) may have become 0.
bool opened_from(const std::string& before, const std::string& after, size_t record_size)
{
    const size_t VERSION_AT = FILE_LABEL_SIZE;
    if (before == after)
        return true;
    if (before.size() < size_t(FILE_HEADER_SIZE) || after.size() < size_t(FILE_HEADER_SIZE) ||
        after.size() > before.size())
        return false;
    const bool was_in_batch = i32_at(before, VERSION_AT) == FILE_VERSION_IN_BATCH;
    if (was_in_batch ? i32_at(after, VERSION_AT) != FILE_VERSION
                     : (after.size() != before.size() ||
                        i32_at(after, VERSION_AT) != i32_at(before, VERSION_AT)))
        return false;
    std::string expected = before.substr(0, after.size());
    expected.replace(VERSION_AT, 4, after, VERSION_AT, 4);
    if (record_size > 0)
        for (size_t at = FILE_HEADER_SIZE; at + record_size <= after.size(); at += record_size)
            for (size_t key = at + record_size - 8; key < at + record_size; key += 4)
                if (i32_at(after, key) == 0)
                    expected.replace(key, 4, after, key, 4);
    return expected == after;
}

int plain_scan(const TCStringArray& names, const char* name)
{
    for (int k = 0; k < names.Count(); ++k)
        if (safe_strncmp(names[k].CStr(), name, NAME_LEN) == 0)
            return k;
    return -1;
}

template <class File, class Get>
void read_every_record(File& file, Get get)
{
    for (int i = 0; i < file.record_count(); ++i) {
        const char* name = file.names[i].CStr();
        require(file.name_index.find(file.names, name) == plain_scan(file.names, name));
        try {
            get(i);
        } catch (const TError&) {
        }
    }
}

void exercise(TDataBase& db, const std::string& dir)
{
    read_every_record(db.elements, [&](int i) { db.elements.get_elm_record(i); });
    read_every_record(db.masters, [&](int i) {
        db.masters.get_mst_record(i);
        calc_mst_record(true);
    });
    read_every_record(db.products, [&](int i) {
        db.products.get_pmg_record(i);
        calc_pmg_record(true);
    });
    // The kind lists name live records, each once.
    int n = db.products.record_count();
    std::vector<int> seen(size_t(n), 0);
    for (int kind = 2; kind <= 4; ++kind) {
        TCIntArray* list = db.products.kind_list(kind);
        require(list != nullptr);
        for (int k = 0; k < list->Count(); ++k) {
            int index = (*list)[k];
            require(index >= 0 && index < n);
            require(++seen[size_t(index)] == 1);
        }
    }
    try {
        write_backup(db, nullptr, (dir + "/out.backup").c_str());
    } catch (const TError&) {
    }
    {
        std::string script = dir + "/all.script";
        std::string text = "OUTDEV FILE " + dir + "/out.txt\n"
                           "FORMAT f I5,1X,A10,A30,F12.3,F12.3,C,R\n"
                           "WRITE ALL f INDEX, TYPE, NAME, S0, CP0, COMMENT, REFERENCE\n";
        write_bytes(script, text.data(), text.size());
        TFormatState state;
        try {
            state.run_script(nullptr, script.c_str());
        } catch (const TError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzSeam seam;
    const std::string dir = fuzz_dir();
    const std::string base = dir + "/db";
    std::string input(reinterpret_cast<const char*>(data), size);

    std::string parts[5];
    size_t at = 0;
    for (int k = 0; k < 5 && at <= input.size(); ++k) {
        size_t sep = input.find(FILE_SEPARATOR, at);
        if (sep == std::string::npos || k == 4) {
            parts[k] = input.substr(at);
            at = input.size() + 1;
        } else {
            parts[k] = input.substr(at, sep - at);
            at = sep + FILE_SEPARATOR.size();
        }
    }
    const bool journal = !parts[4].empty();
    for (int k = 0; k < 4; ++k)
        require(write_bytes(base + EXTENSIONS[k], parts[k].data(), parts[k].size()));
    if (journal)
        require(write_bytes(base + EXTENSIONS[4], parts[4].data(), parts[4].size()));
    else
        std::remove((base + EXTENSIONS[4]).c_str());

    global_units.set_units(true, true);
    bool opened = false;
    std::string after_open[4];
    {
        TDataBase db;
        try {
            // No question is asked on a local disk: false would be a fault.
            require(db.open_database(nullptr, base.c_str()));
            opened = true;
            for (int k = 0; k < 4; ++k)
                after_open[k] = read_all(base + EXTENSIONS[k]);
            exercise(db, dir);
        } catch (const TError&) {
        }
        db.close_database(nullptr);
    }
    global_units.set_units(true, true);

    if (opened)
        require(!std::ifstream(base + EXTENSIONS[4]).good());
    for (int k = 0; k < 4; ++k) {
        const std::string now = read_all(base + EXTENSIONS[k]);
        if (opened) {
            // Reading, completing and writing out never change the files.
            require(now == after_open[k]);
            if (!journal)
                require(opened_from(parts[k], after_open[k], RECORD_SIZES[k]));
        } else if (!journal) {
            require(now == parts[k]);
        }
    }
    clean_dir(dir);
    return 0;
}
