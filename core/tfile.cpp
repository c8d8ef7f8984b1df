#include "tfile.h"

#include <cstring>

#include "binio.h"
#include "cnum.h"
#include "dbio.h"
#include "terror.h"

const char* const JOURNAL_FAILURE_TEXT =
    "The change was not made: its journal cannot be written.";

namespace {

int batch_records = RECORDS_PER_BATCH;

} // namespace

void set_records_per_batch(int records)
{
    batch_records = records > 0 ? records : RECORDS_PER_BATCH;
}

TFile::TFile() : opened(false), class_label(), header()
{
    std::memset(&header, 0, sizeof header);
}

TFile::~TFile()
{
    file_buffer.abandon();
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
}

long TFile::seek_end()
{
    seek_to(file_size());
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
    seek_to(pos);
    return pos;
}

void TFile::check_record_index(int index, int count) const
{
    error_if(!opened, "read_veld_file", "file is not open");
    error_if(index < 0 || index >= count, "read_veld_file", "bad index");
}

unsigned char TFile::read_byte()
{
    char b = 0;
    get_bytes(stream, &b, 1);
    return static_cast<unsigned char>(b);
}

void TFile::write_byte(unsigned char b)
{
    char c = char(b);
    put_bytes(stream, &c, 1);
}

void TFile::read_value(real_data_rec& r)
{
    r.status = get_i32(stream);
    r.value = get_f64(stream);
}

void TFile::write_value(const real_data_rec& r)
{
    encode_value(stream, r);
}

bool TFile::read_bytes(unsigned char* p, size_t n)
{
    if (stream.read(reinterpret_cast<char*>(p), std::streamsize(n)))
        return true;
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

TError TFile::write_failure(const char* context, const char* message) const
{
    const int error = file_buffer.write_error();
    // The journal that had to keep the old bytes first could not, or would
    // not: the error is the journal's, and the file was not written.
    if (const write_guard* guard = file_buffer.write_refused_by())
        return TError(guard->refusing_file().c_str(), guard->refusal_text(error).c_str());
    return TError(context, dbio::with_reason(message, error).CStr());
}

void TFile::throw_write_failure(const char* context, const char* message)
{
    throw write_failure(context, message);
}

void TFile::throw_read_failure(const char* context, const char* message)
{
    // A read that had to send waiting bytes first fails with their write.
    if (file_buffer.write_error() != 0)
        throw_write_failure("write_veld_file", "record write error");
    throw_error(context, message);
}

void TFile::open_to_make(const char* file_name, const dbio::file_id* expected)
{
    open_stream(file_name, "File creation error.", expected);
}

void TFile::empty_file()
{
    if (int error = file_buffer.truncate(0)) {
        const std::string name = opened_path;
        close_file();
        throw_error(name.c_str(), dbio::with_reason("File creation error.", error).CStr());
    }
    last_seek = -1;
}

void TFile::write_new_header()
{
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

void TFile::open_file(const char* file_name, const dbio::file_id* expected)
{
    open_stream(file_name, "File opens error.", expected);
    read_opened(file_name);
}

void TFile::reload()
{
    const std::string name = opened_path;
    if (int error = reset_stream()) {
        close_file();
        throw_error(name.c_str(), dbio::with_reason("File opens error.", error).CStr());
    }
    batching = false;
    open_after_stop = false;
    uncounted_from = -1;
    reset_header();
    read_opened(name.c_str());
}

void TFile::read_opened(const char* file_name)
{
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
    if (file_buffer.truncate(end) != 0)
        throw_write_failure(opened_path.c_str(), "record write error");
    last_seek = -1;
}

void TFile::put_batch_header(const file_header& h)
{
    put_header(h);
    if (!stream.good()) {
        failed_in_batch = true;
        throw_write_failure("write_header", "File header write error.");
    }
}

void TFile::mark_batch()
{
    file_header marked = saved_header;
    marked.version = FILE_VERSION_IN_BATCH;
    put_batch_header(marked);
    batch_marked = true;
}

void TFile::open_stream(const char* file_name, const char* message,
                        const dbio::file_id* expected)
{
    if (file_buffer.is_open())
        close_file();
    opened_path = file_name;
    stream.clear();
    if (int error = file_buffer.open(file_name, expected)) {
        close_file();
        throw_error(file_name, dbio::with_reason(message, error).CStr());
    }
}

void TFile::close_stream()
{
    // Every write was sent or taken back before the file closes.
    file_buffer.abandon();
    stream.clear();
    last_seek = -1;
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
    seek_to(0);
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
        const TError failure = write_failure("write_header", "File header write error.");
        reset_stream();
        throw failure;
    }
    header = next;
}

void TFile::finish_write(const char* context, const char* message)
{
    if (batching) {
        if (!stream.good() || file_buffer.write_error() != 0) {
            failed_in_batch = true;
            throw_write_failure(context, message);
        }
        if (++unsaved >= batch_records && keeps_progress)
            save_batch();
        return;
    }
    stream.flush();
    if (!stream.good()) {
        const TError failure = write_failure(context, message);
        reset_stream();
        throw failure;
    }
}

int TFile::reset_stream()
{
    // What a failed write left waiting must not be tried again. The same
    // descriptor goes on: the name may lead to another file by now.
    stream.clear();
    last_seek = -1;
    return file_buffer.reset();
}

void TFile::begin_batch(bool keep_progress)
{
    if (!opened || batching)
        return;
    saved_header = header;
    batch_marked = false;
    unsaved = 0;
    header_unsaved = false;
    failed_in_batch = false;
    keeps_progress = keep_progress;
    file_buffer.clear_error();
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
        throw_write_failure(opened_path.c_str(), "record write error");
    }
    put_batch_header(header);
    saved_header = header;
    batch_marked = false;
    unsaved = 0;
    header_unsaved = false;
}

void TFile::end_batch()
{
    batching = false;
}

void TFile::read_header()
{
    seek_to(0);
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
    dbio::file_id id;
    return opened && file_buffer.identity().known() && dbio::identify(path, id) == 0 &&
           id == file_buffer.identity();
}

write_unit::write_unit(const TFile& file) : owner(file.batch_owner_of()), own(false)
{
    if (owner)
        own = owner->begin_unit();
}

write_unit::~write_unit()
{
    if (!own)
        return;
    try {
        owner->end_unit(false);
    } catch (...) {
        // Already on the way out with an error.
    }
}

void write_unit::finish()
{
    if (!own)
        return;
    own = false;
    owner->end_unit(true);
}

void write_unit::take_back()
{
    if (!own)
        return;
    own = false;
    owner->end_unit(false);
}
