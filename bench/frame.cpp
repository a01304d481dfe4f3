// Frame benchmark: the reference frame (tests/support/reference_frame.h) drawn offscreen at
// 1360 x 860, 300 frames, with and without the shaped-text cache. Each frame is one
// repetition so the report shows the median and the 99th percentile of single frames.
//
//   cmake -B build-bench -G Ninja -DRILO_SANITIZE=OFF -DRILO_BENCH=ON -DRILO_TESTS=OFF
//   cmake --build build-bench --target bench_frame && build-bench/bench/bench_frame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/draw_device.h"
#include "platform/text_engine.h"
#include "support/reference_frame.h"

namespace {

double percentile99(const std::vector<double>& v) {
    if (v.empty()) return 0;
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    size_t i = static_cast<size_t>(0.99 * static_cast<double>(s.size() - 1) + 0.5);
    return s[std::min(i, s.size() - 1)];
}

struct Scene {
    Renderer renderer;
    reference::Images images = reference::makeImages();
    explicit Scene(bool layoutCache) {
        renderer.logSink = [](const std::string&) {};
        renderer.deviceFactory = platform::createOffscreenDeviceFactory(1360, 860);
        renderer.textEngine = platform::createTextEngine();
        renderer.resize(1360, 860, 1.0f);
        renderer.setLayoutCacheEnabled(layoutCache);
        // The first frame decodes the photos and makes the formats, as a real first frame
        // would; it is not what the benchmark measures.
        reference::drawFrame(renderer, images);
    }
};

void referenceFrame(benchmark::State& state) {
    static Scene* withCache = nullptr;
    static Scene* withoutCache = nullptr;
    bool cache = state.range(0) != 0;
    Scene*& scene = cache ? withCache : withoutCache;
    if (!scene) scene = new Scene(cache);  // kept across repetitions, like the program's renderer
    for (auto _ : state) reference::drawFrame(scene->renderer, scene->images);
}

} // namespace

BENCHMARK(referenceFrame)
    ->ArgName("layout_cache")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(300)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", percentile99)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
