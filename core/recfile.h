// What the master, product species and element files have in common.
//
// Each holds records of one fixed size that start with a valid byte and end
// with the keys of their comment and reference texts. In memory the file
// keeps the names and offsets of the live records and, for the files whose
// records are looked up again and again (masters and elements, while
// species are completed or printed), a bounded cache of decoded records;
// every disk read and write goes through the transfer record, and every
// operation works on the edit record. The files differ in the fields between the valid byte and the
// text keys, the kind their texts are stored under, and the lists they keep
// beside the names; those are the hooks below.
#ifndef VELDRIX_RECFILE_H
#define VELDRIX_RECFILE_H

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "binio.h"
#include "cnum.h"
#include "nameindex.h"
#include "tfile.h"
#include "txtdata.h"
#include "units.h"

const int NAME_LEN = 30; // record names and stoichiometry names

// Size: the bytes of one record on disk.
template <class Rec, int Size>
class TRecordFile : public TFile
{
public:
    TOArray<long> offsets; // keys of the live records by record index

    // The transfer record: every disk read and write goes through it.
    unsigned char valid;
    Rec trans_rec;
    int comment_key;
    int reference_key;

    TCStringArray names; // names of the live records by record index
    TNameIndex name_index{NAME_LEN}; // finds names without scanning them
    int current;         // index last loaded into the edit record, -1 none
    Rec edit_rec;        // the record that every operation works on

    // The units the edit record's values are in: EDIT_INTERNAL, or the code
    // of the user's units (units_code) they were last converted to. A
    // record read from disk is internal; the windows expect the user's.
    static const int EDIT_INTERNAL = -1;
    int edit_units;
    static int units_code(const TUnits& u) { return (u.joules ? 2 : 0) + (u.kilo ? 1 : 0); }

    // The edit record's values between internal units and the user's.
    void edit_to_internal()
    {
        convert_edit(global_units, true);
        edit_units = EDIT_INTERNAL;
    }
    void edit_from_internal()
    {
        convert_edit(global_units, false);
        edit_units = units_code(global_units);
    }
    // The values in the user's units as they now are, whatever units they
    // were left in: internal, or user units that have changed since.
    void edit_to_user_units();
    // The edit record has just been filled in the user's units.
    void mark_edit_user_units() { edit_units = units_code(global_units); }

    void reset_header() override;
    void load_index() override;
    void save_batch() override;

    int record_count() const { return names.Count(); }

    // A text that a record named when the file was opened, which the text
    // store did not hold: the record opened without it.
    struct lost_text
    {
        long record;  // the record's key
        bool comment; // or the reference
        gstring name;
    };
    const std::vector<lost_text>& lost_texts() const { return lost; }
    // Writes key 0 for every lost text, so that the records read whole.
    void drop_lost_texts();

    // Decoded records kept at most; 0 keeps none. Changing it empties the
    // cache.
    void set_cache_limit(size_t n)
    {
        forget_all();
        cache_limit = n;
    }
    size_t cache_size_limit() const { return cache_limit; }

protected:
    explicit TRecordFile(const char* file_label, size_t cached_records = 0);

    // Whatever the file keeps derived from its records is stale: a record
    // was written, or the file closed or reopened.
    virtual void records_changed() {}

    // The record's own fields, between the valid byte and the text keys.
    // decode_fields returns false for a damaged record (which the decoding
    // then refuses); index_only decodes only what the index and the text
    // checks need.
    virtual bool decode_fields(byte_reader& in, bool index_only) = 0;
    virtual void write_fields() = 0;
    // Converts the edit record's values with the units u.
    virtual void convert_edit(const TUnits& u, bool to_internal) = 0;
    // The kind the transfer record's texts are stored under.
    virtual int text_kind() const = 0;
    // Throws when the edit record may not be stored under name. It may read
    // other records (peek_record).
    virtual void check_edit_rec(const char* /*name*/) {}
    // Keep the file's own lists in step with the names: the transfer record
    // has just been listed at index (added or loaded), written again at
    // index, or the record name at index has been deleted.
    virtual void listed(int /*index*/) {}
    virtual void rewritten(int /*index*/) {}
    virtual void unlisted(int /*index*/, const char* /*name*/) {}

