#include "database.h"

#include <sys/stat.h>

#include <exception>
#include <string>
#include <vector>

#include "cnum.h"
#include "dbio.h"
#include "terror.h"
#include "window_seam.h"

const char* const STOPPED_CHANGE_TAKEN_BACK_TEXT =
    "The last change to this data base did not end: the program stopped while it wrote. The "
    "change it was writing then was taken back. A save or a deletion is undone whole; a "
    "stopped Read Backup keeps the records it had saved before the stop and loses only those "
    "it had read since its last save.";

const char* const AGREED_CHANGE_TAKEN_BACK_TEXT =
    "The last change to this data base had not ended, and it was taken back, as you agreed. A "
    "save or a deletion is undone whole; a Read Backup keeps the records it had saved and "
    "loses only those it had read since its last save.";

const char* const TAKEN_BACK_BEFORE_FAILURE_TEXT =
    "\nBefore this failure, the program took back the last change to this data base, which "
    "had not ended when the program making it stopped, and removed its journal.";

const char* const AGREED_TAKEN_BACK_BEFORE_FAILURE_TEXT =
    "\nBefore this failure, the program took back the last change to this data base, which "
    "had not ended, and removed its journal.";

namespace {

gstring with_extension(const char* base_path, const char* extension)
{
    gstring s(base_path);
    s += extension;
    return s;
}

gstring last_component(const char* base_path)
{
    return gstring(dbio::name_of(base_path).c_str());
}

gstring refusal(const char* message, const std::string& why)
{
    gstring text(message);
    text += " (";
    text += why.c_str();
    text += ")";
    return text;
}

// The end of a refusal for files that do not lie together: the rule, and
// the way out.
const char* const ONE_FOLDER_ONE_NAME = "the files of a data base must lie in one folder "
                                        "under one name; link or copy all four of them together";

} // namespace

gstring apart_from_store_text(const char* message, const std::string& real,
                              const std::string& store)
{
    return refusal(message, "It lies at " + real + ", not beside the text store " + store +
                                " under the same name: " + ONE_FOLDER_ONE_NAME);
}

gstring no_store_name_text(const char* message, const std::string& real)
{
    return refusal(message, "It lies at " + real + ", which is not named as a text store (" +
                                JOURNAL_EXTENSIONS[0] + "): " + ONE_FOLDER_ONE_NAME);
}

namespace {

// Looks at the names of the database of base_path before the lock, any
// question or any write, and refuses (with the name and why) when they are
// not one database under one name: a name that leads nowhere usable (a
// loop, a missing folder), something that is no file (opening a pipe could
// wait for ever, opening a device act on it), files whose links scatter
// them from the text store, or a file with a second name. The lock and the
// journal follow the text store: files lying elsewhere, or reached by a
// hard link from another name, would be written by two programs at once,
// or changed with no journal beside them. An open also needs all four
// files there.
void check_names(const char* base_path, bool create)
{
    const char* const message = create ? "File creation error." : "File opens error.";
    std::string given[JOURNAL_FILES];
    std::string real[JOURNAL_FILES];
    bool missing_folder = false;
    for (int slot = 0; slot < JOURNAL_FILES; ++slot) {
        given[slot] = std::string(base_path) + JOURNAL_EXTENSIONS[slot];
        int error = 0;
        real[slot] = dbio::real_path(given[slot], error);
        // Without a folder an open finds no file, and says so below.
        if (real[slot].empty() && !create && error == ENOENT)
            missing_folder = true;
        else if (real[slot].empty())
            throw_error(given[slot].c_str(), dbio::with_reason(message, error).CStr());
    }
    if (!create) {
        for (const std::string& name : given)
            if (missing_folder || !file_exists(name.c_str()))
                throw_error(base_path, "required file(s) does/do not exist");
    }

    // The journal's name, from the text store's real one.
    const std::string journal = TJournal::journal_beside(real[0]);
    int error = 0;
    const std::string real_journal = dbio::real_path(journal, error);
    if (real_journal.empty())
        throw_error(journal.c_str(), dbio::with_reason(message, error).CStr());

    for (const std::string& name : given)
        if (int kind = dbio::not_a_file(name.c_str()))
            throw_error(name.c_str(), dbio::with_reason(message, kind).CStr());
    if (int kind = dbio::not_a_file(journal.c_str()))
        throw_error(journal.c_str(), dbio::with_reason(message, kind).CStr());

    // Every file, and the journal, where the text store's name puts it. A
    // text store that is really some other file (another database's element
    // file, say) would be locked, and emptied, in that file's name.
    const std::string& store = real[0];
    const std::string stem = journal.substr(0, journal.size() - 4); // less ".jnl"
    if (store != stem + JOURNAL_EXTENSIONS[0])
        throw_error(given[0].c_str(), no_store_name_text(message, store).CStr());
    for (int slot = 1; slot < JOURNAL_FILES; ++slot)
        if (real[slot] != stem + JOURNAL_EXTENSIONS[slot])
            throw_error(given[slot].c_str(), apart_from_store_text(message, real[slot], store).CStr());
    if (real_journal != journal)
        throw_error(journal.c_str(), apart_from_store_text(message, real_journal, store).CStr());

    // A journal with a second name may be another database's journal, or
    // any file a program holds.
    const std::string* const named[] = {&given[0], &given[1], &given[2], &given[3], &journal};
    for (const std::string* name : named) {
        struct stat st;
        if (::stat(name->c_str(), &st) == 0 && st.st_nlink > 1)
            throw_error(name->c_str(), more_names_text(message, (unsigned long)st.st_nlink).CStr());
    }
}

} // namespace

