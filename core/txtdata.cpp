#include "txtdata.h"

#include <cstring>

#include "binio.h"
#include "cnum.h"
#include "terror.h"

TTXTdata* txt_file = nullptr;

TTXTdata& text_store()
{
    error_if(txt_file == nullptr, "read_veld_file", "file is not open");
    return *txt_file;
}

TTXTdata::TTXTdata() : valid(0), owner(), owner_kind(0), comment_flag(0), length(0)
{
    class_label = "VELDRIX TXT FILE";
    reset_header();
}

TTXTdata::~TTXTdata()
{
}

void TTXTdata::load_index()
{
    // The counts come from the file: they must agree with each other, and
    // every text counted takes at least its fixed part of the file, so that
    // no add or replacement can overflow a count.
    long room = (file_size() - FILE_HEADER_SIZE) / TXT_FIXED_SIZE;
    error_if(header.appended < 0 || header.live < 0 || header.live > header.appended ||
                 long(header.appended) > room,
             "read_veld_file", "record reading error.");
}

void TTXTdata::set_text(const char* t)
{
    text.clear();
    length = int(safe_strlen(t));
    if (length > 0)
        text.assign(t, t + length + 1);
}

void TTXTdata::read_txt_record()
{
    // The seek that led here knows the position: asking the stream would
    // cost a system call per text.
    long at = last_seek >= 0 ? last_seek : long(stream.tellg());
    last_seek = -1;
    unsigned char fixed[TXT_FIXED_SIZE];
    const bool whole = read_bytes(fixed, sizeof fixed); // zeroed when not
    decode_fixed(fixed);
    read_failure_if(!whole || at < 0, "read_veld_file", "record reading error.");

    // The length comes from the file: a negative one, or one that runs past
    // the end of the file, is a damaged record and must not size a buffer.
    long size = file_size();
    if (length < 0 || long(length) > size - (at + TXT_FIXED_SIZE)) {
        length = 0;
        throw_error("read_veld_file", "record reading error.");
    }
    if (length > 0) {
        text.assign(size_t(length) + 1, '\0');
        stream.read(text.data(), length);
        if (!stream.good()) {
            text.clear();
            length = 0;
            throw_read_failure("read_veld_file", "record reading error.");
        }
    }
}

void TTXTdata::decode_fixed(const unsigned char* bytes)
{
    byte_reader in(bytes);
    valid = in.byte();
    in.bytes(owner, TXT_NAME_LEN);
    owner_kind = in.i32();
    comment_flag = in.byte();
    length = in.i32();
    text.clear();
}

void TTXTdata::read_txt_from_bulk(long at, bool keep)
{
    text.clear();
    long size = long(bulk.size());
    if (at < 0 || at + TXT_FIXED_SIZE > size) {
        length = 0;
        throw_error("read_veld_file", "record reading error.");
    }
    decode_fixed(reinterpret_cast<const unsigned char*>(bulk.data()) + at);
    // As read_txt_record: a length that runs past the end is a damaged record.
    if (length < 0 || long(length) > size - (at + TXT_FIXED_SIZE)) {
        length = 0;
        throw_error("read_veld_file", "record reading error.");
    }
    if (length > 0 && keep) {
        const char* from = bulk.data() + at + TXT_FIXED_SIZE;
        text.assign(from, from + length);
        text.push_back('\0');
    }
}

void TTXTdata::begin_bulk_read()
{
    end_bulk_read();
    if (!opened)
        return;
    long size = file_size();
    seek_to(0);
    bulk.resize(size_t(size > 0 ? size : 0));
    if (size > 0 && !stream.read(bulk.data(), std::streamsize(size))) {
        // Not readable in one piece: texts are read one by one as usual.
        stream.clear();
        std::vector<char>().swap(bulk);
        return;
    }
    bulk_active = true;
}

void TTXTdata::end_bulk_read()
{
    bulk_active = false;
    std::vector<char>().swap(bulk);
}

