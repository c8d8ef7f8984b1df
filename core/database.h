// The database: four files under one base path, created, opened and closed
// together.
//
// base.jtx  comment and reference texts
// base.pmg  product species, minerals and gases
// base.mst  master species
// base.elm  elements
//
// The one TDataBase publishes its four files in the globals txt_file,
// element_file, master_file and pmg_file, through which records reach one
// another.
#ifndef VELDRIX_DATABASE_H
#define VELDRIX_DATABASE_H

#include <functional>
#include <optional>

#include "dblock.h"
#include "element.h"
#include "journal.h"
#include "master.h"
#include "pmgdata.h"
#include "txtdata.h"

class QWidget;
class DBaseDialog;

class TDataBase : public batch_owner
{
    gstring path; // base path without extension
    gstring name; // the path after its last "/"
    bool open;
    // Keeps, for each unit of change, what it writes over, beside the files.
    TJournal journal;
    // Held while a database is open, so that no other program opens it.
    database_lock lock;

public:
    DBaseDialog* manager; // the database manager, made on first use

    // Constructed in this order; the text store is still opened first.
    TElement elements;
    TPMGdata products;
    TTXTdata texts;
    TMaster masters;

    TDataBase();
    virtual ~TDataBase();

    TDataBase(const TDataBase&) = delete;
    TDataBase& operator=(const TDataBase&) = delete;

    // False when the user declined to overwrite existing files, or, where
    // the filesystem keeps no locks, to take back a change found at the
    // open: then nothing was created, opened or changed, and the database
    // that was open stays open (no database, if none was). A create or
    // open that fails leaves the database that was open open. Both are
    // refused, before anything changes, when another program has the
    // database open.
    [[nodiscard]] bool create_database(QWidget* parent, const char* base_path);
    [[nodiscard]] bool open_database(QWidget* parent, const char* base_path);
    void close_database(QWidget* parent);

    // Header counts of one file: 0 master, 1 product, 2 text store, 3 element.
    void file_counts(int kind, int& appended, int& live) const;
    void pmg_counts(int& n_products, int& n_minerals, int& n_gases) const;

    // Every open record editor shows its emptied edit record again.
    void refresh_dialogs();
    void show_dbase_dialog(QWidget* parent);

    bool database_is_open() const { return open; }
    const gstring& database_name() const { return name; }
    const gstring& database_path() const { return path; }
    // The journal of the open database, beside its real files.
    const std::string& journal_file() const { return journal.file(); }

    // Batched writes of all four files (see TFile::begin_batch), through
    // TBatchWrite or one command's write_unit. Every change of a batch
    // belongs to a unit of change: the whole batch of a command, or what a
    // batch that keeps its progress wrote since its last save.
    void begin_batch(bool keep_progress);
    // keep: saves the batch, texts first. When a write failed, now or
    // before, or when not keep, the files are put back as they were when
    // the unit began and the database opened again, so that memory and
    // disk agree; a failure is thrown.
    void end_batch(bool keep);

    void save_batches() override;
    bool begin_unit() override;
    void end_unit(bool keep) override { end_batch(keep); }

private:
    bool batching = false;
    bool failed_commit = false;
    // What an open or a New Database took back before it went on.
    enum class taken_back
    {
        nothing,
        stopped_unit, // where locks are kept: a unit whose program stopped
        agreed,       // where they are not: the change the user agreed to
    };
    // What a take-back that recovered, or not, took back under consent.
    static taken_back taken(bool recovered, const take_back_consent& consent);
    // The edit records' current indexes when the batch began, for the
    // database opened again after it was taken back.
    int currents[3] = {-1, -1, -1};

