/*
 * Shows one EditData buffer as widgets inside an EditDialog. The constructor builds the first row
 * (record number and NAME), which never changes, and then FillWindow lays out the rest through
 * InitWindow. InitWindow deletes the previous kind-dependent widgets and rebuilds them from
 * plan_layout, keeping each value field at its value position. FillWindow copies the buffer into
 * the widgets and clears the changed flag; ReadWindow checks every text before it writes the
 * buffer back, so a refused text leaves the buffer as it was. The term buttons edit the list
 * through one StoichDialog that the window owns, and they mark the window changed.
 */
#include "editwindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "cnum.h"
#include "commandrunner.h"
#include "dialogs.h"
#include "editdialog.h"
#include "fieldedit.h"
#include "stoichdialog.h"
#include "typeinfo.h"

namespace {

const char* const TERM_CAPTION = "VELDRIX: Reaction Stoichiometry";

// Converts a plan rectangle into the toolkit's rectangle.
QRect rect_of(const PlanRect& r)
{
    return QRect(r.x, r.y, r.w, r.h);
}

// A line too long for the list (a long name) shows whole as its tip.
void add_term_line(QListWidget* list, const QString& line)
{
    // Created with the list as parent, which takes ownership of the item.
    QListWidgetItem* item = new QListWidgetItem(line, list);
    item->setToolTip(line);
}

const TypeInfo& row_info(int row)
{
    // Needs field_table to hold the row; the constructor builds the table when it is short.
    return *field_table[row];
}

QString keyword_of(int row)
{
    return to_qstring(row_info(row).keyword);
}

QString description_of(int row)
{
    return to_qstring(row_info(row).description);
}

} // namespace

// kind starts at -1, which no layout has, so the first InitWindow always builds.
EditWindow::EditWindow(int number_, int kind_, EditData* buffer_, EditDialog* owner_,
                       const char* object_name)
    : QWidget(owner_), owner(owner_), term_dialog(nullptr), buffer(buffer_), kind(-1),
      layout_hkf('N'), number(number_), changed(false), number_label(nullptr),
      name_edit(nullptr), composition_edit(nullptr), symbol_edit(nullptr),
      values(VALUE_FIELD_COUNT, nullptr), comment_edit(nullptr), reference_edit(nullptr),
      stoich_list(nullptr), stoich_buttons{nullptr, nullptr, nullptr}
{
    setObjectName(QString::fromLatin1(object_name));
    // Labels and tool tips come from the field table; the main window
    // builds it, but an editor may come first (in a test).
    if (field_table.Count() < FIELD_COUNT)
        build_field_table();
    // The term dialog lives as long as the window; the destructor deletes it.
    term_dialog = new StoichDialog("", owner, "Edit stoich");

    QLabel* rec = new QLabel(QStringLiteral("Rec #"), this);
    rec->setGeometry(rect_of(REC_LABEL_RECT));
    number_label = new QLabel(this);
    number_label->setGeometry(rect_of(REC_NUMBER_RECT));
    number_label->setNum(number);
    QLabel* name_label = new QLabel(keyword_of(ROW_NAME), this);
    name_label->setGeometry(rect_of(NAME_LABEL_RECT));
    name_edit = new SLineEdit(name_label, this, "LineEdit_1");
    name_edit->setGeometry(rect_of(NAME_EDIT_RECT));
    // A placeholder until FillWindow puts in the record's name.
    name_edit->setText(QStringLiteral("---"));
    // Record names hold NAME_LEN characters.
    name_edit->setMaxLength(NAME_TEXT_LENGTH);
    name_edit->setToolTip(description_of(ROW_NAME));

    FillWindow(number_, kind_, buffer_);
}

EditWindow::~EditWindow()
{
    delete term_dialog;
}

RecLineEdit* EditWindow::ValueEdit(int id) const
{
    // Null for an id without a value position, and for a field the current layout hides.
    const int position = value_position(id);
    return position < 0 ? nullptr : values[size_t(position)];
}

