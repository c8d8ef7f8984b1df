// Shared pieces of the fuzz targets: a private working folder, a window
// seam that answers without windows, and small file helpers.
#ifndef VELDRIX_FUZZ_COMMON_H
#define VELDRIX_FUZZ_COMMON_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "window_seam.h"

// Stops the target when an invariant breaks: the fuzzer reports the abort
// as a crash with the input that caused it.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder of this process's own under the temporary folder, created on
// first use and removed at exit.
const std::string& fuzz_dir();
// Makes that folder the working folder, so that files a script names
// without a folder land there. The corpus and artifact paths given to the
// fuzzer must then be absolute.
void enter_fuzz_dir();

// Writes bytes into a file; false when it cannot.
bool write_bytes(const std::string& path, const void* data, size_t size);

// Removes every plain file of the folder except those whose names begin
// with keep_prefix (when that is not empty).
void clean_dir(const std::string& dir, const std::string& keep_prefix = std::string());

// Answers questions yes and no in turn, cancels every pick and shows
// nothing; installed for the life of the object.
class FuzzSeam : public TWindowSeam
{
    TWindowSeam* previous;
    bool next_answer = true;

public:
    FuzzSeam();
    ~FuzzSeam() override;
    bool ask_yes_no(const gstring& caption, const gstring& text) override;
    void message_box(const gstring& caption, const gstring& text, int kind) override;
    int select_one(SelectDialog*& dialog, const TCStringArray& names, const char* prompt,
                   int current) override;
    bool run_unit_dialog(UnitDialog*& dialog, bool& joules, bool& kilo) override;
};

#endif
