/*
 * Master species editor. LoadRecord copies the master file's edit record into the buffer. The
 * window is always asked for the primary layout, and FillWindow turns it secondary when PS_FLAG is
 * 'S'. StoreRecord reads the window back and writes the record, deriving PS_FLAG from the layout
 * the window holds. The two calculate items both run commands.CalcSum, one with true and one with
 * false.
 */
#include "mstdialog.h"

#include "cnum.h"
#include "dialogs.h"
#include "editwindow.h"
#include "master.h"
#include "veldrix.h"

MstDialog::MstDialog(TMaster* file, QWidget* parent)
    : RecordEditor(kind, parent), kind(*file), file(file)
{
    // The buffer must be loaded first so that CreateWindow sees PS_FLAG and HKF_FLAG.
    LoadRecord();
    CreateWindow(file->current, KIND_PRIMARY);
    SetCaption();
    AddCalculateMenu(true);
    AddHelpMenu("&MasterSp");
}

MstDialog::~MstDialog() = default;

void MstDialog::SetCaption()
{
    gstring caption("VELDRIX: Master Species in DataBase ");
    if (main_window)
        caption += main_window->DataBaseName();
    setWindowTitle(to_qstring(caption));
}

void MstDialog::CmCalcOPV()
{
    commands.CalcSum(true);
}

void MstDialog::CmCalcCHARGE()
{
    commands.CalcSum(false);
}

void MstDialog::CmHelpGeneral()
{
    main_window->ShowHelp(HelpPage());
}

void MstDialog::ShowRecord(int index)
{
    LoadRecord();
    // KIND_PRIMARY is passed in every case. LoadRecord must run first, because FillWindow chooses
    // the secondary layout from the PS_FLAG just loaded.
    window->FillWindow(index == -2 ? file->current : index, KIND_PRIMARY, &buffer);
    // After a refresh the database may be another one.
    SetCaption();
}

void MstDialog::LoadRecord()
{
    const master_rec& r = file->edit_rec;
    buffer.NAME = field_text(r.NAME, NAME_LEN);
    buffer.COMPOSITION = field_text(r.COMPOSITION, FORMULA_LEN);
    buffer.PS_FLAG = r.PS_FLAG;
    buffer.HKF_FLAG = r.HKF_FLAG;
    // All VALUE_COUNT values are copied, not only a subset as in the element editor.
    for (int k = 0; k < VALUE_COUNT; ++k)
        buffer.data[k] = r.values[k];
    buffer.COMMENT = r.COMMENT ? r.COMMENT : "";
    buffer.REFERENCE = r.REFERENCE ? r.REFERENCE : "";
    // Only a secondary species loads its reaction terms. A primary one gets zero terms, so terms
    // from a previously shown record do not linger in the buffer.
    if (r.PS_FLAG == 'S')
        load_terms(r.STOICH, buffer);
    else
        buffer.set_term_count(0);
}

void MstDialog::StoreRecord()
{
    window->ReadWindow();
    master_rec& r = file->edit_rec;
    bounded_copy(r.NAME, NAME_LEN, buffer.NAME.CStr());
    bounded_copy(r.COMPOSITION, FORMULA_LEN, buffer.COMPOSITION.CStr());
    // The flag comes from the layout: any kind ordered below KIND_SECONDARY stores 'P', and the
    // rest store 'S'.
    r.PS_FLAG = window->GetKind() < KIND_SECONDARY ? 'P' : 'S';
    r.HKF_FLAG = buffer.HKF_FLAG;
    for (int k = 0; k < VALUE_COUNT; ++k)
        r.values[k] = buffer.data[k];
    r.set_text(true, buffer.COMMENT.CStr());
    r.set_text(false, buffer.REFERENCE.CStr());
    // A primary master species keeps its stored reaction untouched.
    if (r.PS_FLAG == 'S')
        store_terms(buffer, r.STOICH);
    file->mark_edit_user_units();
}
