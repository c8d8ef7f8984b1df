// Record checks and completion.
//
// Each works on the edit record of its file object (the globals
// master_file, pmg_file, element_file). A check decides whether the record
// may be saved; a completion fills the values that follow from the entered
// ones and marks them calculated, and never saves. Quiet, neither shows a
// box nor asks a question; otherwise both go through the window seam,
// captioned with the record's NAME.
#ifndef VELDRIX_CHECK_H
#define VELDRIX_CHECK_H

#include "terror.h"

class QWidget;

// ---- master species (master_file's edit record) -------------------------
bool check_mst_data(QWidget* parent, bool quiet);
void calc_mst_record(bool quiet);
void check_mst_vs_elements(bool quiet);
double calc_mst_opv();
double calc_mst_charge();
// Sum over the stoichiometry of coefficient x the value at position index
// (0 CHARGE, 1 OPV) of each named master.
double mst_stoich_sum(int index);
// out := the value of v; true when v is entered.
bool mst_entered_value(real_data_rec v, double& out);

// ---- product species, minerals and gases (pmg_file's edit record) -------
bool check_pmg_data(QWidget* parent, bool quiet);
void calc_pmg_record(bool quiet);
void check_pmg_vs_elements(bool quiet);
// True when a calculation type applies to the record.
bool can_calc_pmg();
double calc_pmg_opv();
double calc_pmg_charge();
double pmg_stoich_sum(int index);

// ---- elements (element_file's edit record) ------------------------------
bool check_elm_data(QWidget* parent, bool quiet);
void calc_elm_record(bool quiet);

#endif
