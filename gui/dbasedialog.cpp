#include "dbasedialog.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <cstring>

#include "backup.h"
#include "cnum.h"
#include "commandrunner.h"
#include "database.h"
#include "dialogs.h"
#include "keywords.h"
#include "recordeditor.h"
#include "terror.h"
#include "units.h"
#include "veldrix.h"
#include "window_seam.h"
#include "windowplace.h"

namespace {

const char* const MANAGER_CAPTION = "VELDRIX Database Manager: ";

// A backup report lists at most this many skipped records by name, so that
// the box still fits on the screen after a badly broken file.
const int REPORT_NAMES = 30;

// Puts the user's units back however the reading of a backup ends.
class UnitsGuard
{
public:
    UnitsGuard() { global_units.get_units(joules, kilo); }
    ~UnitsGuard() { global_units.set_units(joules, kilo); }
    UnitsGuard(const UnitsGuard&) = delete;
    UnitsGuard& operator=(const UnitsGuard&) = delete;

private:
    bool joules = true;
    bool kilo = true;
};

// Which database is open, to tell whether a failed create or open closed it.
class DatabaseState
{
public:
    explicit DatabaseState(const TDataBase& base)
        : open(base.database_is_open()), path(base.database_path())
    {
    }
    bool changed(const TDataBase& base) const
    {
        return base.database_is_open() != open || base.database_path() != path;
    }

private:
    bool open;
    gstring path;
};

bool ends_with(const char* text, size_t len, const char* tail)
{
    const size_t n = std::strlen(tail);
    return len >= n && std::memcmp(text + len - n, tail, n) == 0;
}

} // namespace

// ---- helpers ------------------------------------------------------------------

gstring database_base_path(const char* file_name)
{
    if (!file_name)
        return gstring();
    const size_t len = std::strlen(file_name);
    const char* slash = std::strrchr(file_name, '/');
    const size_t name_start = slash ? size_t(slash - file_name) + 1 : 0;
    static const char* const extensions[] = {".mst", ".pmg", ".elm", ".jtx"};
    for (const char* ext : extensions) {
        // The extension must follow a file name of its own: "dir/.mst" is
        // no database file of "dir/".
        if (ends_with(file_name, len, ext) && len - std::strlen(ext) > name_start)
            return gstring(file_name, 0, unsigned(len - std::strlen(ext)));
    }
    return gstring(file_name);
}

namespace {

// One skipped record as the report lists it: kind, name, reason.
gstring skip_line(const backup_skip& s)
{
    gstring line;
    if (s.kind >= 0 && s.kind < KEYWORD_COUNT) {
        line += keyword_table[s.kind];
        line += " ";
    }
    line += s.name;
    if (!s.reason.Empty()) {
        line += ": ";
        line += s.reason;
    }
    return line;
}

} // namespace

gstring read_backup_report(const backup_result& result)
{
    const int skipped = int(result.skipped.size());
    const gstring kept =
        result.kept > 0 ? c_format("%d record(s) kept as they were", result.kept) : gstring();
    if (skipped == 0)
        return kept.Empty() ? gstring("File read successfully")
                            : c_format("File read successfully; %s", kept.CStr());
    gstring text("File read; ");
    if (!kept.Empty()) {
        text += kept;
        text += "; ";
    }
    text += c_format("%d record(s) skipped:", skipped);
    for (int k = 0; k < skipped && k < REPORT_NAMES; ++k) {
        text += "\n";
        text += skip_line(result.skipped[size_t(k)]);
    }
    if (skipped > REPORT_NAMES)
        text += c_format("\n... and %d more", skipped - REPORT_NAMES);
    return text;
}

gstring read_backup_skip_list(const backup_result& result)
{
    gstring list;
    for (const backup_skip& s : result.skipped) {
        list += skip_line(s);
        list += "\n";
    }
    return list;
}

void show_database_manager(DBaseDialog*& dialog, TDataBase* base, QWidget* parent)
{
    if (dialog) {
        dialog->UpdateInfo();
        place_on_screen(dialog);
        dialog->show();
        dialog->raise();
        return;
    }
    dialog = new DBaseDialog(base, parent);
    place_on_screen(dialog);
    dialog->show();
}

// ---- the window ---------------------------------------------------------------

DBaseDialog::DBaseDialog(TDataBase* base, QWidget* parent)
    : QMainWindow(parent, Qt::Window), database(base), panel(nullptr)
{
    const system_counts counts = collect_counts();
    panel = new SystemDialog(shown_database_path(*database), counts, this);
    // The menu bar and the status bar take their room from the panel's size.
    setFixedSize(530, 560);
    setCentralWidget(panel);
    setWindowTitle(file_qstring(caption().CStr()));
    CreateMenus();
    statusBar()->show();
}

DBaseDialog::~DBaseDialog() = default;

