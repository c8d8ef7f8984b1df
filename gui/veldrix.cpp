#include "veldrix.h"

#include <QCloseEvent>
#include <QMessageBox>

#include "backup.h"
#include "cnum.h"
#include "commandrunner.h"
#include "dbasedialog.h"
#include "dialogs.h"
#include "helpwin.h"
#include "maindialog.h"
#include "output/formatdialog.h"
#include "recordeditor.h"
#include "resources.h"
#include "terror.h"
#include "typeinfo.h"
#include "units.h"
#include "windowplace.h"

TVeldrix* main_window = nullptr;

namespace {
const char* const NO_DATABASE = "Cannot operate until a valid data base has been set";
} // namespace

TVeldrix::TVeldrix() : QMainWindow(nullptr, Qt::Window), panel(nullptr), help(nullptr)
{
    setObjectName(QStringLiteral("VELDRIX v1.1"));
    main_window = this;
    setWindowTitle(QStringLiteral("VELDRIX for Windows v1.1"));
    panel = new MainDialog(&database, this, nullptr);
    // The window keeps the panel's size: it cannot be resized.
    setFixedSize(panel->size());
    setCentralWidget(panel);
    panel->show();
    build_field_table();
}

TVeldrix::~TVeldrix()
{
    // The help window has no parent; it goes with the main window.
    delete help;
    help = nullptr;
    if (main_window == this)
        main_window = nullptr;
}

void TVeldrix::closeEvent(QCloseEvent* event)
{
    // Unsaved edits are offered for saving first; a save that did not
    // happen keeps the program open.
    bool go_on = true;
    run_command(this, [&] { go_on = ask_save_record_editors(database); });
    if (!go_on) {
        event->ignore();
        return;
    }
    database.close_database(this);
    QMainWindow::closeEvent(event);
}

void TVeldrix::CmExit()
{
    close();
}

void TVeldrix::CmSetUnits(QWidget* requester)
{
    run_command(requester ? requester : this,
                [this] { ChangeUnits([] { global_units.edit_units(); }); });
}

bool TVeldrix::ChangeUnits(const std::function<void()>& change)
{
    // The editors save in the units their values were typed in.
    if (!ask_save_record_editors(database))
        return false;
    // Only new units change what the editors show: a cancelled dialog, or
    // a script that keeps the units, leaves their unsaved edits alone.
    const bool joules = global_units.joules;
    const bool kilo = global_units.kilo;
    const auto refresh = [&] {
        if (global_units.joules != joules || global_units.kilo != kilo)
            RefreshDialogs();
    };
    try {
        change();
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
    return true;
}

void TVeldrix::CmGetFactors(QWidget* parent)
{
    const gstring text = c_format("Cal       = %lg    Joules\n"
                                  "R         = %lg  J/K/mol       \n"
                                  "Ln(10)  = %lg \n"
                                  "T0ref    = %lg    K\n",
                                  CALORIE, R_GAS, LN10, T_REF);
    QMessageBox::about(parent, QStringLiteral("Factors and Conversions"), to_qstring(text));
}

void TVeldrix::CmEditMst()
{
    with_open_database("EDIT MASTER", [this] { database.masters.select_and_edit_mst(this); });
}

void TVeldrix::CmEditElm()
{
    with_open_database("EDIT ELEMENT", [this] { database.elements.select_and_edit_elm(this); });
}

void TVeldrix::CmEditPMG()
{
    with_open_database("EDIT NON MASTER", [this] { database.products.select_and_edit_pmg(this); });
}

void TVeldrix::out_command()
{
    with_open_database("OUTPUT", [this] { output.show_format_dialog(this); });
}

void TVeldrix::with_open_database(const char* context, const std::function<void()>& command)
{
    run_command(this, [this, context, &command] {
        error_if(!database.database_is_open(), context, NO_DATABASE);
        command();
    });
}

void TVeldrix::database_command()
{
    run_command(this, [this] { database.show_dbase_dialog(this); });
}

void TVeldrix::RefreshDialogs()
{
    database.refresh_dialogs();
}

void TVeldrix::UpdateInfo()
{
    panel->UpdateInfo();
    // The database manager shows counts too, open or hidden.
    if (database.manager)
        database.manager->UpdateInfo();
    // The output window names the database its commands work on.
    if (FormatDialog* output = findChild<FormatDialog*>(QString(), Qt::FindDirectChildrenOnly))
        output->SetCaption();
}

const char* TVeldrix::GetTitle()
{
    return "VELDRIX for Windows v1.1";
}

const char* shown_database_name(const TDataBase& database)
{
    return database.database_is_open() ? database.database_name().CStr() : "Undefined";
}

const char* shown_database_path(const TDataBase& database)
{
    return database.database_is_open() ? database.database_path().CStr() : "Undefined";
}

const char* TVeldrix::DataBaseName()
{
    return shown_database_name(database);
}

gstring TVeldrix::UnitLabel(int id)
{
    return global_units.unit_label(id);
}

void TVeldrix::WriteBackup(QWidget* parent, const char* file_name)
{
    write_backup(database, parent, file_name);
}

void TVeldrix::ShowHelp(const char* page)
{
    gstring path = file_gstring(resource_path("doc/html"));
    path += "/";
    path += page;
    if (help) {
        // A window hidden with Escape is still remembered: bring it back.
        place_on_screen(help);
        help->show();
        help->raise();
        help->activateWindow();
        help->SetPage(path.CStr());
    } else {
        help = new HelpWin(path.CStr());
    }
}

void TVeldrix::HelpClosed()
{
    help = nullptr;
}

HelpWin* TVeldrix::HelpWindow() const
{
    return help.data();
}

void show_about(QWidget* parent)
{
    QMessageBox::about(parent, QStringLiteral("VELDRIX About"),
                       QStringLiteral("VELDRIX - thermochemical data for geochemical modelling\n"
                                      "Version 1.0\n"
                                      "Compiled: 05 Nov 2001"));
}
