// The single-instance channel's lines, from either side: a request line as a
// client may send it and an answer line as the running copy may send it back.
// Nothing crashes; what parses is written again as one line that parses to
// the same; the status line stays one line of JSON whatever the names hold.
#include "core/commands/remote_command.h"
#include "fuzz_support.h"

#include <string>

namespace {

bool OneLine(const std::string& text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

void CheckRequest(std::string_view line)
{
    std::string error;
    const std::optional<RemoteRequest> request = ParseRequestLine(line, &error);
    if (!request) {
        if (error.empty())
            fuzz::Fail("a refused request says nothing");
        return;
    }
    const std::string again = RequestLine(*request);
    if (!OneLine(again))
        fuzz::Fail("a request line holds a line break: " + again);
    const std::optional<RemoteRequest> reread = ParseRequestLine(again, &error);
    if (!reread || reread->verb != request->verb || reread->profile != request->profile
        || reread->path != request->path)
        fuzz::Fail("a request reads differently once written: " + again);
    if (request->verb == RemoteVerb::Profile && (request->profile < 1 || request->profile > 5))
        fuzz::Fail("a profile request outside 1 to 5");
}

void CheckAnswer(std::string_view line)
{
    const RemoteAnswer answer = ParseAnswerLine(line);
    const std::string again = AnswerLine(answer);
    if (!OneLine(again))
        fuzz::Fail("an answer line holds a line break: " + again);
    const RemoteAnswer reread = ParseAnswerLine(again);
    if (reread.ok != answer.ok)
        fuzz::Fail("an answer changes between ok and error once written: " + again);
    if (OneLine(answer.text) && reread.text != answer.text && !(answer.text.empty() && !answer.ok))
        fuzz::Fail("an answer's text reads differently once written: " + again);
}

void CheckStatus(std::string_view data)
{
    MouseStatus status;
    status.connected = !data.empty() && (data[0] & 1);
    std::vector<std::string_view> names = fuzz::SplitParts(data);
    for (size_t i = 0; i < status.buttons.size() && i < names.size(); ++i)
        status.buttons[i] = std::string(names[i]);
    if (names.size() > status.buttons.size())
        status.switchHeld = std::string(names.back());
    const std::string json = StatusJson(status);
    for (const char c : json)
        if (static_cast<unsigned char>(c) < 0x20)
            fuzz::Fail("the status line holds a control character");
    if (json.empty() || json.front() != '{' || json.back() != '}')
        fuzz::Fail("the status line is no JSON object: " + json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRequest(text);
    CheckAnswer(text);
    CheckStatus(text);
    return 0;
}