    // Throws unless the file is open and index names a listed record.
    void check_index(int index) const { check_record_index(index, names.Count()); }

    void read_record();
    void write_record();
    // The transfer record from a record's bytes (texts dropped), and its
    // texts fetched by the keys just decoded (kept in the transfer record
    // unless only checked).
    void decode_record(const unsigned char* bytes, bool index_only = false);
    void read_texts(bool keep = true);
    // The texts of the record just decoded at key at, while the file opens.
    void check_texts_on_open(long at);

    void get_record(int index);
    // The record at index as read from the file, leaving the edit record
    // and the current index alone; it may be the transfer record, and holds
    // until the next record is read.
    const Rec& peek_record(int index);
    // The record at index as get_record would load it, when it is kept
    // decoded; null when not. Nothing is loaded.
    const Rec* kept_record(int index) const
    {
        auto hit = cache.find(offsets[index]);
        return hit == cache.end() ? nullptr : &hit->second.rec;
    }
    int find_record(const char* name) const { return name_index.find(names, name); }
    void add_record();
    // invalid_message / deleted_message: what the caller reports when the
    // stored record turns out to be deleted.
    void update_record(int index, const char* invalid_message);
    void delete_record(int index, const char* deleted_message);
    void clear_record(bool calculated_only);

private:
    // A decoded record as read from disk, texts included.
    struct cached_record
    {
        unsigned char valid;
        Rec rec;
        int comment_key;
        int reference_key;
    };
    std::unordered_map<long, cached_record> cache; // by record key
    size_t cache_limit;
    std::vector<lost_text> lost;

    void forget_all()
    {
        cache.clear();
        records_changed();
    }
    // The record at index into the transfer record, through the cache.
    void read_listed(int index);
    // Keeps the transfer record, at key, decoded (when the file keeps any).
    void keep_decoded(long key);
};

