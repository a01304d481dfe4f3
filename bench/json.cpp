// Parse and dump of a cloud-service list reply (about 1 MiB: an envelope whose `data` holds
// ~5,000 objects of 10-15 mixed members), ours side by side with nlohmann::json.
// Prints MB/s of each and the ratio ours / nlohmann after the Google Benchmark table.
// The wide-object cases parse one object of 10k, 100k and 300k keys: their time per key
// must stay flat as the object grows.

#include "foundation/json_value.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

std::string makeReply() {
    static const char* const kNames[] = {"PS5 Meja 1", "PS4 \\u00e9", "Xbox X", "Switch", "PS5 \\\"VIP\\\"", "Setir", "PS3"};
    static const char* const kStatus[] = {"aktif", "selesai", "batal", "tunggu"};
    std::mt19937 rng(42);
    auto r = [&rng](unsigned m) { return static_cast<unsigned>(rng() % m); };
    std::string s = "{\"success\":true,\"message\":\"Berhasil\",\"code\":\"OK\",\"data\":[";
    for (int i = 0; i < 5000; ++i) {
        if (i) s += ',';
        char buf[640];
        // Gives 10 to 15. The snprintf below writes the first ten members and each `if` adds one
        // more, so a row with 12 gets `kasir` and `tags`, and one with 15 gets all five extras.
        const unsigned members = 10 + r(6);
        // A row needs well under 640 bytes, so `n` is the length really written. snprintf returns
        // the length it wanted, so a format that outgrows `buf` would make the append read past
        // it; enlarge `buf` along with the format.
        int n = std::snprintf(buf, sizeof buf,
                              "{\"id\":%d,\"unit\":%u,\"nama\":\"%s\",\"harga\":%u,\"durasi\":%u,\"diskon\":%.2f,"
                              "\"aktif\":%s,\"status\":\"%s\",\"mulai\":\"2024-06-%02u %02u:%02u:00\",\"catatan\":null",
                              100000 + i, r(40), kNames[r(7)], r(200) * 500, r(600), r(10000) / 100.0,
                              r(2) ? "true" : "false", kStatus[r(4)], 1 + r(28), r(24), r(60));
        s.append(buf, static_cast<size_t>(n));
        if (members > 10) s += ",\"kasir\":{\"id\":7,\"nama\":\"Sari\"}";
        if (members > 11) s += ",\"tags\":[\"member\",3]";
        if (members > 12) {
            n = std::snprintf(buf, sizeof buf, ",\"total\":%u", r(1000) * 1000);
            s.append(buf, static_cast<size_t>(n));
        }
        if (members > 13) s += ",\"ket\":\"\\u00bd jam\\ntunai\"";
        if (members > 14) s += ",\"rating\":4.5";
        s += '}';
    }
    s += "]}";
    return s;
}

// Built on the first call, which the benchmarks make before their timed loop, then shared: both
// libraries get identical text and its making is never measured.
const std::string& reply() {
    static const std::string r = makeReply();
    return r;
}

// `v` lives inside the loop body, so the time covers freeing the tree as well as building it. A
// failed parse marks the run as an error, which SummaryReporter then leaves out.
void BM_Parse_Ours(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        bool ok = false;
        JsonValue v = JsonValue::parse(text, &ok);
        if (!ok) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Takes no success flag: nlohmann reports malformed text by throwing.
void BM_Parse_Nlohmann(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The parse happens once, outside the loop, so only dump() and freeing its string are timed. The
// rate counts the bytes of this library's own output, which need not be as long as the input or as
// the other library's dump.
void BM_Dump_Ours(benchmark::State& state) {
    const JsonValue v = JsonValue::parse(reply());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = v.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Dump_Nlohmann(benchmark::State& state) {
    const nlohmann::json v = nlohmann::json::parse(reply());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = v.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// For 3 keys this gives {"kunci_0":0,"kunci_7919":1,"kunci_15838":2}; for 0 keys, {}.
std::string makeWideObject(int keys) {
    std::string s = "{";
    for (int i = 0; i < keys; ++i) {
        if (i) s += ',';
        s += "\"kunci_" + std::to_string(i * 7919 % 1000003) + "\":" + std::to_string(i);
    }
    return s + "}";
}

// Counts keys, not bytes, as items: a parse whose time per key stays flat shows the same items per
// second at 10k and 300k keys. With no byte rate set, these cases stay out of the closing summary.
void BM_WideObject_Ours(benchmark::State& state) {
    const std::string text = makeWideObject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bool ok = false;
        JsonValue v = JsonValue::parse(text, &ok);
        if (!ok) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_WideObject_Nlohmann(benchmark::State& state) {
    const std::string text = makeWideObject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Parse_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideObject_Ours)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideObject_Nlohmann)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);

// Keeps each run's throughput so the summary can set the two libraries side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the benchmark's full name, such as BM_Parse_Ours; main builds the same names to
    // look the rates up.
    std::map<std::string, double> mbPerSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the usual table; without this call only the summary would appear.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregate rows (mean, median) are skipped, so only measured runs count. When a
            // benchmark is repeated, its last repetition overwrites the earlier ones.
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            auto it = r.counters.find("bytes_per_second");
            // Decimal megabytes: 250,000,000 bytes per second is stored as 250.
            if (it != r.counters.end()) mbPerSecond[r.benchmark_name()] = it->second / 1e6;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped
    // option and ends the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nreply size: %zu bytes\n", reply().size());
    for (const char* op : {"Parse", "Dump"}) {
        const std::string ours = std::string("BM_") + op + "_Ours";
        const std::string theirs = std::string("BM_") + op + "_Nlohmann";
        // A command-line filter or a failed parse can leave one side without a rate; the line is
        // then dropped. The check must precede operator[], which would insert a 0 for a missing
        // name. A renamed benchmark also loses its line unless the names built here follow.
        if (!reporter.mbPerSecond.count(ours) || !reporter.mbPerSecond.count(theirs)) continue;
        const double a = reporter.mbPerSecond[ours], b = reporter.mbPerSecond[theirs];
        // A ratio above 1 means ours is faster: 300 against 100 MB/s prints 3.00.
        std::printf("%-5s ours %8.1f MB/s   nlohmann %8.1f MB/s   ratio %.2f\n", op, a, b, a / b);
    }
    return 0;
}
