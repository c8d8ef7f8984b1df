// Little-endian fields of the binary database files, written one by one
// (never as a struct), so the layout does not depend on the compiler.
#ifndef VELDRIX_BINIO_H
#define VELDRIX_BINIO_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>

void put_i16(std::ostream& out, int16_t v);
void put_i32(std::ostream& out, int32_t v);
void put_f64(std::ostream& out, double v);
void put_bytes(std::ostream& out, const char* p, size_t n);

// Readers leave the value 0 when the stream fails; the caller tests it.
int16_t get_i16(std::istream& in);
int32_t get_i32(std::istream& in);
double get_f64(std::istream& in);
void get_bytes(std::istream& in, char* p, size_t n);

// Fields of a record already read into memory, in the same little-endian
// layout; each call takes the next field.
class byte_reader
{
    const unsigned char* at;

public:
    explicit byte_reader(const unsigned char* bytes) : at(bytes) {}
    unsigned char byte() { return *at++; }
    int16_t i16();
    int32_t i32();
    double f64();
    void bytes(char* p, size_t n);
    void skip(size_t n) { at += n; }
};

#endif
