#include "scriptedit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "commandrunner.h"
#include "database.h"
#include "dialogs.h"
#include "formwidgets.h"
#include "outputtext.h"

const char* const ScriptEdit::NEW_FILE = "new file";

ScriptEditData::ScriptEditData(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(true);
    resize(670, 330);

    form_label(this, "Label_2", "File:", 30, 20, 40, 30);
    Label_3 = form_label(this, "Label_3", "new file", 80, 20, 540, 30);
    MultiLineEdit_1 = new QPlainTextEdit(this);
    MultiLineEdit_1->setObjectName(QStringLiteral("MultiLineEdit_1"));
    MultiLineEdit_1->setGeometry(30, 60, 610, 180);
    MultiLineEdit_1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A script line is one command: long lines scroll, they do not wrap.
    MultiLineEdit_1->setLineWrapMode(QPlainTextEdit::NoWrap);

    QPushButton* save = form_button(this, "PushButton_1", "&Save", 30, 270, 100, 30);
    connect(save, &QPushButton::clicked, this, &ScriptEditData::SaveScript);
    QPushButton* run = form_button(this, "PushButton_2", "&Run", 280, 270, 100, 30);
    connect(run, &QPushButton::clicked, this, &ScriptEditData::RunScript);
    QPushButton* cancel = form_button(this, "PushButton_3", "&Cancel", 540, 270, 100, 30);
    // Cancel drops the script as asked; only Escape and the close button ask.
    connect(cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

ScriptEditData::~ScriptEditData() = default;

ScriptEdit::ScriptEdit(QWidget* parent, const char* name) : ScriptEditData(parent, name)
{
    setWindowTitle(QStringLiteral("VELDRIX: Script Editor"));
}

ScriptEdit::~ScriptEdit() = default;

void ScriptEdit::ReadScript(const char* file_name)
{
    MultiLineEdit_1->clear();
    if (file_name && *file_name) {
        path = file_qstring(file_name);
        Label_3->setText(path);
        const std::string text = load_script_text(file_name);
        MultiLineEdit_1->setPlainText(QString::fromLatin1(text.data(), int(text.size())));
    } else {
        path = QString::fromLatin1(NEW_FILE);
        Label_3->setText(path);
    }
    loaded = MultiLineEdit_1->toPlainText();
    // Every use starts with the keys in the text: a button that kept the
    // focus from the last use would take typing for a press.
    MultiLineEdit_1->setFocus();
}

ScriptEdit::Written ScriptEdit::WriteScript()
{
    const bool new_script = path == QLatin1String(NEW_FILE);
    gstring file;
    if (!new_script)
        file = file_gstring(path);
    else if (!save_file_dialog(MultiLineEdit_1, file, "Please, insert new script file name"))
        return NOT_NAMED;
    // a database file is refused before the overwrite question, not after it
    refuse_database_file(file.CStr());
    if (new_script && file_exists(file.CStr())
        && !ask_yes_no_default_no(this, file_box_text(file), "Script file already exists; Overwrite ?"))
        return NOT_REPLACED;
    const QByteArray bytes = MultiLineEdit_1->toPlainText().toLatin1();
    save_script_text(file.CStr(), std::string(bytes.constData(), size_t(bytes.size())));
    // Named once written: a new script that was not written asks again.
    path = file_qstring(file.CStr());
    return WRITTEN;
}

bool ScriptEdit::Write()
{
    // A script that was not written, named or not, stays in the editor.
    Written written = NOT_NAMED;
    return run_command(this, [&] { written = WriteScript(); }) && written == WRITTEN;
}

void ScriptEdit::RunScript()
{
    if (Write())
        accept();
}

void ScriptEdit::SaveScript()
{
    if (Write()) {
        path.clear();
        accept();
    }
}

void ScriptEdit::reject()
{
    if (MultiLineEdit_1->toPlainText() != loaded
        && !ask_yes_no_default_no(this, gstring("Question"),
                                  gstring("Script has been changed!\n Close without saving?")))
        return;
    QDialog::reject();
}
