/*
 * Writes integers and doubles to streams as little-endian bytes, one byte at a time, and reads the
 * same layout back from streams or, through byte_reader, from a buffer already in memory. Stream
 * reads go through get_le, which yields 0 when the read fails. Doubles travel as their 64-bit
 * pattern, copied with memcpy. byte_reader moves its pointer by each field's width and checks no
 * bound, so the caller must know the buffer holds every field it asks for.
 */
#include "binio.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace {

void put_le(std::ostream& out, uint64_t v, int n)
{
    char b[8];
    // Byte k takes bits 8k to 8k+7, so put_le(out, 0x0102, 2) writes 0x02 and then 0x01.
    for (int k = 0; k < n; ++k)
        b[k] = char((v >> (8 * k)) & 0xFF);
    out.write(b, n);
}

uint64_t get_le(std::istream& in, int n)
{
    // A read of fewer than n bytes also fails the stream, so a short read gives 0 as well.
    unsigned char b[8] = {0};
    if (!in.read(reinterpret_cast<char*>(b), n))
        return 0;
    uint64_t v = 0;
    for (int k = 0; k < n; ++k)
        v |= uint64_t(b[k]) << (8 * k);
    return v;
}

} // namespace

void put_i16(std::ostream& out, int16_t v) { put_le(out, uint16_t(v), 2); }
void put_i32(std::ostream& out, int32_t v) { put_le(out, uint32_t(v), 4); }

void put_f64(std::ostream& out, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    put_le(out, bits, 8);
}

void put_bytes(std::ostream& out, const char* p, size_t n)
{
    out.write(p, std::streamsize(n));
}

// Going through uint16_t keeps the bit pattern: the bytes FF FF give 0xFFFF, which comes out as
// -1.
int16_t get_i16(std::istream& in) { return int16_t(uint16_t(get_le(in, 2))); }
int32_t get_i32(std::istream& in) { return int32_t(uint32_t(get_le(in, 4))); }

double get_f64(std::istream& in)
{
    uint64_t bits = get_le(in, 8);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

void get_bytes(std::istream& in, char* p, size_t n)
{
    if (!in.read(p, std::streamsize(n)))
        std::memset(p, 0, n);
}

namespace {

// The value of n little-endian bytes; one copy on a little-endian machine.
template <class T>
T le_value(const unsigned char* b)
{
    T v;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&v, b, sizeof v);
#else
    uint64_t bits = 0;
    for (size_t k = 0; k < sizeof v; ++k)
        bits |= uint64_t(b[k]) << (8 * k);
    if constexpr (sizeof v == 8) {
        std::memcpy(&v, &bits, 8);
    } else {
        v = T(bits);
    }
#endif
    return v;
}

} // namespace

int16_t byte_reader::i16()
{
    int16_t v = int16_t(le_value<uint16_t>(at));
    at += 2;
    return v;
}

int32_t byte_reader::i32()
{
    int32_t v = int32_t(le_value<uint32_t>(at));
    at += 4;
    return v;
}

double byte_reader::f64()
{
    double v = le_value<double>(at);
    at += 8;
    return v;
}

void byte_reader::bytes(char* p, size_t n)
{
    std::memcpy(p, at, n);
    at += n;
}
