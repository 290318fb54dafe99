/*
 * Loads each macro file that ships with the program and walks through its events with a count per
 * key, to show that no macro releases a key before pressing it or ends with one down.
 */
#include "core/macros/macro.h"

#include "core/ports.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class ShippedMacros : public ::testing::TestWithParam<const char*> {
protected:
    MacroTable macros;
    FakeUi m_ui;
    const Ports m_ports = TestPorts({.ui = &m_ui});
};

TEST_P(ShippedMacros, LoadAndLeaveNoKeyHeld)
{
    macros.Load(m_ports, std::string(KVO_TEST_PROGRAM_DIR) + "/" + GetParam());
    EXPECT_TRUE(m_ui.Messages().empty());
    // Without this an empty table would skip the loop and pass.
    ASSERT_GE(macros.Count(), 1);
    for (int m = 0; m < macros.Count(); ++m) {
        const MacroRecord& r = macros.Record(m);
        EXPECT_FALSE(macros.Name(m).empty());
        EXPECT_NE(GetMacroRepeatCount(r), 0);
        ASSERT_GT(r.byEventCount, 0);
        // Every press is released again, so playing a macro leaves nothing held.
        std::map<int, int> held;
        for (int k = 0; k < r.byEventCount; ++k) {
            const MacroEvent& e = r.aEvent[k];
            ASSERT_TRUE(e.byAction == MACRO_ACTION_PRESS || e.byAction == MACRO_ACTION_RELEASE);
            held[e.byKey] += e.byAction == MACRO_ACTION_PRESS ? 1 : -1;
            // Checked at every step because the final sum cannot show order: a release followed by
            // a press ends at 0 but passes through -1.
            ASSERT_GE(held[e.byKey], 0) << macros.NameUtf8(m);
        }
        for (auto [key, n] : held)
            EXPECT_EQ(n, 0) << macros.NameUtf8(m) << " key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedMacros, ::testing::Values("Macro.dat", "skins/defMacro.dat"));

}  // namespace
