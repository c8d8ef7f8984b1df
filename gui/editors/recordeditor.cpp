/*
 * Gives the three record editors their shared body: one buffer, the edit window built on it, and a
 * RecordCommands run over the editor's RecordKind with the editor itself as the view. Menu entries
 * and Cm slots pass straight to those commands, and the view calls reach the edit window or the
 * main window. Beside the class sit the copies of a reaction between a stoich_rec and the buffer,
 * and the helpers that make or reshow an editor and ask open editors to save.
 */
#include "recordeditor.h"

#include <QCloseEvent>

#include "cnum.h"
#include "database.h"
#include "editwindow.h"
#include "elmdialog.h"
#include "mstdialog.h"
#include "pmgdialog.h"
#include "veldrix.h"
#include "window_seam.h"
#include "windowplace.h"

// The commands keep a reference to this editor as their view; window stays null until a derived
// editor calls CreateWindow, so every view call that reaches the window needs it built first.
RecordEditor::RecordEditor(RecordKind& kind, QWidget* parent)
    : EditDialog(parent), window(nullptr), commands(kind, *this)
{
}

RecordEditor::~RecordEditor() = default;

void RecordEditor::CreateWindow(int number, int kind)
{
    window = new EditWindow(number, kind, &buffer, this, "EditWindow");
    setCentralWidget(window);
}

void RecordEditor::AddCalculateMenu(bool sums)
{
    std::vector<EditMenuEntry> entries;
    entries.push_back({"&Calculate Thermo", QKeySequence(Qt::Key_F9), [this] { CmCalc(); }});
    // OPV and CHARGE go straight to CalcSum, which does nothing unless the kind shown has a
    // reaction to sum over.
    if (sums) {
        entries.push_back({"Calculate &OPV", QKeySequence(), [this] { commands.CalcSum(true); }});
        entries.push_back(
            {"Calculate &CHARGE", QKeySequence(), [this] { commands.CalcSum(false); }});
    }
    entries.push_back({nullptr, QKeySequence(), nullptr});
    entries.push_back({"C&heck", QKeySequence(), [this] { CmCheck(); }});
    entries.push_back({nullptr, QKeySequence(), nullptr});
    entries.push_back({"&Erase", QKeySequence(), [this] { CmErase(); }});
    AddMenu("&Calculate", entries);
}

void RecordEditor::AddHelpMenu(const char* general_entry)
{
    // HelpPage is asked when the entry is chosen, so each editor opens its own page.
    AddMenu("&Help", {{general_entry, QKeySequence(), [this] { main_window->ShowHelp(HelpPage()); }},
                      {"&Keywords", QKeySequence(), [this] { CmHelpKeywords(); }},
                      {"&Index", QKeySequence(), [this] { CmHelpIndex(); }},
                      {"&Factors", QKeySequence(), [this] { CmFactors(); }}});
}

void RecordEditor::SetModified(bool modified)
{
    window->SetModified(modified);
}

bool RecordEditor::IsModified() const
{
    return window->IsModified();
}

int RecordEditor::shown_kind() const
{
    return window->GetKind();
}

int RecordEditor::shown_number() const
{
    return window->Number();
}

void RecordEditor::update_info()
{
    if (main_window)
        main_window->UpdateInfo();
}

void RecordEditor::refresh_all()
{
    if (main_window)
        main_window->RefreshDialogs();
}

bool RecordEditor::ask_save_others()
{
    // With no main window there is no one else to ask and the deletion may go on; otherwise this
    // editor is excepted, being the one that runs the command.
    return !main_window || ask_save_record_editors(main_window->DataBase(), this);
}

void RecordEditor::closeEvent(QCloseEvent* event)
{
    // When RunCommand returns false the close is ignored whatever go_on holds, just as when the
    // step itself returns false.
    bool go_on = true;
    if (!RunCommand([&] { go_on = commands.AskSaveBeforeClosing(); }))
        go_on = false;
    if (!go_on) {
        event->ignore();
        return;
    }
    EditDialog::closeEvent(event);
}

// ---- commands -----------------------------------------------------------------

void RecordEditor::CmDeleteList()
{
    commands.DeleteList();
}

