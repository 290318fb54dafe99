// The single-instance channel under a flood: how long another client waits
// for its status answer while other clients flood the running copy, beside
// the same answer time with nobody else on the channel, and what the flood
// costs in memory.
//
// The flood: clients that write status requests as fast as the socket takes
// them and never read (the program closes them; they connect again), and
// clients that ask and read in lock-step as fast as they are answered. The
// measuring client connects, asks "status" and reads its answer, over and
// over, first alone (baseline), then during the flood.
//
//   bench_real_channel [--flood-seconds=N] [--asks=N]   (defaults 10 and 200)
#include "real_support.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>

namespace {

using namespace bench;

int Connect(const fs::path& path)
{
    return child_process::ConnectUnixSocket(path.string());
}

// One request, its answer line; the time it took, NaN when none came in 10 s.
double AskOnce(const fs::path& path, const std::string& line)
{
    const auto start = Clock::now();
    const int fd = Connect(path);
    if (fd < 0)
        return std::nan("");
    const std::string request = line + "\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return std::nan("");
    }
    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (answer.rfind("ok ", 0) != 0)
        return std::nan("");
    return Ms(Clock::now() - start);
}

std::vector<double> AnswerTimes(const fs::path& path, int asks)
{
    std::vector<double> times;
    for (int i = 0; i < asks; ++i) {
        const double ms = AskOnce(path, "status");
        if (!std::isnan(ms))
            times.push_back(ms);
        std::this_thread::sleep_for(5ms);
    }
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    int floodSeconds = 10;
    int asks = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--flood-seconds=", 0) == 0)
            floodSeconds = std::max(1, std::atoi(arg.c_str() + 16));
        else if (arg.rfind("--asks=", 0) == 0)
            asks = std::max(1, std::atoi(arg.c_str() + 7));
        else {
            std::fprintf(stderr, "bench_real_channel: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    XvfbServer xvfb;
    if (xvfb.display.empty()) {
        std::fprintf(stderr, "bench_real_channel: no Xvfb: %s\n", xvfb.reason.c_str());
        return 1;
    }
    ProgramCopy copy;
    std::string error;
    if (!copy.Create(error)) {
        std::fprintf(stderr, "bench_real_channel: %s\n", error.c_str());
        return 1;
    }
    const fs::path channel = copy.Dir() / "run" / "CKVO_TarvoApp";
    pid_t program = Spawn({copy.Program(), "--virtual-mouse"}, copy.Environment(xvfb.display));
    if (program <= 0 || !WaitUntil([&] { return !std::isnan(AskOnce(channel, "status")); }, 20s)) {
        std::fprintf(stderr, "bench_real_channel: the program did not answer on %s\n", channel.c_str());
        Stop(program);
        return 1;
    }
    std::this_thread::sleep_for(1s);  // the start-up settles

    const double memoryBefore = ResidentMemory(program).rss;
    const std::vector<double> alone = AnswerTimes(channel, asks);

    std::atomic<bool> flooding{true};
    std::atomic<long> floodBytes{0};
    std::atomic<long> floodAnswers{0};
    std::vector<std::thread> flooders;
    // Writers that never read.
    for (int t = 0; t < 3; ++t)
        flooders.emplace_back([&] {
            std::string burst;
            for (int i = 0; i < 1000; ++i)
                burst += "status\n";
            while (flooding) {
                const int fd = Connect(channel);
                if (fd < 0) {
                    std::this_thread::sleep_for(1ms);
                    continue;
                }
                while (flooding) {
                    const ssize_t n = ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    floodBytes += n;
                }
                ::close(fd);
            }
        });
    // Askers in lock-step.
    for (int t = 0; t < 3; ++t)
        flooders.emplace_back([&] {
            while (flooding)
                if (!std::isnan(AskOnce(channel, "status")))
                    ++floodAnswers;
        });
    std::this_thread::sleep_for(500ms);
    const auto floodStart = Clock::now();
    std::vector<double> during;
    int attempts = 0;
    while (Clock::now() - floodStart < std::chrono::seconds(floodSeconds)) {
        const std::vector<double> some = AnswerTimes(channel, 10);
        attempts += 10;
        during.insert(during.end(), some.begin(), some.end());
    }
    const double memoryDuring = ResidentMemory(program).rss;
    flooding = false;
    for (std::thread& t : flooders)
        t.join();
    std::this_thread::sleep_for(1s);
    const double memoryAfter = ResidentMemory(program).rss;
    const bool stillAnswers = !std::isnan(AskOnce(channel, "status"));
    Stop(program);

    std::fprintf(stderr,
        "bench_real_channel: %zu answers alone, %zu during %d s of a flood (%ld MB of requests written, %ld "
        "lock-step answers)%s\n",
        alone.size(), during.size(), floodSeconds, floodBytes.load() >> 20, floodAnswers.load(),
        stillAnswers ? "" : "; the program no longer answers after it");
    Result("channel: another client's status answer during a flood, median", "< 20 ms", Quantile(during, 0.5),
        Quantile(alone, 0.5), "ms");
    Result("channel: another client's status answer during a flood, p99", "< 100 ms", Quantile(during, 0.99),
        Quantile(alone, 0.99), "ms");
    Result("channel: answers given to the measuring client during the flood", "100 %",
        100.0 * static_cast<double>(during.size()) / static_cast<double>(std::max(1, attempts)),
        100.0 * static_cast<double>(alone.size()) / static_cast<double>(asks), "%", 0);
    Result("channel: program memory at the flood's end", "< +20 MB", memoryDuring, memoryBefore, "MB", 1);
    Result("channel: program memory 1 s after the flood", "< +20 MB", memoryAfter, memoryBefore, "MB", 1);
    return stillAnswers ? 0 : 1;
}
