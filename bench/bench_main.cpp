// Benchmarks of the data core on generated databases of 1,000, 10,000 and
// 100,000 records: open a database, read a backup into an empty database,
// write the backup, complete every record, and WRITE ALL records through a
// format. Each case reports records per second and its peak heap; the run
// ends with a table and the ratios that must hold:
//   - opening takes at most 3 times as long as reading the four files once
//     from start to end;
//   - reading a backup takes at most 2.5 times as long as splitting the
//     same text into words, and at most 15 % of its processor time is
//     spent in the system;
//   - completing every record, and writing every record through a format,
//     take no longer than reading the backup of the same database;
//   - every operation grows linearly: 100,000 records take at most 11 times
//     as long as 10,000;
//   - no operation holds more than 16 MB of heap at 100,000 records.
//
// Each case runs five times (--reps=N), the runs of all cases in a random
// order, and the fastest run counts.
//
// Usage: veldrix_bench [--sizes=1000,10000,100000] [--reps=5] [benchmark options]
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <malloc.h>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "backup.h"
#include "check.h"
#include "cnum.h"
#include "database.h"
#include "formatstate.h"
#include "generator.h"
#include "keywords.h"
#include "terror.h"
#include "units.h"
#include "window_seam.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Heap accounting: every operator new and delete of the program goes through
// these, so a case can report the most heap it held at once.
namespace {
// The cases run on one thread: relaxed loads and stores (no locked
// read-modify-write) keep the accounting cheap.
std::atomic<long long> heap_now{0};
std::atomic<long long> heap_peak{0};

void* counted_alloc(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    long long now = heap_now.load(std::memory_order_relaxed) + (long long)malloc_usable_size(p);
    heap_now.store(now, std::memory_order_relaxed);
    if (now > heap_peak.load(std::memory_order_relaxed))
        heap_peak.store(now, std::memory_order_relaxed);
    return p;
}

void counted_free(void* p)
{
    if (p) {
        heap_now.store(heap_now.load(std::memory_order_relaxed) -
                           (long long)malloc_usable_size(p),
                       std::memory_order_relaxed);
        std::free(p);
    }
}
} // namespace

