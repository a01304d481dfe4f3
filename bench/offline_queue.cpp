// One durable append to the offline action queue (read the file, add one entry, write
// ".tmp", flush it, rename it over the queue, flush the folder) with 1, 100 and 1,000
// entries already queued. Each append is timed on its own; the report gives the median and
// the 90th percentile of single appends and, at the end, how they grow with the queue.
//
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DRILO_SANITIZE=OFF -DRILO_BENCH=ON
//   cmake --build build-rel --target bench_offline_queue && build-rel/bench/bench_offline_queue
//
// The queue goes to a fresh folder under $RILO_BENCH_DIR, else the temporary folder: point
// it at the disk that matters (a tmpfs makes the flushes free).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tv/offline_queue.h"

namespace {

OfflineAction sampleEntry(int64_t i) {
    OfflineAction a;
    a.uid = "18c2f0a7b3e-" + std::to_string(1000000 + i);
    a.action = i % 2 ? "extend" : "start";
    a.tv_id = 1 + i % 20;
    a.paket_id = 3;
    a.at = 1767225600 + i * 60;
    a.minutes = 60;
    a.harga = 15000;
    a.payload = JsonValue::makeObject();
    a.payload.set("tv_id", a.tv_id);
    a.payload.set("paket_id", a.paket_id);
    a.payload.set("nama_pelanggan", "Pelanggan Umum");
    a.payload.set("client_uid", a.uid);
    a.payload.set("offline_at", a.at);
    return a;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

std::string g_folder;
std::map<int64_t, double> g_medianMs;

void BM_DurableAppend(benchmark::State& state) {
    const int64_t queued = state.range(0);
    OfflineQueue::SetAccount("https://rilo.example/mobile/api_native/|kasir_bench", g_folder);
    std::vector<OfflineAction> base;
    for (int64_t i = 0; i < queued; ++i) base.push_back(sampleEntry(i));
    const OfflineAction added = sampleEntry(queued);

    std::vector<double> samplesMs;
    for (auto _ : state) {
        state.PauseTiming();
        OfflineQueue::Load();
        if (!OfflineQueue::Save(base)) state.SkipWithError("the queue could not be reset");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = OfflineQueue::Append(added);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!ok) state.SkipWithError("append failed");
        state.SetIterationTime(took.count());
        samplesMs.push_back(took.count() * 1000.0);
    }
    if (samplesMs.empty()) return;
    const double median = percentile(samplesMs, 0.5);
    g_medianMs[queued] = median;
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = percentile(samplesMs, 0.9);
    state.counters["file_kB"] = double(std::filesystem::file_size(std::filesystem::path(g_folder) /
                                                                  ("offline_queue_" + OfflineQueue::accountKey() +
                                                                   ".json"))) / 1024.0;
}

BENCHMARK(BM_DurableAppend)->Arg(1)->Arg(100)->Arg(1000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const char* dir = std::getenv("RILO_BENCH_DIR");
    std::string root = (dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) /
                       "rilo-bench-queue-XXXXXX";
    if (!mkdtemp(root.data())) {
        std::fprintf(stderr, "cannot make a folder under %s\n", dir && *dir ? dir : "the temporary folder");
        return 1;
    }
    g_folder = root;
    std::printf("queue folder: %s\n", g_folder.c_str());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_medianMs.count(1)) {
        std::printf("\nmedian durable append, by entries already queued:\n");
        for (const auto& [queued, ms] : g_medianMs)
            std::printf("  %5lld entries  %8.3f ms  (x%.2f of 1 entry)\n", static_cast<long long>(queued), ms,
                        ms / g_medianMs[1]);
    }
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
