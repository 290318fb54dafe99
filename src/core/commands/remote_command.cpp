/*
 * Turns script commands into one-line requests and answers, and carries them out on the program's
 * profile, mouse and files. RequestLine pairs with ParseRequestLine and AnswerLine with
 * ParseAnswerLine, so a change to one form needs the same change in its partner. CarryOutRequest
 * runs a command with ports whose ui gathers messages instead of showing them; after a flush,
 * AnswerWith joins them to the answer. Status and reaction times skip that join, so their text
 * stays bare JSON. Profile and import change the current profile only after ReasonNotToChange has
 * found no objection.
 */
#include "core/commands/remote_command.h"

#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/profile_transfer.h"
#include "core/device/reaction_times.h"
#include "core/files.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/save_report.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// An exchange file bigger than this is no exported profile.
constexpr size_t kExchangeFileLimit = 1 << 20;

// Strips blanks and tabs at both ends, a carriage return only at the back. The result is a view
// into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool HasLineBreakOrNul(std::string_view text)
{
    // The length 3 is given because a view made from the literal alone would end before the NUL
    // and never search for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters below; the cast keeps them above 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;  // UTF-8 passes as it is
        }
    }
    return out + "\"";
}

// Whatever format returns goes in as it is, so quoting text is the formatter's task. The values 1,
// 2, 3 give [1,2,3].
template <typename T, size_t N, typename Format> std::string JsonArray(const std::array<T, N>& values, Format format)
{
    std::string out = "[";
    for (size_t i = 0; i < N; ++i) {
        if (i)
            out += ',';
        out += format(values[i]);
    }
    return out + "]";
}

// Takes the messages an apply, save or load would show the user, so that they
// reach the caller of the command in the language of texts; repaints and
// window-thread work go on to the window (when there is one).
class CollectingUi : public Ui {
public:
    // The window may be null, when a command runs without one; each forwarding method checks for
    // it.
    CollectingUi(Ui* window, const Texts* texts) : m_window(window), m_texts(texts) { }

    void MessageBox(const std::string& text) override { messages.push_back(text); }
    void SaveFailed(const SaveFailure& failure) override
    {
        messages.push_back(SaveFailureText(m_texts, failure));
        // AnswerWith reads this flag, since the text alone does not tell a failed save from a mere
        // note.
        saveFailed = true;
    }
    void Invalidate() override
    {
        if (m_window)
            m_window->Invalidate();
    }
    void RunOnWindowThread(std::function<void()> work) override
    {
        // With no window the work runs at once on the calling thread, so it is done when this
        // returns; with one, its timing is the window's.
        if (m_window)
            m_window->RunOnWindowThread(std::move(work));
        else
            work();
    }

    std::vector<std::string> messages;
    bool saveFailed = false;

private:
    Ui* m_window;
    const Texts* m_texts;
};

// The file system with one file's bytes read already: reads of that path
// get them, everything else goes to the real one.
class OneFileRead : public FileSystem {
public:
    // Keeps a reference to the real file system, which must outlive this object; path and bytes
    // are its own.
    OneFileRead(FileSystem& files, std::string path, std::string bytes)
        : m_files(files), m_path(std::move(path)), m_bytes(std::move(bytes))
    { }

    std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes, int* error) override
    {
        // The paths are compared as text, so another spelling of the same path reads the real
        // file.
        if (path != m_path)
            return m_files.ReadWholeFile(path, maxBytes, error);
        // The caller's limit holds for the kept bytes too: a copy that is too long fails with
        // EFBIG rather than being cut.
        if (m_bytes.size() > maxBytes) {
            if (error)
                *error = EFBIG;
            return std::nullopt;
        }
        if (error)
            *error = 0;
        return m_bytes;
    }
    bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error) override
    {
        // A write goes to the real file even for the kept path; reads here still return the old
        // bytes afterwards.
        return m_files.ReplaceFileAtomically(path, bytes, error);
    }
    void RemoveTemporaryFilesOf(const std::string& folder, std::string_view base) override
    {
        m_files.RemoveTemporaryFilesOf(folder, base);
    }
    PathState StateOf(const std::string& path) override
    {
        // The kept path counts as present even if the file has been deleted since it was read.
        return path == m_path ? PathState::Present : m_files.StateOf(path);
    }
    std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) override { return m_files.Gb18030ToUtf8(bytes); }
    std::optional<std::string> Utf8ToGb18030(std::string_view text) override { return m_files.Utf8ToGb18030(text); }
    PathLocks::Held LockForUpdate(const std::string& path) override { return m_files.LockForUpdate(path); }

