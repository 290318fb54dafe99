// State that one thread owns carries an OwningThread; debug builds stop at
// the first use from another thread, release builds compile the check away.
#pragma once

#include <cassert>
#include <thread>

class OwningThread {
public:
    // The thread that builds the owner owns it.
    OwningThread() = default;
    // Asserts (debug builds) that the calling thread is the owner.
    void Check() const { assert(std::this_thread::get_id() == m_owner && "state used off its owning thread"); }
    // Hands the state to the calling thread (a test that builds it on one
    // thread and drives it from another).
    void Adopt() { m_owner = std::this_thread::get_id(); }

private:
    std::thread::id m_owner = std::this_thread::get_id();
};
