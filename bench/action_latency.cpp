// Press-to-action latency: from the virtual mouse emitting a button's input
// report to the first InputSink call the action thread makes for it, through
// the real listener thread, hand-over and action thread.
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/listener.h"
#include "core/engine/action_engine.h"
#include "adapters/linux/system_clock.h"
#include "adapters/sim/virtual_mouse.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Notes the time of the first call after Arm().
class TimingSink : public InputSink {
public:
    // Must run before the press it times: m_hit stays set after a hit, so without this Wait()
    // would return at once with the previous press's time. m_when keeps its old value until the
    // next hit.
    void Arm() { m_hit.store(false); }
    void KeyEvent(uint8_t, uint8_t, uint32_t) override { Hit(); }
    void MouseEvent(uint32_t) override { Hit(); }
    uint8_t ScanCodeOf(uint8_t) override { return 0; }
    bool Wait(SteadyClock::time_point* when)
    {
        const auto limit = SteadyClock::now() + std::chrono::seconds(2);
        // Spins without sleeping; the result is the time Hit() noted on the calling thread, so a
        // late wake-up here adds nothing to the figure.
        while (!m_hit.load(std::memory_order_acquire)) {
            if (SteadyClock::now() > limit)
                return false;
        }
        *when = m_when;
        return true;
    }

private:
    void Hit()
    {
        // Later calls for the same press must not move the time already noted.
        if (m_hit.load(std::memory_order_relaxed))
            return;
        // The plain m_when is written before the release store; the acquire load in Wait() that
        // sees true therefore also sees this time.
        m_when = SteadyClock::now();
        m_hit.store(true, std::memory_order_release);
    }
    std::atomic<bool> m_hit{false};
    SteadyClock::time_point m_when;
};

void BM_PressToAction(benchmark::State& state)
{
    char pattern[] = "/tmp/kvo-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    DeriveProgramPaths(pattern);
    VirtualMouse mouse;
    TimingSink sink;
    SystemClock clock;
    Ports ports;
    ports.hid = &mouse;
    ports.input = &sink;
    ports.clock = &clock;
    SetPorts(ports);
    Program program;
    program.device.Open();
    // Set before ApplyProfile() and before either thread starts, so the first press already finds
    // the assignment.
    g_anButtonFunc[1] = 26;  // mute: one key event at once
    ApplyProfile(program.device, program.animations.blink);
    g_bDriverRunning = 1;  // skip the run click
    ListenerThread listener(program.device, program.animations.blink);
    ActionThread action(program.device, program.animations, program.macros);
    listener.Start();
    action.Start();

    std::vector<double> samples;
    for (auto _ : state) {
        sink.Arm();
        const auto start = SteadyClock::now();
        mouse.Model().Press(1);
        SteadyClock::time_point hit;
        if (!sink.Wait(&hit)) {
            state.SkipWithError("no action within 2 s");
            break;
        }
        const double seconds = std::chrono::duration<double>(hit - start).count();
        // Only press to first call counts as iteration time; the release and the wait for idle
        // below stay out of it.
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e6);
        mouse.Model().Release(1);
        // The next press must find the engine idle again.
        while (g_bButtonEvent.load() != 0)
            std::this_thread::yield();
    }
    // Both threads stop before the device closes and before the ports, which point at this
    // function's locals, are cleared.
    action.Stop();
    listener.Stop();
    program.device.Close();
    SetPorts(Ports{});
    std::filesystem::remove_all(pattern);
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_us"] = samples[samples.size() / 2];
        // With all 2000 samples the median is sorted index 1000 and p99 is index 1980.
        state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
}
BENCHMARK(BM_PressToAction)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
