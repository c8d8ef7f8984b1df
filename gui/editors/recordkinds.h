// The three record files as the record commands see them: the master
// species, element and product species files, with the questions, pickers
// and box texts of their editors.
#ifndef VELDRIX_GUI_EDITORS_RECORDKINDS_H
#define VELDRIX_GUI_EDITORS_RECORDKINDS_H

#include "recordcommands.h"

#include "cnum.h"
#include "database.h"

// Only declared: the kinds hold these dialogs by pointer, so their full types are not needed here.
class SelectDialog;
class SelectPMGDialog;

// What the three files share through their common base.
template <class File>
class FileKind : public RecordKind
{
public:
    // The kind keeps a reference to the file, so the file must outlive it; every shared member
    // reads from or forwards to that one file object.
    explicit FileKind(File& file) : file(file) {}

    int count() const override { return file.record_count(); }
    // The index goes straight into the file's names without a range check, so it must lie in
    // 0..count()-1.
    gstring name_at(int index) const override { return file.names[index]; }
    // The name comes from the record being edited (edit_rec), not from the stored names, read
    // through field_text with NAME_LEN as its length.
    gstring edit_name() const override { return field_text(file.edit_rec.NAME, NAME_LEN); }
    int current() const override { return file.current; }
    void to_internal() override { file.edit_to_internal(); }
    void from_internal() override { file.edit_from_internal(); }

protected:
    // A reference member: the kind cannot be pointed at another file, and its copy assignment is
    // implicitly deleted.
    File& file;
};

class MasterKind : public FileKind<TMaster>
{
public:
    explicit MasterKind(TMaster& file) : FileKind(file) {}

    int find(const char* name) const override;
    void get(int index) override;
    void add() override;
    void update(int index) override;
    void remove(int index) override;
    void clear(bool calculated_only) override;
    bool check(QWidget* parent) override;
    void complete() override;

    void ask_new(QWidget* parent) override;
    int pick_one(QWidget* parent) override;
    std::vector<int> pick_many(QWidget* parent) override;
    gstring delete_question(int index) override;
    void check_delete(const std::vector<int>& indexes) override;
    // Of the three kinds only the master kind says its deletions reach other editors, and only it
    // overrides check_delete.
    bool deletes_in_other_editors() const override { return true; }
    void refresh_own() override;
    void report_calc(QWidget* parent, const gstring& name, int kind) override;
    bool sums_reaction(int kind) const override;
    double reaction_sum(bool opv) override;
    const char* check_ok_text() const override;

    // Stays null until a picker is first needed; the implicit destructor does not delete it.
    SelectDialog* picker = nullptr; // made on first use
};

class ElementKind : public FileKind<TElement>
{
public:
    explicit ElementKind(TElement& file) : FileKind(file) {}

    int find(const char* name) const override;
    void get(int index) override;
    void add() override;
    void update(int index) override;
    void remove(int index) override;
    void clear(bool calculated_only) override;
    bool check(QWidget* parent) override;
    void complete() override;

    // The element kind asks nothing before a new record: its ask_new does nothing.
    void ask_new(QWidget*) override {}
    int pick_one(QWidget* parent) override;
    std::vector<int> pick_many(QWidget* parent) override;
    gstring delete_question(int index) override;
    bool deletes_in_other_editors() const override { return false; }
    void refresh_own() override;
    const char* check_ok_text() const override;

    SelectDialog* picker = nullptr; // made on first use
};

class PMGKind : public FileKind<TPMGdata>
{
public:
    explicit PMGKind(TPMGdata& file) : FileKind(file) {}

    int find(const char* name) const override;
    void get(int index) override;
    void add() override;
    void update(int index) override;
    void remove(int index) override;
    void clear(bool calculated_only) override;
    bool check(QWidget* parent) override;
    void complete() override;

    void ask_new(QWidget* parent) override;
    int pick_one(QWidget* parent) override;
    std::vector<int> pick_many(QWidget* parent) override;
    gstring delete_question(int index) override;
    bool deletes_in_other_editors() const override { return false; }
    void refresh_own() override;
    void check_save_over(int index) override;
    void report_calc(QWidget* parent, const gstring& name, int kind) override;
    // Every kind of product record sums a reaction, whatever kind is asked; the master kind
    // decides per kind in sums_reaction.
    bool sums_reaction(int) const override { return true; }
    double reaction_sum(bool opv) override;
    const char* check_ok_text() const override;

    // Two pickers are held apart: a SelectDialog for the kind a new record gets, and the product
    // picker for choosing records.
    SelectDialog* kind_picker = nullptr; // New's choice of kind, made on first use
    SelectPMGDialog* picker = nullptr;   // Show and Delete List, made on first use
};

// "product species", "mineral" or "gas"; empty for any other kind.
const char* pmg_kind_name(int kind);

#endif