TDataBase::TDataBase() : path("Undefined"), name("Undefined"), open(false), manager(nullptr)
{
    txt_file = &texts;
    element_file = &elements;
    master_file = &masters;
    pmg_file = &products;
    for (int slot = 0; slot < JOURNAL_FILES; ++slot) {
        journal.attach(slot, &file(slot)->buffer());
        file(slot)->set_owner(this);
    }
}

TFile* TDataBase::file(int slot)
{
    // The order of the journal's files.
    TFile* files[JOURNAL_FILES] = {&texts, &elements, &masters, &products};
    return files[slot];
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
    if (batching) {
        // A batch still open here was abandoned: nothing of it may be
        // saved by the close, and a stop from now on takes it back.
        end_file_batches();
        batching = false;
    }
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

    check_names(base_path, true);
    const std::string journal = TJournal::journal_path(base_path).CStr();
    const bool there = file_exists(jtx.CStr()) || file_exists(pmg.CStr()) ||
                       file_exists(elm.CStr()) || file_exists(mst.CStr());
    // Files another program has open are not offered for overwriting. Each
    // file there must be writable too: refused now, before the question,
    // nothing has been emptied. Held until the files are taken for making,
    // which shares these locks: no other program takes them in between.
    database_lock probe;
    if (there) {
        probe = database_lock::take(base_path, database_lock::mode::look);
        // Files put at the names under a program that is still writing
        // them are not free either: its journal is still here.
        TJournal::check_not_running(journal, base_path);
    }
    // Every change of the new database needs its journal: a folder where
    // none can be made, locked and removed would leave it empty and
    // unchangeable, or with a journal left after its first change.
    TJournal::check_beside(journal, base_path);
    if (there && !ask_yes_no_default_no(mst, "Files with this name already exist.\nDo you want to overwrite them?"))
        return false;
    return switch_to(base_path, database_lock::mode::make).has_value();
}

bool TDataBase::open_database(QWidget*, const char* base_path)
{
    check_names(base_path, false);
    const std::optional<taken_back> taken = switch_to(base_path, database_lock::mode::open);
    if (!taken)
        return false;
    report_open(*taken);
    return true;
}

std::optional<take_back_consent> TDataBase::consent_to_take_back(const char* base_path,
                                                                 const database_lock& lock,
                                                                 database_lock::mode how)
{
    if (lock.locks_kept())
        return take_back_consent::any();
    // Anything but a file at its name is refused by the take-back itself.
    journal_seen seen;
    if (!TJournal::look_at(TJournal::journal_path(base_path).CStr(), seen))
        return take_back_consent::none();
    if (how == database_lock::mode::open && !ask_yes_no_default_no(base_path, UNLOCKED_JOURNAL_QUESTION))
        return std::nullopt;
    return take_back_consent::only(seen);
}

void TDataBase::after_take_back(taken_back what, const std::function<void()>& body)
{
    try {
        body();
    } catch (TError& e) {
        // The take-back is done and its journal gone, failure or not: the
        // user is not left to think the files are as the stop left them.
        if (what == taken_back::stopped_unit)
            e.message += TAKEN_BACK_BEFORE_FAILURE_TEXT;
        else if (what == taken_back::agreed)
            e.message += AGREED_TAKEN_BACK_BEFORE_FAILURE_TEXT;
        throw;
    }
}

TDataBase::taken_back TDataBase::taken(bool recovered, const take_back_consent& consent)
{
    if (!recovered)
        return taken_back::nothing;
    return consent.on_the_users_word() ? taken_back::agreed : taken_back::stopped_unit;
}