private:
    FileSystem& m_files;
    std::string m_path;
    std::string m_bytes;
};

// The messages as one text, a failed save making the whole command fail.
RemoteAnswer AnswerWith(const CollectingUi& collected, RemoteAnswer answer)
{
    if (collected.saveFailed)
        answer.ok = false;
    for (const std::string& message : collected.messages) {
        if (!answer.text.empty())
            answer.text += "; ";
        answer.text += message;
    }
    return answer;
}

MouseStatus StatusOf(const ApplyParts& parts, const RemoteContext& context)
{
    MouseStatus status;
    status.connected = parts.device.IsPresent();
    const std::string current = ReadIniString(*parts.ports.files, parts.paths.configPath, "Init", "CurConfig", "", 5);
    // When no number can be read from the setting, profile 1 is reported.
    status.profile = NumberIn(current).value_or(1);
    // What this run applied (and DPI buttons moved since); before any apply,
    // what the last run wrote into the mouse and kept in "Config6".
    const auto applied = parts.applied.Get();
    AppliedProfile record = *applied;
    if (!applied->sent) {
        Profile stored;
        LoadProfile(stored, parts.ports, parts.paths.configPath, PROFILE_APPLIED, 0);
        record = AppliedCopyOf(stored);
    }
    status.dpiLevel = CheckedDpiLevel(record.dpiLevel);
    for (size_t level = 0; level < DPI_LEVEL_COUNT; ++level) {
        status.dpiSteps[level] = record.dpiSteps[level];
        status.dpiEnabled[level] = record.dpiEnabled[level];
    }
    status.lighting = record.lighting;
    for (size_t button = 1; button <= BUTTON_COUNT; ++button) {
        // The record counts buttons from 1 and the status arrays from 0, so button 6 lands in slot
        // 5. Without a namer the name stays empty, as calling an empty std::function would throw.
        status.functions[button - 1] = record.buttonFunctions[button];
        status.buttons[button - 1] = context.nameOf ? context.nameOf(record.buttonFunctions[button]) : std::string();
    }
    // This compares the profile on screen with the file, not the applied record that fills the
    // fields above.
    status.unsavedEdits = HasUnsavedEdits(parts.profile, parts.ports, parts.paths.configPath);
    status.switchHeld = context.switchHeld;
    return status;
}

RemoteAnswer Refused(std::string why)
{
    return {false, std::move(why)};
}

// Why a profile or import may not run now; empty when it may.
std::string ReasonNotToChange(const ApplyParts& parts)
{
    if (!parts.device.IsPresent())
        return "no mouse: plug in the KVO Tarvo USB mouse";
    if (HasUnsavedEdits(parts.profile, parts.ports, parts.paths.configPath))
        return "profile " + std::to_string(parts.profile.number)
            + " has unsaved edits in the window: save them or choose a profile there first";
    return {};
}

}  // namespace

// Adds no line end. The path needs no quoting because it is the last part of the line: "export
// /tmp/a b.ini" is read back as the one path "/tmp/a b.ini".
std::string RequestLine(const RemoteRequest& request)
{
    switch (request.verb) {
    case RemoteVerb::Show:
        return "show";
    case RemoteVerb::Profile:
        return "profile " + std::to_string(request.profile);
    case RemoteVerb::Status:
        return "status";
    case RemoteVerb::ReactionTimes:
        return "reaction-times";
    case RemoteVerb::Export:
        return "export " + request.path;
    case RemoteVerb::Import:
        return "import " + request.path;
    }
    // Reached only by a value outside the enum, as each verb returns above.
    return "show";
}

