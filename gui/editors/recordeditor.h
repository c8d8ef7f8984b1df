// What the master species, element and product species editors share: the
// record buffer and its edit window, the record commands (recordcommands.h)
// over the editor's file, the ask-to-save step before the window closes,
// and the help and factors entries. Each editor adds its menus, its caption
// and the copies between its file's edit record and the buffer.
#ifndef VELDRIX_GUI_RECORDEDITOR_H
#define VELDRIX_GUI_RECORDEDITOR_H

#include "editdata.h"
#include "editdialog.h"
#include "recordcommands.h"

class EditWindow;
class ElmDialog;
class MstDialog;
class PMGDialog;
class TDataBase;
class TElement;
class TMaster;
class TPMGdata;

class RecordEditor : public EditDialog, public RecordView
{
    Q_OBJECT

public:
    ~RecordEditor() override;

    // Shows the file's edit record under index (-2 its current index).
    virtual void ShowRecord(int index) = 0;
    void RefreshRecord() override { ShowRecord(-2); }
    // The ask-to-save step: true when the caller may go on (answered no,
    // the typed values staying on show with their changed mark, or saved);
    // false when a save the user asked for did not happen.
    bool AskSaveChanges() { return commands.AskSaveChanges(); }
    void SetModified(bool modified);
    bool IsModified() const;

    EditWindow* Window() const { return window; }
    EditData& Buffer() { return buffer; }

public Q_SLOTS:
    void CmDeleteList() override;
    void CmSave() override;
    void CmDelete() override;
    void CmShow() override;
    void CmNew() override;
    void CmCalc() override;
    void CmCheck() override;
    void CmErase() override;
    void CmNext() override;
    void CmPrev() override;
    void CmHelpKeywords();
    void CmHelpIndex();
    void CmFactors();

protected:
    RecordEditor(RecordKind& kind, QWidget* parent);

    // Builds the edit window on the buffer (already loaded) for kind.
    void CreateWindow(int number, int kind);
    // The menus every editor adds, around the editor's own entries.
    void AddCalculateMenu(bool sums);
    void AddHelpMenu(const char* general_entry);
    // Opens the editor's own help page.
    virtual const char* HelpPage() const = 0;
    // The window read back into the buffer and the buffer into the edit
    // record.
    virtual void StoreRecord() = 0;

    // Asks to save, then hides the window; answered no, it shows the record
    // as stored first. Stays open when a save the user asked for did not
    // happen.
    void closeEvent(QCloseEvent* event) override;

    // ---- RecordView ----
    void show_record(int index) override { ShowRecord(index); }
    void store_record() override { StoreRecord(); }
    int shown_kind() const override;
    int shown_number() const override;
    bool is_modified() const override { return IsModified(); }
    void set_modified(bool modified) override { SetModified(modified); }
    QWidget* widget() override { return this; }
    void update_info() override;
    void refresh_all() override;
    bool ask_save_others() override;

    EditData buffer;
    EditWindow* window;
    RecordCommands commands;
};

// The reaction between an edit record and the buffer.
void load_terms(const stoich_rec& from, EditData& buffer);
void store_terms(const EditData& buffer, stoich_rec& to);

// Every open record editor with unsaved changes asks to save them (through
// the window seam), except the one given; false as soon as a save the user
// asked for did not happen.
bool ask_save_record_editors(TDataBase& base, QWidget* except = nullptr);
// The same for one editor.
bool ask_save_editor(RecordEditor* editor, QWidget* except);

// The record editors of the files: made with parent on first use (editor
// null) and shown; otherwise shown again, on the edit record when
// show_record (else with what they show), and raised.
void show_master_editor(MstDialog*& editor, TMaster* file, QWidget* parent, bool show_record);
void show_element_editor(ElmDialog*& editor, TElement* file, QWidget* parent, bool show_record);
void show_pmg_editor_window(PMGDialog*& editor, TPMGdata* file, QWidget* parent,
                            bool show_record);
void refresh_record_editor(RecordEditor* editor);

#endif