void EditWindow::InitWindow(int, int new_kind)
{
    const char hkf = buffer ? buffer->HKF_FLAG : 'N';
    // Only a new kind or a changed HKF_FLAG in the buffer rebuilds; refilling with the same layout
    // keeps the existing widgets.
    if (new_kind == kind && hkf == layout_hkf)
        return;
    // Planned before anything changes, so a refused kind raises TError while the old kind and
    // widgets are still in place.
    const LayoutPlan plan = plan_layout(new_kind, hkf);
    kind = new_kind;
    layout_hkf = hkf;
    DeleteOld();

    auto add_label = [this](int row, const PlanRect& r) {
        QLabel* label = new QLabel(keyword_of(row), this);
        label->setGeometry(rect_of(r));
        // Widgets added to an already visible window must be shown explicitly.
        label->show();
        // Kept in labels so that DeleteOld removes them with the next layout.
        labels.push_back(label);
        return label;
    };
    auto add_line = [this, &add_label](int row, const PlanRect& label_rect, const PlanRect& r,
                                       int length) {
        SLineEdit* edit = new SLineEdit(add_label(row, label_rect), this, "LineEdit_1");
        edit->setGeometry(rect_of(r));
        edit->setText(QStringLiteral("---"));
        edit->setMaxLength(length);
        edit->setToolTip(description_of(row));
        return edit;
    };
    if (plan.composition)
        composition_edit = add_line(ROW_COMPOSITION, plan.composition_label, plan.composition_edit,
                                    COMPOSITION_TEXT_LENGTH);
    if (plan.symbol)
        symbol_edit = add_line(ROW_SYMBOL, plan.symbol_label, plan.symbol_edit, SYMBOL_TEXT_LENGTH);

    for (int p = 0; p < VALUE_FIELD_COUNT; ++p) {
        const ValuePlace& place = plan.values[p];
        if (!place.shown)
            continue;
        const int row = field_row(place.id);
        QLabel* name = add_label(row, place.name_label);
        QLabel* units = new QLabel(this);
        units->setGeometry(rect_of(place.units_label));
        // The units label also goes into labels and is deleted with the others.
        labels.push_back(units);
        RecLineEdit* edit = new RecLineEdit(place.editor.x, place.editor.y, place.id,
                                            real_data_rec(), units, name, this,
                                            row_info(row).keyword.CStr());
        edit->setToolTip(description_of(row));
        // Stored at the plan's position, so values[p] belongs to value_id(p).
        values[size_t(p)] = edit;
    }

    auto add_text = [this, &add_label](int row, const PlanRect& label_rect, const PlanRect& r) {
        SMultiLineEdit* edit = new SMultiLineEdit(add_label(row, label_rect), this, "MultiLineEdit_1");
        edit->setGeometry(rect_of(r));
        edit->setToolTip(description_of(row));
        return edit;
    };
    if (plan.stoich) {
        stoich_list = new SListBox(add_label(ROW_STOICH, plan.stoich_label), this, "ListBox_1");
        stoich_list->setGeometry(rect_of(plan.stoich_list));
        stoich_list->setToolTip(description_of(ROW_STOICH));
        // Names and coefficients line up in columns.
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The fixed-width font keeps the padded names and the coefficients in columns; it is 90%
        // of the list's size.
        fixed.setPointSizeF(stoich_list->font().pointSizeF() * 0.9);
        stoich_list->setFont(fixed);
        struct Button
        {
            const char* name;
            const char* text;
            const char* tip;
            void (EditWindow::*slot)();
        };
        const Button buttons[] = {
            {"PushButton_1", "&Edit Stoich", "Edit selected stoich element", &EditWindow::EditSt},
            {"PushButton_2", "&New Stoich", "Add new stoich element to list", &EditWindow::NewSt},
            {"PushButton_2", "&Delete Stoich", "Delete selected stoich element", &EditWindow::DeleteSt},
        };
        for (int b = 0; b < 3; ++b) {
            QPushButton* button = new QPushButton(QString::fromLatin1(buttons[b].text), this);
            button->setObjectName(QString::fromLatin1(buttons[b].name));
            button->setGeometry(rect_of(plan.stoich_buttons[b]));
            button->setToolTip(QString::fromLatin1(buttons[b].tip));
            button->setAutoDefault(false);
            // The buttons call their slots directly, not through run_command; run_term_dialog
            // wraps only the reading of the dialog's result.
            connect(button, &QPushButton::clicked, this, buttons[b].slot);
            button->show();
            stoich_buttons[b] = button;
        }
        // Double click or Return on a term edits it.
        connect(stoich_list, &QListWidget::itemActivated, this, &EditWindow::EditSt);
    }
    // Comment and reference exist in every layout, so FillWindow and ReadWindow use them without a
    // null check.
    comment_edit = add_text(ROW_COMMENT, plan.comment_label, plan.comment_edit);
    reference_edit = add_text(ROW_REFERENCE, plan.reference_label, plan.reference_edit);

    update();
    resize(plan.width, plan.height);
    // The frame then fixes its own size to this layout plus its bars.
    if (owner)
        owner->FitToLayout(plan.width, plan.height);
}

