// The profile as last applied, published as immutable copies for the
// threads that act on it.
#pragma once

#include "core/profile/profile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// The profile as last applied: what the action thread and the listener act
// on, and what the mouse was last told. A published copy never changes, so a
// reader never sees half of an apply or of an edit made since.
struct AppliedProfile {
    int32_t number = 0;                                       // the profile (1 to 5) the copy was applied from
    std::array<int32_t, BUTTON_COUNT + 1> buttonFunctions{};  // [1..6], [0] unused
    std::array<int32_t, BUTTON_COUNT + 1> dpiActions{};       // [1..6]: 2 cycle, 1 up, -1 down, 0 none
    std::array<bool, DPI_LEVEL_COUNT> dpiEnabled{};
    std::array<uint8_t, DPI_LEVEL_COUNT> dpiSteps{};
    // As applied, then as DPI buttons moved it; out of 0 to 3 only when a
    // hand-edited file held such a level.
    int32_t dpiLevel = 0;
    uint8_t lighting = 0;
    int32_t macroMode = 0;

    // What the mouse was last told, sent again when it comes back.
    bool sent = false;                                                   // an apply ran
    std::array<std::optional<uint8_t>, BUTTON_COUNT> deviceFunctions{};  // window buttons 1 to 6
    uint8_t wheel = 0;
    uint8_t sentLevel = 0;
    uint8_t sentDpiLed = 0;

    uint64_t generation = 0;  // grows with every publish
};

// The applied profile, published by the window thread (apply) and by the
// action thread (a DPI button moves the level); read by the action thread,
// the listener and the LED preview. The lock is held only to copy or swap
// the pointer.
class AppliedProfileStore {
public:
    // Never null.
    std::shared_ptr<const AppliedProfile> Get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_current;
    }
    // Publishes next under the next generation.
    void Publish(AppliedProfile next)
    {
        Update([&next](AppliedProfile& copy) { copy = std::move(next); });
    }
    // Publishes a changed copy of the current one; the change runs under the
    // lock, so two writers never lose each other's change.
    void Update(const std::function<void(AppliedProfile&)>& change)
    {
        std::shared_ptr<const AppliedProfile> old;  // released after the lock
        std::lock_guard<std::mutex> lock(m_mutex);
        AppliedProfile next = *m_current;
        change(next);
        next.generation = m_current->generation + 1;
        old = std::exchange(m_current, std::make_shared<const AppliedProfile>(std::move(next)));
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const AppliedProfile> m_current = std::make_shared<const AppliedProfile>();
};
