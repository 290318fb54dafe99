// One full repaint of each page of the main window from cached skin images,
// and start-up to the first painted frame with the virtual mouse.
// Run with QT_QPA_PLATFORM=offscreen; the skin comes from the build's program
// folder (KVO_PROGRAM_DIR, default ./bin).
#include "app/main_dialog.h"
#include "app/qt_ui.h"
#include "device/apply.h"
#include "device/device.h"
#include "engine/animation.h"
#include "macros/macro.h"
#include "platform/linux/system_clock.h"
#include "platform/sim/virtual_mouse.h"
#include "profile/paths.h"
#include "profile/profile.h"
#include "skin/pointer.h"
#include "skin/skin_files.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string ProgramDir()
{
    const char* dir = std::getenv("KVO_PROGRAM_DIR");
    return dir ? dir : std::filesystem::absolute("bin").string();
}

// The benchmark must not type keys or change the pointer speed of the machine.
class QuietInput : public InputSink {
public:
    void KeyEvent(uint8_t, uint8_t, uint32_t) override {}
    void MouseEvent(uint32_t) override {}
    uint8_t ScanCodeOf(uint8_t) override { return 0; }
};
class QuietShell : public SystemShell {
public:
    void OpenComputerFolder() override {}
    void StartCalculator() override {}
    void StartTerminal() override {}
    void LockSession() override {}
    std::optional<int> GetPointerSpeed() override { return 10; }
    bool SetPointerSpeed(int) override { return true; }
};

struct World {
    VirtualMouse mouse;
    QuietInput input;
    QuietShell shell;
    SystemClock clock;
    QtUi ui;
    World()
    {
        ui.messageHook = [](const QString&) {};
        SetPorts({&mouse, &input, &shell, &clock, &ui});
    }
    ~World() { SetPorts({}); }
};

void ResetAll()
{
    ResetAnimationState();
    ResetPointerState();
    ResetDeviceState();
    ResetApplyState();
    ResetProfileState();
    ResetMacroState();
    ResetSkinState();
}

void BM_RepaintPage(benchmark::State& state)
{
    ResetAll();
    DeriveProgramPaths(ProgramDir());
    World world;
    CKVO_TarvoDlg dialog(world.ui);
    if (!dialog.OnInitDialog()) {
        state.SkipWithError("start-up failed: is the skin built?");
        return;
    }
    g_nPage = static_cast<int>(state.range(0));
    dialog.RenderCanvas();  // fills the image cache
    for (auto _ : state) {
        QImage canvas = dialog.RenderCanvas();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    dialog.ShutDown();
    ResetAll();
}
BENCHMARK(BM_RepaintPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StartupToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        ResetAll();
        DeriveProgramPaths(ProgramDir());
        World world;
        CKVO_TarvoDlg dialog(world.ui);
        if (!dialog.OnInitDialog()) {
            state.SkipWithError("start-up failed: is the skin built?");
            return;
        }
        QImage canvas = dialog.grab().toImage();
        benchmark::DoNotOptimize(canvas.constBits());
        state.PauseTiming();
        dialog.ShutDown();
        state.ResumeTiming();
    }
    ResetAll();
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