void RecordEditor::CmSave()
{
    // Save's result is not needed here: a refused save has already shown its warning and left the
    // changed mark set.
    commands.Save();
}

void RecordEditor::CmDelete()
{
    commands.Delete();
}

void RecordEditor::CmShow()
{
    commands.Show();
}

void RecordEditor::CmNew()
{
    commands.New();
}

void RecordEditor::CmCalc()
{
    commands.Calc();
}

void RecordEditor::CmCheck()
{
    commands.Check();
}

void RecordEditor::CmErase()
{
    commands.Erase();
}

void RecordEditor::CmNext()
{
    commands.Next();
}

void RecordEditor::CmPrev()
{
    commands.Prev();
}

void RecordEditor::CmHelpKeywords()
{
    main_window->ShowHelp("keywords.html");
}

void RecordEditor::CmHelpIndex()
{
    main_window->ShowHelp("index.html");
}

void RecordEditor::CmFactors()
{
    main_window->CmGetFactors(this);
}

// ---- the reaction ---------------------------------------------------------------

void load_terms(const stoich_rec& from, EditData& buffer)
{
    buffer.set_term_count(from.count);
    for (int k = 0; k < buffer.STOICH_count; ++k)
        buffer.set_term(k, field_text(from.name[k], NAME_LEN).CStr(), from.coef[k]);
}

void store_terms(const EditData& buffer, stoich_rec& to)
{
    to.count = buffer.STOICH_count;
    // Every slot up to MAX_STOICH is written, so a reaction cut from 4 terms to 2 leaves zero
    // coefficients and empty names in slots 2 and 3, not the old terms.
    for (int k = 0; k < MAX_STOICH; ++k) {
        const bool used = k < buffer.STOICH_count;
        to.coef[k] = used ? buffer.coef[k] : 0.0;
        bounded_copy(to.name[k], NAME_LEN, used ? buffer.species[k] : "");
    }
}

// ---- the editors of the files -------------------------------------------------

bool ask_save_record_editors(TDataBase& base, QWidget* except)
{
    // Editors are asked in the order elements, masters, products; the first false stops the rest
    // from being asked, and an editor not open is passed over.
    TWindowSeam& seam = window_seam();
    return (!base.elements.editor || seam.ask_save_elm_editor(base.elements.editor, except))
           && (!base.masters.editor || seam.ask_save_mst_editor(base.masters.editor, except))
           && (!base.products.editor || seam.ask_save_pmg_editor(base.products.editor, except));
}

bool ask_save_editor(RecordEditor* editor, QWidget* except)
{
    // An editor not open, or the excepted one, counts as a yes without a question.
    return !editor || editor == except || editor->AskSaveChanges();
}

namespace {

// The master and element editors set their caption again; the product
// editor's caption follows the record it shows.
void set_caption(MstDialog* editor)
{
    editor->SetCaption();
}

void set_caption(ElmDialog* editor)
{
    editor->SetCaption();
}

void set_caption(PMGDialog*) {}

template <class Editor, class File>
void show_editor(Editor*& editor, File* file, QWidget* parent, bool show_record)
{
    // The new editor is written back through the reference, so later calls reuse it; a new one
    // gets no ShowRecord or set_caption here.
    if (!editor) {
        editor = new Editor(file, parent);
    } else {
        if (show_record)
            editor->ShowRecord(-2);
        set_caption(editor);
    }
    place_on_screen(editor);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

} // namespace

void show_master_editor(MstDialog*& editor, TMaster* file, QWidget* parent, bool show_record)
{
    show_editor(editor, file, parent, show_record);
}

void show_element_editor(ElmDialog*& editor, TElement* file, QWidget* parent, bool show_record)
{
    show_editor(editor, file, parent, show_record);
}

void show_pmg_editor_window(PMGDialog*& editor, TPMGdata* file, QWidget* parent,
                            bool show_record)
{
    show_editor(editor, file, parent, show_record);
}

void refresh_record_editor(RecordEditor* editor)
{
    // RefreshRecord shows the edit record under the file's current index.
    if (editor)
        editor->RefreshRecord();
}
