/*
 * Keeps one window of a file in one of three modes: idle, where start is the position; reading,
 * where the get area holds bytes read at start; and writing, where the put area holds bytes
 * waiting to go at start. Every change of mode passes through go_idle, which empties both areas,
 * and stop_writing sends waiting bytes before any read or seek elsewhere. Each write goes through
 * send, which asks the guard before dbio::write_at, and the first failure is kept until
 * clear_error. os_size follows the system's length: reset and truncate set it, and each successful
 * send can only raise it.
 */
#include "dbfilebuf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dbio.h"

db_filebuf::db_filebuf(size_t buffer_size)
    : buffer(new char[buffer_size]), capacity(buffer_size)
{
}

db_filebuf::~db_filebuf()
{
    abandon();
}

int db_filebuf::open(const char* path, const dbio::file_id* expected)
{
    if (fd >= 0)
        abandon();
    file_path = path;
    // Cleared first, so that a failed open keeps no identity of the file open before.
    id = dbio::file_id();
    int error = dbio::open_file(path, fd, expected);
    // The length and identity come from the descriptor just opened; on any failure abandon leaves
    // fd at -1.
    if (error == 0)
        error = reset();
    if (error != 0)
        abandon();
    return error;
}

int db_filebuf::reset()
{
    clear_error();
    go_idle(0);
    os_size = 0;
    struct stat st;
    if (fd < 0)
        return EBADF;
    if (::fstat(fd, &st) != 0)
        return errno;
    os_size = long(st.st_size);
    id = dbio::id_of(st);
    return 0;
}

void db_filebuf::abandon()
{
    discard();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    go_idle(0);
}

void db_filebuf::discard()
{
    // When reading or writing, the position falls back to start, cut to os_size, so that dropped
    // bytes past the stored end leave no position there; writing at 100 with os_size 80 goes idle
    // at 80.
    go_idle(state == mode::idle ? start : std::min(start, os_size));
}

long db_filebuf::size() const
{
    // Writing at start 90 with 20 bytes waiting, and os_size 100, gives 110.
    long end = state == mode::writing ? start + long(pptr() - pbase()) : 0;
    return std::max(os_size, end);
}

int db_filebuf::truncate(long length)
{
    if (!flush_waiting())
        return failed_write;
    // A refusal is kept as the failed write with by_guard true, and the file is left as it was.
    const int refusal = guard ? guard->before_truncate(slot, length) : 0;
    const int error = refusal != 0 ? refusal : dbio::truncate_to(fd, file_path.c_str(), length);
    if (error != 0) {
        keep_failure(error, refusal != 0);
        return error;
    }
    os_size = length;
    // Waiting bytes were already sent by flush_waiting; a position past the new length moves back
    // to it.
    go_idle(std::min(position(), length));
    return 0;
}

long db_filebuf::position() const
{
    switch (state) {
    case mode::reading:
        return start + long(gptr() - eback());
    case mode::writing:
        return start + long(pptr() - pbase());
    default:
        return start;
    }
}

void db_filebuf::go_idle(long at)
{
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    state = mode::idle;
    start = at;
}

void db_filebuf::keep_failure(int error, bool by_guard)
{
    // Only the first failure is kept, so a later error cannot hide the one that came first.
    if (failed_write != 0)
        return;
    failed_write = error;
    refused = by_guard;
}

int db_filebuf::send(const char* p, size_t n, long offset)
{
    const int refusal = guard ? guard->before_write(slot, offset, n) : 0;
    const int error = refusal != 0 ? refusal : dbio::write_at(fd, file_path.c_str(), p, n, offset);
    if (error != 0) {
        keep_failure(error, refusal != 0);
        return error;
    }
    // A write inside the file leaves os_size as it is.
    os_size = std::max(os_size, offset + long(n));
    return 0;
}

bool db_filebuf::flush_waiting()
{
    if (state != mode::writing)
        return true;
    size_t n = size_t(pptr() - pbase());
    if (n == 0)
        return true;
    int error = send(pbase(), n, start);
    // What failed is dropped: the caller takes the whole change back.
    start += long(n);
    // The buffer stays in writing mode with its whole capacity free again.
    setp(buffer.get(), buffer.get() + capacity);
    return error == 0;
}

bool db_filebuf::stop_writing()
{
    if (state != mode::writing)
        return true;
    // Read before the flush; go_idle then puts the position where the waiting bytes end.
    const long at = position();
    const bool sent = flush_waiting();
    go_idle(at);
    return sent;
}

