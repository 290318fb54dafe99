// Waking from sleep: the program watches logind's PrepareForSleep on the
// system bus and writes the profile into the mouse again, which forgets it
// while unpowered. A private bus stands in for the system bus, and
// tests/e2e/logind_stand_in.py for logind.
#include "e2e_fixture.h"

#include <cstdlib>
#include <string>

namespace {

using namespace e2e;

constexpr const char* kPython = "/usr/bin/python3";

class PowerE2E : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const char* source = std::getenv("KVO_SOURCE_DIR");
        logind = std::string(source ? source : ".") + "/tests/e2e/logind_stand_in.py";
        if (!Installed("dbus-daemon") || Tool({kPython, "-c", "import gi; print('yes')"}) != "yes\n")
            GTEST_SKIP() << "dbus-daemon or python3-gi is missing (bash scripts/setup.sh installs them)";
        // A private bus in the system bus's place.
        const std::string bus = StartPrivateBus("system.bus");
        ASSERT_NE(bus, "") << "the bus never came up";
        env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + bus);
    }

    // How many feature reports the mouse has taken.
    int Reports()
    {
        const std::string state = Mouse("state");
        const size_t at = state.find("\"reports\":");
        return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + 10);
    }

    bool Sleep(bool goingToSleep) { return Tool({kPython, logind, goingToSleep ? "true" : "false"}) == "ok\n"; }

    std::string logind;
};

TEST_F(PowerE2E, WakingFromSleepWritesTheProfileIntoTheMouseAgain)
{
    StartProgram();
    const int started = Reports();
    ASSERT_GT(started, 0);
    // The watch begins once the start-up is through: the wake-up is sent
    // until the program has heard one.
    ASSERT_TRUE(WaitUntil([&] { return Sleep(false) && Reports() > started; }, 20s)) << Mouse("state");
    std::this_thread::sleep_for(500ms);  // a second wake-up may still be on its way

    // Going to sleep sends the mouse nothing; waking up sends it the profile.
    const int awake = Reports();
    ASSERT_TRUE(Sleep(true));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Reports(), awake);
    ASSERT_TRUE(Sleep(false));
    EXPECT_TRUE(WaitUntil([&] { return Reports() > awake; }, 5s)) << Mouse("state");
}

}  // namespace
