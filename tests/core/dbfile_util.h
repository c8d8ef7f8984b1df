// Helpers for the database file tests: a private temporary directory, raw
// file bytes, and checks on the TError that an operation throws.
#ifndef VELDRIX_TEST_DBFILE_UTIL_H
#define VELDRIX_TEST_DBFILE_UTIL_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database.h"
#include "gstring_text.h"
#include "terror.h"

namespace dbtest {

using testutil::S;

// A directory of its own for one test, removed with the object.
class TempDir
{
public:
    TempDir()
    {
        static int serial = 0;
        std::filesystem::path base(::testing::TempDir());
        dir = base / ("veldrix_files_" + std::to_string(::getpid()) + "_" +
                      std::to_string(++serial));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The journal is named by its real path: so are the test's files.
        dir = std::filesystem::canonical(dir);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

private:
    std::filesystem::path dir;
};

inline std::vector<unsigned char> read_file(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file of its own kind made at name, as New Database makes each of its
// four: the file there (holding held) opened, emptied and given the header
// of an empty file.
inline void make_new_file(TFile& file, const std::string& name,
                          const std::vector<unsigned char>& held = {})
{
    write_file(name, held);
    file.open_to_make(name.c_str(), nullptr);
    file.empty_file();
    file.write_new_header();
}

inline long file_length(const std::string& name)
{
    return long(std::filesystem::file_size(name));
}

inline int32_t i32_at(const std::vector<unsigned char>& b, size_t at)
{
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= uint32_t(b.at(at + k)) << (8 * k);
    return int32_t(v);
}

inline int16_t i16_at(const std::vector<unsigned char>& b, size_t at)
{
    return int16_t(uint16_t(b.at(at) | (b.at(at + 1) << 8)));
}

inline double f64_at(const std::vector<unsigned char>& b, size_t at)
{
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
        v |= uint64_t(b.at(at + k)) << (8 * k);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

inline void put_i32_at(std::vector<unsigned char>& b, size_t at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.at(at + k) = (uint32_t(v) >> (8 * k)) & 0xFF;
}

inline void put_i16_at(std::vector<unsigned char>& b, size_t at, int16_t v)
{
    b.at(at) = uint16_t(v) & 0xFF;
    b.at(at + 1) = (uint16_t(v) >> 8) & 0xFF;
}

// Patches bytes of a file in place.
inline void patch_i32(const std::string& name, size_t at, int32_t v)
{
    std::vector<unsigned char> b = read_file(name);
    put_i32_at(b, at, v);
    write_file(name, b);
}

inline void patch_i16(const std::string& name, size_t at, int16_t v)
{
    std::vector<unsigned char> b = read_file(name);
    put_i16_at(b, at, v);
    write_file(name, b);
}

inline void patch_byte(const std::string& name, size_t at, unsigned char v)
{
    std::vector<unsigned char> b = read_file(name);
    b.at(at) = v;
    write_file(name, b);
}

// Offset of the first reaction name in a master record on disk.
const size_t MST_STOICH_NAMES = 715;

// Puts name into reaction term `term` of the master at index, in the ".mst"
// file itself, past every check, as a damaged or old database may hold it;
// the database at base is then opened again.
inline void store_reaction_name(TDataBase& db, const std::string& base, int index, int term,
                                const char* name)
{
    const size_t at = size_t(db.masters.offsets[index]) + MST_STOICH_NAMES + size_t(term) * 30;
    db.close_database(nullptr);
    std::vector<unsigned char> b = read_file(base + ".mst");
    const size_t n = std::strlen(name);
    for (size_t k = 0; k < 30; ++k)
        b.at(at + k) = k < n ? static_cast<unsigned char>(name[k]) : 0;
    write_file(base + ".mst", b);
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
}

inline void truncate_file(const std::string& name, long length)
{
    std::filesystem::resize_file(name, std::uintmax_t(length));
}

} // namespace dbtest

// Runs stmt and checks that it throws TError with that context and message.
#define EXPECT_TERROR(stmt, ctx, msg)                                                    \
    do {                                                                                 \
        try {                                                                            \
            (void)(stmt);                                                                \
            ADD_FAILURE() << "no TError from " #stmt;                                    \
        } catch (const TError& e_) {                                                     \
            EXPECT_EQ(dbtest::S(e_.context), std::string(ctx)) << #stmt;                 \
            EXPECT_EQ(dbtest::S(e_.message), std::string(msg)) << #stmt;                 \
        }                                                                                \
    } while (0)

#endif
