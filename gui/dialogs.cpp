/*
 * Connects the data core's text and questions to Qt. Plain text crosses between gstring and
 * QString as Latin-1, and file names cross in the local file-name encoding. A ParentScope sets the
 * window that owns the boxes raised through window_seam and puts the previous owner back when it
 * ends, so scopes nest. The seam wrappers open such a scope around each question or box. The show_
 * and run_ functions build the Qt boxes, selection and file dialogs themselves.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

#include "selectdialog.h"

QString to_qstring(const char* text)
{
    // A null pointer gives an empty string; Latin-1 maps each byte to one character.
    return QString::fromLatin1(text ? text : "");
}

QString to_qstring(const gstring& text)
{
    // The length is passed, so exactly Length() bytes are converted.
    return QString::fromLatin1(text.CStr(), int(text.Length()));
}

gstring from_qstring(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // The gstring is built from the NUL-terminated data, so it ends at the first zero byte.
    return gstring(bytes.constData());
}

QString file_qstring(const char* name)
{
    // File names use the local file-name encoding rather than Latin-1, so a name that file_gstring
    // encoded decodes back to the same bytes.
    return QFile::decodeName(name ? name : "");
}

gstring file_gstring(const QString& name)
{
    const QByteArray bytes = QFile::encodeName(name);
    return gstring(bytes.constData());
}

gstring file_box_text(const gstring& name)
{
    // A file name's bytes are decoded as a file name, then stored as Latin-1, which is the
    // encoding to_qstring reads when the box shows the text.
    return from_qstring(file_qstring(name.CStr()));
}

// ---- parent of the boxes raised through the seam -----------------------

namespace {
QWidget* scoped_parent = nullptr;
// A separate flag lets a scope set a null parent on purpose. Such a scope then means no parent,
// rather than falling back to the active window.
bool scoped_parent_set = false;
} // namespace

// The outer pair is saved and the destructor restores it. For example, run_command's scope for a
// window survives the inner scope of a message_box raised inside the command.
ParentScope::ParentScope(QWidget* parent) : previous(scoped_parent), previous_set(scoped_parent_set)
{
    scoped_parent = parent;
    scoped_parent_set = true;
}

ParentScope::~ParentScope()
{
    scoped_parent = previous;
    scoped_parent_set = previous_set;
}

QWidget* dialog_parent()
{
    // While any scope is open, its parent is returned even when it is null.
    if (scoped_parent_set)
        return scoped_parent;
    return QApplication::activeWindow();
}

// ---- through the seam ---------------------------------------------------

bool ask_yes_no(QWidget* parent, const gstring& caption, const gstring& text)
{
    // The scope lasts only for this one seam call.
    ParentScope scope(parent);
    return window_seam().ask_yes_no(caption, text);
}

bool ask_yes_no_default_no(QWidget* parent, const gstring& caption, const gstring& text)
{
    ParentScope scope(parent);
    return window_seam().ask_yes_no_default_no(caption, text);
}

void message_box(QWidget* parent, const gstring& caption, const gstring& text, int kind)
{
    ParentScope scope(parent);
    window_seam().message_box(caption, text, kind);
}

void details_box(QWidget* parent, const gstring& caption, const gstring& text,
                 const gstring& details)
{
    ParentScope scope(parent);
    window_seam().details_box(caption, text, details);
}

TCIntArray select_many(SelectDialog* dialog, const TCStringArray& names, const char* prompt)
{
    return window_seam().select_many(dialog, names, prompt);
}

bool open_file_dialog(QWidget* parent, gstring& name, const char* prompt)
{
    return window_seam().open_file_dialog(parent, name, prompt);
}

bool save_file_dialog(QWidget* parent, gstring& name, const char* prompt)
{
    return window_seam().save_file_dialog(parent, name, prompt);
}

// ---- the real dialogs ---------------------------------------------------

bool show_yes_no_box(QWidget* parent, const gstring& caption, const gstring& text,
                     DefaultAnswer default_answer)
{
    QMessageBox box(QMessageBox::Information, to_qstring(caption), to_qstring(text),
                    QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(default_answer == DefaultAnswer::No ? no : yes);
    // Escape and the close button answer "no": every question is yes/no.
    box.setEscapeButton(no);
    box.exec();
    // Escape and the close button click the no button, so they return false just as No does.
    return box.clickedButton() == yes;
}

void show_message_box(QWidget* parent, const gstring& caption, const gstring& text, int kind)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    // Kind 0, and any kind other than 1 or 2, shows the information icon.
    if (kind == 1)
        icon = QMessageBox::Warning;
    else if (kind == 2)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, to_qstring(caption), to_qstring(text), QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void show_details_box(QWidget* parent, const gstring& caption, const gstring& text,
                      const gstring& details)
{
    QMessageBox box(QMessageBox::Information, to_qstring(caption), to_qstring(text),
                    QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    // The box's details area is read-only text that scrolls; it can be
    // selected with the mouse and the keyboard (Ctrl+A) and copied.
    box.setDetailedText(to_qstring(details));
    // The details area exists only after setDetailedText has been called. If no text edit is
    // found, the box is shown without these settings.
    if (QTextEdit* area = box.findChild<QTextEdit*>()) {
        area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Room for a record's name and reason on one line.
        area->setMinimumWidth(area->fontMetrics().averageCharWidth() * 72);
    }
    box.exec();
}

int run_select_one(SelectDialog* dialog, const TCStringArray& names, const char* prompt,
                   int current)
{
    // A null dialog answers -1, the same as a cancelled selection.
    if (!dialog)
        return -1;
    dialog->SetData(prompt, names, current);
    if (dialog->exec() != QDialog::Accepted)
        return -1;
    return dialog->GetSelected();
}

TCIntArray run_select_many(SelectDialog* dialog, const TCStringArray& names, const char* prompt)
{
    if (!dialog)
        return TCIntArray();
    TCIntArray none;
    // The selection starts with no entries marked.
    dialog->SetDataMulti(prompt, names, none);
    dialog->exec();
    return dialog->GetSelectedList();
}

bool run_file_dialog(QWidget* parent, gstring& name, const char* prompt, bool save)
{
    QFileDialog dlg(parent, save ? QStringLiteral("Save As") : QStringLiteral("Open file"),
                    QStringLiteral("."));
    // The prompt names the dialog; the caption stays the fixed one.
    dlg.setObjectName(to_qstring(prompt));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (save) {
        dlg.setNameFilters(QStringList{QStringLiteral("*"), QStringLiteral("*.txt")});
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // The callers ask before they overwrite a file.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dlg.setNameFilters(QStringList{QStringLiteral("*")});
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    // A name passed in is preselected, which also sets the folder the dialog opens in.
    if (!name.Empty())
        dlg.selectFile(file_qstring(name.CStr()));
    // An accepted dialog with an empty selection counts as cancelled. In that case the name is
    // cleared, as it is on cancel.
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        name = file_gstring(dlg.selectedFiles().constFirst());
        return true;
    }
    name = "";
    return false;
}

bool file_path_exists(const char* path)
{
    // A null path counts as missing; the path is decoded as a file name before the check.
    return path && QFile::exists(file_qstring(path));
}
