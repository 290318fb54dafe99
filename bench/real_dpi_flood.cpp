// How the window thread copes with a flood of DPI presses: the real program
// with the virtual mouse under a private Xvfb, a button that cycles the four
// DPI levels, and 50,000 presses sent through the virtual mouse's control
// socket as fast as it takes them. The control socket is served on the
// window thread, so the answer time of a second client asking "state"
// during the flood is the window's responsiveness; the baseline is the same
// answer time while idle. Then: how long after the last press config.ini
// holds the mouse's level.
//   bench_real_dpi_flood [--presses=N]
#include "real_support.h"

#include <atomic>

using namespace bench;

namespace {

std::string LevelIn(const std::string& state)
{
    const size_t at = state.find("\"level\":");
    return at == std::string::npos ? std::string("?") : state.substr(at + 8, 1);
}

std::string FileLevel(const fs::path& config)
{
    std::ifstream in(config, std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[')
            inSection = line == "[Config1]";
        else if (inSection && line.rfind("DPI_LEVEL=", 0) == 0)
            return line.substr(10);
    }
    return {};
}

// Answer times of "state" (ms), one ask every 20 ms while running is true.
std::vector<double> AskWhile(const std::string& socket, const std::atomic<bool>& running)
{
    std::vector<double> times;
    while (running) {
        const auto start = Clock::now();
        child_process::SocketCommand(socket, "state");
        times.push_back(Ms(Clock::now() - start));
        std::this_thread::sleep_for(20ms);
    }
    return times;
}

int Run(size_t presses)
{
    std::string error;
    ProgramCopy copy;
    XvfbServer xvfb;
    if (!copy.Create(error) || xvfb.display.empty()) {
        std::fprintf(stderr, "bench_real_dpi_flood: %s\n", error.empty() ? "Xvfb did not start" : error.c_str());
        return 1;
    }
    const fs::path config = copy.Dir() / "config.ini";
    SetIniValue(config, "Init", "CurConfig", "1");
    SetIniValue(config, "Config1", "K4", "6");
    for (int level = 1; level <= 4; ++level)
        SetIniValue(config, "Config1", "DPI_SET_EN" + std::to_string(level), "1");
    const std::string socket = (copy.Dir() / "vm.sock").string();
    pid_t program = Spawn({copy.Program(), "--virtual-mouse=" + socket}, copy.Environment(xvfb.display));
    auto applied = [&] {
        const std::string state = child_process::SocketCommand(socket, "state");
        return state.find("\"reports\":") != std::string::npos && state.find("\"reports\":0,") == std::string::npos;
    };
    if (program <= 0 || !WaitUntil(applied, 20s)) {
        std::fprintf(stderr, "bench_real_dpi_flood: the program did not start\n");
        Stop(program);
        return 1;
    }
    // The run click starts the driver.
    child_process::SocketCommand(socket, "press 4");
    child_process::SocketCommand(socket, "release 4");
    std::this_thread::sleep_for(300ms);

    std::atomic<bool> running{true};
    std::vector<double> idle;
    std::thread idleAsker([&] { idle = AskWhile(socket, running); });
    std::this_thread::sleep_for(1s);
    running = false;
    idleAsker.join();

    std::string lines;
    for (size_t i = 0; i < presses; ++i)
        lines += "press 4\nrelease 4\n";
    running = true;
    std::vector<double> flooded;
    std::thread asker([&] { flooded = AskWhile(socket, running); });
    const auto start = Clock::now();
    const size_t answered = child_process::SocketFlood(socket, lines, 2 * presses);
    const auto floodEnd = Clock::now();
    running = false;
    asker.join();
    const std::string level = LevelIn(child_process::SocketCommand(socket, "state"));
    WaitUntil([&] { return FileLevel(config) == level; }, 60s);
    const double settled = Ms(Clock::now() - floodEnd);
    Stop(program);

    std::printf("%zu presses in %.0f ms (%zu answers)\n", presses, Ms(floodEnd - start), answered / 2);
    Result("DPI flood: window's answer while flooding (p99)", "< 50 ms", Quantile(flooded, 0.99), Quantile(idle, 0.99),
        "ms");
    Result("DPI flood: config.ini holds the level after the last press", "< 1000 ms", settled, std::nan(""), "ms", 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    size_t presses = 50000;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--presses=", 10) == 0)
            presses = static_cast<size_t>(std::max(10, std::atoi(argv[i] + 10)));
    return Run(presses);
}
