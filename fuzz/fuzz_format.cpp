// Fuzz target: the format text parser and the item writers.
//
// The input is a format text. It is parsed into a new format and in place
// over an existing one; every item it gave then writes sample values,
// extreme ones included, so that an item whose width or pattern came out
// wrong shows.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "format.h"
#include "terror.h"

namespace {

void write_items(const TFormat& f, std::ostream& os)
{
    static const double VALUES[] = {0.0, -1234.5678, 1e308, -DBL_MAX, 5e-324,
                                    HUGE_VAL, -HUGE_VAL, NAN};
    for (int i = 0; i < f.item_count(); ++i) {
        const format_rec& r = f.item(i);
        (void)r.format_item_text();
        // A repeat count may give thousands of like items: the first ones
        // show every writer.
        if (i >= 64)
            continue;
        try {
            switch (r.get_type()) {
            case FMT_REAL:
                for (double v : VALUES)
                    for (int mode = 0; mode < 4; ++mode)
                        r.put_real(os, v, mode);
                r.put_stoich_coef(os, -2.5);
                r.put_stoich_coef(os, 1e300);
                r.put_real_text(os, "calc. ");
                break;
            case FMT_ALPHA:
                r.put_alpha(os, "Hydrogen");
                r.put_alpha(os, "");
                break;
            case FMT_INT:
                r.put_int(os, -42);
                r.put_int(os, INT32_MIN);
                break;
            default:
                r.put_control(os);
                break;
            }
        } catch (const TError&) {
        }
    }
    try {
        f.put_controls(os);
    } catch (const TError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream os;
    out_column = 0;
    // A new format from the text.
    try {
        TFormat f("fuzz", text.c_str());
        write_items(f, os);
    } catch (const TError&) {
    }
    // The text parsed in place over an existing format, as FORMAT of a known
    // name does; after a failure the items read before it stay and are used.
    TFormat g("fuzz", "A10,F12.3,'x',T20,/");
    try {
        g.parse_format_list(text.c_str());
    } catch (const TError&) {
    }
    write_items(g, os);
    out_column = 0;
    return 0;
}
