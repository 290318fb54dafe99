// The program reaches the world only through these small interfaces, so that
// everything above them runs the same against the real mouse, the virtual
// mouse and the fakes of the tests.
#pragma once

#include "core/input_key.h"
#include "core/path_locks.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Texts;

// ---------------------------------------------------------------- HID

// One top-level collection of a HID device. On Linux one hidraw node may
// carry several collections, so two entries may share a path.
struct HidInterfaceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    // Windows-style byte lengths: the largest report of the kind in the
    // collection plus the report-ID byte (0 when the collection has none).
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
    // The errno (EACCES, EPERM) of a node that is there but that this user
    // may not open for reading and writing; 0 when nothing says so.
    int openError = 0;
};

enum class HidAccess {
    Probe,
    Read,
    Write
};

enum class HidReadStatus {
    Ok,     // a report arrived; length is its byte count
    Woken,  // Wake() was called
    Gone,   // the device went away (unplugged)
    Error,  // any other failure
};

struct HidReadResult {
    HidReadStatus status = HidReadStatus::Error;
    size_t length = 0;
};

class HidHandle {
public:
    virtual ~HidHandle() = default;
    // Sends one feature report; data[0] is the report ID.
    virtual bool SendFeatureReport(const uint8_t* data, size_t length) = 0;
    // Blocks until an input report arrives, Wake() is called or the device
    // is gone. data[0] of the result is the report ID.
    virtual HidReadResult ReadInputReport(uint8_t* buffer, size_t length) = 0;
    // Ends a blocked ReadInputReport from another thread (and the next one).
    virtual void Wake() = 0;
};

class HidTransport {
public:
    virtual ~HidTransport() = default;
    // The interfaces present now, one slot per enumeration index; an empty
    // slot is a gap in the enumeration.
    virtual std::vector<std::optional<HidInterfaceInfo>> Enumerate() = 0;
    // Null when the interface cannot be opened.
    virtual std::unique_ptr<HidHandle> Open(const HidInterfaceInfo& iface, HidAccess access) = 0;
    // Called from any thread when a device node arrives or leaves; the shell
    // forwards it to the window thread.
    using ChangeCallback = std::function<void(const std::string& path, bool arrived)>;
    virtual void SetChangeCallback(ChangeCallback callback) = 0;
};

// ---------------------------------------------------------------- input

// Key and mouse-button presses and releases, as if the user made them. The
// core turns the virtual keys of macros and shortcuts into input keys
// (core/macros/virtual_keys.h); a sink maps each InputKey and button to its own
// codes and drops, without sending anything else, what it has no code for.
// Called from the action thread and, at shutdown, the window thread.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void SendKey(InputKey key, InputAction action) = 0;
    virtual void SendButton(MouseButton button, InputAction action) = 0;
};

// ---------------------------------------------------------------- system

class SystemShell {
public:
    virtual ~SystemShell() = default;
    virtual void OpenComputerFolder() = 0;
    virtual void StartCalculator() = 0;
    virtual void StartTerminal() = 0;
    virtual void LockSession() = 0;
    // Windows pointer speed 1..20 (10 = default). Get gives nullopt when the
    // speed cannot be read; Set refuses speeds outside 1..20.
    virtual std::optional<int> GetPointerSpeed() = 0;
    virtual bool SetPointerSpeed(int speed) = 0;
};

// ---------------------------------------------------------------- clock

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() = 0;
    // Waits until the deadline. Returns false at once, and for every later
    // call, once Interrupt() has been called (shutdown).
    virtual bool SleepUntil(TimePoint deadline) = 0;
    virtual void Interrupt() = 0;
    // Ends the sleeps running now early (they return true); later sleeps wait
    // as usual. Used together with a stop request that the sleeper checks.
    virtual void WakeSleepers() { }
    // SleepUntil that also ends (returning true) once cancel is nonzero. A
    // clock that wakes sleepers looks at the flag under the same lock as
    // WakeSleepers(), so a cancel raised just before the sleep begins is not
    // missed; this plain form only looks before it sleeps.
    virtual bool SleepUntilCancelled(TimePoint deadline, const std::atomic<uint8_t>& cancel)
    {
        return cancel.load(std::memory_order_acquire) != 0 || SleepUntil(deadline);
    }
    // Milliseconds since midnight UTC (wall clock), for measured gaps.
    virtual int64_t MillisecondsOfDay() = 0;
};

