// The master species file (".mst").
//
// Primary masters (PS_FLAG 'P') stand by themselves; secondary masters ('S')
// are defined by a reaction of other masters. Records are 1023 bytes on
// disk; the file keeps the names and offsets of the live records in memory,
// and does all its work on one edit record. Every reaction term of every
// species reads and completes its masters again, so a bounded number of
// decoded records, and of their completions, are kept until a master or an
// element is written or the file closed.
#ifndef VELDRIX_MASTER_H
#define VELDRIX_MASTER_H

#include <string>
#include <vector>

#include "recfile.h"
#include "terror.h"
#include "units.h"

class QWidget;
class MstDialog;
class SelectDialog;

const int FORMULA_LEN = 60;  // COMPOSITION
const int MAX_STOICH = 10;   // terms of a reaction
const int VALUE_COUNT = 45;  // values of data ids 5 (CHARGE) to 49 (DVR)
const int FIRST_VALUE_ID = 5;
const int LAST_VALUE_ID = 49;

const int MST_RECORD_SIZE = 1023;
// Masters kept decoded, and kept completed, at most (set_cache_limit
// changes both).
const size_t MST_CACHED_RECORDS = 4096;

// A reaction written in master species; terms beyond count are ignored.
struct stoich_rec
{
    short count;
    double coef[MAX_STOICH];
    char name[MAX_STOICH][NAME_LEN];
};

// Owned comment and reference texts: a null pointer means no text.
class record_texts
{
public:
    char* COMMENT;
    char* REFERENCE;

    record_texts() : COMMENT(nullptr), REFERENCE(nullptr) {}
    record_texts(const record_texts& o);
    record_texts& operator=(const record_texts& o);
    ~record_texts();

    // Replaces the comment (true) or the reference (false) by a copy of t;
    // a null or empty t leaves none.
    void set_text(bool comment, const char* t);
    const char* text(bool comment) const { return comment ? COMMENT : REFERENCE; }
    // Stores both texts in the text store under their owner's kind and
    // name, and updates their keys.
    void put_texts(int kind, const char* owner, int& comment_key, int& reference_key) const;
    // Throws unless a backup can carry the record: a name of its own without
    // a blank, tab or line end, the same for word (the formula, or an
    // element's symbol, named by label), and no ENDTXT as a word of a text.
    void check_backup_words(const char* name, const char* word, size_t word_width,
                            const char* label) const;
};

// What master species share with product species, minerals and gases.
class species_rec : public record_texts
{
public:
    char HKF_FLAG; // 'N' or 'Y'
    char NAME[NAME_LEN];
    char COMPOSITION[FORMULA_LEN];
    real_data_rec values[VALUE_COUNT]; // data id k at k - 5
    stoich_rec STOICH;

    void clear_calculated();
    // The 45 values from the units u to internal units, and back.
    void values_to_internal(const TUnits& u);
    void values_from_internal(const TUnits& u);

    real_data_rec& value(int id) { return values[id - FIRST_VALUE_ID]; }
    const real_data_rec& value(int id) const { return values[id - FIRST_VALUE_ID]; }

    // The fields from HKF_FLAG to the reaction, laid out alike in master and
    // product species records. decode_fields returns false when the
    // reaction count is damaged (the record then keeps no terms);
    // index_only takes only the name and the count.
    bool decode_fields(byte_reader& in, bool index_only);
    void write_fields(std::ostream& out) const;

protected:
    species_rec() = default;
    species_rec(const species_rec&) = default;
    species_rec& operator=(const species_rec&) = default;

    // HKF_FLAG 'N', NAME and COMPOSITION all NUL, no value set, no
    // reaction, no texts.
    void reset_species();
    // Copies the shared fields and the texts, and the first stoich_count
    // terms of the reaction (kept within 0 to 10).
    void copy_species(const species_rec& o, int stoich_count);
};

class master_rec : public species_rec
{
public:
    char PS_FLAG; // 'P' primary, 'S' secondary

    master_rec();
    master_rec(const master_rec& o);
    // Copies everything; the stoichiometry only from a secondary master.
    master_rec& operator=(const master_rec& o);

    void reset();
};

class TMaster : public TRecordFile<master_rec, MST_RECORD_SIZE>
{
public:
    MstDialog* editor;    // made on first use, kept for the run
    SelectDialog* picker; // made on first use, kept for the run

    // Result of the last completion of a secondary master.
    bool calc_incomplete;
    int calc_type;

    TMaster();
    ~TMaster() override;

    void read_mst_record() { read_record(); }
    void write_mst_record() { write_record(); }

