// How quickly the driver answers a button: from the listener's read of the
// press report returning to the first synthesised key or click of the action
// pass it starts, handed to the system. The last presses are kept, so that
// a user (or a benchmark) can ask a running copy how fast it reacts, as
// measured on its own clock rather than guessed from outside.
#pragma once

#include "core/ports.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct DriverHandover;

struct ReactionSample {
    std::chrono::steady_clock::time_point readAt;  // the press report's read returned
    std::chrono::nanoseconds reaction{};           // readAt -> the pass's first input handed over
};

class ReactionTimes {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Enough for a benchmark's run; older presses make room for newer ones.
    static constexpr size_t kCapacity = 4096;

    // The listener: the press read at readAt starts an action pass. Called
    // before the pass is handed over, so its first input cannot come first.
    void PassStarted(TimePoint readAt);
    // An input was handed to the system at sentAt; the first one after a
    // pass started is that press's reaction, later ones are not.
    void InputSent(TimePoint sentAt);
    // The kept samples, oldest first.
    std::vector<ReactionSample> Samples() const;

private:
    mutable std::mutex m_mutex;
    std::optional<TimePoint> m_pending;
    std::vector<ReactionSample> m_samples;
    size_t m_next = 0;  // where the next sample goes once the ring is full
};

// {"presses":N,"p50Us":..,"p99Us":..,"maxUs":..,"samples":[[readAtNs,reactionNs],...]}:
// nearest-rank quantiles in microseconds; readAtNs on the system's monotonic
// clock, so another process can match a sample to the press it made.
std::string ReactionTimesJson(const std::vector<ReactionSample>& samples);

// Passes every input on and tells the record when one goes out while an
// action pass runs. Inputs outside a pass (the window's own) are no reaction.
class TimedInputSink : public InputSink {
public:
    TimedInputSink(InputSink* inner, ReactionTimes& times, const DriverHandover& handover, Clock* clock)
        : m_inner(inner), m_times(times), m_handover(handover), m_clock(clock)
    { }
    void SendKey(InputKey key, InputAction action) override;
    void SendButton(MouseButton button, InputAction action) override;

private:
    void Sent();

    InputSink* m_inner;
    ReactionTimes& m_times;
    const DriverHandover& m_handover;
    Clock* m_clock;
};
