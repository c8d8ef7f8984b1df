// Errors, thermodynamic values and the reference constants.
#ifndef VELDRIX_TERROR_H
#define VELDRIX_TERROR_H

#include <iosfwd>

#include "gstring.h"

class TError
{
public:
    gstring message;
    gstring context;

    TError(const char* context, const char* message);
    TError(const TError& e);
    virtual ~TError();
};

// Caught by the entry point before TError; nothing throws it.
class TFatalError : public TError
{
public:
    using TError::TError;
    ~TFatalError() override;
};

[[noreturn]] void throw_error(const char* context, const char* message);
void error_if(bool condition, const char* context, const char* message);

// One thermodynamic value: status 0 not set, 1 entered, 2 calculated.
struct real_data_rec
{
    int status;
    double value;

    real_data_rec() : status(0), value(0.0) {}
    real_data_rec(int s, double v) : status(s), value(v) {}
    real_data_rec(const real_data_rec&) = default;
    real_data_rec& operator=(const real_data_rec&) = default;

    gstring value_text() const;
    gstring status_mark() const;
    void parse_value(const char* text);
    bool write_real_rec(std::ostream& out) const;
    bool read_real_rec(std::istream& in);
    void set_calculated(double v);
    bool not_entered() const { return status != 1; }
};

// Whether a value can be stored, given in internal units: it is finite, and
// so is what its longest written form ("%.15g") reads back as. Every unit
// divides, so a value that fits in internal units fits in any other.
bool storable_value(double internal);

extern const double T_REF;
extern const double R_GAS;
extern const double T_REF2;
extern const double LN10;
extern const double LN_T_REF;
extern const double LOG10_T_REF;
extern const double R_LN10;
extern const double CALORIE;

#endif