    void get_mst_record(int index) { get_record(index); }
    int find_mst_record(const char* name) const { return find_record(name); }
    void add_mst_record() { add_record(); }
    void update_mst_record(int index);
    void delete_mst_record(int index);

    void mst_to_internal() { edit_to_internal(); }
    void mst_from_internal() { edit_from_internal(); }
    void clear_mst_record(bool calculated_only) { clear_record(calculated_only); }

    void select_and_edit_mst(QWidget* parent);
    void refresh_mst_dialog();

    // One value (position index: 0 CHARGE, 1 OPV, ...) of a named master.
    double mst_value_by_name(int index, const char* name);
    // Completed formation values (GF..VF) and properties (CHARGE..SIT3) of
    // a named master, which it leaves in the edit record, completed.
    void mst_thermo_by_name(const char* name, real_data_rec formation[8],
                            real_data_rec properties[12]);
    // As mst_thermo_by_name, but a kept completion is copied into the edit
    // record only by load_deferred or the next lookup: every term of a
    // reaction but the last needs only the values. The caller finishes with
    // mst_thermo_by_name, or with load_deferred when a lookup fails.
    void mst_thermo_deferred(const char* name, real_data_rec formation[8],
                             real_data_rec properties[12]);
    void load_deferred();
    // Starts bringing the kept completion of a named master into the
    // processor's caches, so that the lookups of a reaction's terms wait
    // for memory at the same time rather than one after another.
    void prefetch_thermo(const char* name) const;

    // Completions depend on other masters and on the elements: the element
    // file calls this whenever one of its records changes.
    void forget_completions();

    // "reaction cycle: A -> B -> A" when the edit record is a secondary
    // master whose reaction, as it now stands, leads back to it through the
    // reactions of the stored masters; empty when it does not. Such a master
    // could never be completed, nor read back from a backup. Only the
    // masters its reaction reaches are read.
    gstring reaction_cycle();
    // Throws, naming them, when the reactions of other master species name
    // any of the masters at indexes: deleting it would leave them naming a
    // master the file does not hold.
    void refuse_used_masters(const std::vector<int>& indexes);

protected:
    void records_changed() override
    {
        forget_completions();
        cycle_tested = false;
    }

    bool decode_fields(byte_reader& in, bool index_only) override;
    void write_fields() override;
    void convert_edit(const TUnits& u, bool to_internal) override;
    int text_kind() const override;
    void check_edit_rec(const char* name) override;
    void unlisted(int index, const char* name) override;

private:
    // The masters as mst_thermo_by_name leaves them, completed, with the
    // result of the completion, found by a hash of their names in a table of
    // their own: the name list's strings lie all over the heap, and a large
    // database's masters must stay in the processor's caches while its
    // species are completed. What every lookup reads is kept compact; the
    // whole records, copied only into the edit record, lie apart.
    struct completion
    {
        char key[NAME_LEN]; // the name, NULs after it
        bool secondary;
        bool calc_incomplete;
        int index; // the master's record index
        int calc_type;
        real_data_rec formation[8];
        real_data_rec properties[12];
    };
    std::vector<completion> completions; // in the order kept
    std::vector<master_rec> completed_records; // the same, whole
    std::vector<int> completion_slots;   // completions index + 1; 0 empty

    int deferred = -1; // the completion mst_thermo_deferred left out of the edit record

    // The last reaction tested for a cycle and what the test found, until a
    // master is written: a record is checked and then stored, and both ask.
    bool cycle_tested = false;
    std::string cycle_key;
    gstring cycle_found;

    // The walk of reaction_cycle from the master named self.
    gstring find_cycle(const std::string& self);
    void thermo_by_name(const char* name, real_data_rec formation[8],
                        real_data_rec properties[12], bool defer);
    const completion* kept_completion(const char key[NAME_LEN], size_t hash) const;
    // Keeps the edit record, just completed, and its values under key.
    void keep_completion(const char key[NAME_LEN], size_t hash, const real_data_rec formation[8],
                         const real_data_rec properties[12]);
};

extern TMaster* master_file;

// Names a message lists before "and N more".
const size_t NAMES_LISTED = 10;
// "A, B, C and 2 more": the names, at most at_most of them shown.
gstring listed_names(const std::vector<gstring>& names, size_t at_most = NAMES_LISTED);
// "\nA\nB\n... and 2 more": the lines, each on a line of its own, at most
// at_most of them shown.
gstring listed_lines(const std::vector<gstring>& lines, size_t at_most = NAMES_LISTED);

#endif
