#include "core/texts.h"

#include <vector>

std::string Translated(const Texts* texts, SourceText text)
{
    if (texts) {
        std::string translated = texts->LookUp(text.context, text.source);
        if (!translated.empty())
            return translated;
    }
    return text.source;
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
            // With "%1 of %2" and the one argument "7", n is 1 for the second marker, so the
            // result is "7 of %2".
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
