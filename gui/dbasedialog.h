// The database manager: creates and opens databases, reads backup text
// into the open one and writes it out, and shows the record counts.
#ifndef VELDRIX_GUI_DBASEDIALOG_H
#define VELDRIX_GUI_DBASEDIALOG_H

#include <QMainWindow>

#include "gstring.h"
#include "systemdialog.h"

class QCloseEvent;
class TDataBase;

class DBaseDialog : public QMainWindow
{
    Q_OBJECT

public:
    // Built hidden; the database object creates it on first use.
    DBaseDialog(TDataBase* base, QWidget* parent);
    ~DBaseDialog() override;

    // Collects the counts afresh and shows them with the caption and path.
    void UpdateInfo();

    SystemDialog* Panel() const { return panel; }

protected:
    // Closing only hides the window: the database object keeps it.
    void closeEvent(QCloseEvent* event) override;

public Q_SLOTS:
    void CloseWin();
    void CmNewDatabase();
    void CmOpenDatabase();
    void CmReadBackup();
    void CmWriteBackup();
    void CmImportData();
    void CmGeneral();
    void CmIndex();
    void CmFactors();

private:
    TDataBase* database;
    SystemDialog* panel;

    void CreateMenus();
    system_counts collect_counts() const;
    gstring caption() const;
    // The editors, the command panel and this window show the database
    // as it now is.
    void refresh_windows();
};

// The base path of the database one of whose files was chosen: the file's
// own extension (".mst", ".pmg", ".elm" or ".jtx") is removed from the
// file-name part; any other name is the base path itself.
gstring database_base_path(const char* file_name);

// The text of the box after a backup was read: the skipped records, by
// kind, name and reason, when there were any.
struct backup_result;
gstring read_backup_report(const backup_result& result);
// Every skipped record, one a line, for the details of that box.
gstring read_backup_skip_list(const backup_result& result);

// Opens the manager of base: made on first use (dialog null) with parent,
// otherwise refreshed; then shown and raised.
void show_database_manager(DBaseDialog*& dialog, TDataBase* base, QWidget* parent);

#endif
