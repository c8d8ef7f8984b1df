// The main window: owner of the database and the output settings, home of
// the command panel, and the hub the other windows call.
#ifndef VELDRIX_GUI_VELDRIX_H
#define VELDRIX_GUI_VELDRIX_H

#include <functional>

#include <QMainWindow>
#include <QPointer>

#include "database.h"
#include "formatstate.h"
#include "gstring.h"

class QCloseEvent;
class HelpWin;
class MainDialog;

// The database's name and base path as the windows show them: "Undefined"
// whenever no database is open, as at start, also after an open that
// failed and left none open.
const char* shown_database_name(const TDataBase& database);
const char* shown_database_path(const TDataBase& database);

class TVeldrix : public QMainWindow
{
    Q_OBJECT

public:
    TVeldrix();
    ~TVeldrix() override;

    // The counts and the database name in the panel and the database
    // manager; the database name in the output window's caption.
    void UpdateInfo();
    // Every open record editor shows its (emptied) edit record again.
    void RefreshDialogs();
    // Runs change, which may change the units (the units dialog, a script).
    // First every record editor with unsaved changes asks to save them, as
    // they save in the units their values were typed in: false, and change
    // not run, when a save the user asked for did not happen. Afterwards,
    // also when change failed, new units are refreshed into the editors.
    bool ChangeUnits(const std::function<void()>& change);

    static const char* GetTitle();
    const char* DataBaseName();
    gstring UnitLabel(int id);
    // The whole open database as backup text into the file.
    void WriteBackup(QWidget* parent, const char* file_name);

    // Opens a page of doc/html (under the current folder, else where the
    // program was built or installed; resources.h) in the one help window;
    // the page may carry "#" and an anchor.
    void ShowHelp(const char* page);
    // Called by the help window when it is closed.
    void HelpClosed();
    HelpWin* HelpWindow() const;

    TDataBase& DataBase() { return database; }
    TFormatState& FormatState() { return output; }
    MainDialog* Panel() const { return panel; }

public Q_SLOTS:
    void CmExit();
    void CmSetUnits(QWidget* requester);
    void CmGetFactors(QWidget* parent);
    void CmEditMst();
    void CmEditElm();
    void CmEditPMG();
    void out_command();
    void database_command();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TDataBase database;
    TFormatState output;
    MainDialog* panel;
    // Guarded: the help window has no parent and goes away on its own.
    QPointer<HelpWin> help;

    // Runs a command that needs an open database; refused otherwise. The
    // errors are shown captioned with their context.
    void with_open_database(const char* context, const std::function<void()>& command);
};

// The one main window.
extern TVeldrix* main_window;

// The About box.
void show_about(QWidget* parent);

#endif
