// Whole-program tests that look at the program as a screen reader does: a
// private session bus and accessibility bus, the program started with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, and tests/e2e/atspi_probe.py (pyatspi)
// listing its tree and running actions. Skips where D-Bus, at-spi2-core or
// pyatspi are missing.
#pragma once

#include "e2e_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

constexpr const char* kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr const char* kPython = "/usr/bin/python3";

class AtSpiTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (const std::string missing = AccessibilityMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        StartAccessibilityBuses();
    }

    // What the buses or the probe lack here; empty when nothing is missing.
    std::string AccessibilityMissing()
    {
        const char* source = std::getenv("KVO_SOURCE_DIR");
        probe = std::string(source ? source : ".") + "/tests/e2e/atspi_probe.py";
        if (!Installed("dbus-daemon") || !fs::exists(kBusLauncher) || !fs::exists(kPython) || !PythonHas("pyatspi"))
            return "dbus-daemon, at-spi2-core or python3-pyatspi is missing (bash scripts/setup.sh installs them)";
        return {};
    }

    // A private session bus, then the accessibility bus the program and the
    // probe find through it, in the environment env holds now.
    void StartAccessibilityBuses()
    {
        const std::string bus = StartPrivateBus("session.bus");
        ASSERT_NE(bus, "") << "the session bus never came up";
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        env.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        ASSERT_GT(StartHelper({kBusLauncher, "--launch-immediately"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return Probe({"ping"}) == "ok\n"; }, 15s)) << "the AT-SPI registry never answered";
    }

    bool PythonHas(const std::string& module)
    {
        return Tool({kPython, "-c", "import " + module + "; print('yes')"}) == "yes\n";
    }

    std::string Probe(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {kPython, probe};
        all.insert(all.end(), args.begin(), args.end());
        return Tool(all);
    }

    // The program's tree once a message box in it names text (EXPECTed
    // within 15 s); the tree as last seen either way, for the caller's checks.
    std::string WaitForMessageNaming(const std::string& text)
    {
        std::string shown;
        EXPECT_TRUE(WaitUntil(
            [&] {
                shown = Probe({"tree"});
                return shown.find(text) != std::string::npos;
            },
            15s))
            << "no message names " << text << ":\n"
            << shown;
        return shown;
    }

    // The program's tree without depths: "role|name|states" lines.
    std::vector<std::string> Tree()
    {
        std::vector<std::string> lines;
        std::stringstream text(Probe({"tree"}));
        std::string line;
        while (std::getline(text, line)) {
            const size_t bar = line.find('|');
            if (bar != std::string::npos)
                lines.push_back(line.substr(bar + 1));
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& tree, const std::string& entry)
    {
        return std::any_of(
            tree.begin(), tree.end(), [&](const std::string& line) { return line.rfind(entry, 0) == 0; });
    }
    // Waits for the tree to hold entry ("role|name" or "role|name|states").
    bool TreeShows(const std::string& entry)
    {
        return WaitUntil([&] { return Has(Tree(), entry); }, 10s);
    }

    // Escape in each window of the program's but the main one: its
    // dialogs close without an answer (a press of their "Cancel" through
    // AT-SPI could find the main page's entry of that name).
    void EscapeDialogs()
    {
        for (const std::string& id : VisibleWindows("--class", "kvo-tarvo"))
            if (id != window) {
                Tool({"xdotool", "windowfocus", "--sync", id});
                Tool({"xdotool", "key", "--window", id, "Escape"});
            }
    }

    std::string probe;
};

}  // namespace e2e