// ---------------------------------------------------------------- files

// What is found at a path (links followed).
enum class PathState {
    Missing,     // nothing there: a file may be created
    Present,     // a file, folder or other entry
    Unreadable,  // the path cannot be examined (a folder on the way denies it)
};

// Whole-file reads and atomic replaces, and the text encoding of older INI
// files. Errors are errno values.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The whole file, or nullopt with *error set when it cannot be opened or
    // read; a file over maxBytes is refused with EFBIG, a folder with EISDIR,
    // anything else that is no regular file (a FIFO, a device, a socket)
    // with ENXIO, without waiting on it.
    virtual std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes, int* error) = 0;
    // Writes bytes to a temporary file beside the file, flushes it to disk and
    // renames it over the file, so that a reader sees the old or the new file,
    // never part of one. On failure the old file is left untouched. What is
    // there and no regular file is refused as a read refuses it.
    virtual bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error) = 0;
    // Removes the temporary files of the file named base in folder that a kill
    // between writing and renaming left behind.
    virtual void RemoveTemporaryFilesOf(const std::string& folder, std::string_view base) = 0;
    virtual PathState StateOf(const std::string& path) = 0;
    // GB18030 <-> UTF-8: nullopt when the input is not valid in the source
    // encoding (or a character has no form in the target).
    virtual std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) = 0;
    virtual std::optional<std::string> Utf8ToGb18030(std::string_view text) = 0;
    // Held for one read-modify-write of the file at path: a second update of
    // the same file, from any thread, waits until this one is released.
    virtual PathLocks::Held LockForUpdate(const std::string& path) = 0;
};

// ---------------------------------------------------------------- user interface

// A file that could not be written: the old file stays as it was. error is
// the errno value (kNotARegularFile for what is there and no file).
struct SaveFailure {
    std::string path;
    int error = 0;
    bool operator==(const SaveFailure&) const = default;
};

class Ui {
public:
    virtual ~Ui() = default;
    // Modal message box with an OK button only, owned by the main window.
    // Safe to call from any thread (the shell runs it on the window thread).
    // text is already in the interface's language (core/texts.h).
    virtual void MessageBox(const std::string& text) = 0;
    // Tells the user that a file could not be saved: the Ui words it
    // (SaveFailureText) in the interface's language and shows it as
    // MessageBox does. Safe to call from any thread.
    virtual void SaveFailed(const SaveFailure& failure) = 0;
    // Queues a repaint of the main window; safe from any thread.
    virtual void Invalidate() = 0;
    // Runs work on the window thread, after what is queued there already;
    // safe from any thread. Worker threads hand changes of window-owned state
    // (the edited profile) over this way.
    virtual void RunOnWindowThread(std::function<void()> work) = 0;
    // From now on calls from worker threads are dropped instead of waiting
    // for the window thread, which is about to join those threads.
    virtual void ReleaseWaiters() { }
};

// ---------------------------------------------------------------- log

enum class LogLevel {
    Debug,    // discovery, reports, apply and actions: shown with --verbose
    Warning,  // always shown
    Error,    // always shown
};

// Lines for the user's standard error (and so the session's journal).
// category is one of "device", "report", "apply", "action".
class Log {
public:
    virtual ~Log() = default;
    // False when a line of this category and level would not show, so that
    // busy paths build no text for nothing.
    virtual bool Wants(const char* category, LogLevel level) = 0;
    virtual void Write(const char* category, LogLevel level, const std::string& text) = 0;
};

// ---------------------------------------------------------------- wiring

// The ports one program works through. The application fills them in once at
// start-up and hands them to Program; every test builds its own set of fakes.
// A null port means "not available"; the file system is always given.
struct Ports {
    HidTransport* hid = nullptr;
    InputSink* input = nullptr;
    SystemShell* shell = nullptr;
    Clock* clock = nullptr;
    Ui* ui = nullptr;
    FileSystem* files = nullptr;
    Log* log = nullptr;
    // The language of the texts the core makes for the user; null: the
    // source texts (Chinese).
    const Texts* texts = nullptr;
};

// Through a log port, when there is one that wants the line.
inline bool LogWants(Log* log, const char* category, LogLevel level)
{
    return log && log->Wants(category, level);
}
inline void LogLine(Log* log, const char* category, LogLevel level, const std::string& text)
{
    if (LogWants(log, category, level))
        log->Write(category, level, text);
}
