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

#include "element.h"
#include "master.h"
#include "pmgdata.h"
#include "txtdata.h"

class QWidget;
class DBaseDialog;

class TDataBase
{
    gstring path; // base path without extension
    gstring name; // the path after its last "/"
    bool open;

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

    // False when the user declined to overwrite existing files: then
    // nothing was created or changed. A create or open that fails leaves
    // the database that was open open.
    bool create_database(QWidget* parent, const char* base_path);
    void open_database(QWidget* parent, const char* base_path);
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

    // Batched writes of all four files (see TFile::begin_batch); through
    // TBatchWrite.
    void begin_batch();
    // Saves the batch, texts first; when a write failed, now or before,
    // every file is cut back to its last save and the database opened
    // again, so that memory and disk agree, and the failure is thrown.
    void end_batch();

private:
    // Closes all four files, forgets the path: the state after a close.
    void close_files();
    // The four files of base_path made anew, or opened.
    void create_files(const char* base_path);
    void open_files(const char* base_path);
    // Closes the database and makes (create_files or open_files) the one
    // of base_path the open one. When that fails, the database that was
    // open is open again, with the records its editors had loaded, and
    // the error passes on.
    void switch_to(const char* base_path, void (TDataBase::*make)(const char*));
};

// True when path names one of the four files of the open database, however
// it is spelt: an output written there would destroy it.
bool is_open_database_file(const char* path);
// Throws a TError naming path when it is such a file.
void refuse_database_file(const char* path);

// While it lives, the database writes in batches; a bulk operation such as
// reading a backup makes one at its start and calls finish() at its end.
class TBatchWrite
{
public:
    explicit TBatchWrite(TDataBase& base) : db(base) { db.begin_batch(); }
    // Left through an exception: saves what can be saved, quietly; the
    // exception on its way is the one reported.
    ~TBatchWrite();
    void finish();

    TBatchWrite(const TBatchWrite&) = delete;
    TBatchWrite& operator=(const TBatchWrite&) = delete;

private:
    TDataBase& db;
    bool done = false;
};

#endif
