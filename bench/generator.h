// A generator of realistic backup texts of any size, for the benchmarks and
// for the lookup tests: the common elements, primary and secondary master
// species, and product species, minerals and gases whose formulas and
// reactions are built from those masters.
#ifndef VELDRIX_BENCH_GENERATOR_H
#define VELDRIX_BENCH_GENERATOR_H

#include <iosfwd>
#include <string>
#include <vector>

struct GenOptions
{
    long records = 1000;   // total number of records, all kinds together
    unsigned seed = 12345; // the same seed gives the same text
};

struct GenStats
{
    long elements = 0;
    long primaries = 0;
    long secondaries = 0;
    long products = 0;
    long minerals = 0;
    long gases = 0;
    long comments = 0;
    long references = 0;
    long total() const
    {
        return elements + primaries + secondaries + products + minerals + gases;
    }
    // Every record name in the order written, and the element symbols.
    std::vector<std::string> element_names, element_symbols, master_names, pmg_names;
};

// Writes a whole backup text (units line, records, final ENDDATA) to out.
GenStats generate_backup(std::ostream& out, const GenOptions& options);

// Writes the backup into a file; false when it cannot be written.
bool generate_backup_file(const char* path, const GenOptions& options, GenStats* stats = nullptr);

#endif
