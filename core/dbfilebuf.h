// The stream buffer under each database file.
//
// One buffer serves reads and writes at one position, as a file stream's
// does, but every transfer is a pread or pwrite at a known offset: a seek
// costs no system call, and a seek within the bytes last read keeps them.
// Bytes written wait in the buffer until a seek elsewhere, a read, a flush
// or a full buffer sends them on; before they go, the guard (the journal)
// sees where they go, so that it can keep what they replace. A write that
// fails keeps its errno until clear_error, so that whatever notices the
// failure first, a flush, a seek or a read, reports it as the write it was.
#ifndef VELDRIX_DBFILEBUF_H
#define VELDRIX_DBFILEBUF_H

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>

#include "dbio.h"

// Sees every change of a file before it is made.
class write_guard
{
public:
    virtual ~write_guard() = default;
    // 0 when n bytes may now be written at offset of the file in slot, or
    // the file cut to length; otherwise an errno, and nothing is changed.
    virtual int before_write(int slot, long offset, size_t n) = 0;
    virtual int before_truncate(int slot, long length) = 0;
    // The error of a change the guard refused with error: the file it
    // names (the journal, or a file of the database) and its message.
    virtual std::string refusing_file() const = 0;
    virtual std::string refusal_text(int error) const = 0;
};

class db_filebuf : public std::streambuf
{
public:
    explicit db_filebuf(size_t buffer_size);
    ~db_filebuf() override;

    db_filebuf(const db_filebuf&) = delete;
    db_filebuf& operator=(const db_filebuf&) = delete;

    // Opens the file at path for reading and writing; 0 or the errno. An
    // open buffer is closed first. expected: see dbio::open_file.
    int open(const char* path, const dbio::file_id* expected = nullptr);
    bool is_open() const { return fd >= 0; }
    // The file open, whatever has become of its name since.
    const dbio::file_id& identity() const { return id; }
    // Drops what waits, unwritten, and a kept failure, and takes the
    // file's length from the system again: the file goes on from what it
    // holds, through the same descriptor.
    int reset();
    // Closes the file and drops what waits, unwritten.
    void abandon();
    // Drops what waits, unwritten, and the bytes read.
    void discard();

    const std::string& path() const { return file_path; }
    int descriptor() const { return fd; }
    // The file's length with what waits to be written, and as the system
    // has it.
    long size() const;
    long stored_size() const { return os_size; }
    // Sends what waits, then cuts the file to length; 0 or the errno.
    int truncate(long length);

    // The errno of the first write that failed since clear_error, 0 none.
    int write_error() const { return failed_write; }
    // Whether that write was refused by the guard, not failed by the file.
    const write_guard* write_refused_by() const
    {
        return failed_write != 0 && refused ? guard : nullptr;
    }
    void clear_error()
    {
        failed_write = 0;
        refused = false;
    }
    // Reads asked of the system since the buffer was made.
    long reads_made() const { return reads; }

    void set_guard(write_guard* g, int slot_index)
    {
        guard = g;
        slot = slot_index;
    }

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    int sync() override;

private:
    enum class mode { idle, reading, writing };

    std::unique_ptr<char[]> buffer;
    size_t capacity;
    int fd = -1;
    std::string file_path;
    dbio::file_id id;
    long os_size = 0;   // the file's length as the system has it
    long start = 0;     // the offset of buffer[0], or the position when idle
    mode state = mode::idle;
    int failed_write = 0;
    bool refused = false; // failed_write came from the guard
    long reads = 0;
    write_guard* guard = nullptr;
    int slot = -1;

    long position() const;
    void go_idle(long at);
    // Writes n bytes at offset through the guard; 0 or the errno, which
    // is also kept as the failed write.
    int send(const char* p, size_t n, long offset);
    // Keeps error as the failed write, unless one is kept already.
    void keep_failure(int error, bool by_guard);
    // Sends the bytes that wait; false when that failed.
    bool flush_waiting();
    // Sends the bytes that wait and goes idle where they end; false when
    // the write failed.
    bool stop_writing();
    // Reads n bytes at offset at into p: the count read, or -1.
    long read_from(char* p, size_t n, long at);
};

#endif
