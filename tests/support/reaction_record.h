// Reads the samples of the program's --reaction-times line: the tests and
// the press benchmark match them to the presses they made.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace reaction_record {

// The [readAtNs, reactionNs] pairs of the line, oldest first; none when the
// line has no samples.
inline std::vector<std::pair<long long, long long>> Samples(const std::string& json)
{
    std::vector<std::pair<long long, long long>> samples;
    const std::string key = "\"samples\":[";
    size_t at = json.find(key);
    if (at == std::string::npos)
        return samples;
    at += key.size();
    long long readAt = 0, reaction = 0;
    int used = 0;
    while (std::sscanf(json.c_str() + at, "[%lld,%lld]%n", &readAt, &reaction, &used) == 2) {
        samples.emplace_back(readAt, reaction);
        at += static_cast<size_t>(used);
        if (at < json.size() && json[at] == ',')
            ++at;
    }
    return samples;
}

}  // namespace reaction_record
