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
#include <istream>
#include <string>

#include "binio.h"
#include "dbfilebuf.h"
#include "gstring.h"
#include "terror.h"

const int FILE_LABEL_SIZE = 40;
const int FILE_HEADER_SIZE = 52;
const int FILE_VERSION = 4;
// The version a record file's header carries while a batch has records on
// disk behind the ones it counts. A program stopped there leaves it, and
// the next open takes the file back to its counted records, as a failed
// batch is taken back, instead of reporting the file as damaged.
const int FILE_VERSION_IN_BATCH = FILE_VERSION + 0x4000;
// Bytes of one value on disk: int32 status, then a double.
const int VALUE_SIZE = 12;
// Records read at once while an index loads.
const int RECORDS_PER_READ = 64;
// Records (or texts) a batch that keeps its progress writes, at most,
// before it saves them and then its header.
const int RECORDS_PER_BATCH = 512;
// Sets the number in force: fewer than RECORDS_PER_BATCH for a test to meet
// more saves in a small batch, 0 for RECORDS_PER_BATCH again.
void set_records_per_batch(int records);
// The stream buffer of a file: batched writes and records read in file
// order reach the system in pieces of this size.
const size_t FILE_BUFFER_SIZE = 32768;

// The error of a change refused because its journal could not be made or
// written; the journal's path is its context.
extern const char* const JOURNAL_FAILURE_TEXT;

// The header as it lies at offset 0 of every database file.
struct file_header
{
    char label[FILE_LABEL_SIZE];
    int32_t version;
    int32_t appended; // records ever written at the end, deleted ones included
    int32_t live;     // records not marked deleted
};

// The database a file belongs to, which runs the batches of its files
// together.
class batch_owner
{
public:
    virtual ~batch_owner() = default;
    // Saves the batch of every file; a batch that keeps its progress then
    // starts its next unit of change.
    virtual void save_batches() = 0;
    // Begins a batch of one command, all or nothing, unless a batch is
    // under way; true when it began one.
    virtual bool begin_unit() = 0;
    // Ends that batch: keep saves it, otherwise all it wrote is taken back.
    virtual void end_unit(bool keep) = 0;
};

class TFile
{
protected:
    bool opened;
    std::string opened_path; // of the open file
    gstring class_label;
    file_header header;
    db_filebuf file_buffer{FILE_BUFFER_SIZE};
    std::iostream stream{&file_buffer};
    // The position the last seek set (-1 none).
    long last_seek = -1;

    // Opens the one read-write binary stream on the file; message is the
    // error when it cannot be opened. expected: the file the name must lead
    // to (see dbio::open_file).
    void open_stream(const char* file_name, const char* message,
                     const dbio::file_id* expected);
    // Clears a failure left by the last operation, then moves the one file
    // position to pos.
    void seek_to(long pos);

    // Makes next the header: on disk at once, or at the next save of a
    // batch. When it cannot be written the header stays as it was in
    // memory, and the failure is thrown.
    void store_header(const file_header& next);
    // Every record or text write ends with this: outside a batch it is
    // flushed to disk, in a batch it is counted towards the next save.
    // Throws message, with the system's reason, when the write failed.
    void finish_write(const char* context, const char* message);
    // The failure of a write: message, then the system's reason; or the
    // journal's failure when the journal refused the write.
    TError write_failure(const char* context, const char* message) const;
    [[noreturn]] void throw_write_failure(const char* context, const char* message);
    // Throws the failure of a read: as the write it was when a write that
    // the read had to send first failed, otherwise message.
    [[noreturn]] void throw_read_failure(const char* context, const char* message);
    void read_failure_if(bool failed, const char* context, const char* message)
    {
        if (failed)
            throw_read_failure(context, message);
    }
    bool batching = false;
    // Set by an open whose header says a batch was cut short, until
    // finish_open takes the file back to its counted records.
    bool open_after_stop = false;
    // Where the counted records end, when the index loader found records
    // behind them for finish_open to drop; -1 when there are none.
    long uncounted_from = -1;
    // Cuts the file to end bytes (the records the header counts).
    void drop_uncounted(long end);
    // Moves to the end of the file and returns that offset.
    long seek_end();
    // Moves to where the next fixed-size record goes, right behind the
    // records the header counts, and returns that offset.
    long seek_append(int record_size);
    // Throws unless the file is open and index is one of count listed
    // records.
    void check_record_index(int index, int count) const;
    // Length of the file in bytes, with what waits to be written.
    long file_size() const { return file_buffer.size(); }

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