void* operator new(size_t n) { return counted_alloc(n); }
void* operator new[](size_t n) { return counted_alloc(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    try {
        return counted_alloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept
{
    try {
        return counted_alloc(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }

namespace {

// ---------------------------------------------------------------------------
// Prepared data per size: the backup text and a database read from it.
std::string bench_root;

struct Prepared
{
    std::string dir;
    std::string backup; // the generated backup text
    std::string base;   // the database read from it
    long records = 0;   // records actually in the database
};

std::map<long, Prepared> prepared;

// Answers every question of the core with "yes" (replace) and shows nothing.
class BenchSeam : public TWindowSeam
{
public:
    bool ask_yes_no(const gstring&, const gstring&) override { return true; }
    bool ask_yes_no_default_no(const gstring&, const gstring&) override { return true; }
    void message_box(const gstring&, const gstring&, int) override {}
};

BenchSeam* seam = nullptr;

void fail(const char* what, const TError& e)
{
    std::fprintf(stderr, "%s: %s: %s\n", what, e.context.CStr(), e.message.CStr());
    std::exit(1);
}

// A create or open that went on: false (a question declined, which no
// local disk asks) would leave the benchmark timing no database.
void require_done(bool done, const char* what)
{
    if (done)
        return;
    std::fprintf(stderr, "%s: declined\n", what);
    std::exit(1);
}

const Prepared& prepare(long n)
{
    auto it = prepared.find(n);
    if (it != prepared.end())
        return it->second;
    Prepared p;
    p.dir = bench_root + "/n" + std::to_string(n);
    fs::create_directories(p.dir);
    p.backup = p.dir + "/generated.txt";
    p.base = p.dir + "/db";
    GenOptions options;
    options.records = n;
    GenStats stats;
    if (!generate_backup_file(p.backup.c_str(), options, &stats)) {
        std::fprintf(stderr, "cannot write %s\n", p.backup.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "preparing %ld records ...\n", stats.total());
    try {
        TDataBase db;
        require_done(db.create_database(nullptr, p.base.c_str()), "create");
        read_backup(db, nullptr, p.backup.c_str());
        global_units.set_units(true, true);
        int appended = 0, live = 0;
        long total = 0;
        for (int kind = 0; kind < 4; ++kind) {
            if (kind == 2)
                continue; // the text store
            db.file_counts(kind, appended, live);
            total += live;
        }
        p.records = total;
        db.close_database(nullptr);
    } catch (const TError& e) {
        fail("preparing the database", e);
    }
    if (p.records < stats.total() * 95 / 100) {
        std::fprintf(stderr, "only %ld of %ld generated records were stored\n", p.records,
                     stats.total());
        std::exit(1);
    }
    return prepared.emplace(n, p).first->second;
}

// Opening a database in real use finds its files in memory at best, not in
// the processor's caches. Writing a buffer larger than the caches before
// each iteration (untimed) keeps it so at every size; otherwise the files of
// 10,000 records would sit in the cache and those of 100,000 could not, and
// the growth measured would be the cache's.
void clear_cpu_caches()
{
    static std::vector<char> junk(size_t(768) << 20);
    static char round = 0;
    ++round;
    std::memset(junk.data(), round, junk.size());
    benchmark::DoNotOptimize(junk.data());
}

const int COLD_ITERATIONS = 15;

// Sets the peak heap counter to the heap now; returns that baseline.
long long start_peak()
{
    long long now = heap_now.load();
    heap_peak = now;
    return now;
}

void report_peak(benchmark::State& state, long records, long long peak_bytes)
{
    state.counters["records/s"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = double(peak_bytes) / (1024.0 * 1024.0);
    state.counters["records"] = double(records);
}

void report(benchmark::State& state, long records, long long baseline)
{
    report_peak(state, records, heap_peak.load() - baseline);
}

// ---------------------------------------------------------------------------
// The cases.

void BM_Open(benchmark::State& state)
{
    const Prepared& p = prepare(state.range(0));
    long long base = start_peak();
    TDataBase db;
    for (auto _ : state) {
        state.PauseTiming();
        clear_cpu_caches();
        state.ResumeTiming();
        try {
            require_done(db.open_database(nullptr, p.base.c_str()), "open");
        } catch (const TError& e) {
            fail("open", e);
        }
        benchmark::DoNotOptimize(db.masters.record_count());
        // Closing (dropping the name lists) is not part of opening.
        state.PauseTiming();
        db.close_database(nullptr);
        state.ResumeTiming();
    }
    report(state, p.records, base);
}

// Reading the four files once from start to end: the floor for opening.
void BM_ReadFiles(benchmark::State& state)
{
    const Prepared& p = prepare(state.range(0));
    long long base = start_peak();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        state.PauseTiming();
        clear_cpu_caches();
        state.ResumeTiming();
        long long sum = 0;
        for (const char* ext : {".jtx", ".elm", ".mst", ".pmg"}) {
            std::ifstream in(p.base + ext, std::ios::binary);
            while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
                sum += in.gcount();
                sum += buffer[0];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state, p.records, base);
}

double cpu_seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

void BM_ReadBackup(benchmark::State& state)
{
    const Prepared& p = prepare(state.range(0));
    std::string target = p.dir + "/read";
    long long base = start_peak();
    double user = 0, system = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            TDataBase db;
            require_done(db.create_database(nullptr, target.c_str()), "create");
            struct rusage before, after;
            getrusage(RUSAGE_SELF, &before);
            state.ResumeTiming();
            try {
                read_backup(db, nullptr, p.backup.c_str());
            } catch (const TError& e) {
                fail("read_backup", e);
            }
            global_units.set_units(true, true);
            state.PauseTiming();
            getrusage(RUSAGE_SELF, &after);
            user += cpu_seconds(after.ru_utime) - cpu_seconds(before.ru_utime);
            system += cpu_seconds(after.ru_stime) - cpu_seconds(before.ru_stime);
            db.close_database(nullptr);
        }
        state.ResumeTiming();
    }
    report(state, p.records, base);
    // The share of the reading's processor time spent in the system: seeks,
    // writes and flushes.
    state.counters["system_pct"] = user + system > 0 ? 100.0 * system / (user + system) : 0.0;
}

// Splitting the backup text into words with the free-format word reader:
// the floor for reading a backup.
void BM_SplitWords(benchmark::State& state)
{
    const Prepared& p = prepare(state.range(0));
    long long base = start_peak();
    for (auto _ : state) {
        std::ifstream in(p.backup);
        gstring word;
        long words = 0;
        try {
            for (;;) {
                read_keyword(in, word);
                ++words;
            }
        } catch (const TError&) {
            // the end of the text
        }
        benchmark::DoNotOptimize(words);
    }
    report(state, p.records, base);
}

// A whole-database command runs once on a database the user has open; it
// does not find the masters and elements of a run just before it decoded
// and completed in memory. Each iteration starts from the database just
// opened (not timed): otherwise the 10,000 records would run mostly from
// those kept records, over several iterations, and 100,000 (one iteration)
// would not.
// The heap that the database holds open is not the command's: the peak of
// each iteration counts from the heap right after the reopen.
class FreshRuns
{
public:
    FreshRuns(benchmark::State& state, TDataBase& db, const Prepared& p)
        : state(state), db(db), p(p)
    {
    }

    // Before each iteration.
    void reopen()
    {
        state.PauseTiming();
        note_peak();
        try {
            db.close_database(nullptr);
            require_done(db.open_database(nullptr, p.base.c_str()), "open");
        } catch (const TError& e) {
            fail("reopen", e);
        }
        base = start_peak();
        state.ResumeTiming();
    }

    void report()
    {
        note_peak();
        report_peak(state, p.records, peak);
    }

private:
    void note_peak()
    {
        if (base >= 0)
            peak = std::max(peak, heap_peak.load() - base);
    }

    benchmark::State& state;
    TDataBase& db;
    const Prepared& p;
    long long base = -1;
    long long peak = 0; // the most of any iteration so far
};

void BM_WriteBackup(benchmark::State& state)
{
    const Prepared& p = prepare(state.range(0));
    TDataBase db;
    require_done(db.open_database(nullptr, p.base.c_str()), "open");
    std::string out = p.dir + "/written.txt";
    FreshRuns runs(state, db, p);
    for (auto _ : state) {
        runs.reopen();
        try {
            write_backup(db, nullptr, out.c_str());
        } catch (const TError& e) {
            fail("write_backup", e);
        }
    }
    runs.report();
    db.close_database(nullptr);
}

// What the editors' calculate command runs on every record: remove the
// calculated values, check, and complete when the check passes.
void BM_CompleteAll(benchmark::State& state)
{
    const Prepared& p = prepare(state.range(0));
    TDataBase db;
    require_done(db.open_database(nullptr, p.base.c_str()), "open");
    FreshRuns runs(state, db, p);
    long failures = 0;
    for (auto _ : state) {
        runs.reopen();
        for (int i = 0; i < db.masters.record_count(); ++i) {
            db.masters.get_mst_record(i);
            db.masters.clear_mst_record(true);
            try {
                if (check_mst_data(nullptr, true))
                    calc_mst_record(true);
            } catch (const TError&) {
                ++failures;
            }
        }
        for (int i = 0; i < db.products.record_count(); ++i) {
            db.products.get_pmg_record(i);
            db.products.clear_pmg_record(true);
            try {
                if (check_pmg_data(nullptr, true))
                    calc_pmg_record(true);
            } catch (const TError&) {
                ++failures;
            }
        }
        for (int i = 0; i < db.elements.record_count(); ++i) {
            db.elements.get_elm_record(i);
            check_elm_data(nullptr, true);
            calc_elm_record(true);
        }
    }
    runs.report();
    state.counters["failed"] = double(failures) / double(state.iterations());
    db.close_database(nullptr);
}

// A script that writes every record through a format.
void BM_WriteAll(benchmark::State& state)
{
    const Prepared& p = prepare(state.range(0));
    TDataBase db;
    require_done(db.open_database(nullptr, p.base.c_str()), "open");
    std::string script = p.dir + "/write_all.script";
    std::string out = p.dir + "/write_all.out";
    {
        std::ofstream s(script);
        s << "OUTDEV FILE " << out << "\n"
          << "FORMAT f I6,1X,A8,A30,F12.3,F12.3,F12.3,I3\n"
          << "WRITE ALL f INDEX, TYPE, NAME, S0, CP0, V0, COMMENT\n";
    }
    FreshRuns runs(state, db, p);
    for (auto _ : state) {
        runs.reopen();
        state.PauseTiming();
        fs::remove(out);
        state.ResumeTiming();
        TFormatState fs_state;
        try {
            fs_state.run_script(nullptr, script.c_str());
        } catch (const TError& e) {
            fail("WRITE ALL", e);
        }
    }
    runs.report();
    db.close_database(nullptr);
}

// ---------------------------------------------------------------------------
// Collects the time per iteration of every run for the closing table.
struct Result
{
    double seconds = 0;   // real time per iteration
    double peak_mb = 0;
    double records = 0;
    double system_pct = -1; // of the fastest run, where measured
};

std::map<std::string, std::map<long, Result>> results;

class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            std::string name = r.benchmark_name();
            size_t slash = name.find('/');
            std::string op = name.substr(0, slash);
            long n = std::atol(name.c_str() + slash + 1);
            // Of several repetitions the fastest counts: the others were
            // slowed by whatever else the machine was doing.
            Result& res = results[op][n];
            double seconds =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            bool fastest = res.seconds == 0 || seconds < res.seconds;
            if (fastest)
                res.seconds = seconds;
            auto system = r.counters.find("system_pct");
            if (fastest && system != r.counters.end())
                res.system_pct = system->second.value;
            auto peak = r.counters.find("peak_MB");
            if (peak != r.counters.end())
                res.peak_mb = std::max(res.peak_mb, peak->second.value);
            auto rec = r.counters.find("records");
            if (rec != r.counters.end())
                res.records = rec->second.value;
        }
    }
};

const char* const OPS[] = {"open", "read_files", "read_backup", "split_words",
                           "write_backup", "complete_all", "write_all"};
// The operations whose growth is a target; read_files and split_words are
// the floors that open and read_backup are measured against.
const char* const GROWING[] = {"open", "read_backup", "write_backup", "complete_all",
                               "write_all"};

int print_table(const std::vector<long>& sizes)
{
    std::printf("\n%-14s", "operation");
    for (long n : sizes)
        std::printf(" %10ld rec: %9s %11s %8s", n, "seconds", "records/s", "peak MB");
    std::printf("\n");
    for (const char* op : OPS) {
        if (!results.count(op))
            continue;
        std::printf("%-14s", op);
        for (long n : sizes) {
            const Result& r = results[op][n];
            double rate = r.seconds > 0 ? r.records / r.seconds : 0;
            std::printf(" %15s %9.4f %11.0f %8.1f", "", r.seconds, rate, r.peak_mb);
        }
        std::printf("\n");
    }

    int failures = 0;
    auto check = [&](const std::string& what, double value, double limit) {
        bool ok = value <= limit;
        failures += ok ? 0 : 1;
        std::printf("  %-44s %8.2f  (at most %4.1f)  %s\n", what.c_str(), value, limit,
                    ok ? "held" : "NOT HELD");
    };
    std::printf("\nratios\n");
    for (long n : sizes) {
        auto ratio = [&](const char* a, const char* b) {
            double tb = results[b][n].seconds;
            return tb > 0 ? results[a][n].seconds / tb : 0.0;
        };
        if (results.count("open") && results.count("read_files"))
            check("open / read_files at " + std::to_string(n), ratio("open", "read_files"), 3.0);
        if (results.count("read_backup") && results.count("split_words"))
            check("read_backup / split_words at " + std::to_string(n),
                  ratio("read_backup", "split_words"), 2.5);
        for (const char* op : {"complete_all", "write_all"})
            if (results.count(op) && results.count("read_backup"))
                check(std::string(op) + " / read_backup at " + std::to_string(n),
                      ratio(op, "read_backup"), 1.0);
        if (results.count("read_backup") && results["read_backup"][n].system_pct >= 0)
            check("read_backup system time % at " + std::to_string(n),
                  results["read_backup"][n].system_pct, 15.0);
    }
    if (std::find(sizes.begin(), sizes.end(), 10000L) != sizes.end() &&
        std::find(sizes.begin(), sizes.end(), 100000L) != sizes.end()) {
        for (const char* op : GROWING) {
            if (!results.count(op))
                continue;
            double t10 = results[op][10000].seconds;
            double t100 = results[op][100000].seconds;
            if (t10 > 0)
                check(std::string(op) + " 100,000 / 10,000", t100 / t10, 11.0);
        }
    }
    if (std::find(sizes.begin(), sizes.end(), 100000L) != sizes.end())
        for (const char* op : OPS)
            if (results.count(op))
                check(std::string(op) + " peak heap MB at 100000", results[op][100000].peak_mb,
                      16.0);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak resident memory of the whole run: %.1f MB "
                "(768 MB of it the buffer that clears the caches)\n",
                double(usage.ru_maxrss) / 1024.0);
    std::printf("%s\n", failures ? "SOME TARGETS NOT HELD" : "all targets held");
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes{1000, 10000, 100000};
    int reps = 5;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--reps=", 7) == 0) {
            reps = std::max(1, std::atoi(argv[i] + 7));
        } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes.clear();
            std::stringstream list(argv[i] + 8);
            std::string item;
            while (std::getline(list, item, ','))
                sizes.push_back(std::atol(item.c_str()));
        } else {
            args.push_back(argv[i]);
        }
    }
    // The repetitions of all cases run in a random order, not one case after
    // another: the machine's speed drifts, and a ratio of two cases measured
    // a minute apart would measure the drift. A flag on the command line
    // overrides this.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, &interleave[0]);
    int n_args = int(args.size());
    benchmark::Initialize(&n_args, args.data());

    std::string pattern = (fs::temp_directory_path() / "veldrix-bench-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) {
        std::perror("mkdtemp");
        return 1;
    }
    bench_root = pattern;
    seam = new BenchSeam;
    set_window_seam(seam);
    global_units.set_units(true, true);

    struct Case
    {
        const char* name;
        void (*fn)(benchmark::State&);
    };
    const Case cases[] = {{"open", BM_Open},
                          {"read_files", BM_ReadFiles},
                          {"read_backup", BM_ReadBackup},
                          {"split_words", BM_SplitWords},
                          {"write_backup", BM_WriteBackup},
                          {"complete_all", BM_CompleteAll},
                          {"write_all", BM_WriteAll}};
    for (long n : sizes)
        for (const Case& c : cases) {
            auto* b = benchmark::RegisterBenchmark(c.name, c.fn)
                          ->Arg(n)
                          ->Unit(benchmark::kMillisecond)
                          ->UseRealTime()
                          ->Repetitions(reps);
            // The cases that clear the caches run a fixed number of times:
            // the clearing is slow, though not timed.
            if (c.fn == BM_Open || c.fn == BM_ReadFiles)
                b->Iterations(COLD_ITERATIONS);
            else
                b->MinTime(0.3);
        }

    clear_cpu_caches(); // allocates the buffer before any case measures its heap
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failures = print_table(sizes);
    benchmark::Shutdown();

    std::error_code ec;
    fs::remove_all(bench_root, ec);
    set_window_seam(nullptr);
    delete seam;
    return failures ? 1 : 0;
}