void TTXTdata::write_txt_record()
{
    end_bulk_read();
    length = text.empty() ? 0 : int(text.size() - 1);
    char byte = char(valid);
    put_bytes(stream, &byte, 1);
    put_bytes(stream, owner, TXT_NAME_LEN);
    put_i32(stream, owner_kind);
    byte = char(comment_flag);
    put_bytes(stream, &byte, 1);
    put_i32(stream, length);
    if (length > 0)
        put_bytes(stream, text.data(), size_t(length));
    finish_write("read_veld_file", "record writting error.");
}

const char* TTXTdata::get_text(int key, int kind, const char* owner_name, bool comment)
{
    fetch_text(key, kind, owner_name, comment, true);
    return length > 0 ? text.data() : nullptr;
}

void TTXTdata::check_text(int key, int kind, const char* owner_name, bool comment)
{
    fetch_text(key, kind, owner_name, comment, false);
}

void TTXTdata::fetch_text(int key, int kind, const char* owner_name, bool comment, bool keep)
{
    error_if(!opened, "read_veld_file", "file is not open");
    // Offsets below the header cannot start a text record.
    error_if(key < FILE_HEADER_SIZE, "read_veld_file", "record reading error.");
    if (bulk_active) {
        read_txt_from_bulk(key, keep);
    } else {
        seek_to(key);
        read_txt_record();
    }

    const char* who = owner_name ? owner_name : "";
    if (std::strncmp(owner, who, TXT_NAME_LEN) != 0)
        throw_error(field_text(who, TXT_NAME_LEN).CStr(), "Error record name");
    if (owner_kind != kind || comment_flag != (comment ? 1 : 0))
        throw_error(field_text(who, TXT_NAME_LEN).CStr(), "Error record type");
}

bool TTXTdata::holds_text(int key, int kind, const char* owner_name, bool comment)
{
    error_if(!opened, "read_veld_file", "file is not open");
    if (key < FILE_HEADER_SIZE)
        return true;
    const long size = bulk_active ? long(bulk.size()) : file_size();
    if (long(key) + TXT_FIXED_SIZE > size)
        return false;
    unsigned char fixed[TXT_FIXED_SIZE];
    if (bulk_active) {
        std::memcpy(fixed, bulk.data() + key, TXT_FIXED_SIZE);
    } else {
        seek_to(key);
        if (!read_bytes(fixed, sizeof fixed))
            return true;
    }
    decode_fixed(fixed);
    const char* who = owner_name ? owner_name : "";
    const bool its_own = std::strncmp(owner, who, TXT_NAME_LEN) == 0 && owner_kind == kind &&
                         comment_flag == (comment ? 1 : 0);
    return !(its_own && length >= 0 && long(length) > size - (long(key) + TXT_FIXED_SIZE));
}

int TTXTdata::put_text(const char* t, int kind, const char* owner_name, bool comment, int& key)
{
    const int old_key = key;
    bool old_valid = false;
    if (old_key > 0) {
        get_text(old_key, kind, owner_name, comment);
        if (t && safe_strlen(t) == size_t(length)) {
            if (length > 0)
                std::memcpy(text.data(), t, size_t(length));
            seek_to(old_key);
            write_txt_record();
            return key;
        }
        old_valid = valid != 0;
    }
    // The new text is stored before the old one is marked replaced: a write
    // that fails leaves the old text and every count as they were, and a
    // text already marked is not counted off twice.
    int fresh = 0;
    if (t && *t)
        fresh = append_text(t, kind, owner_name, comment);
    if (old_valid) {
        end_bulk_read();
        seek_to(old_key);
        write_byte(0);
        finish_write("read_veld_file", "record writting error.");
        file_header next = header;
        --next.live;
        store_header(next);
    }
    key = fresh;
    return key;
}

int TTXTdata::append_text(const char* t, int kind, const char* owner_name, bool comment)
{
    error_if(!opened, "read_veld_file", "file is not open");
    valid = 1;
    bounded_copy(owner, TXT_NAME_LEN, owner_name);
    owner_kind = kind;
    comment_flag = comment ? 1 : 0;
    set_text(t);
    long at = seek_end();
    // A key is a 32-bit offset: a store that long takes no more texts.
    error_if(at < FILE_HEADER_SIZE || at > long(INT32_MAX), "read_veld_file",
             "record writting error.");
    write_txt_record();
    file_header next = header;
    ++next.appended;
    ++next.live;
    store_header(next);
    return int(at);
}
