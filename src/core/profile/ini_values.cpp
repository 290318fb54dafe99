#include "core/profile/ini_values.h"

#include <algorithm>
#include <climits>

int WtoI(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate towards the sign's limit so that INT_MIN is reachable.
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::string QuotedIniValue(std::string_view text)
{
    const bool trimmed = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    if (!trimmed && Unquote(text).size() == text.size())
        return std::string(text);
    // The other quote than the one text starts with: a read takes away only
    // the outer pair either way, but this keeps the value easy to read.
    const char quote = !text.empty() && text.front() == '"' ? '\'' : '"';
    return quote + std::string(text) + quote;
}

// A value or name must stay on its own line: a line break inside it would
// start new keys in the file, and a NUL ends it as it does for the C calls.
std::string OneLine(std::string_view s)
{
    if (auto nul = s.find('\0'); nul != std::string_view::npos)
        s = s.substr(0, nul);
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// Cuts text to at most maxUnits UTF-16 code units without splitting a character.
std::string_view CutToUnits(std::string_view s, size_t maxUnits)
{
    size_t units = 0, i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        size_t need = len == 4 ? 2 : 1;
        if (units + need > maxUnits)
            break;
        units += need;
        i += std::min(len, s.size() - i);
    }
    return s.substr(0, i);
}
