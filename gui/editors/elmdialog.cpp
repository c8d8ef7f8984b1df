/*
 * Element editor. LoadRecord copies the element file's edit record into the shared EditData
 * buffer, and the edit window shows that buffer in the element layout. StoreRecord reads the
 * window back into the buffer and then copies it into the edit record.
 */
#include "elmdialog.h"

#include "cnum.h"
#include "dialogs.h"
#include "editwindow.h"
#include "element.h"
#include "keywords.h"
#include "veldrix.h"

namespace {

// The element's own values, and the three the buffer keeps among the data
// values.
const int ELEMENT_IDS[] = {K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0, K_S0, K_CP0};

} // namespace

ElmDialog::ElmDialog(TElement* file, QWidget* parent)
    : RecordEditor(kind, parent), kind(*file), file(file)
{
    // The buffer must be filled before CreateWindow, since the window shows the buffer as it
    // stands.
    LoadRecord();
    CreateWindow(file->current, KIND_ELEMENT);
    SetCaption();
    AddCalculateMenu(false);
    AddHelpMenu("&Elements");
}

ElmDialog::~ElmDialog() = default;

void ElmDialog::SetCaption()
{
    gstring caption("VELDRIX: Elements in DataBase ");
    if (main_window)
        caption += main_window->DataBaseName();
    setWindowTitle(to_qstring(caption));
}

void ElmDialog::CmHelpGeneral()
{
    main_window->ShowHelp(HelpPage());
}

void ElmDialog::ShowRecord(int index)
{
    LoadRecord();
    // An index of -2 stands for the file's current record; any other index is shown as given.
    window->FillWindow(index == -2 ? file->current : index, KIND_ELEMENT, &buffer);
    // After a refresh the database may be another one.
    SetCaption();
}

void ElmDialog::LoadRecord()
{
    const element_rec& r = file->edit_rec;
    buffer.NAME = field_text(r.NAME, NAME_LEN);
    buffer.SYMBOL = field_text(r.SYMBOL, SYMBOL_LEN);
    // Only these six ids are copied, so the buffer's other data values keep whatever they held.
    for (int id : ELEMENT_IDS)
        buffer.value(id) = *r.value(id);
    buffer.COMMENT = r.COMMENT ? r.COMMENT : "";
    buffer.REFERENCE = r.REFERENCE ? r.REFERENCE : "";
}

void ElmDialog::StoreRecord()
{
    // The buffer is read from the fields before anything is written, so a TError raised here
    // leaves the edit record untouched.
    window->ReadWindow();
    element_rec& r = file->edit_rec;
    bounded_copy(r.NAME, NAME_LEN, buffer.NAME.CStr());
    bounded_copy(r.SYMBOL, SYMBOL_LEN, buffer.SYMBOL.CStr());
    for (int id : ELEMENT_IDS)
        *r.value(id) = buffer.value(id);
    // true selects COMMENT and false selects REFERENCE, the same pairing LoadRecord reads.
    r.set_text(true, buffer.COMMENT.CStr());
    r.set_text(false, buffer.REFERENCE.CStr());
    file->mark_edit_user_units();
}
