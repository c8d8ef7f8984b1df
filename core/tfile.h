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
#include <memory>
#include <string>

#include "binio.h"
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
// Records (or texts) a file writes in a batch, at most, before it saves
// them and then its header.
const int RECORDS_PER_BATCH = 512;
// The stream buffer of a file: batched writes and records read in file
// order reach the system in pieces of this size.
const size_t FILE_BUFFER_SIZE = 32768;

// The header as it lies at offset 0 of every database file.
struct file_header
{
    char label[FILE_LABEL_SIZE];
    int32_t version;
    int32_t appended; // records ever written at the end, deleted ones included
    int32_t live;     // records not marked deleted
};

// Saves the batches of every file of the open database, in the order in
// which records name one another: texts, elements, masters, species.
void save_open_batches();

class TFile
{
protected:
    bool opened;
    std::string opened_path; // of the open file
    gstring class_label;
    file_header header;
    std::fstream stream;
    std::unique_ptr<char[]> stream_buffer;
    // The device and inode of the file opened, to tell it by identity.
    uint64_t file_device = 0;
    uint64_t file_inode = 0;
    // The position the last seek set (-1 none), and the file's length while
    // nothing has been written since it was measured (-1 unknown). Both
    // spare the system calls of asking the stream.
    long last_seek = -1;
    long known_size = -1;
    // Where the stream stands when the last thing done to it was a seek or
    // a read that keeps count (-1 otherwise): a read that follows on from
    // there needs no seek, which would drop the stream's buffer.
    long read_at = -1;

    // Opens the one read-write binary stream on the file (extra: further
    // open modes); message is the error when it cannot be opened.
    void open_stream(const char* file_name, std::ios::openmode extra, const char* message);
    // Clears a failure left by the last operation, then moves the one file
    // position to pos.
    void seek_to(long pos);
    // seek_to for a read: no seek when the stream already stands at pos or
    // a little before it.
    void seek_for_read(long pos);
    // Anything done to the stream that read_at does not follow.
    void lose_read_position() { read_at = -1; }

    // Makes next the header: on disk at once, or at the next save of a
    // batch. When it cannot be written the header stays as it was on disk
    // and in memory, and the failure is thrown.
    void store_header(const file_header& next);
    // Every record or text write ends with this: outside a batch it is
    // flushed to disk, in a batch it is counted towards the next save.
    // Throws message when the write failed; outside a batch the stream is
    // then made usable again (what a failed write left in its buffer is
    // dropped), so that the next operation works once the cause is gone.
    void finish_write(const char* context, const char* message);
    // Where an append may go on without a seek: the end of the last record
    // appended in this batch, -1 when the stream has been elsewhere since.
    long append_at = -1;
    // The end of the append under way (set before it is written), -1 when
    // the write is not an append.
    long append_end = -1;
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
    // Length of the file in bytes; the position is left where it was.
    long file_size();
    // Every write calls this before it starts: the length measured before
    // is stale, and so is the read position.
    void wrote()
    {
        known_size = -1;
        read_at = -1;
    }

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
    // Opens the file and loads its index without writing to it, so that an
    // open that fails on another file of the database changes none.
    void open_file(const char* file_name);
    // Once every file of the database is open: a file whose batch was cut
    // short drops the records behind its counted ones and gets a plain
    // header again.
    void finish_open();
    void close_file();

    void write_header();
    void read_header();
    void header_counts(int& appended, int& live) const;

    // A batch: records and texts are written without a flush each, and the
    // header is saved after them, every RECORDS_PER_BATCH records and at
    // the end; a header never counts what is not on disk. A record file
    // saves with the whole database (save_open_batches), the text store by
    // itself. Saving throws when a write fails; the database then takes
    // every file back to its last save (batch_failed tells which failed).
    void begin_batch();
    virtual void save_batch() { save_own_batch(); }
    void save_own_batch();
    void end_batch();
    bool batch_failed() const { return failed_in_batch; }
    // Cuts the file back to its length at the last save of the batch (the
    // file is closed).
    void cut_to_last_save();

    bool is_opened() const { return opened; }
    // True when the file is open and path names it (through any spelling,
    // link or hard link).
    bool is_same_file(const char* path) const;
    const gstring& label() const { return class_label; }

private:
    long saved_size = -1;     // the file's length at the last save of a batch
    int unsaved = 0;          // writes since the last save
    bool header_unsaved = false;
    bool failed_in_batch = false;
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
    // Opens the stream on the file with the larger buffer.
    void open_with_buffer(const std::string& name, std::ios::openmode mode);
    // Closes and opens the stream again on the same file.
    void reopen_stream();
};

#endif
