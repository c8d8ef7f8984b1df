// The element file (".elm"): one 116-byte record per chemical element.
//
// A near twin of the master file. The formula analysis looks elements up by
// symbol, which makes the found element the edit record.
#ifndef VELDRIX_ELEMENT_H
#define VELDRIX_ELEMENT_H

#include "master.h"

class ElmDialog;

const int SYMBOL_LEN = 5;
const int ELM_RECORD_SIZE = 116;
const int ELM_VALUE_COUNT = 3; // ATOMIC_NO, ATOMIC_MASS, VALENCE
const int FIRST_ELM_ID = 55;   // ATOMIC_NO
// Elements kept decoded at most: formulas look them up for every species.
const size_t ELM_CACHED_RECORDS = 512;

class element_rec : public record_texts
{
public:
    char NAME[NAME_LEN];
    char SYMBOL[SYMBOL_LEN];
    real_data_rec values[ELM_VALUE_COUNT]; // data id k (55 to 57) at k - 55
    real_data_rec V0;
    real_data_rec S0;
    real_data_rec CP0;

    element_rec();
    element_rec(const element_rec& o);
    element_rec& operator=(const element_rec& o);

    void reset();
    void clear_calculated();

    // The value of data id 10, 11, 13 or 55 to 57; null for any other id.
    real_data_rec* value(int id);
    const real_data_rec* value(int id) const;
};

class TElement : public TRecordFile<element_rec, ELM_RECORD_SIZE>
{
public:
    ElmDialog* editor;     // made on first use, kept for the run
    SelectDialog* picker;  // made on first use, kept for the run

    TCStringArray symbols; // symbols of the live records, parallel to names

    TElement();
    ~TElement() override;

    void reset_header() override;

    void read_elm_record() { read_record(); }
    void write_elm_record() { write_record(); }

    void get_elm_record(int index) { get_record(index); }
    int find_elm_record(const char* name) const { return find_record(name); }
    void add_elm_record() { add_record(); }
    void update_elm_record(int index);
    void delete_elm_record(int index);

    void elm_to_internal() { edit_to_internal(); }
    void elm_from_internal() { edit_from_internal(); }
    void clear_elm_record(bool calculated_only) { clear_record(calculated_only); }

    void select_and_edit_elm(QWidget* parent);
    void refresh_elm_dialog();

    // Index of the first live element whose symbol matches over at most 5
    // characters; -1 when none.
    int find_elm_symbol(const char* symbol) const;
    // Loads the element of the symbol and gives four of its values, in
    // internal units: atomic mass and valence 0 when not set, S0 and CP0
    // with their status, since a sum over an element without them is
    // unknown.
    void elm_data_by_symbol(const char* symbol, real_data_rec& atomic_mass, real_data_rec& s0,
                            double& valence, real_data_rec& cp0);
    // As elm_data_by_symbol, but an element kept decoded is made the edit
    // record only by load_deferred or the next lookup: of a formula's
    // elements, only the one looked up last must end in the edit record.
    // The caller finishes with elm_data_by_symbol, or with load_deferred
    // when a lookup fails.
    void elm_data_deferred(const char* symbol, real_data_rec& atomic_mass, real_data_rec& s0,
                           double& valence, real_data_rec& cp0);
    void load_deferred();

protected:
    bool decode_fields(byte_reader& in, bool index_only) override;
    void write_fields() override;
    void convert_edit(const TUnits& u, bool to_internal) override;
    int text_kind() const override;
    void check_edit_rec(const char* name) override;
    void listed(int index) override;
    void rewritten(int index) override;
    void unlisted(int index, const char* name) override;
    void records_changed() override;

private:
    TNameIndex symbol_index{SYMBOL_LEN}; // finds symbols without scanning them
    int deferred = -1; // the element elm_data_deferred left out of the edit record

    int listed_symbol(const char* symbol) const;
};

extern TElement* element_file;

#endif
