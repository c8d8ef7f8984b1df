/*
 * Editor for product species, minerals and gases. The record's own kind field picks both the
 * window layout and the caption, so one editor serves all three. Loading and storing follow the
 * master species editor, except that reaction terms are always loaded and stored. On store, the
 * record takes the kind the window shows.
 */
#include "pmgdialog.h"

#include "cnum.h"
#include "dialogs.h"
#include "editwindow.h"
#include "pmgdata.h"
#include "veldrix.h"

PMGDialog::PMGDialog(TPMGdata* file, QWidget* parent)
    : RecordEditor(kind, parent), kind(*file), file(file)
{
    LoadRecord();
    // The layout kind is taken from the loaded edit record rather than fixed, unlike the element
    // and master editors.
    CreateWindow(file->current, file->edit_rec.kind);
    SetCaption(file->edit_rec.kind);
    AddCalculateMenu(true);
    AddHelpMenu("&ProductSp");
}

PMGDialog::~PMGDialog() = default;

void PMGDialog::SetCaption(int kind)
{
    gstring caption("VELDRIX: ");
    // For example, KIND_GAS gives "VELDRIX: Gases in DataBase " followed by the database name. Any
    // unlisted kind gets "Undefined Species Data Entry", with the name appended directly after it.
    switch (kind) {
    case KIND_PRODUCT:
        caption += "Product (Aqueous/Surface) Species in DataBase ";
        break;
    case KIND_MINERAL:
        caption += "Minerals in DataBase ";
        break;
    case KIND_GAS:
        caption += "Gases in DataBase ";
        break;
    default:
        caption += "Undefined Species Data Entry";
        break;
    }
    if (main_window)
        caption += main_window->DataBaseName();
    setWindowTitle(to_qstring(caption));
}

void PMGDialog::CmCalcOPV()
{
    commands.CalcSum(true);
}

void PMGDialog::CmCalcCHARGE()
{
    commands.CalcSum(false);
}

void PMGDialog::CmHelpGeneral()
{
    main_window->ShowHelp(HelpPage());
}

void PMGDialog::ShowRecord(int index)
{
    LoadRecord();
    // The kind is read again from the record just loaded, so the layout follows the record's kind.
    window->FillWindow(index == -2 ? file->current : index, file->edit_rec.kind, &buffer);
    // The caption is rebuilt because the new record may be of another kind, or may come from
    // another database after a refresh.
    SetCaption(file->edit_rec.kind);
}

void PMGDialog::LoadRecord()
{
    const pmg_rec& r = file->edit_rec;
    buffer.NAME = field_text(r.NAME, NAME_LEN);
    buffer.COMPOSITION = field_text(r.COMPOSITION, FORMULA_LEN);
    // HKF_FLAG goes into the buffer because FillWindow rebuilds the layout when this flag changes.
    buffer.HKF_FLAG = r.HKF_FLAG;
    for (int k = 0; k < VALUE_COUNT; ++k)
        buffer.data[k] = r.values[k];
    buffer.COMMENT = r.COMMENT ? r.COMMENT : "";
    buffer.REFERENCE = r.REFERENCE ? r.REFERENCE : "";
    // Terms are loaded for every kind, with no primary or secondary test as in the master editor.
    load_terms(r.STOICH, buffer);
}

void PMGDialog::StoreRecord()
{
    // ReadWindow may raise TError on a bad term line. Calling it first means the edit record is
    // not partly overwritten.
    window->ReadWindow();
    pmg_rec& r = file->edit_rec;
    // The kind the window shows; the HKF flag stays the record's own.
    r.kind = window->GetKind();
    bounded_copy(r.NAME, NAME_LEN, buffer.NAME.CStr());
    bounded_copy(r.COMPOSITION, FORMULA_LEN, buffer.COMPOSITION.CStr());
    for (int k = 0; k < VALUE_COUNT; ++k)
        r.values[k] = buffer.data[k];
    r.set_text(true, buffer.COMMENT.CStr());
    r.set_text(false, buffer.REFERENCE.CStr());
    // All terms the window read are written back, up to the MAX_STOICH that ReadWindow takes.
    store_terms(buffer, r.STOICH);
    file->mark_edit_user_units();
}