std::optional<RemoteRequest> ParseRequestLine(std::string_view line, std::string* error)
{
    // Lets each refusal be a single return: it fills *error when the caller gave one and yields
    // nullopt.
    auto fail = [&](std::string why) -> std::optional<RemoteRequest> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // Only the first blank splits the line, so later ones stay in the argument. With no blank,
    // find gives npos and the verb is the whole line.
    const size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    const std::string_view argument = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    RemoteRequest request;
    if (verb == "show" || verb == "status" || verb == "reaction-times") {
        // Trailing blanks are let through: "status  " is accepted, "status x" is refused.
        if (!Trimmed(argument).empty())
            return fail(std::string(verb) + " takes no argument");
        request.verb = verb == "show" ? RemoteVerb::Show
            : verb == "status"        ? RemoteVerb::Status
                                      : RemoteVerb::ReactionTimes;
        return request;
    }
    if (verb == "profile") {
        const std::string_view number = Trimmed(argument);
        // Exactly one character from 1 to 5 passes, so "03", "+3" and "10" are refused and the
        // subtraction below yields 1 to 5.
        if (number.size() != 1 || number[0] < '1' || number[0] > '5')
            return fail("a profile number is 1 to 5, not \"" + std::string(number) + "\"");
        request.verb = RemoteVerb::Profile;
        request.profile = number[0] - '0';
        return request;
    }
    if (verb == "export" || verb == "import") {
        // The path is taken as it stands (blanks may belong to a file name);
        // it must be absolute, since the two processes' folders differ.
        if (argument.empty() || argument.front() != '/')
            return fail(std::string(verb) + " needs an absolute file path");
        // Line ends at the back were stripped above, so this catches breaks inside the path, which
        // would split the request in two.
        if (HasLineBreakOrNul(argument))
            return fail("a file path with a line break cannot be passed on");
        request.verb = verb == "export" ? RemoteVerb::Export : RemoteVerb::Import;
        request.path = std::string(argument);
        return request;
    }
    // The unknown word is cut to 40 bytes, so a long stray line does not swell the error.
    return fail("unknown command \"" + std::string(verb.substr(0, 40)) + "\"");
}

// Carriage returns and NULs are dropped and each newline becomes "; ", so "a\r\nb" is sent as "a;
// b".
std::string AnswerLine(const RemoteAnswer& answer)
{
    std::string text;
    for (const char c : answer.text) {
        if (c == '\n')
            text += "; ";
        else if (c != '\r' && c != '\0')
            text += c;
    }
    // An empty text gives a bare "ok" without a trailing blank, a form ParseAnswerLine tests for
    // by itself.
    if (answer.ok)
        return text.empty() ? "ok" : "ok " + text;
    return "error: " + (text.empty() ? std::string("failed") : text);
}

RemoteAnswer ParseAnswerLine(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line == "ok")
        return {true, {}};
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. "okay" matches neither form and, like an empty line, ends as a failure below.
    if (line.rfind("ok ", 0) == 0)
        return {true, std::string(line.substr(3))};
    if (line.rfind("error: ", 0) == 0)
        return {false, std::string(line.substr(7))};
    return {false, "the running copy gave no answer one can read: \"" + std::string(line.substr(0, 80)) + "\""};
}

// Only the button names and switchHeld are free text and go through JsonString; numbers and
// booleans need no escaping. Scripts read these key names, so renaming one breaks them.
std::string StatusJson(const MouseStatus& status)
{
    auto number = [](int v) { return std::to_string(v); };
    auto boolean = [](bool v) { return std::string(v ? "true" : "false"); };
    return "{\"connected\":" + boolean(status.connected) + ",\"profile\":" + number(status.profile)
        + ",\"dpiLevel\":" + number(status.dpiLevel) + ",\"dpiSteps\":" + JsonArray(status.dpiSteps, number)
        + ",\"dpiEnabled\":" + JsonArray(status.dpiEnabled, boolean) + ",\"lighting\":" + number(status.lighting)
        + ",\"buttons\":" + JsonArray(status.buttons, [](const std::string& s) { return JsonString(s); })
        + ",\"functions\":" + JsonArray(status.functions, number) + ",\"unsavedEdits\":" + boolean(status.unsavedEdits)
        + ",\"switchHeld\":" + JsonString(status.switchHeld) + "}";
}

// Loads the stored profile of the same number into a fresh object and compares value by value. A
// setting newly kept in the file must be added to the comparison, or a profile or import command
// would overwrite edits to it without refusing.
bool HasUnsavedEdits(const Profile& profile, const Ports& ports, const std::string& configPath)
{
    Profile stored;
    LoadProfile(stored, ports, configPath, profile.number, 0);
    return stored.buttonFunctions != profile.buttonFunctions || stored.dpiLevel != profile.dpiLevel
        || stored.dpiSteps != profile.dpiSteps || stored.dpiEnabled != profile.dpiEnabled
        || stored.lighting != profile.lighting || stored.wheel != profile.wheel || stored.macroMode != profile.macroMode
        || stored.pointerSpeed != profile.pointerSpeed;
}

