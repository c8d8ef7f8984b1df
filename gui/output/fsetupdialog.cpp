/*
 * Builds a modal dialog for output settings and moves values between it and a TFormatState.
 * FSetupDialogData lays out three radio groups, one per value status in the order null, entered
 * and calculated. It also lays out two spin boxes, a check box and three format fields.
 * FSetupDialog keeps the state pointer: SetData stores it and copies every setting into the
 * widgets, and GetData later writes the widgets back through the state's setters in a fixed order,
 * doing nothing if SetData never ran.
 */
#include "fsetupdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "dialogs.h"
#include "format.h"
#include "formatstate.h"
#include "formwidgets.h"

namespace {

// The button is created as a child of parent, so the parent's widget tree deletes it; the text is
// read as Latin-1.
QRadioButton* make_radio(QWidget* parent, const QString& name, const char* text, int x, int y,
                         int w, int h)
{
    QRadioButton* r = new QRadioButton(parent);
    r->setObjectName(name);
    r->setGeometry(x, y, w, h);
    r->setText(QString::fromLatin1(text));
    return r;
}

QLineEdit* make_line_edit(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    QLineEdit* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, h);
    e->setMaxLength(32767);
    return e;
}

QSpinBox* make_spin_box(QWidget* parent, const char* name, int x, int y, int w, int h, int min,
                        int max)
{
    QSpinBox* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setGeometry(x, y, w, h);
    s->setRange(min, max);
    s->setSingleStep(1);
    // With wrapping off, stepping up at the maximum stays there instead of jumping to the minimum.
    s->setWrapping(false);
    // Plain digits, as every number in the windows, whatever the language.
    s->setLocale(QLocale::c());
    return s;
}

} // namespace

FSetupDialogData::FSetupDialogData(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(true);
    resize(550, 420);

    form_label(this, "Label_4", "Real", 20, 20, 100, 20);

    struct GroupPlan
    {
        const char* name;
        const char* title;
        int x;
        int first_radio;
        const char* line_edit;
    };
    // Group g fills groups[g], so the order of these rows is the status index that SetData and
    // GetData loop over.
    static const GroupPlan plans[3] = {
        {"ButtonGroup_2", "Null", 20, 2, "LineEdit_3"},
        {"ButtonGroup_3", "Entered", 180, 6, "LineEdit_4"},
        {"ButtonGroup_4", "Calculated", 340, 10, "LineEdit_5"},
    };
    for (int g = 0; g < 3; ++g) {
        const GroupPlan& p = plans[g];
        QGroupBox* box = new QGroupBox(QString::fromLatin1(p.title), this);
        box->setObjectName(QString::fromLatin1(p.name));
        box->setGeometry(p.x, 50, 150, 130);
        box->setAlignment(Qt::AlignLeft);
        // The radio buttons of one group are exclusive among themselves.
        const auto radio = [&](int k) { return QStringLiteral("RadioButton_%1").arg(p.first_radio + k); };
        ModeGroup& m = groups[g];
        m.default_button = make_radio(box, radio(0), "Default", 10, 20, 100, 20);
        m.blank_button = make_radio(box, radio(1), "Blank", 10, 40, 100, 20);
        m.star_button = make_radio(box, radio(2), "Star", 10, 60, 100, 20);
        // The own-text button has no label; the line edit beside it at x 30 holds its text.
        m.own_button = make_radio(box, radio(3), "", 10, 90, 20, 20);
        m.own_text = make_line_edit(box, p.line_edit, 30, 90, 110, 25);
        m.default_button->setChecked(true);
    }

    form_label(this, "Label_5", "Offset", 20, 200, 60, 20);
    // The lowest values are those the setters accept.
    SpinBox_1 = make_spin_box(this, "SpinBox_1", 80, 200, 60, 25, 0, 1000);
    form_label(this, "Label_6", "Linelen", 160, 200, 80, 20);
    // QSpinBox::setValue clamps into the range, so a stored line length of 40 shows as 80 and
    // GetData writes back 80.
    SpinBox_2 = make_spin_box(this, "SpinBox_2", 250, 200, 50, 25, 80, 255);
    CheckBox_1 = new QCheckBox(QStringLiteral("print valence"), this);
    CheckBox_1->setObjectName(QStringLiteral("CheckBox_1"));
    CheckBox_1->setGeometry(350, 200, 130, 20);
    CheckBox_1->setChecked(true);

    form_label(this, "Label_7", "Stoich", 20, 240, 70, 20);
    LineEdit_6 = make_line_edit(this, "LineEdit_6", 90, 240, 400, 25);
    // Wide enough for its word; the field starts at 110.
    form_label(this, "Label_8", "Comment", 20, 280, 85, 30);
    LineEdit_7 = make_line_edit(this, "LineEdit_7", 90, 280, 400, 25);
    form_label(this, "Label_9", "Reference", 20, 320, 70, 30);
    LineEdit_8 = make_line_edit(this, "LineEdit_8", 90, 320, 400, 25);

    QPushButton* ok = form_button(this, "PushButton_6", "&OK", 40, 370, 100, 30);
    connect(ok, &QPushButton::pressed, this, &QDialog::accept);
    QPushButton* cancel = form_button(this, "PushButton_7", "&Cancel", 370, 370, 100, 30);
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
}

