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
//
// Each unit makes its journal as a new file, never through a name that is
// already there (a link there could lead the journal over any other file),
// and then writes, reads back and takes back through that one descriptor.
// Before a unit's first change, each file's name must still lead to the
// file the database opened and locked: a file moved or replaced while the
// database is open would take the change out of the database, or its
// journal away from its files.
#ifndef VELDRIX_JOURNAL_H
#define VELDRIX_JOURNAL_H

#include <cstdint>
#include <map>
#include <string>

#include "dbfilebuf.h"
#include "dbio.h"
#include "gstring.h"
#include "lockrules.h"

const int JOURNAL_FILES = 4;
// The database's files in journal order, by extension.
extern const char* const JOURNAL_EXTENSIONS[JOURNAL_FILES];

// The refusal of a change when something already lies at the journal's
// name, the journal's name its context.
extern const char* const JOURNAL_NAME_TAKEN_TEXT;
// The refusal of a change when a file's name no longer leads to the file
// the database opened, the file's name its context.
extern const char* const FILE_REPLACED_TEXT;
// Why Open Database (message "File opens error.") or New Database ("File
// creation error.") refuses a file, or the journal, that has names names,
// by hard links.
gstring more_names_text(const char* message, unsigned long names);
// The refusal of New Database in a folder where a journal cannot be made,
// locked and removed (the folder its context), error the system's reason.
gstring journal_folder_text(int error);
// The refusal of a change whose journal was made but could not be locked,
// the journal its context.
extern const char* const JOURNAL_LOCK_FAILURE_TEXT;
// The failure of a take-back that put every file back but could not remove
// the journal (its context), error the system's reason.
gstring journal_kept_text(int error);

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
    // files stay open, whatever links are changed meanwhile. ids: the files
    // the database locked (unknown ones are not checked).
    void bind(const char* base_path, const dbio::file_id ids[JOURNAL_FILES]);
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
    // buffers is dropped), into the files as they are open. Throws when
    // that fails: the journal stays, and the next open takes them back.
    void rollback();

    // Takes back the unit of change that a stopped program left in the
    // bound database, if it left one and consent allows it; true when it
    // did. Throws when the files cannot be put back (the journal stays),
    // when the journal's name holds no file or a link, when the journal has
    // a second name (a hard link, perhaps to another database's journal),
    // and when consent does not allow it (UNLOCKED_JOURNAL_REFUSED_TEXT):
    // then nothing is taken back. A journal that a running unit holds is
    // refused as a database in use.
    bool recover(const take_back_consent& consent);
    // The same before the database is made anew over its files: what is
    // left of a stopped unit goes back first, so that a New Database that
    // fails part way leaves no half-made change without its journal.
    bool recover_before_making(const take_back_consent& consent);
    // What lies at the journal's name, when it is a file (a link there is
    // not followed): true, and seen.
    static bool look_at(const std::string& journal, journal_seen& seen);
    // Before New Database asks, over files that a program left: throws
    // TError(base_path, DATABASE_IN_USE_TEXT) when a program runs a unit
    // with that journal, and a TError naming the journal when it cannot be
    // opened, or its lock fails. Where the filesystem keeps no locks,
    // nothing tells: the question whether to overwrite stands for it.
    static void check_not_running(const std::string& journal, const char* base_path);
    // Before New Database asks or makes anything: whether a journal can
    // be made beside the files, locked and removed, as every unit does. A
    // file is made there under a name of the journal's length that no file
    // of any database has, locked and removed; the journal's name is not
    // touched. Throws journal_folder_text naming the folder, or the lock's
    // refusal (refuse_lock) naming the text store of base_path. A check
    // file that could not be removed stays, under a name that no later
    // check uses again.
    static void check_beside(const std::string& journal, const char* base_path);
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
    std::string refusing_file() const override;
    std::string refusal_text(int error) const override;

private:
    enum class refusal
    {
        failure,    // the journal could not be made or written
        unlocked,   // the journal was made but could not be locked
        name_taken, // something lies at the journal's name
        replaced,   // a file's name leads elsewhere than the open file
    };

    db_filebuf* files[JOURNAL_FILES] = {};
    dbio::file_id ids[JOURNAL_FILES];
    std::string base;
    std::string path;
    dbio::file_id journal_id; // of the journal this unit made
    refusal refused = refusal::failure;
    std::string refused_name; // the file named by a refusal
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
    // recover, with message the refusal of a journal that is no file or has
    // two names, or lies elsewhere than locked.
    bool take_back(const char* message, const take_back_consent& consent);
    // 0 when each file's name, as given and as it really lies, still leads
    // to the file that was locked; otherwise the refusal, kept.
    int check_files();
    // Before bytes [from, to) of slot change: the journal is made, and the
    // bytes the unit began with are kept.
    int before_change(int slot, long from, long to);
    // Keeps the bytes of [from, to) in slot that are not kept yet.
    int keep(int slot, long from, long to);
    void close_journal();
};

#endif
