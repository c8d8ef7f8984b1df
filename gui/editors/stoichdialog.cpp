/*
 * Implements the reaction term dialog. The constructor lays out the name and coefficient fields at
 * fixed positions, moved right when the label texts need more room, and loads the first term
 * through SetData. The user types a name or picks one with MstList, through the window seam's
 * chooser over the master file's names. accept refuses a coefficient that does not parse; GetData
 * then checks the name against the master file and builds the list line with stoich_line, keeping
 * it in the dialog's own buffer. FLineEdit limits the coefficient field to number keys.
 */
#include "stoichdialog.h"

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "dialogs.h"
#include "editdata.h"
#include "fieldedit.h"
#include "master.h"
#include "resources.h"
#include "selectdialog.h"
#include "terror.h"
#include "window_seam.h"

namespace {

const char* const CAPTION = "VELDRIX: Reaction Stoichiometry";

// The width a label needs for text on one line.
int text_width(const QFontMetrics& metrics, const char* text)
{
    // The 2000-pixel-wide rectangle keeps the text on one line, so the width returned is its
    // single-line width.
    return metrics.boundingRect(QRect(0, 0, 2000, 20), Qt::AlignLeft | Qt::AlignVCenter,
                                QString::fromLatin1(text))
        .width();
}

} // namespace

FLineEdit::~FLineEdit() = default;

void FLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Keys that fail is_number_field_key never reach QLineEdit, so they change nothing.
    if (is_number_field_key(event))
        QLineEdit::keyPressEvent(event);
}

StoichDialog::StoichDialog(const char* term, QWidget* parent, const char* object_name)
    : QDialog(parent), picker(nullptr)
{
    setObjectName(QString::fromLatin1(object_name));
    setModal(true);

    // The labels are 150 pixels wide unless their texts (and a small gap
    // before the fields) need more in this font; then the fields, the
    // picture button and the dialog move or widen by the difference, so no
    // label is cut.
    const char* const name_text = "Master Species Name";
    const char* const coefficient_text = "Stoichiometric Coefficients";
    int label_width = 150;
    for (const char* text : {name_text, coefficient_text})
        label_width = std::max(label_width, text_width(fontMetrics(), text) + 6);
    // Example: if a label needs 170 pixels plus the 6-pixel gap, label_width is 176 and shift is
    // 26, so the fields start at 196, the button at 356, and the dialog is 406 wide.
    const int shift = label_width - 150;

    name_field = new QLineEdit(this);
    name_field->setObjectName(QStringLiteral("LineEdit_1"));
    name_field->setGeometry(170 + shift, 20, 160, 30);
    // A record name holds NAME_LEN characters; so does a term's name.
    name_field->setMaxLength(NAME_LEN);

    QPushButton* pick = new QPushButton(this);
    pick->setObjectName(QStringLiteral("PushButton_1"));
    pick->setGeometry(330 + shift, 20, 30, 30);
    pick->setIcon(resource_icon("bmp/filesaveas.png", QStyle::SP_FileDialogListView));
    // Not auto-default, so Return in a field does not press the picture button.
    pick->setAutoDefault(false);
    connect(pick, &QPushButton::clicked, this, &StoichDialog::MstList);

    coefficient_field = new FLineEdit(this);
    coefficient_field->setObjectName(QStringLiteral("LineEdit_2"));
    coefficient_field->setGeometry(170 + shift, 60, 160, 30);
    coefficient_field->setText(QStringLiteral("+1"));
    // The exact form of a coefficient can need 17 digits with sign, point
    // and exponent.
    coefficient_field->setMaxLength(COEFFICIENT_TEXT_LENGTH);

    QPushButton* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("PushButton_2"));
    ok->setGeometry(30, 110, 100, 30);
    connect(ok, &QPushButton::clicked, this, &StoichDialog::accept);
    QPushButton* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("PushButton_3"));
    // OK and Cancel keep their positions whatever the shift.
    cancel->setGeometry(240, 110, 100, 30);
    connect(cancel, &QPushButton::clicked, this, &StoichDialog::reject);

    QLabel* name_label = new QLabel(QString::fromLatin1(name_text), this);
    name_label->setObjectName(QStringLiteral("Label_1"));
    name_label->setGeometry(20, 20, label_width, 20);
    QLabel* coefficient_label = new QLabel(QString::fromLatin1(coefficient_text), this);
    coefficient_label->setObjectName(QStringLiteral("Label_2"));
    coefficient_label->setGeometry(20, 60, label_width, 20);

    resize(380 + shift, 160);
    // SetData also puts the focus on the name field.
    SetData(term);
    setWindowTitle(QString::fromLatin1(CAPTION));
}

StoichDialog::~StoichDialog() = default;

void StoichDialog::SetData(const char* term)
{
    // A null term and an empty one both count as a new term.
    if (!term || !*term) {
        name_field->setText(QString());
        coefficient_field->setText(QStringLiteral("+1"));
    } else {
        name_field->setText(to_qstring(term_name_part(term)));
        coefficient_field->setText(to_qstring(term_coefficient_part(term)));
    }
    // The dialog opens on the name, wherever the focus was left last time.
    name_field->setFocus();
    update();
}

const char* StoichDialog::GetData()
{
    // The typed text is cut to its name part before the look-up.
    const gstring name = term_name_part(from_qstring(name_field->text()).CStr());
    // Without an open master file every name counts as unknown and throws.
    if (!master_file || master_file->find_mst_record(name.CStr()) < 0)
        throw_error(name.CStr(), "No Master Species name");
    double c = 0.0;
    const gstring text = from_qstring(coefficient_field->text());
    // The coefficient is parsed again because GetData can be called without accept having run.
    if (!parse_number(text.CStr(), c))
        throw_error(CAPTION, "The stoichiometric coefficient must be a number");
    const gstring line = stoich_line(name.CStr(), c);
    // result owns the bytes; the returned pointer is valid only until the next GetData.
    result = QByteArray(line.CStr(), int(line.Length()));
    return result.constData();
}

double StoichDialog::ReadReal(QLineEdit* field)
{
    double c = 0.0;
    // Text that is no number gives 0.0, which cannot be told apart from a typed 0.
    if (!parse_number(from_qstring(field->text()).CStr(), c))
        return 0.0;
    return c;
}

void StoichDialog::accept()
{
    double c = 0.0;
    if (!parse_number(from_qstring(coefficient_field->text()).CStr(), c)) {
        message_box(this, CAPTION, "The stoichiometric coefficient must be a number", 0);
        coefficient_field->setFocus();
        // The bad text is selected so the next typing replaces it.
        coefficient_field->selectAll();
        return;
    }
    QDialog::accept();
}

void StoichDialog::MstList()
{
    if (!master_file)
        return;
    ParentScope scope(this);
    // The picker is made once, with this dialog as parent, and reused later.
    window_seam().make_select_dialog(picker, this);
    // The chooser always starts at row 0, not at the name already typed.
    const int chosen = window_seam().select_one(picker, master_file->names,
                                                "Please, Select Master Species name", 0);
    // Cancel (-1) or an out-of-range row leaves the name field as it was.
    if (chosen >= 0 && chosen < master_file->names.Count())
        name_field->setText(to_qstring(master_file->names[chosen]));
}
