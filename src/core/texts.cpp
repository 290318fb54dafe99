#include "core/texts.h"

#include <atomic>
#include <vector>

namespace {

std::atomic<TextLookup> g_lookup{nullptr};

}  // namespace

void SetTextLookup(TextLookup lookup)
{
    g_lookup.store(lookup);
}

std::string TranslatedText(const char* context, const char* source)
{
    if (const TextLookup lookup = g_lookup.load()) {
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
