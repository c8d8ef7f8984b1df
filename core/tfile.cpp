#include "tfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "binio.h"
#include "cnum.h"
#include "terror.h"

TFile::TFile() : opened(false), class_label(), header()
{
    std::memset(&header, 0, sizeof header);
}

TFile::~TFile()
{
    if (stream.is_open())
        stream.close();
}

void TFile::reset_header()
{
    bounded_copy(header.label, FILE_LABEL_SIZE, class_label.CStr());
    header.version = FILE_VERSION;
    header.appended = 0;
    header.live = 0;
    opened = false;
}

void TFile::load_index()
{
}

void TFile::seek_to(long pos)
{
    // A failed read or write leaves the stream failed; the next operation
    // must still be able to use it.
    stream.clear();
    stream.seekg(pos, std::ios::beg);
    last_seek = pos;
    append_at = -1;
    append_end = -1;
    read_at = stream.good() ? pos : -1;
}

void TFile::seek_for_read(long pos)
{
    if (pos >= 0 && pos == read_at && stream.good()) {
        last_seek = pos;
        return;
    }
    // A short way ahead (records of one kind among others) is read past:
    // a seek would drop the buffer and read a whole new one for each record.
    if (read_at >= 0 && pos > read_at && pos - read_at <= long(FILE_BUFFER_SIZE) &&
        stream.good()) {
        stream.ignore(std::streamsize(pos - read_at));
        if (stream.good()) {
            read_at = pos;
            last_seek = pos;
            return;
        }
    }
    seek_to(pos);
}

long TFile::seek_end()
{
    stream.clear();
    stream.seekg(0, std::ios::end);
    read_at = -1;
    append_at = -1;
    append_end = -1;
    last_seek = long(stream.tellg());
    return last_seek;
}

long TFile::seek_append(int record_size)
{
    // The index is rebuilt by reading the counted records one after another
    // from the header on. Bytes behind them (a record torn by a failed write,
    // or one written but never counted) are overwritten: a record placed
    // after them would never be read back.
    if (batching && !batch_marked)
        mark_batch();
    long pos = FILE_HEADER_SIZE + long(header.appended) * record_size;
    // In a batch the last append left the stream right there: a seek would
    // only write out the stream's buffer early.
    if (batching && pos == append_at && stream.good())
        last_seek = pos;
    else
        seek_to(pos);
    append_end = pos + record_size;
    return pos;
}

void TFile::check_record_index(int index, int count) const
{
    error_if(!opened, "read_veld_file", "file is not open");
    error_if(index < 0 || index >= count, "read_veld_file", "bad index");
}

long TFile::file_size()
{
    if (known_size >= 0)
        return known_size;
    stream.clear();
    read_at = -1;
    append_at = -1;
    std::streampos here = stream.tellg();
    stream.seekg(0, std::ios::end);
    long size = long(stream.tellg());
    stream.seekg(here);
    known_size = size;
    return size;
}

unsigned char TFile::read_byte()
{
    char b = 0;
    read_at = -1;
    get_bytes(stream, &b, 1);
    return static_cast<unsigned char>(b);
}

void TFile::write_byte(unsigned char b)
{
    char c = char(b);
    read_at = -1;
    put_bytes(stream, &c, 1);
}

void TFile::read_value(real_data_rec& r)
{
    read_at = -1;
    r.status = get_i32(stream);
    r.value = get_f64(stream);
}

void TFile::write_value(const real_data_rec& r)
{
    read_at = -1;
    encode_value(stream, r);
}

bool TFile::read_bytes(unsigned char* p, size_t n)
{
    if (stream.read(reinterpret_cast<char*>(p), std::streamsize(n))) {
        if (read_at >= 0)
            read_at += long(n);
        return true;
    }
    read_at = -1;
    std::memset(p, 0, n);
    return false;
}

void TFile::decode_value(byte_reader& in, real_data_rec& r)
{
    r.status = in.i32();
    r.value = in.f64();
}

void TFile::encode_value(std::ostream& out, const real_data_rec& r)
{
    put_i32(out, r.status);
    put_f64(out, r.value);
}

void TFile::create_file(const char* file_name)
{
    open_stream(file_name, std::ios::trunc, "File creation error.");
    reset_header();
    try {
        write_header();
    } catch (...) {
        // Leave no half-made file open behind a failed create.
        close_file();
        throw;
    }
    opened = true;
}

void TFile::open_file(const char* file_name)
{
    open_stream(file_name, std::ios::openmode(), "File opens error.");
    try {
        read_header();
        gstring wanted(class_label);
        error_if(std::strncmp(header.label, wanted.CStr(), FILE_LABEL_SIZE) != 0,
                 file_name, "file is not a VELDRIX file");
        error_if(header.version != FILE_VERSION && header.version != FILE_VERSION_IN_BATCH,
                 file_name, "file created by different version of VELDRIX");
    } catch (...) {
        close_file();
        throw;
    }
    opened = true;
    open_after_stop = header.version == FILE_VERSION_IN_BATCH;
    uncounted_from = -1;
    header.version = FILE_VERSION;
    load_index();
}

void TFile::finish_open()
{
    if (!opened || !open_after_stop)
        return;
    // The records go before the header that stops saying a batch is under
    // way: a stop in between leaves the next open to do it again.
    if (uncounted_from >= 0)
        drop_uncounted(uncounted_from);
    store_header(header);
    open_after_stop = false;
    uncounted_from = -1;
}

