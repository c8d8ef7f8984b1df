// gen_backup RECORDS FILE [SEED]: writes a realistic backup text of about
// RECORDS records (never fewer than the built-in elements and masters).
#include <cstdio>
#include <cstdlib>

#include "generator.h"

int main(int argc, char** argv)
{
    // Exactly two or three arguments are accepted; anything else prints the usage and exits with
    // 2, the same status as a bad count, so callers can tell usage errors from a failed write.
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s RECORDS FILE [SEED]\n", argv[0]);
        return 2;
    }
    GenOptions options;
    char* end = nullptr;
    options.records = std::strtol(argv[1], &end, 10);
    // The end pointer rejects trailing text, so "12x" is refused along with negative counts; a
    // count below the built-in records still yields those built-ins.
    if (*end != '\0' || options.records < 0) {
        std::fprintf(stderr, "%s: bad record count '%s'\n", argv[0], argv[1]);
        return 2;
    }
    // The seed is optional and is not checked: text that is not a number reads as seed 0.
    if (argc == 4)
        options.seed = unsigned(std::strtoul(argv[3], nullptr, 10));
    GenStats stats;
    // Exits with 1 only when the file could not be written, so this is the one failure that is not
    // a usage error.
    if (!generate_backup_file(argv[2], options, &stats)) {
        std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("%s: %ld records (%ld elements, %ld primary and %ld secondary masters, "
                "%ld products, %ld minerals, %ld gases; %ld comments, %ld references)\n",
                argv[2], stats.total(), stats.elements, stats.primaries, stats.secondaries,
                stats.products, stats.minerals, stats.gases, stats.comments, stats.references);
    return 0;
}
