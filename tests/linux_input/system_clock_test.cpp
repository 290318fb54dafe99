#include "adapters/system/system_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// Recorded gaps are differences of this value; with local time a change to or
// from summer time would turn a short gap into an hour (and so into 65535).
TEST(SystemClock, MillisecondsOfDayFollowsUtcWhateverTheTimeZone)
{
    constexpr long long kDayMs = 86400000;
    for (const char* zone : {"UTC0", "KVO-5:30", "KVO+9"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone tz(zone);
        SystemClock clock;
        const long long utc = (static_cast<long long>(std::time(nullptr)) % 86400) * 1000;
        const long long ours = clock.MillisecondsOfDay();
        ASSERT_GE(ours, 0);
        ASSERT_LT(ours, kDayMs);
        long long apart = (ours - utc) % kDayMs;
        if (apart < 0)
            apart += kDayMs;
        // The two reads lie a moment apart; allow for a second boundary.
        EXPECT_TRUE(apart < 2000 || apart > kDayMs - 2000) << "ms apart: " << apart;
    }
}

// An unplugged mouse stops a macro in the middle of a long delay; the
// sleeps after that wait as usual, and shutdown still ends them for good.
TEST(SystemClock, WakeSleepersEndsTheSleepsRunningNowOnly)
{
    using namespace std::chrono_literals;
    SystemClock clock;
    std::atomic<int> result{-1};
    std::thread sleeper([&] { result = clock.SleepUntil(clock.Now() + 1h) ? 1 : 0; });
    // The wake may come before the sleep began; repeat it until it lands.
    for (int i = 0; i < 500 && result.load() < 0; ++i) {
        clock.WakeSleepers();
        std::this_thread::sleep_for(10ms);
    }
    const int woken = result.load();
    clock.Interrupt();
    sleeper.join();
    EXPECT_EQ(woken, 1) << "the sleep was not woken (-1) or counted as a shutdown (0)";

    SystemClock later;
    later.WakeSleepers();
    const auto deadline = later.Now() + 20ms;
    EXPECT_TRUE(later.SleepUntil(deadline));
    EXPECT_GE(later.Now(), deadline);
}

}  // namespace
