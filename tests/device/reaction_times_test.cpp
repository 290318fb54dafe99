// The record of how quickly the driver answered presses: which input counts
// as a press's reaction, the ring of the last presses, and the JSON a script
// reads.
#include "core/device/driver_state.h"
#include "core/device/reaction_times.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TimePoint = ReactionTimes::TimePoint;

// Turns a count of microseconds since the clock's epoch into a time point, so read times below can
// be written as plain numbers.
TimePoint At(std::chrono::microseconds us)
{
    return TimePoint(us);
}

TEST(ReactionTimesTest, OnlyThePassFirstInputIsItsReaction)
{
    // Steps: 's' a pass starts (read at t), 'i' an input goes out at t.
    struct Step {
        char what;
        int us;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::pair<int, int>> expected;  // readAt, reaction (µs)
    } cases[] = {
        {"first input only", {{'s', 100}, {'i', 150}, {'i', 170}}, {{100, 50}}},
        {"input outside a pass", {{'i', 10}, {'s', 100}, {'i', 130}}, {{100, 30}}},
        {"a pass without input is overtaken by the next", {{'s', 100}, {'s', 200}, {'i', 230}}, {{200, 30}}},
        {"two presses", {{'s', 100}, {'i', 120}, {'s', 300}, {'i', 301}}, {{100, 20}, {300, 1}}},
    };
    for (const Case& c : cases) {
        ReactionTimes times;
        for (const Step& s : c.steps) {
            // A second start before any input replaces the pending read time: starts at 100 and
            // 200 with an input at 230 give (200, 30), not (100, 130). Once an input has answered
            // a pass, later ones add nothing, so the input at 170 leaves no sample.
            if (s.what == 's')
                times.PassStarted(At(std::chrono::microseconds(s.us)));
            else
                times.InputSent(At(std::chrono::microseconds(s.us)));
        }
        std::vector<std::pair<int, int>> got;
        for (const ReactionSample& sample : times.Samples())
            got.emplace_back(
                static_cast<int>(
                    std::chrono::duration_cast<std::chrono::microseconds>(sample.readAt.time_since_epoch()).count()),
                static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(sample.reaction).count()));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(ReactionTimesTest, TheRingKeepsTheLastPressesOldestFirst)
{
    ReactionTimes times;
    // Three presses more than fit, so those read at 0, 10 and 20 µs fall out and the oldest left
    // was read at 30 µs.
    const size_t total = ReactionTimes::kCapacity + 3;
    for (size_t i = 0; i < total; ++i) {
        times.PassStarted(At(std::chrono::microseconds(i * 10)));
        times.InputSent(At(std::chrono::microseconds(i * 10 + 1)));
    }
    const auto samples = times.Samples();
    ASSERT_EQ(samples.size(), ReactionTimes::kCapacity);
    EXPECT_EQ(samples.front().readAt, At(30us));
    EXPECT_EQ(samples.back().readAt, At(std::chrono::microseconds((total - 1) * 10)));
    // The two ends alone would not show a wrong join where the ring wraps, so neighbours are
    // compared as well.
    for (size_t i = 1; i < samples.size(); ++i)
        ASSERT_LT(samples[i - 1].readAt, samples[i].readAt) << i;
}

TEST(ReactionTimesTest, JsonGivesNearestRankQuantilesAndTheSamples)
{
    EXPECT_EQ(ReactionTimesJson({}), "{\"presses\":0,\"p50Us\":0.0,\"p99Us\":0.0,\"maxUs\":0.0,\"samples\":[]}");

    // Reactions of 1 to 200 µs in shuffled order.
    std::vector<ReactionSample> samples;
    for (int i = 0; i < 200; ++i) {
        // 37 and 200 share no factor, so the remainder takes each value from 0 to 199 once and the
        // reactions are 1 to 200 µs, each once. The first two are 1 and 38 µs.
        const int us = (i * 37) % 200 + 1;
        samples.push_back({At(std::chrono::microseconds(1000 * i)), std::chrono::microseconds(us)});
    }
    const std::string json = ReactionTimesJson(samples);
    // By nearest rank, p50 of 200 values is the 100th smallest and p99 the 198th. Samples keep the
    // order given, not the sorted one, and are in nanoseconds while the quantiles are in
    // microseconds. Finding the text at position 0 compares the beginning alone.
    EXPECT_EQ(json.rfind("{\"presses\":200,\"p50Us\":100.0,\"p99Us\":198.0,\"maxUs\":200.0,\"samples\":[[0,1000],"
                         "[1000000,38000],",
                  0),
        0u)
        << json.substr(0, 160);
    EXPECT_EQ(json.substr(json.size() - 3), "]]}");

    const std::vector<ReactionSample> one = {{At(5us), 1500ns}};
    EXPECT_EQ(
        ReactionTimesJson(one), "{\"presses\":1,\"p50Us\":1.5,\"p99Us\":1.5,\"maxUs\":1.5,\"samples\":[[5000,1500]]}");
}

TEST(ReactionTimesTest, TheTimedSinkPassesEveryInputOnAndTimesOnlyInsideAPass)
{
    RecordingInputSink inner;
    FakeClock clock;
    DriverHandover handover;
    ReactionTimes times;
    TimedInputSink sink(&inner, times, handover, &clock);

    // The window's own key while no pass runs: passed on, not timed.
    times.PassStarted(clock.Now());
    sink.SendKey(InputKey::A, InputAction::Press);
    EXPECT_TRUE(times.Samples().empty());

    handover.buttonEvent = true;
    clock.Advance(3ms);
    sink.SendButton(MouseButton::Left, InputAction::Press);
    sink.SendKey(InputKey::A, InputAction::Release);
    handover.buttonEvent = false;

    ASSERT_EQ(times.Samples().size(), 1u);
    EXPECT_EQ(times.Samples()[0].reaction, 3ms);
    EXPECT_EQ(inner.Calls(),
        (std::vector<InputCall>{
            InputCall::Press(InputKey::A), InputCall::Press(MouseButton::Left), InputCall::Release(InputKey::A)}));
}

}  // namespace
