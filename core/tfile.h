// The base of the four binary database files.
//
// Every database file starts with a 52-byte header (label, version, count of
// records ever appended, count of live records) and then holds records that
// are only ever appended. A record's file offset is its key; 0 means none.
// Deleting a record clears its first byte and lowers the live count; the
// file is never compacted.
#ifndef VELDRIX_TFILE_H
#define VELDRIX_TFILE_H

#include <cstdint>
#include <fstream>

#include "binio.h"
#include "gstring.h"
#include "terror.h"

const int FILE_LABEL_SIZE = 40;
const int FILE_HEADER_SIZE = 52;
const int FILE_VERSION = 4;
// Bytes of one value on disk: int32 status, then a double.
const int VALUE_SIZE = 12;
// Records read at once while an index loads.
const int RECORDS_PER_READ = 64;

// The header as it lies at offset 0 of every database file.
struct file_header
{
    char label[FILE_LABEL_SIZE];
    int32_t version;
    int32_t appended; // records ever written at the end, deleted ones included
    int32_t live;     // records not marked deleted
};

class TFile
{
protected:
    bool opened;
    gstring class_label;
    file_header header;
    std::fstream stream;
    // The device and inode of the file opened, to tell it by identity.
    uint64_t file_device = 0;
    uint64_t file_inode = 0;

    // Opens the one read-write binary stream on the file (extra: further
    // open modes); message is the error when it cannot be opened.
    void open_stream(const char* file_name, std::ios::openmode extra, const char* message);
    // Clears a failure left by the last operation, then moves the one file
    // position to pos.
    void seek_to(long pos);
    // Moves to the end of the file and returns that offset.
    long seek_end();
    // Moves to where the next fixed-size record goes, right behind the
    // records the header counts, and returns that offset.
    long seek_append(int record_size);
    // Throws unless the file is open and index is one of count listed
    // records.
    void check_record_index(int index, int count) const;
    // Length of the file in bytes; the position is left where it was.
    long file_size();

    // Fields of a record at the current position, little-endian; a failure
    // shows in the stream state, which the record reader or writer tests
    // once the whole record has passed.
    unsigned char read_byte();
    void write_byte(unsigned char b);
    void read_value(real_data_rec& r);
    void write_value(const real_data_rec& r);
    // A whole record, or a run of records, at the current position in one
    // read; false (and the bytes zeroed) when the file does not hold them.
    bool read_bytes(unsigned char* p, size_t n);

public:
    // One value from a record read into memory, and one value written.
    static void decode_value(byte_reader& in, real_data_rec& r);
    static void encode_value(std::ostream& out, const real_data_rec& r);

    TFile();
    virtual ~TFile();

    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    virtual void reset_header();
    virtual void load_index();

    void create_file(const char* file_name);
    void open_file(const char* file_name);
    void close_file();

    void write_header();
    void read_header();
    void header_counts(int& appended, int& live) const;

    bool is_opened() const { return opened; }
    // True when the file is open and path names it (through any spelling,
    // link or hard link).
    bool is_same_file(const char* path) const;
    const gstring& label() const { return class_label; }
};

#endif
