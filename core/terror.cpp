#include "terror.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "binio.h"
#include "cnum.h"

// Derived constants in the order they depend on each other (one unit, so
// the order of initialisation is the order of definition).
const double T_REF = 298.15;
const double R_GAS = 8.31451;
const double T_REF2 = T_REF * T_REF;
const double LN10 = std::log(10.0);
const double LN_T_REF = std::log(T_REF);
const double LOG10_T_REF = LN_T_REF / LN10;
const double R_LN10 = LN10 * R_GAS;
const double CALORIE = 4.184;

TError::TError(const char* ctx, const char* msg) : message(msg), context(ctx) {}
TError::TError(const TError& e) = default;
TError::~TError() = default;
TFatalError::~TFatalError() = default;

void throw_error(const char* context, const char* message)
{
    throw TError(context, message);
}

void error_if(bool condition, const char* context, const char* message)
{
    if (condition)
        throw_error(context, message);
}

gstring real_data_rec::value_text() const
{
    if (status == 0)
        return gstring("---");
    return c_format_number("%.15g", value);
}

gstring real_data_rec::status_mark() const
{
    return gstring(status == 2 ? "*" : " ");
}

void real_data_rec::parse_value(const char* text)
{
    if (text[0] == '-' && text[1] == '-' && text[2] == '-') {
        status = 0;
        value = 0.0;
        return;
    }
    // An emptied field is no value, not the number it held before.
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    if (*p == '\0') {
        status = 0;
        value = 0.0;
        return;
    }
    double v;
    if (c_sscanf(text, "%lg", &v) == 1)
        value = v;
    status = 1;
}

bool storable_value(double internal)
{
    if (!std::isfinite(internal))
        return false;
    // Only a value within a rounding of 15 digits of the largest double can
    // be written as a text that no longer reads: the others need no trial.
    if (std::fabs(internal) < 1.7976931348623e308)
        return true;
    double back = 0.0;
    return c_sscanf(c_format("%.15g", internal).CStr(), "%lg", &back) == 1 && std::isfinite(back);
}

bool real_data_rec::write_real_rec(std::ostream& out) const
{
    put_i32(out, status);
    put_f64(out, value);
    error_if(!out.good(), "real_data_rec", "record wreating error.");
    return true;
}

bool real_data_rec::read_real_rec(std::istream& in)
{
    int s = get_i32(in);
    double v = get_f64(in);
    error_if(!in.good(), "real_data_rec", "record reading error.");
    status = s;
    value = v;
    return true;
}

void real_data_rec::set_calculated(double v)
{
    if (status == 0) {
        status = 2;
        value = v;
    }
}