void TDataBase::report_open(taken_back what)
{
    if (what != taken_back::nothing)
        message_box(path,
                    what == taken_back::agreed ? AGREED_CHANGE_TAKEN_BACK_TEXT
                                               : STOPPED_CHANGE_TAKEN_BACK_TEXT,
                    0);
    std::vector<gstring> lines;
    auto add = [&](const auto& file) {
        for (const auto& t : file.lost_texts())
            lines.push_back(c_format("%s (%s)", t.name.CStr(),
                                     t.comment ? "comment" : "reference"));
    };
    add(elements);
    add(masters);
    add(products);
    if (lines.empty())
        return;
    gstring text("These records named a comment or reference that the text store does not "
                 "hold, as a stop while writing leaves it. They were opened without that "
                 "text; the rest of each record is as it was stored.");
    text += listed_lines(lines);
    message_box(path, text, 0);
}

TDataBase::taken_back TDataBase::create_files(const char* base_path, const database_lock& by,
                                              const take_back_consent& consent)
{
    // A change that a stopped program left goes back first: emptied without
    // its journal, a file that then fails to be emptied or written would
    // keep half of that change, and open as if whole.
    journal.bind(base_path, by.files());
    const taken_back what = taken(journal.recover_before_making(consent), consent);
    // The four files, and only those locked, are opened before anything
    // else is changed; all four are emptied before any is written. A New
    // Database that fails part way leaves an empty file among them, not a
    // mixture of old records and new files that would open as a database.
    after_take_back(what, [&] {
        for (int slot = 0; slot < JOURNAL_FILES; ++slot)
            file(slot)->open_to_make(with_extension(base_path, JOURNAL_EXTENSIONS[slot]).CStr(),
                                     &by.files()[slot]);
        for (int slot = 0; slot < JOURNAL_FILES; ++slot)
            file(slot)->empty_file();
        for (int slot = 0; slot < JOURNAL_FILES; ++slot)
            file(slot)->write_new_header();
    });
    return what;
}

void TDataBase::load_files(const char* base_path, const dbio::file_id* ids)
{
    auto load = [&](int slot) {
        if (ids)
            file(slot)->open_file(with_extension(base_path, JOURNAL_EXTENSIONS[slot]).CStr(),
                                  &ids[slot]);
        else
            file(slot)->reload();
    };
    // The record files fetch texts while they load their indexes: the text
    // store is opened first and read in one piece meanwhile.
    load(0);
    texts.begin_bulk_read();
    try {
        for (int slot = 1; slot < JOURNAL_FILES; ++slot)
            load(slot);
    } catch (...) {
        texts.end_bulk_read();
        throw;
    }
    texts.end_bulk_read();
    // Nothing is written before all four files have opened: an open that
    // fails on one leaves every file as it was.
    finish_opening();
}

TDataBase::taken_back TDataBase::open_files(const char* base_path, const database_lock& by,
                                            const take_back_consent& consent)
{
    // A unit of change that a stopped program left is taken back first.
    journal.bind(base_path, by.files());
    const taken_back what = taken(journal.recover(consent), consent);
    // Only the files locked are opened: one put at a name since is not.
    after_take_back(what, [&] { load_files(base_path, by.files()); });
    return what;
}

void TDataBase::finish_opening()
{
    bool needed = false;
    for (int slot = 0; slot < JOURNAL_FILES; ++slot)
        needed = needed || file(slot)->opened_after_stop();
    needed = needed || !elements.lost_texts().empty() || !masters.lost_texts().empty() ||
             !products.lost_texts().empty();
    if (!needed)
        return;
    begin_file_batches(false);
    try {
        for (int slot = 0; slot < JOURNAL_FILES; ++slot)
            file(slot)->finish_open();
        elements.drop_lost_texts();
        masters.drop_lost_texts();
        products.drop_lost_texts();
        save_unit();
    } catch (...) {
        end_file_batches();
        // The open fails; no file is left half changed.
        journal.rollback();
        throw;
    }
    end_file_batches();
}

void TDataBase::begin_file_batches(bool keep_progress)
{
    for (int slot = 0; slot < JOURNAL_FILES; ++slot)
        file(slot)->begin_batch(keep_progress);
    journal.begin();
}

void TDataBase::end_file_batches()
{
    for (int slot = 0; slot < JOURNAL_FILES; ++slot)
        file(slot)->end_batch();
}

void TDataBase::open_again(const gstring& base, const int kept[3])
{
    try {
        // Nothing the user agreed to take back at the open that failed
        // stands for this one: where no lock tells, no journal is taken.
        open_files(base.CStr(), lock, take_back_consent::unasked(lock.locks_kept()));
    } catch (...) {
        close_files();
        lock.release();
        throw;
    }
    path = base;
    name = last_component(base.CStr());
    open = true;
    restore_currents(kept);
}

void TDataBase::restore_currents(const int kept[3])
{
    elements.current = kept[0];
    masters.current = kept[1];
    products.current = kept[2];
}

