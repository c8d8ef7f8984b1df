/*
 * Gives the fuzz targets one private temporary folder, made once with mkdtemp and removed at exit,
 * plus file helpers and a window seam. FuzzSeam installs itself on construction and puts the
 * previous seam back on destruction; its yes/no answers alternate, starting with yes.
 */
#include "fuzz_common.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string* dir_path = nullptr;

void remove_dir()
{
    if (dir_path) {
        std::error_code ec;
        // Leaves the folder before removing it, since enter_fuzz_dir may have made it the working
        // folder; error codes keep failures quiet at exit.
        fs::current_path(fs::temp_directory_path(ec), ec);
        fs::remove_all(*dir_path, ec);
    }
}

} // namespace

const std::string& fuzz_dir()
{
    if (!dir_path) {
        std::string pattern = (fs::temp_directory_path() / "veldrix-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, writing into the string's own buffer.
        if (!mkdtemp(&pattern[0])) {
            std::perror("mkdtemp");
            std::abort();
        }
        // Never freed, so remove_dir can still read it at exit.
        dir_path = new std::string(pattern);
        std::atexit(remove_dir);
    }
    return *dir_path;
}

void enter_fuzz_dir()
{
    if (chdir(fuzz_dir().c_str()) != 0) {
        std::perror("chdir");
        std::abort();
    }
}

bool write_bytes(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    // close flushes first, so a failed flush also shows in fail().
    return !out.fail();
}

void clean_dir(const std::string& dir, const std::string& keep_prefix)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (!keep_prefix.empty() && name.compare(0, keep_prefix.size(), keep_prefix) == 0)
            continue;
        fs::remove_all(entry.path(), ec);
    }
}

FuzzSeam::FuzzSeam() : previous(set_window_seam(this)) {}

FuzzSeam::~FuzzSeam()
{
    set_window_seam(previous);
}

bool FuzzSeam::ask_yes_no(const gstring&, const gstring&)
{
    // Flips, then returns the old value: yes, no, yes, and so on.
    next_answer = !next_answer;
    return !next_answer;
}

void FuzzSeam::message_box(const gstring&, const gstring&, int) {}

int FuzzSeam::select_one(SelectDialog*&, const TCStringArray&, const char*, int)
{
    return -1;
}

bool FuzzSeam::run_unit_dialog(UnitDialog*&, bool&, bool&)
{
    return false;
}
