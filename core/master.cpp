#include "master.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "binio.h"
#include "check.h"
#include "cnum.h"
#include "keywords.h"
#include "pmgdata.h"
#include "txtdata.h"
#include "units.h"
#include "window_seam.h"

TMaster* master_file = nullptr;

// ---- record texts ---------------------------------------------------------

namespace {

char* copy_text(const char* t)
{
    if (!t || !*t)
        return nullptr;
    size_t n = std::strlen(t);
    char* p = new char[n + 1];
    std::memcpy(p, t, n + 1);
    return p;
}

} // namespace

record_texts::record_texts(const record_texts& o)
    : COMMENT(copy_text(o.COMMENT)), REFERENCE(copy_text(o.REFERENCE))
{
}

record_texts& record_texts::operator=(const record_texts& o)
{
    if (this != &o) {
        set_text(true, o.COMMENT);
        set_text(false, o.REFERENCE);
    }
    return *this;
}

record_texts::~record_texts()
{
    delete[] COMMENT;
    delete[] REFERENCE;
}

void record_texts::put_texts(int kind, const char* owner, int& comment_key,
                             int& reference_key) const
{
    text_store().put_text(COMMENT, kind, owner, true, comment_key);
    text_store().put_text(REFERENCE, kind, owner, false, reference_key);
}

void record_texts::set_text(bool comment, const char* t)
{
    char*& slot = comment ? COMMENT : REFERENCE;
    char* fresh = copy_text(t); // t may be the text being replaced
    delete[] slot;
    slot = fresh;
}

// ---- species_rec ------------------------------------------------------------

void species_rec::reset_species()
{
    HKF_FLAG = 'N';
    std::memset(NAME, 0, NAME_LEN);
    std::memset(COMPOSITION, 0, FORMULA_LEN);
    for (int k = 0; k < VALUE_COUNT; ++k)
        values[k] = real_data_rec();
    STOICH.count = 0;
    for (int k = 0; k < MAX_STOICH; ++k) {
        STOICH.coef[k] = 0.0;
        std::memset(STOICH.name[k], 0, NAME_LEN);
    }
    set_text(true, nullptr);
    set_text(false, nullptr);
}

void species_rec::copy_species(const species_rec& o, int stoich_count)
{
    std::memcpy(NAME, o.NAME, NAME_LEN);
    std::memcpy(COMPOSITION, o.COMPOSITION, FORMULA_LEN);
    HKF_FLAG = o.HKF_FLAG;
    for (int k = 0; k < VALUE_COUNT; ++k)
        values[k] = o.values[k];
    record_texts::operator=(o);
    int n = stoich_count;
    if (n < 0)
        n = 0;
    if (n > MAX_STOICH)
        n = MAX_STOICH;
    STOICH.count = short(n);
    for (int k = 0; k < MAX_STOICH; ++k) {
        if (k < n) {
            STOICH.coef[k] = o.STOICH.coef[k];
            std::memcpy(STOICH.name[k], o.STOICH.name[k], NAME_LEN);
        } else {
            STOICH.coef[k] = 0.0;
            std::memset(STOICH.name[k], 0, NAME_LEN);
        }
    }
}

void species_rec::clear_calculated()
{
    for (int k = 0; k < VALUE_COUNT; ++k)
        if (values[k].status == 2)
            values[k] = real_data_rec();
}

void species_rec::values_to_internal(const TUnits& u)
{
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id)
        u.to_internal(id, value(id));
}

void species_rec::values_from_internal(const TUnits& u)
{
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id)
        u.from_internal(id, value(id));
}