void EditWindow::DeleteOld()
{
    // Every widget of the old layout is deleted and its pointer nulled, so later code can see
    // which fields the new layout has; the first row stays.
    for (QPushButton*& b : stoich_buttons) {
        delete b;
        b = nullptr;
    }
    delete stoich_list;
    stoich_list = nullptr;
    delete comment_edit;
    comment_edit = nullptr;
    delete reference_edit;
    reference_edit = nullptr;
    delete composition_edit;
    composition_edit = nullptr;
    delete symbol_edit;
    symbol_edit = nullptr;
    for (RecLineEdit*& v : values) {
        delete v;
        v = nullptr;
    }
    for (QLabel* l : labels)
        delete l;
    labels.clear();
}

void EditWindow::FillWindow(int number_, int kind_, EditData* buffer_)
{
    int new_kind = kind_;
    // Example: a primary record (kind 1) whose PS_FLAG is 'S' is shown with the secondary layout
    // (kind 5).
    if (new_kind == KIND_PRIMARY && buffer_ && buffer_->PS_FLAG == 'S')
        new_kind = KIND_SECONDARY;
    number = number_;
    buffer = buffer_;
    InitWindow(number_, new_kind);
    number_label->setNum(number_);
    // Without a buffer, only the layout and the number change.
    if (!buffer)
        return;
    name_edit->setText(to_qstring(buffer->NAME));
    // The cursor goes back to the start so that a long text shows its beginning.
    name_edit->setCursorPosition(0);
    if (composition_edit) {
        composition_edit->setText(to_qstring(buffer->COMPOSITION));
        composition_edit->setCursorPosition(0);
    }
    if (symbol_edit)
        symbol_edit->setText(to_qstring(buffer->SYMBOL));
    // Hidden fields have no widget and are skipped.
    for (int p = 0; p < VALUE_FIELD_COUNT; ++p)
        if (values[size_t(p)])
            values[size_t(p)]->SetValue(buffer->value(value_id(p)));
    comment_edit->setPlainText(to_qstring(buffer->COMMENT));
    reference_edit->setPlainText(to_qstring(buffer->REFERENCE));
    if (stoich_list) {
        stoich_list->clear();
        // A count outside 0 to MAX_STOICH is clamped before the arrays are read.
        const int count = buffer->STOICH_count < 0 ? 0
                          : buffer->STOICH_count > MAX_STOICH ? MAX_STOICH
                                                              : buffer->STOICH_count;
        for (int k = 0; k < count; ++k)
            add_term_line(stoich_list, to_qstring(stoich_line(buffer->species[k], buffer->coef[k])));
        stoich_list->update();
    }
    // Showing the texts above went through the fields' change slots.
    changed = false;
}

