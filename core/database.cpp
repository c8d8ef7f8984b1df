#include "database.h"

#include <exception>

#include "terror.h"
#include "window_seam.h"

namespace {

gstring with_extension(const char* base_path, const char* extension)
{
    gstring s(base_path);
    s += extension;
    return s;
}

gstring last_component(const char* base_path)
{
    gstring s(base_path);
    unsigned slash = s.RFind("/");
    return slash == gstring::npos ? s : s.SubStr(slash + 1);
}

} // namespace

TDataBase::TDataBase() : path("Undefined"), name("Undefined"), open(false), manager(nullptr)
{
    txt_file = &texts;
    element_file = &elements;
    master_file = &masters;
    pmg_file = &products;
}

TDataBase::~TDataBase()
{
    // Nothing may reach the files through the globals once they are gone.
    if (txt_file == &texts)
        txt_file = nullptr;
    if (element_file == &elements)
        element_file = nullptr;
    if (master_file == &masters)
        master_file = nullptr;
    if (pmg_file == &products)
        pmg_file = nullptr;
}

void TDataBase::close_files()
{
    texts.close_file();
    elements.close_file();
    masters.close_file();
    products.close_file();
    path = "";
    name = "";
    open = false;
}

bool TDataBase::create_database(QWidget*, const char* base_path)
{
    gstring jtx = with_extension(base_path, ".jtx");
    gstring pmg = with_extension(base_path, ".pmg");
    gstring mst = with_extension(base_path, ".mst");
    gstring elm = with_extension(base_path, ".elm");

    if (file_exists(jtx.CStr()) || file_exists(pmg.CStr()) || file_exists(elm.CStr()) ||
        file_exists(mst.CStr())) {
        if (!ask_yes_no_default_no(mst, "Files with this name already exist.\nDo you want to overwrite them?"))
            return false;
    }
    switch_to(base_path, &TDataBase::create_files);
    return true;
}

void TDataBase::open_database(QWidget*, const char* base_path)
{
    gstring jtx = with_extension(base_path, ".jtx");
    gstring pmg = with_extension(base_path, ".pmg");
    gstring mst = with_extension(base_path, ".mst");
    gstring elm = with_extension(base_path, ".elm");

    if (!(file_exists(jtx.CStr()) && file_exists(pmg.CStr()) && file_exists(elm.CStr()) &&
          file_exists(mst.CStr())))
        throw_error(base_path, "required file(s) does/do not exist");
    switch_to(base_path, &TDataBase::open_files);
}

void TDataBase::create_files(const char* base_path)
{
    texts.create_file(with_extension(base_path, ".jtx").CStr());
    elements.create_file(with_extension(base_path, ".elm").CStr());
    masters.create_file(with_extension(base_path, ".mst").CStr());
    products.create_file(with_extension(base_path, ".pmg").CStr());
}

void TDataBase::open_files(const char* base_path)
{
    // The record files fetch texts while they load their indexes: the text
    // store is opened first and read in one piece meanwhile.
    texts.open_file(with_extension(base_path, ".jtx").CStr());
    texts.begin_bulk_read();
    try {
        elements.open_file(with_extension(base_path, ".elm").CStr());
        masters.open_file(with_extension(base_path, ".mst").CStr());
        products.open_file(with_extension(base_path, ".pmg").CStr());
    } catch (...) {
        texts.end_bulk_read();
        throw;
    }
    texts.end_bulk_read();
    // Nothing is written before all four files have opened: an open that
    // fails on one leaves every file as it was.
    texts.finish_open();
    elements.finish_open();
    masters.finish_open();
    products.finish_open();
}

void TDataBase::switch_to(const char* base_path, void (TDataBase::*make)(const char*))
{
    const bool was_open = open;
    const gstring old_path = path;
    const int elm_current = elements.current;
    const int mst_current = masters.current;
    const int pmg_current = products.current;
    close_files();
    try {
        (this->*make)(base_path);
    } catch (...) {
        // No half-made or half-open database stays behind a failure: the
        // one that was open is opened again as it was, and the failure
        // passes on. Should that fail too, no database is open.
        close_files();
        if (was_open) {
            try {
                open_files(old_path.CStr());
                path = old_path;
                name = last_component(old_path.CStr());
                open = true;
                elements.current = elm_current;
                masters.current = mst_current;
                products.current = pmg_current;
            } catch (...) {
                close_files();
            }
        }
        throw;
    }
    path = base_path;
    name = last_component(base_path);
    open = true;
}

void TDataBase::close_database(QWidget*)
{
    close_files();
}

void TDataBase::file_counts(int kind, int& appended, int& live) const
{
    switch (kind) {
    case 0:
        masters.header_counts(appended, live);
        break;
    case 1:
        products.header_counts(appended, live);
        break;
    case 2:
        texts.header_counts(appended, live);
        break;
    case 3:
        elements.header_counts(appended, live);
        break;
    default:
        break;
    }
}

void TDataBase::pmg_counts(int& n_products, int& n_minerals, int& n_gases) const
{
    products.pmg_kind_counts(n_products, n_minerals, n_gases);
}

void TDataBase::refresh_dialogs()
{
    elements.refresh_elm_dialog();
    masters.refresh_mst_dialog();
    products.refresh_pmg_dialog();
}

void TDataBase::show_dbase_dialog(QWidget* parent)
{
    window_seam().show_dbase_dialog(manager, this, parent);
}

bool is_open_database_file(const char* path)
{
    const TFile* files[4] = { txt_file, element_file, master_file, pmg_file };
    for (const TFile* f : files)
        if (f && f->is_same_file(path))
            return true;
    return false;
}

void refuse_database_file(const char* path)
{
    error_if(is_open_database_file(path), path,
             "This is a file of the open database: choose another file; nothing was written");
}

void save_open_batches()
{
    TFile* files[4] = {txt_file, element_file, master_file, pmg_file};
    for (TFile* f : files)
        if (f)
            f->save_own_batch();
}

void TDataBase::begin_batch()
{
    if (!open)
        return;
    texts.begin_batch();
    elements.begin_batch();
    masters.begin_batch();
    products.begin_batch();
}

void TDataBase::end_batch()
{
    TFile* files[4] = {&texts, &elements, &masters, &products};
    bool failed = false;
    for (TFile* f : files)
        failed = failed || f->batch_failed();
    std::exception_ptr failure;
    if (!failed) {
        try {
            save_open_batches();
        } catch (...) {
            failure = std::current_exception();
            failed = true;
        }
    }
    for (TFile* f : files)
        f->end_batch();
    if (failed) {
        // A record saved in one file may name a text lost in another: all
        // four go back to their last save, and the database is read again
        // from what is on disk.
        gstring base = path;
        for (TFile* f : files)
            f->cut_to_last_save();
        close_files();
        open_database(nullptr, base.CStr());
    }
    if (failure)
        std::rethrow_exception(failure);
}

TBatchWrite::~TBatchWrite()
{
    if (done)
        return;
    try {
        db.end_batch();
    } catch (...) {
        // Already on the way out with an error.
    }
}

void TBatchWrite::finish()
{
    done = true;
    db.end_batch();
}
