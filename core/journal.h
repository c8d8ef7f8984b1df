// The rollback journal of a database ("base.jnl").
//
// Records are appended behind the ones a header counts, but a replaced or
// deleted record, a replaced text's first byte and every header are written
// over bytes that were there before. Before such bytes are first written in
// a unit of change, the journal keeps what they held; before anything of
// the unit reaches a file, it notes how long each file was. Once every
// change of the unit is in the files, the journal is removed: that is the
// moment the unit takes effect. A program stopped before it leaves the
// journal behind, and the next open puts back the kept bytes and cuts each
// file to its noted length, so the database is again as it was before the
// unit began. A write that fails is taken back the same way at once.
//
// Layout, little-endian:
//   header, 64 bytes: "VELDRIX JOURNAL" and a NUL (16), version (u32),
//     nonce (u32), the four files' lengths (4 x i64), checksum (u64) of the
//     56 bytes before it
//   entries, one after another: file (u32: 0 texts, 1 elements, 2 masters,
//     3 species), length n (u32), offset (i64), n bytes as they were,
//     checksum (u64) of the nonce and the 16 + n bytes before it
// An entry that is cut short or fails its checksum ends the journal: it
// was being written when the program stopped, before the bytes it keeps
// were changed.
#ifndef VELDRIX_JOURNAL_H
#define VELDRIX_JOURNAL_H

#include <cstdint>
#include <map>
#include <string>

#include "dbfilebuf.h"
#include "gstring.h"

const int JOURNAL_FILES = 4;
// The database's files in journal order, by extension.
extern const char* const JOURNAL_EXTENSIONS[JOURNAL_FILES];

class TJournal : public write_guard
{
public:
    TJournal();
    ~TJournal() override;

    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    // The buffer of the file in slot (see JOURNAL_EXTENSIONS).
    void attach(int slot, db_filebuf* file);

    // Names the database's files and its journal (journal_path), once the
    // database is opened or made: the journal keeps that name while the
    // files stay open, whatever links are changed meanwhile.
    void bind(const char* base_path);
    const std::string& file() const { return path; }
    // A unit of change begins: what the files hold now is what taking it
    // back restores. Nothing is written until the first change.
    void begin();
    // Whether any change of the unit has reached a file.
    bool changed() const { return started; }
    // Every change of the unit is in the files: the journal goes, and the
    // unit ends. 0 or the errno of the removal.
    int commit();
    // The unit ends and its changes are taken back (what waits in the
    // buffers is dropped). Throws when that fails: the journal stays, and
    // the next open takes them back.
    void rollback();

    // Takes back the unit of change that a stopped program left in the
    // bound database, if it left one; true when it did. Throws when the
    // files cannot be put back (the journal stays), and when the journal's
    // name holds no file.
    bool recover();
    // Removes a journal left beside files that are being made anew: 0, or
    // the errno (or dbio::not_a_file code) of the failure.
    int discard();
    // The journal lies beside the real files: it is named from the text
    // store's path with every symbolic link resolved, of the folders and
    // of the file (a dangling link too), so that each name of one database
    // finds the one journal. (Hard links cannot be told apart by name.)
    // Throws when an existing text store's real path cannot be found.
    static gstring journal_path(const char* base_path);
    // The journal's name from the text store's real path.
    static std::string journal_beside(const std::string& store);

    int before_write(int slot, long offset, size_t n) override;
    int before_truncate(int slot, long length) override;
    std::string refusing_file() const override { return path; }

private:
    db_filebuf* files[JOURNAL_FILES] = {};
    std::string base;
    std::string path;
    bool active = false;
    bool started = false; // the journal file exists for this unit
    int broken = 0;       // the errno that spoilt the journal; no change goes on
    int fd = -1;
    long end = 0;         // the journal's length
    uint32_t nonce = 0;
    long original[JOURNAL_FILES] = {};
    // Bytes of each file already kept, from -> to, none overlapping.
    std::map<long, long> kept[JOURNAL_FILES];

    int start();
    // Before bytes [from, to) of slot change: the journal is made, and the
    // bytes the unit began with are kept.
    int before_change(int slot, long from, long to);
    // Keeps the bytes of [from, to) in slot that are not kept yet.
    int keep(int slot, long from, long to);
    void close_journal();
};

#endif
