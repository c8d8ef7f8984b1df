// Fuzz target: opening a database whose four files are mutated bytes.
//
// The input holds the four files one after another, in the order text
// store, element file, master file, product file, separated by the line
// FILE_SEPARATOR (missing parts are empty files). The database is opened
// and, when that succeeds, every record of every file is read, every name
// looked up, every record completed quietly, the whole database written as
// a backup and once through a WRITE ALL script. An open that fails changes
// no byte of the four files; one that succeeds changes only a file whose
// header says a batch was cut short, taking it back to its counted records;
// nothing after the open changes a byte.
#include <cstdint>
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
const char* const EXTENSIONS[4] = {".jtx", ".elm", ".mst", ".pmg"};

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

// Whether after is before taken back to its counted records by an open: the
// header said a batch was under way and now says nothing of it, and the
// rest is before's bytes, perhaps cut short.
bool recovered_from(const std::string& before, const std::string& after)
{
    const size_t VERSION_AT = FILE_LABEL_SIZE;
    if (before.size() < size_t(FILE_HEADER_SIZE) || after.size() < size_t(FILE_HEADER_SIZE) ||
        after.size() > before.size())
        return false;
    if (i32_at(before, VERSION_AT) != FILE_VERSION_IN_BATCH || i32_at(after, VERSION_AT) != FILE_VERSION)
        return false;
    std::string expected = before.substr(0, after.size());
    expected.replace(VERSION_AT, 4, after, VERSION_AT, 4);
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

    std::string parts[4];
    size_t at = 0;
    for (int k = 0; k < 4 && at <= input.size(); ++k) {
        size_t sep = input.find(FILE_SEPARATOR, at);
        if (sep == std::string::npos || k == 3) {
            parts[k] = input.substr(at);
            at = input.size() + 1;
        } else {
            parts[k] = input.substr(at, sep - at);
            at = sep + FILE_SEPARATOR.size();
        }
    }
    for (int k = 0; k < 4; ++k)
        require(write_bytes(base + EXTENSIONS[k], parts[k].data(), parts[k].size()));

    global_units.set_units(true, true);
    bool opened = false;
    std::string after_open[4];
    {
        TDataBase db;
        try {
            db.open_database(nullptr, base.c_str());
            opened = true;
            for (int k = 0; k < 4; ++k)
                after_open[k] = read_all(base + EXTENSIONS[k]);
            exercise(db, dir);
        } catch (const TError&) {
        }
        db.close_database(nullptr);
    }
    global_units.set_units(true, true);

    for (int k = 0; k < 4; ++k) {
        const std::string now = read_all(base + EXTENSIONS[k]);
        if (!opened) {
            require(now == parts[k]);
            continue;
        }
        require(after_open[k] == parts[k] || recovered_from(parts[k], after_open[k]));
        // Reading, completing and writing out never change the database files.
        require(now == after_open[k]);
    }
    clean_dir(dir);
    return 0;
}
