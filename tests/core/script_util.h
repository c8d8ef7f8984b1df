// Helpers for the format and script tests: record text as std::string, a
// format's items as text, and running a script from a file.
#ifndef VELDRIX_TEST_SCRIPT_UTIL_H
#define VELDRIX_TEST_SCRIPT_UTIL_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "format.h"
#include "formatstate.h"
#include "gstring_text.h"
#include "terror.h"

namespace scripttest {

using testutil::S;

// The items of a format as their item texts, joined by "|".
inline std::string item_texts(const TFormat& f)
{
    std::string out;
    for (int i = 0; i < f.item_count(); i++) {
        if (i)
            out += "|";
        out += S(f.item(i).format_item_text());
    }
    return out;
}

// Writes the script text to the file and runs it.
inline void run_script_text(TFormatState& st, const std::string& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
    st.run_script(nullptr, file.c_str());
}

// The error (context, message) the script stops with.
inline std::pair<std::string, std::string> script_error(TFormatState& st, const std::string& file,
                                                        const std::string& text)
{
    try {
        run_script_text(st, file, text);
    } catch (const TError& e) {
        return {S(e.context), S(e.message)};
    }
    ADD_FAILURE() << "no error for: " << text;
    return {};
}

inline std::string file_text(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace scripttest

#endif
