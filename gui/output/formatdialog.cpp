/*
 * Builds the formatted-output window: a fixed panel of labels showing the output settings and one
 * user format, inside a main window whose menus run the output commands. FormatWindowData places
 * the labels from a table, and FormatWindow fills them from a TFormatState. FormatDialog owns the
 * panel and creates its helper dialogs on first use, keeping them for later commands. Each menu
 * command runs its body through run_command, which gets any error the body throws. After a command
 * changes the state, the panel is refreshed through ShowState or ShowFormat. show_output_window
 * creates the window once and shows the same one on later calls.
 */
#include "formatdialog.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <utility>
#include <vector>

#include "commandrunner.h"
#include "database.h"
#include "dialogs.h"
#include "editformat.h"
#include "format.h"
#include "formatstate.h"
#include "formwidgets.h"
#include "fsetupdialog.h"
#include "lineeditdialog.h"
#include "outputtext.h"
#include "scriptedit.h"
#include "selectdialog.h"
#include "terror.h"
#include "veldrix.h"
#include "window_seam.h"
#include "windowplace.h"

namespace {

// Panel size in pixels; the window adds the heights of the menu bar and status bar to it.
const int PANEL_WIDTH = 430;
const int PANEL_HEIGHT = 470;
const char* const SELECT_FORMAT = "Please, select Format name";
const char* const SELECT_SCRIPT = "Please, select a script file";

} // namespace

// ---- the panel ------------------------------------------------------------

