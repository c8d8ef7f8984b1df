// A gstring as std::string, so that tests can compare and print it.
#ifndef VELDRIX_TEST_GSTRING_TEXT_H
#define VELDRIX_TEST_GSTRING_TEXT_H

#include <string>

#include "gstring.h"

namespace testutil {

inline std::string S(const gstring& g)
{
    return std::string(g.CStr(), g.Length());
}

} // namespace testutil

#endif