bool species_rec::decode_fields(byte_reader& in, bool index_only)
{
    HKF_FLAG = char(in.byte());
    in.bytes(NAME, NAME_LEN);
    int count;
    if (index_only) {
        in.skip(FORMULA_LEN + size_t(VALUE_COUNT) * VALUE_SIZE);
        count = in.i16();
        in.skip(MAX_STOICH * (8 + NAME_LEN));
    } else {
        in.bytes(COMPOSITION, FORMULA_LEN);
        for (int k = 0; k < VALUE_COUNT; ++k)
            TFile::decode_value(in, values[k]);
        count = in.i16();
        for (int k = 0; k < MAX_STOICH; ++k)
            STOICH.coef[k] = in.f64();
        for (int k = 0; k < MAX_STOICH; ++k)
            in.bytes(STOICH.name[k], NAME_LEN);
    }
    // The count indexes the fixed term arrays: a damaged one must not.
    bool sound = count >= 0 && count <= MAX_STOICH;
    STOICH.count = sound ? short(count) : 0;
    return sound;
}

void species_rec::write_fields(std::ostream& out) const
{
    char flag = HKF_FLAG;
    put_bytes(out, &flag, 1);
    put_bytes(out, NAME, NAME_LEN);
    put_bytes(out, COMPOSITION, FORMULA_LEN);
    for (int k = 0; k < VALUE_COUNT; ++k)
        TFile::encode_value(out, values[k]);
    put_i16(out, STOICH.count);
    for (int k = 0; k < MAX_STOICH; ++k)
        put_f64(out, STOICH.coef[k]);
    for (int k = 0; k < MAX_STOICH; ++k)
        put_bytes(out, STOICH.name[k], NAME_LEN);
}

// ---- master_rec -------------------------------------------------------------

master_rec::master_rec()
{
    reset();
}

master_rec::master_rec(const master_rec& o) : species_rec()
{
    reset();
    *this = o;
}

master_rec& master_rec::operator=(const master_rec& o)
{
    if (this == &o)
        return *this;
    PS_FLAG = o.PS_FLAG;
    // A primary master never carries a reaction out of a copy.
    copy_species(o, o.PS_FLAG == 'S' ? o.STOICH.count : 0);
    return *this;
}

void master_rec::reset()
{
    PS_FLAG = 'P';
    reset_species();
}

// ---- TMaster ----------------------------------------------------------------

TMaster::TMaster()
    : TRecordFile("VELDRIX MASTER FILE", MST_CACHED_RECORDS), editor(nullptr), picker(nullptr),
      calc_incomplete(false), calc_type(0)
{
    reset_header();
}

TMaster::~TMaster()
{
}

bool TMaster::decode_fields(byte_reader& in, bool index_only)
{
    trans_rec.PS_FLAG = char(in.byte());
    return trans_rec.decode_fields(in, index_only);
}

void TMaster::write_fields()
{
    write_byte(static_cast<unsigned char>(trans_rec.PS_FLAG));
    trans_rec.write_fields(stream);
}

int TMaster::text_kind() const
{
    return K_MASTER;
}

void TMaster::update_mst_record(int index)
{
    update_record(index, "update_mst_record - record is invalid");
}

void TMaster::delete_mst_record(int index)
{
    delete_record(index, "delete_mst_record - this record has already been deleted");
}

void TMaster::unlisted(int /*index*/, const char* name)
{
    // Product species, minerals and gases made from the deleted master go
    // with it; secondary masters that name it stay.
    if (pmg_file)
        pmg_file->delete_pmg_users(name);
}

void TMaster::forget_completions()
{
    // Every write of a master or an element comes here: an empty table is
    // left as it is.
    if (completions.empty())
        return;
    load_deferred();
    completions.clear();
    completed_records.clear();
    std::fill(completion_slots.begin(), completion_slots.end(), 0);
}

void TMaster::convert_edit(const TUnits& u, bool to_internal)
{
    if (to_internal)
        edit_rec.values_to_internal(u);
    else
        edit_rec.values_from_internal(u);
}

void TMaster::select_and_edit_mst(QWidget* parent)
{
    // As the editor's own Show: its unsaved edits are offered for saving
    // first, and a save that did not happen stops here.
    if (editor && !window_seam().ask_save_mst_editor(editor, nullptr))
        return;
    bool picked = false;
    if (names.Count() > 0) {
        if (!picker)
            window_seam().make_select_dialog(picker, parent);
        int index = select_one(picker, names, "Please, Select Master Species name", 0);
        if (index >= 0) {
            get_mst_record(index);
            mst_from_internal();
            picked = true;
        }
    }
    // A new editor shows the edit record as it is: whatever last used it,
    // it must be in the units the editor shows. An open editor keeps what
    // it shows unless a record was picked.
    edit_to_user_units();
    window_seam().show_mst_editor(editor, this, parent, picked);
}