void DBaseDialog::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void DBaseDialog::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->clear();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New Database"), this, &DBaseDialog::CmNewDatabase);
    file->addAction(QStringLiteral("&Open Database"), this, &DBaseDialog::CmOpenDatabase);
    file->addSeparator();
    file->addAction(QStringLiteral("&Read Backup"), this, &DBaseDialog::CmReadBackup);
    file->addAction(QStringLiteral("&Import Data"), this, &DBaseDialog::CmImportData);
    file->addSeparator();
    file->addAction(QStringLiteral("&Write Backup"), this, &DBaseDialog::CmWriteBackup);
    file->addSeparator();
    QAction* close_action = file->addAction(QStringLiteral("C&lose"), this, &DBaseDialog::CloseWin);
    close_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Database"), this, &DBaseDialog::CmGeneral);
    help->addAction(QStringLiteral("&Index"), this, &DBaseDialog::CmIndex);
    help->addAction(QStringLiteral("&Factors"), this, &DBaseDialog::CmFactors);
}

system_counts DBaseDialog::collect_counts() const
{
    system_counts c;
    database->file_counts(3, c[10], c[11]);
    database->file_counts(0, c[0], c[1]);
    database->file_counts(1, c[2], c[3]);
    database->file_counts(2, c[4], c[5]);
    database->pmg_counts(c[7], c[8], c[9]);
    c[6] = c[1];
    c[12] = c[11];
    return c;
}

gstring DBaseDialog::caption() const
{
    gstring text(MANAGER_CAPTION);
    text += shown_database_name(*database);
    return text;
}

void DBaseDialog::UpdateInfo()
{
    const system_counts counts = collect_counts();
    setWindowTitle(file_qstring(caption().CStr()));
    panel->SetData(shown_database_path(*database), counts);
}

void DBaseDialog::refresh_windows()
{
    database->refresh_dialogs();
    main_window->UpdateInfo();
    UpdateInfo();
}

// ---- commands -----------------------------------------------------------------

void DBaseDialog::CloseWin()
{
    close();
}

void DBaseDialog::CmNewDatabase()
{
    run_command(this, [this] {
        gstring name;
        if (!save_file_dialog(this, name, "Please, type new database file name"))
            return;
        if (!ask_save_record_editors(*database))
            return;
        // A name picked from the file list names one of the four files.
        const gstring base = database_base_path(name.CStr());
        const DatabaseState before(*database);
        bool created = false;
        try {
            created = database->create_database(this, base.CStr());
        } catch (TError&) {
            // The database that was open stays open, unless it could not be
            // opened again: then no window may go on showing it.
            if (before.changed(*database))
                refresh_windows();
            throw;
        }
        // Declining to overwrite leaves every window, open editors included,
        // as it was.
        if (created)
            refresh_windows();
    });
}

void DBaseDialog::CmOpenDatabase()
{
    run_command(this, [this] {
        gstring name;
        if (!open_file_dialog(this, name, "Please, select database file name"))
            return;
        if (!ask_save_record_editors(*database))
            return;
        const gstring base = database_base_path(name.CStr());
        const DatabaseState before(*database);
        bool opened = false;
        try {
            opened = database->open_database(this, base.CStr());
        } catch (TError&) {
            // The database that was open stays open and the editors keep
            // their records, unless it could not be opened again.
            if (before.changed(*database))
                refresh_windows();
            throw;
        }
        // Declining to take back a change leaves every window as it was.
        if (opened)
            refresh_windows();
    });
}

void DBaseDialog::CmReadBackup()
{
    run_command(this, [this] {
        if (!database->database_is_open())
            throw_error("Read Backup", "cannot perfom commands until a valid database has been set");
        gstring name;
        if (!open_file_dialog(this, name, "Please, select backup format file name"))
            return;
        if (!ask_save_record_editors(*database))
            return;
        backup_result result;
        try {
            UnitsGuard units;
            result = read_backup(*database, this, name.CStr());
        } catch (TError&) {
            // The units are back already; the records read before the
            // failure stay in the database, so show their counts. The
            // reader has emptied the edit records: the editors show that.
            database->refresh_dialogs();
            main_window->UpdateInfo();
            UpdateInfo();
            throw;
        }
        database->refresh_dialogs();
        main_window->UpdateInfo();
        UpdateInfo();
        // The whole list of skipped records, which the box itself shortens,
        // can be scrolled and copied in its details.
        if (result.skipped.empty())
            message_box(this, file_box_text(name), read_backup_report(result), 0);
        else
            details_box(this, file_box_text(name), read_backup_report(result),
                        read_backup_skip_list(result));
    });
}

void DBaseDialog::CmWriteBackup()
{
    run_command(this, [this] {
        gstring name;
        if (!save_file_dialog(this, name, "Please, type new backup format file name"))
            return;
        // a database file is refused before the overwrite question, not after it
        refuse_database_file(name.CStr());
        if (file_exists(name.CStr())
            && !ask_yes_no_default_no(this, file_box_text(name), "Output file already exists; Overwrite ?"))
            return;
        write_backup(*database, this, name.CStr());
        message_box(this, file_box_text(name), "File written successfully", 0);
    });
}

void DBaseDialog::CmImportData()
{
    run_command(this, [this] {
        main_window->UpdateInfo();
        UpdateInfo();
    });
}

void DBaseDialog::CmGeneral()
{
    run_command(this, [this] {
        main_window->ShowHelp("database.html");
    });
}

void DBaseDialog::CmIndex()
{
    run_command(this, [this] {
        main_window->ShowHelp("index.html");
    });
}

void DBaseDialog::CmFactors()
{
    run_command(this, [this] {
        main_window->CmGetFactors(this);
    });
}
