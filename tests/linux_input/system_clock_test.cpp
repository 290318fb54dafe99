#include "platform/linux/system_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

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

}  // namespace