void TMaster::refresh_mst_dialog()
{
    if (!editor)
        return;
    clear_mst_record(false);
    window_seam().refresh_mst_editor(editor);
}

double TMaster::mst_value_by_name(int index, const char* name)
{
    int i = find_mst_record(name);
    if (i < 0)
        throw_error(field_text(name, NAME_LEN).CStr(), "No Master Species name");
    get_mst_record(i);
    return edit_rec.values[index].value;
}

void TMaster::prefetch_thermo(const char* name) const
{
    // name may be a reaction's name field, without a NUL within NAME_LEN.
    if (completion_slots.empty() || !name)
        return;
    char key[NAME_LEN];
    bounded_copy(key, NAME_LEN, name);
    int s = completion_slots[size_t(name_hash(key, NAME_LEN)) & (completion_slots.size() - 1)];
    if (s == 0)
        return;
    const char* c = reinterpret_cast<const char*>(&completions[size_t(s - 1)]);
    for (size_t at = 0; at < sizeof(completion); at += 64)
        __builtin_prefetch(c + at);
    __builtin_prefetch(c + sizeof(completion) - 1);
}

void TMaster::mst_thermo_by_name(const char* name, real_data_rec formation[8],
                                 real_data_rec properties[12])
{
    thermo_by_name(name, formation, properties, false);
}

void TMaster::mst_thermo_deferred(const char* name, real_data_rec formation[8],
                                  real_data_rec properties[12])
{
    thermo_by_name(name, formation, properties, true);
}

void TMaster::load_deferred()
{
    if (deferred >= 0)
        edit_rec = completed_records[size_t(deferred)];
    deferred = -1;
}

void TMaster::thermo_by_name(const char* name, real_data_rec formation[8],
                             real_data_rec properties[12], bool defer)
{
    // A quiet completion gives the same answer until a master or an element
    // changes; only a failed one (a cycle, a missing master) is not kept.
    // One that succeeded met no cycle below it, so it succeeds from within
    // any completion as well. The kept ones are found by name, without the
    // name list, whose strings lie all over the heap.
    char key[NAME_LEN];
    bounded_copy(key, NAME_LEN, name); // as find_mst_record compares it
    const size_t hash = size_t(name_hash(key, NAME_LEN));
    if (const completion* c = name ? kept_completion(key, hash) : nullptr) {
        const int kept = int(c - completions.data());
        if (defer) {
            deferred = kept;
        } else {
            edit_rec = completed_records[size_t(kept)];
            deferred = -1;
        }
        current = c->index;
        // Only a secondary master's completion reports its result.
        if (c->secondary) {
            calc_type = c->calc_type;
            calc_incomplete = c->calc_incomplete;
        }
        std::copy(c->formation, c->formation + 8, formation);
        std::copy(c->properties, c->properties + 12, properties);
        return;
    }
    int i = find_mst_record(name);
    if (i < 0)
        throw_error(field_text(name, NAME_LEN).CStr(), "No Master Species name");
    deferred = -1; // the record loaded next replaces it
    get_mst_record(i);
    // The completion works on the master file's edit record.
    calc_mst_record(true);
    for (int k = 0; k < 8; ++k)
        formation[k] = edit_rec.value(K_GF + k);
    for (int k = 0; k < 12; ++k)
        properties[k] = edit_rec.value(K_CHARGE + k);
    keep_completion(key, hash, formation, properties);
}

const TMaster::completion* TMaster::kept_completion(const char key[NAME_LEN], size_t hash) const
{
    if (completion_slots.empty())
        return nullptr;
    const size_t mask = completion_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        int s = completion_slots[at];
        if (s == 0)
            return nullptr;
        const completion& c = completions[size_t(s - 1)];
        if (std::memcmp(c.key, key, NAME_LEN) == 0)
            return &c;
    }
}

