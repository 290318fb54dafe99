// Locks by file path, each held for one read-modify-write of that file, so
// that two threads editing one file one key each do not both start from the
// old content. An entry lives only while someone holds or waits for it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>

class PathLocks {
    struct Entry {
        std::mutex mutex;
        int users = 0;  // holders and waiters, counted under the map's mutex
    };
    using Entries = std::map<std::string, Entry>;

public:
    // The lock of one path, released when this goes.
    class Held {
    public:
        Held(Held&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)), m_entry(other.m_entry) { }
        Held& operator=(Held&&) = delete;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held()
        {
            if (m_owner)
                m_owner->Release(m_entry);
        }

    private:
        friend class PathLocks;
        Held(PathLocks* owner, Entries::iterator entry) : m_owner(owner), m_entry(entry) { }
        PathLocks* m_owner;
        Entries::iterator m_entry;
    };

    PathLocks() = default;
    PathLocks(const PathLocks&) = delete;
    PathLocks& operator=(const PathLocks&) = delete;

    // Blocks while another holds the same path (spelt the same once "." and
    // ".." are taken out).
    [[nodiscard]] Held Lock(const std::string& path)
    {
        Entries::iterator entry;
        {
            std::lock_guard guard(m_mutex);
            entry = m_entries.try_emplace(std::filesystem::path(path).lexically_normal().string()).first;
            ++entry->second.users;
        }
        entry->second.mutex.lock();
        return Held(this, entry);
    }

    // Paths held or waited for now.
    size_t Size() const
    {
        std::lock_guard guard(m_mutex);
        return m_entries.size();
    }

private:
    void Release(Entries::iterator entry)
    {
        entry->second.mutex.unlock();
        std::lock_guard guard(m_mutex);
        if (--entry->second.users == 0)
            m_entries.erase(entry);
    }

    mutable std::mutex m_mutex;
    Entries m_entries;
};