long db_filebuf::read_from(char* p, size_t n, long at)
{
    int error = 0;
    // Each read asked of the system is counted for reads_made.
    ++reads;
    return dbio::read_at(fd, p, n, at, error);
}

db_filebuf::int_type db_filebuf::underflow()
{
    // Waiting bytes go out first, so that the read sees them; a failed send ends the read with
    // eof.
    if (!stop_writing())
        return traits_type::eof();
    if (state == mode::reading && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    long at = position();
    // The whole buffer is asked for: with capacity 4096, a position of 10000 and a file of 12000
    // bytes, 2000 bytes fill the get area.
    long n = read_from(buffer.get(), capacity, at);
    // End of file or a failed read leaves the buffer idle at the same position.
    if (n <= 0) {
        go_idle(at);
        return traits_type::eof();
    }
    start = at;
    state = mode::reading;
    setg(buffer.get(), buffer.get(), buffer.get() + n);
    return traits_type::to_int_type(*gptr());
}

std::streamsize db_filebuf::xsgetn(char* s, std::streamsize n)
{
    std::streamsize got = 0;
    if (state == mode::reading) {
        std::streamsize ready = std::min<std::streamsize>(egptr() - gptr(), n);
        std::memcpy(s, gptr(), size_t(ready));
        gbump(int(ready));
        got = ready;
    }
    // A long read goes straight into its destination.
    if (n - got >= std::streamsize(capacity)) {
        // With capacity 4096, n 10000 and 100 bytes already ready, the other 9900 bytes are read
        // straight into s.
        if (!stop_writing())
            return got;
        long at = position();
        long r = read_from(s + got, size_t(n - got), at);
        if (r < 0) {
            go_idle(at);
            return got;
        }
        go_idle(at + r);
        return got + r;
    }
    // A shorter rest is filled through underflow, one buffer at a time.
    while (got < n && underflow() != traits_type::eof()) {
        std::streamsize ready = std::min<std::streamsize>(egptr() - gptr(), n - got);
        std::memcpy(s + got, gptr(), size_t(ready));
        gbump(int(ready));
        got += ready;
    }
    return got;
}

std::streamsize db_filebuf::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    // Bytes read are dropped, and the writing starts at the current position with the whole buffer
    // free.
    if (state != mode::writing) {
        long at = position();
        go_idle(at);
        state = mode::writing;
        setp(buffer.get(), buffer.get() + capacity);
    }
    if (n <= epptr() - pptr()) {
        std::memcpy(pptr(), s, size_t(n));
        pbump(int(n));
        return n;
    }
    if (!flush_waiting())
        return 0;
    // With capacity 4096, a 5000-byte write goes straight to the file once the waiting bytes are
    // out; a shorter one waits in the emptied buffer.
    if (n >= std::streamsize(capacity)) {
        int error = send(s, size_t(n), start);
        start += long(n);
        return error == 0 ? n : 0;
    }
    std::memcpy(pptr(), s, size_t(n));
    pbump(int(n));
    return n;
}

db_filebuf::int_type db_filebuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return flush_waiting() ? traits_type::not_eof(c) : traits_type::eof();
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

db_filebuf::pos_type db_filebuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                         std::ios_base::openmode which)
{
    long target;
    if (dir == std::ios_base::cur) {
        // A tell changes no mode, so bytes read are kept and waiting writes stay in the buffer.
        if (off == 0)
            return pos_type(off_type(position()));
        target = position() + long(off);
    } else if (dir == std::ios_base::end) {
        // Measured from size(), which counts the waiting bytes too.
        target = size() + long(off);
    } else {
        target = long(off);
    }
    return seekpos(pos_type(off_type(target)), which);
}

db_filebuf::pos_type db_filebuf::seekpos(pos_type pos, std::ios_base::openmode)
{
    const long target = long(off_type(pos));
    if (target < 0 || fd < 0)
        return pos_type(off_type(-1));
    switch (state) {
    case mode::writing: {
        // A seek to the current position keeps the waiting bytes where they are.
        if (target == position())
            return pos;
        const bool sent = stop_writing();
        start = target;
        return sent ? pos : pos_type(off_type(-1));
    }
    case mode::reading:
        // Within the bytes read, or just behind them, they stay.
        if (target >= start && target <= start + long(egptr() - eback())) {
            // With start 1000 and 500 bytes read, a target of 1500 keeps them, and the next
            // underflow reads at 1500.
            setg(eback(), eback() + (target - start), egptr());
            return pos;
        }
        go_idle(target);
        return pos;
    default:
        start = target;
        return pos;
    }
}

int db_filebuf::sync()
{
    return flush_waiting() ? 0 : -1;
}