void TMaster::keep_completion(const char key[NAME_LEN], size_t hash,
                              const real_data_rec formation[8],
                              const real_data_rec properties[12])
{
    const size_t limit = std::min(size_t(record_count()), cache_size_limit());
    if (limit == 0 || kept_completion(key, hash))
        return;
    // Bounded by starting afresh, as the record cache is; the table is
    // sized for the limit, at most half full.
    if (completions.size() >= limit || (completions.size() + 1) * 2 > completion_slots.size()) {
        forget_completions();
        size_t size = 16;
        while (size < limit * 2)
            size *= 2;
        completion_slots.assign(size, 0);
        completions.reserve(limit);
        completed_records.reserve(limit);
    }
    completion c;
    std::memcpy(c.key, key, NAME_LEN);
    c.secondary = edit_rec.PS_FLAG == 'S';
    c.calc_incomplete = calc_incomplete;
    c.index = current;
    c.calc_type = calc_type;
    std::copy(formation, formation + 8, c.formation);
    std::copy(properties, properties + 12, c.properties);
    completions.push_back(c);
    completed_records.push_back(edit_rec);
    const size_t mask = completion_slots.size() - 1;
    size_t at = hash & mask;
    while (completion_slots[at] != 0)
        at = (at + 1) & mask;
    completion_slots[at] = int(completions.size());
}

namespace {

bool holds_separator(const char* field, size_t width)
{
    for (size_t k = 0; k < width && field[k]; ++k)
        if (field[k] == ' ' || field[k] == '\t' || field[k] == '\n' || field[k] == '\r')
            return true;
    return false;
}

// True when ENDTXT, in any case, stands as a word of the text: the backup
// reader would end the text there.
bool holds_endtxt(const char* text)
{
    if (!text)
        return false;
    const char* separators = " \t\n\r";
    for (const char* p = text; *p;) {
        p += std::strspn(p, separators);
        size_t n = std::strcspn(p, separators);
        const char* endtxt = keyword_table[K_ENDTXT];
        if (n == std::strlen(endtxt)) {
            size_t k = 0;
            while (k < n && ascii_upper(p[k]) == endtxt[k])
                ++k;
            if (k == n)
                return true;
        }
        p += n;
    }
    return false;
}

const char* const UNREADABLE = ": a backup could not read the record back";

} // namespace

void record_texts::check_backup_words(const char* name, const char* word, size_t word_width,
                                      const char* label) const
{
    const gstring who = field_text(name, NAME_LEN);
    error_if(who.Empty(), "NAME", "A record needs a name");
    if (holds_separator(name, NAME_LEN))
        throw_error(who.CStr(),
                    c_format("The name holds a blank, tab or line end%s", UNREADABLE).CStr());
    if (holds_separator(word, word_width))
        throw_error(who.CStr(), c_format("The %s holds a blank, tab or line end%s", label,
                                         UNREADABLE).CStr());
    for (bool comment : { true, false })
        if (holds_endtxt(text(comment)))
            throw_error(who.CStr(), c_format("The %s holds the word ENDTXT%s",
                                             comment ? "comment" : "reference", UNREADABLE)
                                        .CStr());
}

void TMaster::check_edit_rec(const char* name)
{
    edit_rec.check_backup_words(name, edit_rec.COMPOSITION, FORMULA_LEN, "formula");
    // A reaction that leads back to its master could never be completed.
    const gstring cycle = reaction_cycle();
    if (!cycle.Empty())
        throw_error(name, cycle.CStr());
}

// ---- reactions between masters ----------------------------------------------

