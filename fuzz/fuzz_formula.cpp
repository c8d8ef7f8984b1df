// Fuzz target: chemical formula analysis.
//
// The input is a formula text (cut at its first NUL, as a C string is). It
// is analysed; when that succeeds the three term lists must be parallel,
// hold symbols of 1 to 5 characters, and the text must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formula.h"
#include "terror.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();
    TFormula f;
    try {
        analyse_formula(f, c);
    } catch (const TError&) {
        return 0;
    }
    int n = f.symbols.Count();
    require(f.coefficients.Count() == n && f.valences.Count() == n);
    require(f.text == c);
    for (int i = 0; i < n; ++i) {
        unsigned len = f.symbols[i].Length();
        require(len >= 1 && len <= 5);
    }
    // A second analysis into the same object starts afresh.
    try {
        analyse_formula(f, "CaCO3");
    } catch (const TError&) {
        std::abort();
    }
    require(f.symbols.Count() == 3);
    return 0;
}
