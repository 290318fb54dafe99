/*
 * Pairs the read time of a press with the first input sent after it and keeps the results in a
 * ring. One pending slot links the two ends: PassStarted fills it, and InputSent empties it into a
 * sample. A mutex guards slot and ring, since the two calls may come from different threads.
 * TimedInputSink makes the second call, and ReactionTimesJson works on a copy of the samples.
 */
#include "core/device/reaction_times.h"

#include "core/device/driver_state.h"

#include <algorithm>
#include <cstdio>

void ReactionTimes::PassStarted(TimePoint readAt)
{
    std::lock_guard lock(m_mutex);
    // Replaces a press that no input answered, such as one that only changed the DPI level, so it
    // never yields a sample.
    m_pending = readAt;
}

void ReactionTimes::InputSent(TimePoint sentAt)
{
    std::lock_guard lock(m_mutex);
    if (!m_pending)
        return;
    const ReactionSample sample{*m_pending, sentAt - *m_pending};
    m_pending.reset();
    if (m_samples.size() < kCapacity) {
        m_samples.push_back(sample);
        return;
    }
    // The slot at m_next holds the oldest sample once the ring is full.
    m_samples[m_next] = sample;
    m_next = (m_next + 1) % kCapacity;
}

std::vector<ReactionSample> ReactionTimes::Samples() const
{
    std::lock_guard lock(m_mutex);
    // m_next stays 0 until the ring is full, so this copies everything then. With four slots
    // holding e b c d and m_next 1, it takes b c d and the next line adds e.
    std::vector<ReactionSample> ordered(m_samples.begin() + static_cast<std::ptrdiff_t>(m_next), m_samples.end());
    ordered.insert(ordered.end(), m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_next));
    return ordered;
}

std::string ReactionTimesJson(const std::vector<ReactionSample>& samples)
{
    std::vector<long long> reactions;
    reactions.reserve(samples.size());
    for (const ReactionSample& s : samples)
        reactions.push_back(static_cast<long long>(s.reaction.count()));
    std::sort(reactions.begin(), reactions.end());
    // Nearest rank: the smallest value with at least q of the samples at or below it.
    auto quantileUs = [&](double q) {
        if (reactions.empty())
            return 0.0;
        // Adding just under 1 before truncating rounds up: 5 samples at 0.5 give 3.499999, so rank
        // 3 and index 2.
        const auto rank = static_cast<size_t>(q * static_cast<double>(reactions.size()) + 0.999999);
        const size_t index = std::clamp<size_t>(rank, 1, reactions.size()) - 1;
        return static_cast<double>(reactions[index]) / 1000.0;
    };
    char head[160];
    std::snprintf(head, sizeof head, "{\"presses\":%zu,\"p50Us\":%.1f,\"p99Us\":%.1f,\"maxUs\":%.1f,\"samples\":[",
        samples.size(), quantileUs(0.5), quantileUs(0.99), quantileUs(1.0));
    std::string out = head;
    for (size_t i = 0; i < samples.size(); ++i) {
        char pair[64];
        std::snprintf(pair, sizeof pair, "%s[%lld,%lld]", i ? "," : "",
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(samples[i].readAt.time_since_epoch()).count()),
            static_cast<long long>(samples[i].reaction.count()));
        out += pair;
    }
    return out + "]}";
}

void TimedInputSink::Sent()
{
    // buttonEvent stays set until the pass ends, which marks inputs as belonging to it.
    if (m_clock && m_handover.buttonEvent.load(std::memory_order_acquire))
        m_times.InputSent(m_clock->Now());
}

void TimedInputSink::SendKey(InputKey key, InputAction action)
{
    // Forwarded first, so the measured time includes the inner call.
    m_inner->SendKey(key, action);
    Sent();
}

void TimedInputSink::SendButton(MouseButton button, InputAction action)
{
    m_inner->SendButton(button, action);
    Sent();
}
