#include "scriptedit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "commandrunner.h"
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
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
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
}

bool ScriptEdit::WriteScript()
{
    const bool named_now = path == QLatin1String(NEW_FILE);
    if (named_now) {
        gstring name;
        if (!save_file_dialog(MultiLineEdit_1, name, "Please, insert new script file name"))
            return false;
        path = file_qstring(name.CStr());
    }
    const gstring file = file_gstring(path);
    const QByteArray bytes = MultiLineEdit_1->toPlainText().toLatin1();
    try {
        save_script_text(file.CStr(), std::string(bytes.constData(), size_t(bytes.size())));
    } catch (...) {
        // Unwritten: the next Save asks for a name again.
        if (named_now)
            path = QString::fromLatin1(NEW_FILE);
        throw;
    }
    return true;
}

void ScriptEdit::RunScript()
{
    // A script that was not written stays in the editor and is not run.
    if (run_command(this, [this] { WriteScript(); }))
        accept();
}

void ScriptEdit::SaveScript()
{
    if (run_command(this, [this] { WriteScript(); })) {
        path.clear();
        accept();
    }
}