void TFile::drop_uncounted(long end)
{
    stream.flush();
    error_if(::truncate(opened_path.c_str(), off_t(end)) != 0, opened_path.c_str(),
             "record write error");
    wrote();
    append_at = -1;
    last_seek = -1;
}

void TFile::put_batch_header(const file_header& h)
{
    put_header(h);
    if (!stream.good()) {
        failed_in_batch = true;
        throw_error("write_header", "File header write error.");
    }
}

void TFile::mark_batch()
{
    file_header marked = saved_header;
    marked.version = FILE_VERSION_IN_BATCH;
    put_batch_header(marked);
    batch_marked = true;
    append_at = -1; // the stream stands behind the header now
}

void TFile::open_stream(const char* file_name, std::ios::openmode extra, const char* message)
{
    if (stream.is_open())
        close_file();
    opened_path = file_name;
    stream.clear();
    open_with_buffer(opened_path, std::ios::in | std::ios::out | std::ios::binary | extra);
    if (!stream.good()) {
        close_file();
        throw_error(file_name, message);
    }
    struct stat st;
    const bool known = ::stat(file_name, &st) == 0;
    file_device = known ? uint64_t(st.st_dev) : 0;
    file_inode = known ? uint64_t(st.st_ino) : 0;
}

void TFile::close_stream()
{
    if (stream.is_open())
        stream.close();
    stream.clear();
    last_seek = -1;
    known_size = -1;
    read_at = -1;
    append_at = -1;
    append_end = -1;
}

void TFile::open_with_buffer(const std::string& name, std::ios::openmode mode)
{
    // The buffer is set while the stream is closed, before any transfer.
    if (!stream_buffer)
        stream_buffer.reset(new char[FILE_BUFFER_SIZE]);
    stream.rdbuf()->pubsetbuf(stream_buffer.get(), std::streamsize(FILE_BUFFER_SIZE));
    stream.open(name, mode);
}

void TFile::close_file()
{
    close_stream();
    batching = false;
    open_after_stop = false;
    uncounted_from = -1;
    reset_header();
}

void TFile::put_header(const file_header& h)
{
    wrote();
    seek_to(0);
    read_at = -1;
    put_bytes(stream, h.label, FILE_LABEL_SIZE);
    put_i32(stream, h.version);
    put_i32(stream, h.appended);
    put_i32(stream, h.live);
    stream.flush();
}

void TFile::write_header()
{
    store_header(header);
}

void TFile::store_header(const file_header& next)
{
    if (batching) {
        header = next;
        header_unsaved = true;
        return;
    }
    put_header(next);
    if (!stream.good()) {
        reopen_stream();
        throw_error("write_header", "File header write error.");
    }
    header = next;
}

void TFile::finish_write(const char* context, const char* message)
{
    if (batching) {
        if (!stream.good()) {
            failed_in_batch = true;
            throw_error(context, message);
        }
        append_at = append_end;
        append_end = -1;
        if (++unsaved >= RECORDS_PER_BATCH)
            save_batch();
        return;
    }
    append_end = -1;
    stream.flush();
    if (!stream.good()) {
        reopen_stream();
        throw_error(context, message);
    }
}

void TFile::reopen_stream()
{
    // A write that failed leaves its bytes in the stream's buffer, and
    // every later seek or flush tries them again and fails: only a new
    // stream drops them.
    close_stream();
    if (!opened_path.empty())
        open_with_buffer(opened_path, std::ios::in | std::ios::out | std::ios::binary);
}

void TFile::begin_batch()
{
    if (!opened || batching)
        return;
    saved_size = file_size();
    saved_header = header;
    batch_marked = false;
    unsaved = 0;
    header_unsaved = false;
    failed_in_batch = false;
    append_at = -1;
    append_end = -1;
    batching = true;
}

void TFile::save_own_batch()
{
    if (!batching || failed_in_batch || (unsaved == 0 && !header_unsaved))
        return;
    // The records first, then the header that counts them.
    stream.flush();
    if (!stream.good()) {
        failed_in_batch = true;
        throw_error(opened_path.c_str(), "record write error");
    }
    put_batch_header(header);
    saved_size = file_size();
    saved_header = header;
    batch_marked = false;
    unsaved = 0;
    header_unsaved = false;
}

void TFile::end_batch()
{
    batching = false;
    append_at = -1;
    append_end = -1;
}

void TFile::cut_to_last_save()
{
    close_stream();
    // Whatever was written after the last save is not counted anywhere;
    // cutting it off also gives back the space it took.
    if (saved_size >= FILE_HEADER_SIZE && !opened_path.empty()) {
        int cut = ::truncate(opened_path.c_str(), off_t(saved_size));
        (void)cut; // the reopening that follows reports a file it cannot use
    }
    saved_size = -1;
    failed_in_batch = false;
}

void TFile::read_header()
{
    seek_to(0);
    read_at = -1;
    get_bytes(stream, header.label, FILE_LABEL_SIZE);
    header.version = get_i32(stream);
    header.appended = get_i32(stream);
    header.live = get_i32(stream);
    error_if(!stream.good(), "write_header", "File header read error.");
}

void TFile::header_counts(int& appended, int& live) const
{
    appended = header.appended;
    live = header.live;
}

bool TFile::is_same_file(const char* path) const
{
    struct stat st;
    return opened && file_inode != 0 && ::stat(path, &st) == 0 &&
           uint64_t(st.st_dev) == file_device && uint64_t(st.st_ino) == file_inode;
}