RemoteOutcome CarryOutRequest(const RemoteRequest& request, const ApplyParts& parts, const RemoteContext& context)
{
    CollectingUi collecting(parts.ports.ui, parts.ports.texts);
    // Every failed write of the command is collected, not shown: each file
    // once, after the other messages.
    SaveFailureBatch batch(&collecting);
    // A copy, so the window's own ports keep their ui. Code below that may report something must
    // be given ports or commandParts; through parts its message would go to the window and be
    // missing from the answer.
    Ports ports = parts.ports;
    ports.ui = &batch;
    const ApplyParts commandParts = WithPorts(parts, ports);
    RemoteOutcome outcome;
    {
        switch (request.verb) {
        case RemoteVerb::Show:
            outcome.answer = {true, {}};
            break;
        case RemoteVerb::Status:
            outcome.answer = {true, StatusJson(StatusOf(commandParts, context))};
            break;
        case RemoteVerb::ReactionTimes:
            // With no timer given, the answer is built from an empty list of samples and still
            // succeeds.
            outcome.answer = {true,
                ReactionTimesJson(
                    context.reactionTimes ? context.reactionTimes->Samples() : std::vector<ReactionSample>{})};
            break;
        case RemoteVerb::Profile: {
            // Checked before the first assignment, because the load below overwrites the profile
            // on screen in place.
            if (std::string why = ReasonNotToChange(commandParts); !why.empty()) {
                outcome.answer = Refused(std::move(why));
                break;
            }
            // As choosing the profile and then applying it would.
            parts.profile.number = request.profile;
            LoadProfile(parts.profile, ports, parts.paths.configPath, request.profile, 0);
            ApplyProfile(commandParts);
            outcome.answer = {true, {}};
            break;
        }
        case RemoteVerb::Export: {
            // A copy, so that the window's record of its last save stays.
            Profile copy = parts.profile;
            // Exports the values on screen, unsaved edits included, and needs no mouse. The result
            // only sets ok; the reason for a failure arrives through the batch.
            outcome.answer = {SaveProfile(copy, ports, request.path, EXCHANGE_PROFILE_NUMBER), {}};
            break;
        }
        case RemoteVerb::Import: {
            // Read once: what is checked is what is imported, however the
            // file changes meanwhile.
            int error = 0;
            const auto bytes = ports.files->ReadWholeFile(request.path, kExchangeFileLimit, &error);
            if (!bytes) {
                outcome.answer = Refused("cannot read " + request.path + ": " + FileErrorText(error));
                break;
            }
            // Wraps the real file system for the check and the import alone. The apply below uses
            // commandParts, whose files are the real ones.
            OneFileRead once(*ports.files, request.path, *bytes);
            Ports importPorts = ports;
            importPorts.files = &once;
            // Both this check and the next come before ImportProfileFrom, so a refused import
            // leaves the current profile as it was.
            if (!HoldsExportedProfile(importPorts, request.path)) {
                outcome.answer = Refused(request.path + " holds no exported profile (no section Config"
                    + std::to_string(EXCHANGE_PROFILE_NUMBER) + ")");
                break;
            }
            if (std::string why = ReasonNotToChange(commandParts); !why.empty()) {
                outcome.answer = Refused(std::move(why));
                break;
            }
            // The imported values replace the current profile's, which is
            // then saved and applied as the apply button does.
            ImportProfileFrom(parts.profile, importPorts, request.path);
            ApplyProfile(commandParts);
            outcome.answer = {true, {}};
            break;
        }
        }
    }
    // Has to run before AnswerWith: the batch holds failed writes back until now, and without the
    // flush collecting would not know of them and the command could report success.
    batch.Flush();
    // A status is JSON and nothing else; it writes nothing that could fail.
    if (request.verb != RemoteVerb::Status && request.verb != RemoteVerb::ReactionTimes)
        outcome.answer = AnswerWith(collecting, std::move(outcome.answer));
    return outcome;
}
