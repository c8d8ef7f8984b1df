// The backup text: a whole database as free-format keyword text.
//
// A backup is written from the database manager and the output window and
// read back into the open database. Words are separated by blanks and line
// feeds, keywords are matched in any case, values are in the units of the
// UNITS line before them (kilojoules when there is none).
//
// Reading uses each file's edit record as scratch space and leaves the three
// edit records cleared; writing leaves the last record written in them. The reader leaves
// the units as the last UNITS line set them: the caller saves the user's
// units before and restores them afterwards, also after an error.
#ifndef VELDRIX_BACKUP_H
#define VELDRIX_BACKUP_H

#include <iosfwd>
#include <vector>

#include "gstring.h"

class QWidget;
class TDataBase;
class TMaster;
class TPMGdata;
class TElement;

// One record of a backup that was read but not stored.
struct backup_skip
{
    int kind;        // keyword code of its first keyword: ELEMENT, MASTER, PRODUCT, MINERAL, GAS
    gstring name;    // its NAME as read (at most 30 characters)
    gstring reason;  // why it was not stored
};

// What read_backup did besides storing records: the records it skipped, in
// file order, because they could not be read, failed the record check,
// named an unknown master species or would replace a record of another
// kind; and how many it kept as they were at the user's answer.
struct backup_result
{
    std::vector<backup_skip> skipped;
    int kept = 0; // records found stored that the user chose not to replace
};

// Reasons given in backup_skip::reason.
extern const char* const BACKUP_SKIP_CHECK;     // the quiet record check failed
extern const char* const BACKUP_SKIP_MASTER;    // followed by ": " and the unknown name

// Reads a backup into the open database. A record that cannot be read (a
// word out of place, a value that is no decimal number or out of range, a
// word holding a NUL byte, a formula over 60 characters, more than 10
// reaction terms, a PS_FLAG whose first letter is not P or S, an HKF_FLAG
// whose first letter is not Y or N) is skipped up to its ENDDATA, or up to
// the next record when its ENDDATA is missing; such records, those
// that fail the quiet check and those whose STOICH names a master species
// not in the master file are listed in the result. The end of the input, a
// word that starts no record and errors of the files are a TError.
backup_result read_backup(TDataBase& base, QWidget* parent, const char* file_name);

// Writes the whole open database as backup, replacing the file. A failure
// to write or to close the file is a TError; so is, once the file is
// written, a master species that a read of it could not take back.
void write_backup(TDataBase& base, QWidget* parent, const char* file_name);

// Read the rest of one record (its first keyword has been read), check it
// and store it; a skipped record is added to result. Each returns the code
// of the keyword that starts the next record when that keyword ended a
// record lacking its ENDDATA (the keyword has been read), else -1.
int read_elm_text(TElement& file, std::istream& in, QWidget* parent, backup_result& result);
int read_mst_text(TMaster& file, std::istream& in, QWidget* parent, backup_result& result);
int read_pmg_text(TPMGdata& file, int kind, std::istream& in, QWidget* parent,
                  backup_result& result);

// Write all records of one file. The master writer gives the names of the
// masters that a read of the backup could not take back.
void write_elm_text_all(TElement& file, std::ostream& out, QWidget* parent);
std::vector<gstring> write_mst_text_all(TMaster& file, std::ostream& out, QWidget* parent);
void write_pmg_text_all(TPMGdata& file, std::ostream& out, QWidget* parent);

// Write the edit record of the file (already in the user's units).
void write_mst_text(TMaster& file, std::ostream& out);
void write_pmg_text(TPMGdata& file, std::ostream& out);

// Number forms of the backup, each of which reads back as the number
// written: a stoichiometric coefficient ("%+.1f" when exact), a value of
// ids 5 to 17 and of elements ("%g"), a value of ids 18 to 49 ("%.14g").
// The short form is used when it reads back equal to 15 significant
// digits, otherwise "%.15g".
gstring backup_coef_text(double c);
gstring backup_value_text(double v, bool long_form);

#endif