    // A file made anew in steps, so that the four files of a database are
    // all opened before any is emptied, and all emptied before any is
    // written: the file there opened, unchanged; emptied, whatever it held;
    // given the header of an empty file. expected (here and in open_file):
    // the file the name must still lead to, the one that was locked; the
    // open is refused otherwise.
    void open_to_make(const char* file_name, const dbio::file_id* expected);
    void empty_file();
    void write_new_header();
    // Opens the file and loads its index without writing to it, so that an
    // open that fails on another file of the database changes none.
    void open_file(const char* file_name, const dbio::file_id* expected = nullptr);
    // Reads the header and index of the open file again, through the
    // descriptor it has, whatever has become of its name: after a change
    // was taken back, memory follows what the file holds. A failure closes
    // the file.
    void reload();
    // Once every file of the database is open: a file whose batch was cut
    // short drops the records behind its counted ones and gets a plain
    // header again.
    void finish_open();
    bool opened_after_stop() const { return open_after_stop; }
    void close_file();

    void write_header();
    void read_header();
    void header_counts(int& appended, int& live) const;

    // A batch: records and texts are written without a flush each, and the
    // header is saved after them; a header never counts what is not on
    // disk. A batch that keeps its progress (reading a backup) saves every
    // RECORDS_PER_BATCH records, a record file with the whole database
    // (batch_owner::save_batches), the text store by itself; a batch of one
    // command saves only at its end. Saving throws when a write fails; the
    // database then takes back what the batch wrote since its last save.
    void begin_batch(bool keep_progress);
    virtual void save_batch() { save_own_batch(); }
    void save_own_batch();
    void end_batch();
    bool batch_failed() const { return failed_in_batch; }
    // Whether anything was written since the batch began or last saved.
    bool wrote_in_batch() const { return unsaved > 0 || header_unsaved || batch_marked; }

    bool is_opened() const { return opened; }
    // True when the file is open and path names it (through any spelling,
    // link or hard link).
    bool is_same_file(const char* path) const;
    const gstring& label() const { return class_label; }
    const std::string& path() const { return opened_path; }

    db_filebuf& buffer() { return file_buffer; }
    void set_owner(batch_owner* o) { owner = o; }
    batch_owner* batch_owner_of() const { return owner; }

private:
    batch_owner* owner = nullptr;
    int unsaved = 0;          // writes since the last save
    bool header_unsaved = false;
    bool failed_in_batch = false;
    bool keeps_progress = false;
    file_header saved_header{}; // as on disk since the last save of a batch
    bool batch_marked = false;  // the header on disk says a batch is under way

    // Before the first append after a save: the header on disk says that
    // records behind its counted ones belong to a batch under way.
    void mark_batch();
    void put_header(const file_header& h);
    // put_header in a batch: a failure marks the batch failed and throws.
    void put_batch_header(const file_header& h);
    // Closes the stream and forgets every position known on it.
    void close_stream();
    // Drops what a failed write left waiting, and its failure; the stream
    // goes on with the same file, its length read again. 0 or the errno.
    int reset_stream();
    // Reads and checks the header of the stream just opened, then loads the
    // index; closes the file when that fails.
    void read_opened(const char* file_name);
};

// The writes of one command, all or none. Unless a batch of its database
// is under way, the command runs in a batch of its own: finish saves it,
// and leaving through an exception takes back everything it wrote.
class write_unit
{
public:
    explicit write_unit(const TFile& file);
    ~write_unit();
    void finish();
    // Takes back what the command wrote; called from the handler of the
    // error that stopped it, which then goes on. Throws when the files
    // cannot be put back.
    void take_back();

    write_unit(const write_unit&) = delete;
    write_unit& operator=(const write_unit&) = delete;

private:
    batch_owner* owner;
    bool own;
};

// Runs write as one command's writes on the database of file.
template <class Write>
void as_one_unit(const TFile& file, Write write)
{
    write_unit unit(file);
    try {
        write();
    } catch (...) {
        unit.take_back();
        throw;
    }
    unit.finish();
}

#endif
