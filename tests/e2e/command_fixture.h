// Whole-program tests that run the program a second time beside the running
// copy, as a script or a second start does: its exit code and what it said.
#pragma once

#include "e2e_fixture.h"

#include "core/profile/ini_file.h"

#include <fstream>
#include <iterator>

namespace e2e {

class CommandTest : public ProgramTest {
protected:
    struct Run {
        int code = -2;
        std::string out;
        std::string err;
    };

    // The program with these options, as a script starts it; environment as
    // the running copy's unless given.
    Run Command(const std::vector<std::string>& options, const std::vector<std::string>* environment = nullptr,
        std::chrono::milliseconds timeout = 40s)
    {
        std::vector<std::string> args = {(dir / "kvo-tarvo").string()};
        args.insert(args.end(), options.begin(), options.end());
        const fs::path out = dir / "command.out", err = dir / "command.err";
        const pid_t pid = Spawn(args, environment ? *environment : env, out.string(), err.string());
        Run run;
        if (pid <= 0)
            return run;
        run.code = WaitFor(pid, timeout);
        run.out = Text(out);
        run.err = Text(err);
        return run;
    }

    static std::string Text(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string Ini(const std::string& path, const std::string& section, const std::string& key)
    {
        return ReadIniString(RealFileSystem(), path, section, key);
    }
};

}  // namespace e2e
