// Macro timing drift: a macro of 1000 events 5 ms apart played on the real
// clock; the figure is how much later than the stored 5000 ms it ends.
#include "adapters/system/system_clock.h"
#include "core/device/driver_state.h"
#include "core/engine/macro_player.h"
#include "core/macros/macro.h"
#include "core/profile/profile.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Input calls that take a little time, as real ones do.
class BusySink : public InputSink {
public:
    void SendKey(InputKey, InputAction) override { Spin(); }
    void SendButton(MouseButton, InputAction) override { Spin(); }

private:
    static void Spin()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
};

void BM_MacroDrift(benchmark::State& state)
{
    constexpr int kEvents = 1000;
    constexpr int kDelayMs = 5;
    // A record holds at most 255 events, so the 1000 events are four passes
    // of 250.
    MacroTable macros;
    macros.Add(u"drift");
    {
        MacroRecord r = kBlankMacro;
        r.byRepeatMode = 1;
        SetMacroRepeatCountBytes(r, 4);
        r.byEventCount = kEvents / 4;
        for (int k = 0; k < kEvents / 4; ++k) {
            r.aEvent[k] = MacroEvent{0x41, static_cast<uint8_t>(k % 2 == 0 ? 1 : 2)};
            r.awDelay[k] = kDelayMs;
        }
        macros.Store(0, r);
    }
    DriverHandover handover;
    BusySink sink;
    SystemClock clock;
    Ports ports;
    ports.input = &sink;
    ports.clock = &clock;

    double worst = 0, total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlayMacro(ports, handover, macros, 0, 0);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double drift = ms - kEvents * kDelayMs;
        worst = std::max(worst, drift);
        total += drift;
        ++runs;
        state.SetIterationTime(ms / 1000);
    }
    state.counters["drift_ms"] = runs ? total / runs : 0;
    state.counters["worst_drift_ms"] = worst;
}
BENCHMARK(BM_MacroDrift)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
