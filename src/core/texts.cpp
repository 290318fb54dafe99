#include "core/texts.h"

#include <atomic>
#include <vector>

namespace {

std::atomic<TextLookup> g_lookup{nullptr};
// A ThreadTextLookup of this thread, when one is in scope.
thread_local TextLookup t_lookup = nullptr;
thread_local bool t_lookupSet = false;

}  // namespace

void SetTextLookup(TextLookup lookup)
{
    g_lookup.store(lookup);
}

ThreadTextLookup::ThreadTextLookup(TextLookup lookup) : m_previous(t_lookup), m_previousSet(t_lookupSet)
{
    t_lookup = lookup;
    t_lookupSet = true;
}

ThreadTextLookup::~ThreadTextLookup()
{
    t_lookup = m_previous;
    t_lookupSet = m_previousSet;
}

std::string TranslatedText(const char* context, const char* source)
{
    if (const TextLookup lookup = t_lookupSet ? t_lookup : g_lookup.load()) {
        std::string text = lookup(context, source);
        if (!text.empty())
            return text;
    }
    return source;
}

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += values[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool TextFitsPattern(std::string_view pattern, std::string_view text)
{
    // The pattern's words between its argument markers.
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            words.push_back(pattern.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    words.push_back(pattern.substr(start));
    if (words.size() == 1)
        return text == pattern;
    if (text.substr(0, words.front().size()) != words.front())
        return false;
    size_t at = words.front().size();
    for (size_t w = 1; w + 1 < words.size(); ++w) {
        const size_t found = text.find(words[w], at);
        if (found == std::string_view::npos)
            return false;
        at = found + words[w].size();
    }
    const std::string_view last = words.back();
    return text.size() >= at + last.size() && text.substr(text.size() - last.size()) == last;
}