    TFile* file(int slot);
    // The batches of the four files, and the unit of change they begin
    // with, begun and ended together.
    void begin_file_batches(bool keep_progress);
    void end_file_batches();
    // Opens the database of base again, under its lock, with the edit
    // records' current indexes kept; a failure leaves no database open.
    void open_again(const gstring& base, const int kept[3]);
    // The edit records' current indexes set back to kept.
    void restore_currents(const int kept[3]);
    // Saves every file's batch, then ends the unit of change.
    void save_unit();
    // Puts the files back as they were when the unit began, and opens the
    // database again.
    void take_back();
    // What an open writes (a batch cut short, lost texts), as one unit.
    void finish_opening();
    // Tells the user what the open found: a unit taken back, lost texts.
    void report_open(taken_back what);
    // Closes all four files, forgets the path: the state after a close.
    void close_files();
    // The four files of base_path made anew, or opened: the files that by
    // locked, and no others; first what consent allows is taken back, and
    // what was is returned.
    taken_back create_files(const char* base_path, const database_lock& by,
                            const take_back_consent& consent);
    taken_back open_files(const char* base_path, const database_lock& by,
                          const take_back_consent& consent);
    // Loads the four files: opened by name as the files ids (text store
    // first), or, with ids null, read again through the files open.
    void load_files(const char* base_path, const dbio::file_id* ids);
    // What the take-back at an open (how) of base_path under lock may take
    // back: any journal where its locks are kept. Where they are not, Open
    // Database asks about a journal that lies there and consents to that
    // one only, or to none when the user declines (nullopt); New Database
    // consents to the one that lies there, as its question whether to
    // overwrite the files stands for this one.
    std::optional<take_back_consent> consent_to_take_back(const char* base_path,
                                                          const database_lock& lock,
                                                          database_lock::mode how);
    // Whatever failure body meets, after what was taken back: the message
    // says what was taken back and that its journal was removed.
    void after_take_back(taken_back what, const std::function<void()>& body);
    // Closes the database and makes the one of base_path (how: made anew
    // or opened) the open one, under its lock, taken first. When that
    // fails, the database that was open is open again, with the records
    // its editors had loaded, and the error passes on. What was taken back
    // first; nothing (nullopt) when the user declined to take a change
    // back: then nothing closed.
    std::optional<taken_back> switch_to(const char* base_path, database_lock::mode how);
};

// Why Open Database (message "File opens error.") or New Database ("File
// creation error.") refuses a file: it lies at real, not beside the text
// store store under the same name; or the text store lies at real, under a
// name that is no text store's. (A file with more names: more_names_text.)
gstring apart_from_store_text(const char* message, const std::string& real,
                              const std::string& store);
gstring no_store_name_text(const char* message, const std::string& real);

// The report of an open that took back a change: of a program that stopped
// (where locks are kept), or that the user agreed to take back (where they
// are not, and nothing tells whether its program stopped).
extern const char* const STOPPED_CHANGE_TAKEN_BACK_TEXT;
extern const char* const AGREED_CHANGE_TAKEN_BACK_TEXT;
// Added to the error of an open or a New Database that took back an
// unfinished change and then failed: the same two cases.
extern const char* const TAKEN_BACK_BEFORE_FAILURE_TEXT;
extern const char* const AGREED_TAKEN_BACK_BEFORE_FAILURE_TEXT;

// True when path names one of the four files of the open database, however
// it is spelt: an output written there would destroy it.
bool is_open_database_file(const char* path);
// Throws a TError naming path when it is such a file.
void refuse_database_file(const char* path);

// While it lives, the database writes in batches that keep their
// progress; a bulk operation such as reading a backup makes one at its
// start and calls finish() at its end.
class TBatchWrite
{
public:
    explicit TBatchWrite(TDataBase& base) : db(base) { db.begin_batch(true); }
    // Left through an exception: saves what can be saved, quietly; the
    // exception on its way is the one reported.
    ~TBatchWrite();
    // Saves the batch; also from the handler of the error that stops the
    // operation, where it takes back what a failed write's unit wrote.
    // Throws when a save fails or the files cannot be put back.
    void finish();

    TBatchWrite(const TBatchWrite&) = delete;
    TBatchWrite& operator=(const TBatchWrite&) = delete;

private:
    TDataBase& db;
    bool done = false;
};

#endif