std::optional<TDataBase::taken_back> TDataBase::switch_to(const char* base_path,
                                                          database_lock::mode how)
{
    // Refused before anything closes: the database that is open stays open.
    database_lock next = database_lock::take(base_path, how);
    const std::optional<take_back_consent> consent = consent_to_take_back(base_path, next, how);
    if (!consent)
        return std::nullopt;
    const bool was_open = open;
    const gstring old_path = path;
    const int kept[3] = {elements.current, masters.current, products.current};
    close_files();
    taken_back what = taken_back::nothing;
    try {
        what = how == database_lock::mode::make ? create_files(base_path, next, *consent)
                                                : open_files(base_path, next, *consent);
    } catch (...) {
        // No half-made or half-open database stays behind a failure: the
        // one that was open is opened again as it was, and the failure
        // passes on. Should that fail too, no database is open. A New
        // Database leaves none of the files it made.
        close_files();
        next.remove_made();
        if (was_open) {
            try {
                open_again(old_path, kept);
            } catch (...) {
                // no database is open
            }
        }
        throw;
    }
    path = base_path;
    name = last_component(base_path);
    open = true;
    // The files made are the database's now, not to be removed.
    next.keep_made();
    lock = next;
    return what;
}

void TDataBase::close_database(QWidget*)
{
    close_files();
    lock.release();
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

namespace {

bool same_node(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether path names the journal of the open database. It is there only
// while a change is written, so it is told by its folder and its name.
bool names_open_journal(const char* path)
{
    if (!txt_file || !txt_file->is_opened())
        return false;
    // Named when the database was opened: links changed since do not move it.
    const auto* db = dynamic_cast<const TDataBase*>(txt_file->batch_owner_of());
    if (!db)
        return false;
    const std::string& journal = db->journal_file();
    const std::string p(path);
    return (dbio::name_of(p) == dbio::name_of(journal) &&
            same_node(dbio::folder_of(p), dbio::folder_of(journal))) ||
           same_node(p, journal);
}

} // namespace

bool is_open_database_file(const char* path)
{
    const TFile* files[4] = { txt_file, element_file, master_file, pmg_file };
    for (const TFile* f : files)
        if (f && f->is_same_file(path))
            return true;
    return names_open_journal(path);
}

void refuse_database_file(const char* path)
{
    error_if(is_open_database_file(path), path,
             "This is a file of the open database: choose another file; nothing was written");
}

void TDataBase::save_unit()
{
    for (int slot = 0; slot < JOURNAL_FILES; ++slot)
        file(slot)->save_own_batch();
    // Every change is in the files: now the unit takes effect.
    if (int error = journal.commit()) {
        failed_commit = true;
        throw_error(journal.file().c_str(),
                    dbio::with_reason("record write error", error).CStr());
    }
}

void TDataBase::save_batches()
{
    save_unit();
    journal.begin();
}

void TDataBase::begin_batch(bool keep_progress)
{
    if (!open || batching)
        return;
    batching = true;
    failed_commit = false;
    currents[0] = elements.current;
    currents[1] = masters.current;
    currents[2] = products.current;
    begin_file_batches(keep_progress);
}

bool TDataBase::begin_unit()
{
    if (!open || batching)
        return false;
    begin_batch(false);
    return true;
}

void TDataBase::end_batch(bool keep)
{
    if (!batching)
        return;
    bool failed = failed_commit;
    bool wrote = journal.changed();
    for (int slot = 0; slot < JOURNAL_FILES; ++slot) {
        failed = failed || file(slot)->batch_failed();
        wrote = wrote || file(slot)->wrote_in_batch();
    }
    std::exception_ptr failure;
    if (keep && !failed) {
        try {
            save_unit();
        } catch (...) {
            failure = std::current_exception();
            failed = true;
        }
    }
    end_file_batches();
    batching = false;
    if (failed || !keep) {
        if (wrote)
            take_back();
        else
            journal.rollback(); // nothing reached a file: only the buffers go
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TDataBase::take_back()
{
    try {
        journal.rollback();
        // Memory follows the disk again: the indexes are read anew,
        // through the files as they are open (their names may lead
        // elsewhere by now), and the edit records keep what they held.
        load_files(path.CStr(), nullptr);
    } catch (...) {
        // Should the rollback fail, the journal stays: the next open puts
        // the files back.
        close_files();
        lock.release();
        throw;
    }
    restore_currents(currents);
}

TBatchWrite::~TBatchWrite()
{
    if (done)
        return;
    try {
        db.end_batch(true);
    } catch (...) {
        // Already on the way out with an error.
    }
}

void TBatchWrite::finish()
{
    done = true;
    db.end_batch(true);
}

