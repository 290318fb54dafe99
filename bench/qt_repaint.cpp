// One full repaint of each page of the main window from cached skin images,
// and start-up to the first painted frame with the virtual mouse.
// Run with QT_QPA_PLATFORM=offscreen; the skin and data files come from the
// build's program folder (KVO_PROGRAM_DIR, default ./bin), copied to a
// temporary folder first because start-up and shutdown write config.ini.
#include "shell/app/main_dialog.h"
#include "shell/app/qt_ui.h"
#include "core/program.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/engine/animation.h"
#include "adapters/linux/file_io.h"
#include "adapters/linux/system_clock.h"
#include "adapters/sim/virtual_mouse.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/skin/pointer.h"
#include "core/skin/skin_files.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The private copy of the program folder the benchmarks run from.
std::string g_programCopy;

std::string ProgramDir()
{
    return g_programCopy;
}

// Copies what the program reads and writes beside itself; empty on failure.
std::string CopyProgramFolder()
{
    const char* env = std::getenv("KVO_PROGRAM_DIR");
    const fs::path from = env ? fs::path(env) : fs::absolute("bin");
    std::string pattern = (fs::temp_directory_path() / "kvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    std::error_code error;
    for (const char* name : {"config.ini", "Macro.dat"})
        if (fs::exists(from / name))
            fs::copy(from / name, fs::path(pattern) / name, error);
    if (!error && fs::exists(from / "skins"))
        fs::copy(from / "skins", fs::path(pattern) / "skins", fs::copy_options::recursive, error);
    if (error) {
        fs::remove_all(pattern, error);
        return {};
    }
    return pattern;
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
    LinuxFileSystem files;
    Program program;
    World()
    {
        ui.messageHook = [](const QString&) {};
        SetPorts({&mouse, &input, &shell, &clock, &ui, &files});
    }
    ~World() { SetPorts({}); }
};

void ResetAll()
{
    ResetApplyState();
    ResetProfileState();
}

void BM_RepaintPage(benchmark::State& state)
{
    ResetAll();
    DeriveProgramPaths(ProgramDir());
    World world;
    CKVO_TarvoDlg dialog(world.program, world.ui);
    if (!dialog.OnInitDialog()) {
        state.SkipWithError("start-up failed: is the skin built?");
        return;
    }
    world.program.animations.page = static_cast<int>(state.range(0));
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
        CKVO_TarvoDlg dialog(world.program, world.ui);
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
    g_programCopy = CopyProgramFolder();
    if (g_programCopy.empty()) {
        std::fprintf(stderr, "cannot copy the program folder to a temporary folder\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(g_programCopy, ignored);
    return 0;
}