namespace {

std::string name_key(const char* field)
{
    return field_text(field, NAME_LEN).CStr();
}

// The masters a record's reaction names, each once. A primary master has no
// reaction, whatever terms its record still holds.
std::vector<std::string> reaction_names(const master_rec& r)
{
    std::vector<std::string> out;
    if (r.PS_FLAG != 'S')
        return out;
    const int n = std::min(std::max(int(r.STOICH.count), 0), MAX_STOICH);
    for (int t = 0; t < n; ++t) {
        std::string name = name_key(r.STOICH.name[t]);
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    return out;
}

} // namespace

gstring listed_names(const std::vector<gstring>& names, size_t at_most)
{
    gstring text;
    for (size_t k = 0; k < names.size() && k < at_most; ++k) {
        if (k > 0)
            text += ", ";
        text += names[k];
    }
    if (names.size() > at_most)
        text += c_format(" and %zu more", names.size() - at_most);
    return text;
}

gstring listed_lines(const std::vector<gstring>& lines, size_t at_most)
{
    gstring text;
    for (size_t k = 0; k < lines.size() && k < at_most; ++k) {
        text += "\n";
        text += lines[k];
    }
    if (lines.size() > at_most)
        text += c_format("\n... and %zu more", lines.size() - at_most);
    return text;
}

gstring TMaster::reaction_cycle()
{
    const std::string self = name_key(edit_rec.NAME);
    std::string key = self;
    key += '\n';
    for (const std::string& name : reaction_names(edit_rec)) {
        key += name;
        key += '\n';
    }
    if (cycle_tested && key == cycle_key)
        return cycle_found;
    cycle_key = key;
    cycle_found = find_cycle(self);
    cycle_tested = true;
    return cycle_found;
}

gstring TMaster::find_cycle(const std::string& self)
{
    // A depth-first walk over the masters the reaction reaches: a master
    // met once and left cannot lead back to the record the second time.
    struct step
    {
        std::vector<std::string> names; // its reaction's masters
        size_t next;                    // the next of them to follow
    };
    std::vector<std::string> path{ self };
    std::vector<step> steps{ step{ reaction_names(edit_rec), 0 } };
    std::unordered_set<std::string> met{ self };
    while (!steps.empty()) {
        step& top = steps.back();
        if (top.next == top.names.size()) {
            steps.pop_back();
            path.pop_back();
            continue;
        }
        const std::string name = top.names[top.next++];
        if (name == self) {
            path.push_back(self);
            gstring text("reaction cycle: ");
            for (size_t k = 0; k < path.size(); ++k) {
                if (k > 0)
                    text += " -> ";
                // a long cycle shows its start and its end
                if (k == NAMES_LISTED && path.size() > NAMES_LISTED + 1) {
                    text += "...";
                    k = path.size() - 2;
                    continue;
                }
                text += path[k].c_str();
            }
            return text;
        }
        if (!met.insert(name).second)
            continue;
        const int i = find_mst_record(name.c_str());
        if (i < 0)
            continue; // no master of that name: no reaction to follow
        std::vector<std::string> next = reaction_names(peek_record(i));
        if (next.empty())
            continue;
        path.push_back(name);
        steps.push_back(step{ std::move(next), 0 });
    }
    return gstring();
}

void TMaster::refuse_used_masters(const std::vector<int>& indexes)
{
    // The masters to go, by name, with the masters whose reactions use them.
    std::unordered_map<std::string, std::vector<gstring>> users;
    for (int i : indexes) {
        check_index(i);
        users.emplace(names[i].CStr(), std::vector<gstring>());
    }
    for (int i = 0; i < record_count(); ++i) {
        const std::string own = names[i].CStr();
        for (const std::string& used : reaction_names(peek_record(i))) {
            auto it = users.find(used);
            // a reaction that names its own master goes with it
            if (it != users.end() && used != own)
                it->second.push_back(names[i]);
        }
    }
    std::vector<gstring> lines;
    for (int i : indexes) {
        const std::vector<gstring>& by = users[names[i].CStr()];
        if (!by.empty())
            lines.push_back(c_format("%s is used by %s", names[i].CStr(),
                                     listed_names(by).CStr()));
    }
    if (lines.empty())
        return;
    gstring text("Master species used in the reactions of other master species cannot be "
                 "deleted; delete those or change their reactions first.");
    text += listed_lines(lines);
    throw_error("Delete command", text.CStr());
}
