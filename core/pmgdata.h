// The product species, mineral and gas file (".pmg").
//
// All three kinds share one 1026-byte record and are told apart by its
// kind. Besides the names and offsets of the live records the file keeps a
// list of record indexes per kind. It also performs the second half of a
// master deletion: every species whose reaction names the master goes.
#ifndef VELDRIX_PMGDATA_H
#define VELDRIX_PMGDATA_H

#include "master.h"

class PMGDialog;
class SelectPMGDialog;

const int PMG_RECORD_SIZE = 1026;

class pmg_rec : public species_rec
{
public:
    int kind; // 2 product species, 3 mineral, 4 gas

    pmg_rec();
    pmg_rec(const pmg_rec& o);
    // Copies everything, the stoichiometry whatever the kind.
    pmg_rec& operator=(const pmg_rec& o);

    void reset();
};

class TPMGdata : public TRecordFile<pmg_rec, PMG_RECORD_SIZE>
{
public:
    PMGDialog* editor;       // made on first use, kept for the run
    SelectPMGDialog* picker; // made on first use, kept for the run

    // Record indexes of the live records of each kind, in index order.
    TCIntArray products;
    TCIntArray gases;
    TCIntArray minerals;

    // Result of the last completion.
    bool calc_incomplete;
    int calc_type;

    TPMGdata();
    ~TPMGdata() override;

    void reset_header() override;

    void read_pmg_record() { read_record(); }
    void write_pmg_record() { write_record(); }

    void get_pmg_record(int index) { get_record(index); }
    int find_pmg_record(const char* name) const { return find_record(name); }
    void add_pmg_record() { add_record(); }
    void update_pmg_record(int index);
    void delete_pmg_record(int index);

    void pmg_to_internal() { edit_to_internal(); }
    void pmg_from_internal() { edit_from_internal(); }
    void clear_pmg_record(bool calculated_only) { clear_record(calculated_only); }

    void select_and_edit_pmg(QWidget* parent);
    void refresh_pmg_dialog();

    void pmg_kind_counts(int& n_products, int& n_minerals, int& n_gases) const;
    // Deletes every species whose reaction names the master.
    void delete_pmg_users(const char* master_name);
    // How many species a deletion of the master would take with it; the
    // edit record is left alone.
    int count_pmg_users(const char* master_name);
    // The kind (2, 3 or 4) of the record at index; 0 when none.
    int kind_of(int index) const;

    // The kind list of kind 2, 3 or 4; null for any other kind.
    TCIntArray* kind_list(int kind);

protected:
    bool decode_fields(byte_reader& in, bool index_only) override;
    void write_fields() override;
    void convert_edit(const TUnits& u, bool to_internal) override;
    int text_kind() const override;
    void check_edit_rec(const char* name) override;
    void listed(int index) override;
    void unlisted(int index, const char* name) override;
};

extern TPMGdata* pmg_file;

#endif
