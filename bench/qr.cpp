// QR symbols per second for a 60-byte and a 250-byte menu link, ours side by side with
// libqrencode (byte mode, level L, smallest version) in the same run. Prints the ratio
// ours / libqrencode after the Google Benchmark table.

#include "screens/fnb/qr_encoder.h"

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string link(size_t length) {
    std::string s = "https://menu.rilo.example/mobile/api_mobile/qr_menu.php?t=";
    for (size_t i = 0; s.size() < length; ++i) s += char('a' + (i * 11 + 3) % 26);
    s.resize(length);
    return s;
}

void BM_Ours(benchmark::State& state) {
    const std::string text = link(size_t(state.range(0)));
    for (auto _ : state) {
        QrMatrix m = encodeQr(text);
        if (m.size == 0) state.SkipWithError("no symbol");
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Libqrencode(benchmark::State& state) {
    const std::string text = link(size_t(state.range(0)));
    for (auto _ : state) {
        QRcode* code = QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                                         QR_ECLEVEL_L);
        if (code == nullptr) state.SkipWithError("no symbol");
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_Ours)->Arg(60)->Arg(250)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libqrencode)->Arg(60)->Arg(250)->Unit(benchmark::kMicrosecond);

// Keeps each run's rate so the summary can set the two encoders side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) perSecond[r.benchmark_name()] = it->second;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* length : {"60", "250"}) {
        const std::string ours = std::string("BM_Ours/") + length;
        const std::string theirs = std::string("BM_Libqrencode/") + length;
        if (!reporter.perSecond.count(ours) || !reporter.perSecond.count(theirs)) continue;
        const double a = reporter.perSecond[ours], b = reporter.perSecond[theirs];
        std::printf("%3s bytes: ours %9.0f /s   libqrencode %9.0f /s   ratio %.2f\n", length, a, b, a / b);
    }
    return 0;
}