void EditWindow::ReadWindow()
{
    if (!buffer)
        return;
    // A value text that is no number is refused before anything is read:
    // the buffer stays as it was and the field keeps the text, with the
    // focus for the user to mend it.
    for (RecLineEdit* v : values)
        if (v && !v->HoldsValue()) {
            // The first refused field takes the focus before the error is thrown.
            v->setFocus();
            const gstring& keyword = row_info(field_row(v->DataId())).keyword;
            throw_error(keyword.CStr(),
                        value_refusal_text(keyword.CStr(), from_qstring(v->text()).CStr()).CStr());
        }
    // The terms next: a line that holds no number leaves the buffer as it
    // was.
    EditData terms;
    // Terms are parsed into a scratch buffer first, so a bad line throws before any field of the
    // buffer is written.
    if (stoich_list) {
        // Lines past MAX_STOICH are not read; NewSt keeps the list within that limit.
        const int count = std::min(stoich_list->count(), MAX_STOICH);
        for (int k = 0; k < count; ++k) {
            const gstring line = from_qstring(stoich_list->item(k)->text());
            gstring name;
            double c = 0.0;
            if (!read_stoich_line(line.CStr(), name, c))
                throw_error(line.CStr(), "The stoichiometric coefficient must be a number");
            terms.set_term(k, name.CStr(), c);
        }
        terms.set_term_count(count);
    }
    buffer->NAME = from_qstring(name_edit->text());
    if (composition_edit)
        buffer->COMPOSITION = from_qstring(composition_edit->text());
    if (symbol_edit)
        buffer->SYMBOL = from_qstring(symbol_edit->text());
    // A field the layout hides writes an unset value, so ReadWindow clears the values this kind
    // does not show.
    for (int p = 0; p < VALUE_FIELD_COUNT; ++p)
        buffer->value(value_id(p)) =
            values[size_t(p)] ? values[size_t(p)]->GetValue() : real_data_rec();
    buffer->COMMENT = from_qstring(comment_edit->toPlainText());
    buffer->REFERENCE = from_qstring(reference_edit->toPlainText());
    if (stoich_list) {
        // All MAX_STOICH slots are copied, the unused ones as zeroed names, so no term past the
        // new count survives.
        for (int k = 0; k < MAX_STOICH; ++k) {
            std::memcpy(buffer->species[k], terms.species[k], sizeof terms.species[k]);
            buffer->coef[k] = terms.coef[k];
        }
        buffer->STOICH_count = terms.STOICH_count;
    }
}

bool EditWindow::run_term_dialog(const char* term, QString& line)
{
    term_dialog->SetData(term);
    // A cancelled dialog leaves line untouched and the caller's list unchanged.
    if (term_dialog->exec() != QDialog::Accepted)
        return false;
    bool taken = false;
    // An unknown name is shown over this window; the list stays as it was.
    run_command(this, [this, &line, &taken] {
        line = to_qstring(term_dialog->GetData());
        taken = true;
    });
    return taken;
}

void EditWindow::EditSt()
{
    if (!stoich_list)
        return;
    const int current = stoich_list->currentRow();
    // currentRow is -1 when nothing is selected, and then there is nothing to edit.
    if (current < 0 || current >= stoich_list->count())
        return;
    QString line;
    const gstring term = from_qstring(stoich_list->item(current)->text());
    if (!run_term_dialog(term.CStr(), line))
        return;
    stoich_list->item(current)->setText(line);
    // The tool tip follows the new text, as add_term_line sets it for new lines.
    stoich_list->item(current)->setToolTip(line);
    stoich_list->update();
    changed = true;
}

void EditWindow::NewSt()
{
    if (!stoich_list)
        return;
    // Refused before the dialog opens, so a full list never gets a line that ReadWindow would
    // drop.
    if (stoich_list->count() >= MAX_STOICH) {
        message_box(this, TERM_CAPTION,
                    c_format("A reaction holds at most %d terms.", MAX_STOICH), 0);
        return;
    }
    QString line;
    if (!run_term_dialog("", line))
        return;
    add_term_line(stoich_list, line);
    stoich_list->update();
    changed = true;
}

void EditWindow::DeleteSt()
{
    if (!stoich_list)
        return;
    const int current = stoich_list->currentRow();
    if (current < 0 || current >= stoich_list->count())
        return;
    // takeItem detaches the item from the list, and deleting it frees it.
    delete stoich_list->takeItem(current);
    stoich_list->update();
    changed = true;
}

bool EditWindow::focusNextPrevChild(bool next)
{
    // The base class moves the focus first; only after that is the new focus widget known.
    const bool moved = QWidget::focusNextPrevChild(next);
    if (!moved)
        return moved;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return moved;
    // Only the name, composition, symbol and value fields get their text selected, so typing after
    // Tab replaces the whole text; the multi-line fields and the list keep theirs.
    bool text_field = focus == name_edit || focus == composition_edit || focus == symbol_edit;
    for (RecLineEdit* v : values)
        if (v && focus == v)
            text_field = true;
    if (text_field)
        static_cast<QLineEdit*>(focus)->selectAll();
    return moved;
}