FSetupDialogData::~FSetupDialogData() = default;

FSetupDialog::FSetupDialog(QWidget* parent, const char* name)
    : FSetupDialogData(parent, name), state(nullptr)
{
    setWindowTitle(QStringLiteral("Output Mode Setup Window"));
    // The base layout places these fields at x 90 with width 400; moving them to x 110 with width
    // 380 keeps the right edge at 490 and leaves room for the wider labels.
    for (QLineEdit* e : {LineEdit_6, LineEdit_7, LineEdit_8})
        e->setGeometry(110, e->y(), 380, e->height());
}

FSetupDialog::~FSetupDialog() = default;

void FSetupDialog::SetData(TFormatState* s)
{
    // The pointer is kept but not deleted by this class, so the state must still exist when
    // GetData runs.
    state = s;
    for (int status = 0; status < 3; ++status) {
        ModeGroup& m = groups[status];
        // Any mode other than blank, star or own text, REAL_DEFAULT included, checks Default.
        switch (state->get_real_mode(status)) {
        case REAL_BLANK:
            m.blank_button->setChecked(true);
            break;
        case REAL_STAR:
            m.star_button->setChecked(true);
            break;
        case REAL_OWN_TEXT:
            m.own_button->setChecked(true);
            // Only the own-text mode fills the field; in other modes it keeps its earlier text,
            // and GetData reads it only when its button is checked.
            m.own_text->setText(to_qstring(state->get_real_text(status)));
            break;
        default:
            m.default_button->setChecked(true);
            break;
        }
    }
    SpinBox_1->setValue(state->get_offset());
    SpinBox_2->setValue(state->get_line_len());
    LineEdit_6->setText(to_qstring(state->stoich_format().get_format_string()));
    LineEdit_7->setText(to_qstring(state->comment_format().get_format_string()));
    LineEdit_8->setText(to_qstring(state->reference_format().get_format_string()));
    CheckBox_1->setChecked(state->get_print_valence());
    update();
}

void FSetupDialog::GetData()
{
    // Without an earlier SetData the pointer is null and nothing is written.
    if (!state)
        return;
    for (int status = 0; status < 3; ++status) {
        const ModeGroup& m = groups[status];
        // The first checked button in the order blank, star, own decides; if none of these is
        // checked, the mode is REAL_DEFAULT.
        if (m.blank_button->isChecked()) {
            state->set_real_mode(status, REAL_BLANK);
        } else if (m.star_button->isChecked()) {
            state->set_real_mode(status, REAL_STAR);
        } else if (m.own_button->isChecked()) {
            state->set_real_mode(status, REAL_OWN_TEXT);
            state->set_real_text(status, from_qstring(m.own_text->text()).CStr());
        } else {
            state->set_real_mode(status, REAL_DEFAULT);
        }
    }
    // The numbers themselves: a shown text is in the display language.
    state->set_offset(SpinBox_1->value());
    state->set_line_len(SpinBox_2->value());
    // If a setter throws, the settings before it stay written and those after it are not applied.
    state->stoich_command(from_qstring(LineEdit_6->text()).CStr());
    // The flag picks the list: true sends the comment format, false the reference format.
    state->comref_command(true, from_qstring(LineEdit_7->text()).CStr());
    state->comref_command(false, from_qstring(LineEdit_8->text()).CStr());
    state->set_print_valence(CheckBox_1->isChecked());
}