template <class Rec, int Size>
TRecordFile<Rec, Size>::TRecordFile(const char* file_label, size_t cached_records)
    : valid(0), comment_key(0), reference_key(0), current(-1),
      edit_units(units_code(global_units)), cache_limit(cached_records)
{
    class_label = file_label;
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::reset_header()
{
    TFile::reset_header();
    names.Clear();
    name_index.invalidate();
    offsets.Clear();
    current = -1;
    lost.clear();
    forget_all();
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::read_record()
{
    unsigned char bytes[Size];
    if (!read_bytes(bytes, sizeof bytes)) {
        trans_rec.set_text(true, nullptr);
        trans_rec.set_text(false, nullptr);
        throw_read_failure("read_veld_file", "record read error");
    }
    decode_record(bytes);
    read_texts();
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::decode_record(const unsigned char* bytes, bool index_only)
{
    byte_reader in(bytes);
    valid = in.byte();
    bool sound = decode_fields(in, index_only);
    comment_key = in.i32();
    reference_key = in.i32();
    trans_rec.set_text(true, nullptr);
    trans_rec.set_text(false, nullptr);
    error_if(!sound, "read_veld_file", "record read error");
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::read_texts(bool keep)
{
    // Fetching a text also checks that the key belongs to this record.
    TTXTdata& store = text_store();
    int kind = text_kind();
    if (comment_key > 0) {
        if (keep)
            trans_rec.set_text(true, store.get_text(comment_key, kind, trans_rec.NAME, true));
        else
            store.check_text(comment_key, kind, trans_rec.NAME, true);
    }
    if (reference_key > 0) {
        if (keep)
            trans_rec.set_text(false, store.get_text(reference_key, kind, trans_rec.NAME, false));
        else
            store.check_text(reference_key, kind, trans_rec.NAME, false);
    }
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::write_record()
{
    // Whatever is written, nothing decoded before may answer for it. The
    // record goes where the last seek put the stream.
    const long key = last_seek;
    cache.erase(key);
    records_changed();
    // The texts go first, so that the record carries their new keys.
    trans_rec.put_texts(text_kind(), trans_rec.NAME, comment_key, reference_key);

    seek_to(key);
    write_byte(valid);
    write_fields();
    put_i32(stream, comment_key);
    put_i32(stream, reference_key);
    finish_write("write_veld_file", "record write error");
    // The record as a read would decode it: what is written in a batch is
    // looked up again without going back to the disk for it. A batch that
    // fails is taken back, and the file reopened with nothing kept.
    if (valid && key > 0)
        keep_decoded(key);
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::keep_decoded(long key)
{
    if (cache_limit == 0)
        return;
    // Bounded by starting afresh: simple, and the records in use come back
    // at once.
    if (cache.size() >= cache_limit)
        cache.clear();
    cache.emplace(key, cached_record{valid, trans_rec, comment_key, reference_key});
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::save_batch()
{
    // Records name texts, masters and elements: a record file saves only
    // with the whole database, so that what one header counts never names
    // what another has not counted yet.
    if (batch_owner* o = batch_owner_of())
        o->save_batches();
    else
        save_own_batch();
}
template <class Rec, int Size>
void TRecordFile<Rec, Size>::read_listed(int index)
{
    check_index(index);
    long key = offsets[index];
    auto hit = cache.find(key);
    if (hit != cache.end()) {
        valid = hit->second.valid;
        trans_rec = hit->second.rec;
        comment_key = hit->second.comment_key;
        reference_key = hit->second.reference_key;
    } else {
        seek_to(key);
        read_record();
        keep_decoded(key);
    }
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::get_record(int index)
{
    read_listed(index);
    edit_rec = trans_rec;
    current = index;
    edit_units = EDIT_INTERNAL;
}

template <class Rec, int Size>
const Rec& TRecordFile<Rec, Size>::peek_record(int index)
{
    check_index(index);
    if (const Rec* kept = kept_record(index))
        return *kept;
    read_listed(index);
    return trans_rec;
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::add_record()
{
    gstring name = field_text(edit_rec.NAME, NAME_LEN);
    if (find_record(name.CStr()) >= 0)
        throw_error(name.CStr(), "A record with that name already exists in the data base");
    check_edit_rec(name.CStr());
    trans_rec = edit_rec;
    valid = 1;
    comment_key = 0;
    reference_key = 0;
    error_if(!opened, "read_veld_file", "file is not open");
    error_if(header.appended == INT32_MAX, "write_veld_file", "record write error");
    as_one_unit(*this, [&] {
        long key = seek_append(Size);
        write_record();
        file_header next = header;
        ++next.appended;
        ++next.live;
        store_header(next);
        int index = names.Add(name);
        offsets.Add(key);
        listed(index);
    });
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::update_record(int index, const char* invalid_message)
{
    check_index(index);
    const gstring listed_name = names[index];
    if (std::strncmp(edit_rec.NAME, listed_name.CStr(), NAME_LEN) != 0)
        throw_error(listed_name.CStr(), "illegal record index");
    // The check may read other records through the transfer record: before
    // the stored record's text keys are read into it.
    check_edit_rec(listed_name.CStr());
    as_one_unit(*this, [&] {
        seek_to(offsets[index]);
        read_record();
        error_if(!valid, listed_name.CStr(), invalid_message);
        trans_rec = edit_rec;
        seek_to(offsets[index]);
        write_record();
        rewritten(index);
    });
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::delete_record(int index, const char* deleted_message)
{
    check_index(index);
    const gstring listed_name = names[index];
    // The records that go with it (a master's species) go in the same unit.
    as_one_unit(*this, [&] {
        seek_to(offsets[index]);
        read_record();
        error_if(!valid, listed_name.CStr(), deleted_message);
        valid = 0;
        trans_rec.set_text(true, nullptr);
        trans_rec.set_text(false, nullptr);
        seek_to(offsets[index]);
        write_record();
        file_header next = header;
        --next.live;
        store_header(next);
        names.Remove(index);
        name_index.invalidate();
        offsets.Remove(index);
        unlisted(index, listed_name.CStr());
    });
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::load_index()
{
    long at = FILE_HEADER_SIZE;
    // The counts come from the file: they must agree with each other and
    // with its length, or the next add or delete could overflow one. The
    // file may hold one whole record more than counted: an add stopped
    // before its header was written leaves it, and the next add takes its
    // place. More than that is a damaged header hiding records, which the
    // next adds would overwrite.
    long counted_end = FILE_HEADER_SIZE + long(header.appended) * Size;
    long size = file_size();
    if (open_after_stop && header.appended >= 0 && size > counted_end) {
        // A batch cut short: what lies behind the counted records is left
        // out here and dropped once the whole database has opened.
        uncounted_from = counted_end;
        size = counted_end;
    }
    long whole = (size - FILE_HEADER_SIZE) / Size;
    error_if(header.appended < 0 || header.live < 0 || header.live > header.appended ||
                 whole < long(header.appended) || whole > long(header.appended) + 1,
             "read_veld_file", "record read error");
    // The records are read in runs, front to back, rather than one seek and
    // one read each.
    std::vector<unsigned char> run;
    for (int k = 0; k < header.appended;) {
        int n = std::min(RECORDS_PER_READ, header.appended - k);
        run.resize(size_t(n) * Size);
        seek_to(at);
        error_if(!read_bytes(run.data(), run.size()), "read_veld_file", "record read error");
        for (int j = 0; j < n; ++j, ++k, at += Size) {
            decode_record(run.data() + size_t(j) * Size, true);
            check_texts_on_open(at);
            if (valid) {
                int index = names.Add(field_text(trans_rec.NAME, NAME_LEN));
                offsets.Add(at);
                listed(index);
            }
        }
    }
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::check_texts_on_open(long at)
{
    // A text the store does not hold (a stop cut the store short behind a
    // record that names it) costs the record only that text; a key that
    // leads elsewhere is damage, as get_text reports it.
    TTXTdata& store = text_store();
    const int kind = text_kind();
    const int keys[2] = {comment_key, reference_key};
    for (int k = 0; k < 2; ++k) {
        const bool comment = k == 0;
        if (keys[k] <= 0)
            continue;
        if (store.holds_text(keys[k], kind, trans_rec.NAME, comment))
            store.check_text(keys[k], kind, trans_rec.NAME, comment);
        else if (valid)
            lost.push_back(lost_text{at, comment, field_text(trans_rec.NAME, NAME_LEN)});
    }
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::drop_lost_texts()
{
    for (const lost_text& t : lost) {
        seek_to(t.record + Size - (t.comment ? 8 : 4));
        put_i32(stream, 0);
        cache.erase(t.record);
        finish_write("write_veld_file", "record write error");
    }
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::clear_record(bool calculated_only)
{
    if (calculated_only) {
        edit_rec.clear_calculated();
    } else {
        edit_rec.reset();
        mark_edit_user_units(); // nothing left to convert
    }
}

template <class Rec, int Size>
void TRecordFile<Rec, Size>::edit_to_user_units()
{
    if (edit_units == units_code(global_units))
        return;
    if (edit_units != EDIT_INTERNAL) {
        TUnits then;
        then.set_units((edit_units & 2) != 0, (edit_units & 1) != 0);
        convert_edit(then, true);
    }
    edit_from_internal();
}

#endif