FormatWindowData::FormatWindowData(QWidget* parent, const char* name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    resize(PANEL_WIDTH, PANEL_HEIGHT);

    // Caption labels are raised panels; value labels have no frame and are
    // kept (member not null).
    struct Plan
    {
        const char* name;
        const char* text;
        int x, y, w, h;
        bool caption;
        // The member that keeps the label, or null. Label_28 is both a raised caption and kept,
        // because ShowFormat writes the format name into it.
        QLabel* FormatWindowData::*member;
    };
    static const Plan plans[] = {
        {"Label_10", "File name", 20, 20, 100, 30, true, nullptr},
        {"Label_11", "", 140, 30, 270, 20, false, &FormatWindowData::Label_11},
        {"Label_12", "Entered reals", 20, 60, 120, 30, true, nullptr},
        {"Label_30", "DEFAULT", 170, 70, 140, 20, false, &FormatWindowData::Label_30},
        {"Label_14", "Calculated reals", 20, 90, 120, 30, true, nullptr},
        {"Label_31", "DEFAULT", 170, 100, 140, 20, false, &FormatWindowData::Label_31},
        {"Label_16", "Null reals", 20, 120, 120, 30, true, nullptr},
        {"Label_17", "DEFAULT", 170, 130, 140, 20, false, &FormatWindowData::Label_17},
        {"Label_18", "Index offset", 20, 160, 100, 30, true, nullptr},
        {"Label_19", "", 140, 170, 60, 20, false, &FormatWindowData::Label_19},
        {"Label_20", "Line length", 230, 160, 80, 30, true, nullptr},
        {"Label_21", "", 340, 170, 40, 20, false, &FormatWindowData::Label_21},
        {"Label_22", "Stoich", 20, 200, 120, 30, true, nullptr},
        {"Label_23", "", 160, 210, 230, 20, false, &FormatWindowData::Label_23},
        {"Label_24", "Comment", 20, 230, 120, 30, true, nullptr},
        {"Label_25", "", 160, 240, 240, 20, false, &FormatWindowData::Label_25},
        {"Label_26", "Reference", 20, 260, 120, 30, true, nullptr},
        {"Label_27", "", 160, 270, 240, 20, false, &FormatWindowData::Label_27},
        {"Label_28", "Format", 20, 300, 190, 30, true, &FormatWindowData::Label_28},
        {"Label_29", "", 30, 340, 370, 110, false, &FormatWindowData::Label_29},
    };
    // Each row makes one label; this->*p.member stores it in the member the row names, so the
    // Label_19 row sets Label_19.
    for (const Plan& p : plans) {
        QLabel* l = form_label(this, p.name, p.text, p.x, p.y, p.w, p.h,
                               p.caption ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
        l->setLineWidth(1);
        // Record texts are shown as they are, never as rich text.
        l->setTextFormat(Qt::PlainText);
        if (p.member)
            this->*p.member = l;
    }
    Label_29->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A long format text goes on over several lines instead of off the edge.
    Label_29->setWordWrap(true);
}

FormatWindowData::~FormatWindowData() = default;

FormatWindow::FormatWindow(TFormatState* state, QWidget* parent, const char* name)
    : FormatWindowData(parent, name)
{
    // The panel shows the state as soon as it is built.
    ShowState(state);
}

FormatWindow::~FormatWindow() = default;

void FormatWindow::ShowState(TFormatState* state)
{
    Label_11->setText(file_qstring(state->get_out_file().CStr()));
    Label_23->setText(to_qstring(state->stoich_format().get_format_string()));
    Label_25->setText(to_qstring(state->comment_format().get_format_string()));
    Label_27->setText(to_qstring(state->reference_format().get_format_string()));
    Label_19->setText(QString::number(state->get_offset()));
    Label_21->setText(QString::number(state->get_line_len()));
    // Modes 0, 1 and 2 go beside the captions for null, entered and calculated reals.
    Label_17->setText(to_qstring(real_mode_label(*state, 0)));
    Label_30->setText(to_qstring(real_mode_label(*state, 1)));
    Label_31->setText(to_qstring(real_mode_label(*state, 2)));
}

void FormatWindow::ShowFormat(TFormat* format)
{
    Label_28->setText(to_qstring(format->get_name()));
    Label_29->setText(to_qstring(format->get_format_string()));
}

// ---- the window -----------------------------------------------------------

void show_output_window(FormatDialog*& dialog, TFormatState* state, QWidget* parent)
{
    // An existing window has its caption rebuilt so that it shows the current database name, then
    // it is shown and raised.
    if (dialog) {
        dialog->SetCaption();
        place_on_screen(dialog);
        dialog->show();
        dialog->raise();
        return;
    }
    // The pointer is set through the reference, so the caller's variable holds the window for the
    // next call.
    dialog = new FormatDialog(state, parent);
    place_on_screen(dialog);
    dialog->show();
}

FormatDialog::FormatDialog(TFormatState* s, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      state(s),
      panel(nullptr),
      select(nullptr),
      script_editor(nullptr),
      format_editor(nullptr),
      setup(nullptr),
      field_list(nullptr)
{
    // The panel becomes the central widget and is deleted with the window; state is only held.
    panel = new FormatWindow(state, this, nullptr);
    setCentralWidget(panel);
    SetCaption();
    CreateMenus();
    statusBar()->show();
    // The menu bar and the status bar get room of their own, so the last
    // lines of the format text are not hidden behind them.
    setFixedSize(PANEL_WIDTH, PANEL_HEIGHT + menuBar()->sizeHint().height()
                                  + statusBar()->sizeHint().height());
}

FormatDialog::~FormatDialog() = default;

void FormatDialog::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

void FormatDialog::CreateMenus()
{
    struct Entry
    {
        const char* menu; // a new menu starts here; null: the menu before
        const char* text; // null: a separator
        void (FormatDialog::*slot)();
    };
    // Example: the first row opens "Files" with Setup; the null row after it adds a separator to
    // Files, and "Output File" goes into the same menu.
    static const Entry entries[] = {
        {"&Files", "&Setup", &FormatDialog::CmSetup},
        {nullptr, nullptr, nullptr},
        {nullptr, "&Output File", &FormatDialog::CmSelectFile},
        {nullptr, nullptr, nullptr},
        {nullptr, "Write &Backup", &FormatDialog::CmBackup},
        {nullptr, nullptr, nullptr},
        {nullptr, "&Export Data", &FormatDialog::CmExportData},
        {nullptr, nullptr, nullptr},
        {nullptr, "C&lose", &FormatDialog::CloseWin},
        {"F&ormats", "&New", &FormatDialog::CmNewFormat},
        {nullptr, "&Edit", &FormatDialog::CmEditFormat},
        {nullptr, "&View", &FormatDialog::CmShowFormat},
        {nullptr, "&Delete", &FormatDialog::CmDeleteFormat},
        {"&Scripts", "&New Script", &FormatDialog::CmNewScript},
        {nullptr, "&Open Script", &FormatDialog::CmOpenScript},
        {nullptr, "&Run Script", &FormatDialog::CmRunScript},
        {"&Help", "&Output", &FormatDialog::CmHelpGeneral},
        {nullptr, nullptr, nullptr},
        {nullptr, "&Keywords", &FormatDialog::CmHelpKeywords},
        {nullptr, "&Formats", &FormatDialog::CmHelpFormats},
        {nullptr, "&Scripts", &FormatDialog::CmHelpScripts},
        {nullptr, nullptr, nullptr},
        {nullptr, "&Index", &FormatDialog::CmHelpIndex},
        {nullptr, "F&actors", &FormatDialog::CmFactors},
    };
    QMenuBar* bar = menuBar();
    // Clearing first means a second call does not add the menus twice.
    bar->clear();
    QMenu* menu = nullptr;
    // The table must start with a named menu: menu stays null until the first row that names one.
    for (const Entry& e : entries) {
        if (e.menu)
            menu = bar->addMenu(QString::fromLatin1(e.menu));
        if (!e.text) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromLatin1(e.text), this, e.slot);
        // Only Close gets a shortcut, Ctrl+F4.
        if (e.slot == &FormatDialog::CloseWin)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    }
}

void FormatDialog::SetCaption()
{
    gstring caption("VELDRIX: Formatted Output Controls ");
    // Without a main window the caption is the fixed text alone, with its trailing blank.
    if (main_window)
        caption += main_window->DataBaseName();
    setWindowTitle(file_qstring(caption.CStr()));
}

void FormatDialog::CloseWin()
{
    close();
}

SelectDialog* FormatDialog::picker()
{
    // The select dialog is made on first use through window_seam, which fills select, and is
    // reused afterwards.
    if (!select)
        window_seam().make_select_dialog(select, this);
    return select;
}

int FormatDialog::pick_format()
{
    // picker() is called only so that select exists; the pick is -1 when nothing is chosen.
    picker();
    return select_one(select, state->get_format_names(), SELECT_FORMAT, 0);
}

void FormatDialog::show_format_at(int i)
{
    // Positions out of range, including -1 from a cancelled pick, are ignored and the panel keeps
    // what it shows.
    if (i >= 0 && i < state->format_count())
        panel->ShowFormat(state->format_at(i));
}

// ---- formats --------------------------------------------------------------

int FormatDialog::define_format(const gstring& command)
{
    // FORMAT reads an existing format anew in place and keeps what it read
    // before a refusal: here a refused format stays as it was.
    std::vector<std::pair<TFormat*, gstring>> before;
    // Each format's pointer is paired with a copy of its text, so after a failure the text can be
    // compared and parsed again.
    for (int i = 0; i < state->format_count(); ++i)
        before.emplace_back(state->format_at(i), state->format_at(i)->get_format_string());
    try {
        return state->format_command(command.CStr());
    } catch (...) {
        // Only a format whose text now differs is parsed from its saved copy; then the error goes
        // on to the caller.
        for (const auto& f : before)
            if (f.first->get_format_string() != f.second)
                f.first->parse_format_list(f.second.CStr());
        throw;
    }
}

void FormatDialog::edit_format(const char* name, const char* text)
{
    // The editor is made once and kept as a child of this window.
    if (!format_editor)
        format_editor = new EditFormat(this, nullptr);
    format_editor->SetData(name, text);
    // A refused format is shown, and the editor comes back with the text
    // as typed until it is taken or cancelled.
    for (;;) {
        // Cancel ends the command without defining anything, even after earlier refusals.
        if (format_editor->exec() != QDialog::Accepted)
            return;
        const gstring command = format_editor->GetData();
        int i = -1;
        // run_command returns true when the command went through, and i then holds the position
        // define_format returned. On a refusal the loop opens the editor again; SetData is not
        // called, so the fields still hold the typed text.
        if (run_command(this, [&] { i = define_format(command); })) {
            show_format_at(i);
            return;
        }
    }
}

void FormatDialog::CmNewFormat()
{
    run_command(this, [this] { edit_format("new", ""); });
}

void FormatDialog::CmEditFormat()
{
    run_command(this, [this] {
        // With no formats to pick from, Edit acts as New.
        if (state->format_count() == 0) {
            edit_format("new", "");
            return;
        }
        const int i = pick_format();
        if (i < 0)
            return;
        // The name and text are copied before the editor runs, because the command can re-read
        // this format in place.
        const gstring name = state->format_name(i);
        const gstring text = state->format_at(i)->get_format_string();
        edit_format(name.CStr(), text.CStr());
    });
}

void FormatDialog::CmShowFormat()
{
    run_command(this, [this] {
        if (state->format_count() == 0)
            throw_error("Show Format", "List of user-defined formats is empty");
        // A cancelled pick gives -1, which show_format_at ignores.
        show_format_at(pick_format());
    });
}

void FormatDialog::CmDeleteFormat()
{
    run_command(this, [this] {
        if (state->format_count() == 0)
            throw_error("Delete Format", "list of user-defined formats is empty");
        const TCIntArray chosen = select_many(picker(), state->get_format_names(),
                                              "Please, select formats to be deleted");
        delete_chosen_formats(*state, chosen);
        // A temporary blank format replaces what the panel shows, so a format that was just
        // deleted is no longer on view; the panel shows "Format" with an empty text.
        TFormat cleared("Format", "");
        panel->ShowFormat(&cleared);
    });
}

// ---- files ----------------------------------------------------------------

void FormatDialog::CmSelectFile()
{
    run_command(this, [this] {
        gstring name;
        // Cancelling the file dialog leaves the device and the file as they were.
        if (!save_file_dialog(this, name, "Please, enter new file name"))
            return;
        state->set_device(DEV_FILE);
        state->set_out_file(name.CStr());
        panel->ShowState(state);
    });
}

void FormatDialog::CmSetup()
{
    run_command(this, [this] {
        if (!setup)
            setup = new FSetupDialog(this, nullptr);
        // The dialog is loaded from the current state each time, so values from an earlier
        // cancelled run are not shown.
        setup->SetData(state);
        if (setup->exec() != QDialog::Accepted)
            return;
        // The dialog's values are written back only after OK.
        setup->GetData();
        panel->ShowState(state);
    });
}

void FormatDialog::CmBackup()
{
    run_command(this, [this] {
        // The current output file is used; a new name is asked for only when it is empty, and
        // cancelling that ends the command.
        gstring name = state->get_out_file();
        if (name.Empty()
            && !save_file_dialog(this, name, "Please, enter new backup-format file name"))
            return;
        // a database file is refused before the overwrite question, not after it
        refuse_database_file(name.CStr());
        // An existing file is overwritten only on an explicit yes; the question defaults to No.
        if (file_exists(name.CStr())
            && !ask_yes_no_default_no(this, file_box_text(name),
                                      "Output file already exists; Overwrite ?"))
            return;
        main_window->WriteBackup(this, name.CStr());
        message_box(this, file_box_text(name), "File written successfully.", 0);
    });
}

void FormatDialog::CmExportData()
{
    run_command(this, [this] {
        if (state->format_count() == 0)
            throw_error("Export Data", "List of user-defined formats is empty");
        // The type is asked before the format. A cancelled type pick gives -1, and the export goes
        // on with an empty type and no field list. A cancelled format pick ends the command.
        const TCStringArray& types = export_data_types();
        picker();
        const int type = select_one(select, types, "Please, select data type", 0);
        const int f = pick_format();
        if (f < 0)
            return;
        const gstring format_name = state->format_name(f);
        gstring fields;
        if (type >= 0) {
            if (!field_list)
                field_list = new LineEditDialog(this);
            field_list->SetData("");
            if (field_list->exec() != QDialog::Accepted)
                return;
            fields = field_list->GetData();
        }
        const gstring command = export_command_text(type >= 0 ? types[type].CStr() : "",
                                                    format_name.CStr(), fields.CStr());
        gstring name = state->get_out_file();
        if (name.Empty() && !save_file_dialog(this, name, "Please, enter new file name"))
            return;
        // The state is shown once before writing, so the new file name is on view even if
        // write_command throws, and again afterwards for what the command changed.
        state->set_device(DEV_FILE);
        state->set_out_file(name.CStr());
        panel->ShowState(state);
        state->write_command(command.CStr());
        panel->ShowState(state);
        // Looked up again by name: nothing is kept of the format itself.
        show_format_at(state->find_format(format_name.CStr()));
    });
}

// ---- scripts --------------------------------------------------------------

void FormatDialog::run_script_file(const gstring& file_name)
{
    // A script may change the units: the editors save first in the units
    // they were typed in, and show the units in force afterwards.
    const bool ran = main_window->ChangeUnits([&] {
        try {
            // The panel is refreshed on both paths, and the rethrow lets the error reach
            // run_command.
            state->run_script(this, file_name.CStr());
        } catch (...) {
            // What the commands before the failing one set is shown too.
            panel->ShowState(state);
            throw;
        }
        panel->ShowState(state);
    });
    // Success is reported only when ChangeUnits returns true.
    if (ran)
        message_box(this, file_box_text(file_name), "script was executed successfully.", 0);
}

void FormatDialog::run_script_editor()
{
    if (script_editor->exec() != QDialog::Accepted)
        return;
    const QString path = script_editor->GetFileName();
    // Cancel, an empty name or the ScriptEdit::NEW_FILE name leave no file to run.
    if (path.isEmpty() || path == QLatin1String(ScriptEdit::NEW_FILE))
        return;
    run_script_file(file_gstring(path));
}

void FormatDialog::CmRunScript()
{
    run_command(this, [this] {
        gstring name;
        if (!open_file_dialog(this, name, SELECT_SCRIPT))
            return;
        // The existence check follows the dialog, so a typed name of a missing file is refused
        // with that name shown.
        if (!file_exists(name.CStr()))
            throw_error(file_box_text(name).CStr(), "File does not exist");
        run_script_file(name);
    });
}

void FormatDialog::CmNewScript()
{
    run_command(this, [this] {
        if (!script_editor)
            script_editor = new ScriptEdit(this, nullptr);
        // A null name is passed for a new script; Open Script passes the chosen file instead.
        script_editor->ReadScript(nullptr);
        run_script_editor();
    });
}

void FormatDialog::CmOpenScript()
{
    run_command(this, [this] {
        gstring name;
        if (!open_file_dialog(this, name, SELECT_SCRIPT))
            return;
        if (!file_exists(name.CStr()))
            throw_error(file_box_text(name).CStr(), "File does not exist");
        if (!script_editor)
            script_editor = new ScriptEdit(this, nullptr);
        script_editor->ReadScript(name.CStr());
        run_script_editor();
    });
}

// ---- help -----------------------------------------------------------------

void FormatDialog::show_help(const char* page)
{
    // page is captured as a pointer, so it must outlive the call; the help slots pass string
    // literals, which do.
    run_command(this, [page] { main_window->ShowHelp(page); });
}

void FormatDialog::CmHelpGeneral()
{
    show_help("output.html");
}

void FormatDialog::CmHelpKeywords()
{
    show_help("keywords.html");
}

void FormatDialog::CmHelpFormats()
{
    show_help("formats.html");
}

void FormatDialog::CmHelpScripts()
{
    show_help("scripts.html");
}

void FormatDialog::CmHelpIndex()
{
    show_help("index.html");
}

void FormatDialog::CmFactors()
{
    // This window is passed so the factors command works relative to it rather than to the main
    // window.
    run_command(this, [this] { main_window->CmGetFactors(this); });
}
