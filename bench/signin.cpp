// Frame cost of the sign-in backdrop and glass card at 1360 x 860, offscreen, in both
// rendering modes (software mode skips the glows and the vignette). Reports the time of
// one whole frame: begin, backdrop, card, end.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/signin_backdrop.h"
#include "platform/draw_device.h"
#include "platform/text_engine.h"
#include "ui/renderer.h"

namespace {

std::unique_ptr<Renderer> makeRenderer(bool software) {
    auto r = std::make_unique<Renderer>();
    r->logSink = [](const std::string&) {};
    r->deviceFactory = platform::createOffscreenDeviceFactory(1360, 860);
    r->textEngine = platform::createTextEngine();
    r->setSoftwareMode(software);
    r->resize(1360, 860, 1.0f);
    return r;
}

void signInFrame(benchmark::State& state) {
    const bool software = state.range(0) != 0;
    auto r = makeRenderer(software);
    AuthBackdrop backdrop;
    backdrop.introStart = 1.1f;
    float t = 20.0f;
    backdrop.onPointerMove({500, 400});
    for (auto _ : state) {
        r->begin(Color(0, 0, 0, 1));
        backdrop.drawFrame(*r, t, {}, 1.0f / 60);
        drawAuthCard(*r, Rect(812, 195, 404, 470), 20, t, false);
        r->end();
        t += 1.0f / 60;
    }
    state.SetLabel(software ? "software" : "hardware");
}
BENCHMARK(signInFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
