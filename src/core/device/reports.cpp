#include "core/device/reports.h"

#include "core/device/device.h"
#include "core/ports.h"

#include <algorithm>

std::vector<uint8_t> MakeFeatureReport(uint8_t command, uint8_t first, uint8_t second, size_t length)
{
    std::vector<uint8_t> report(length, 0);
    const uint8_t head[4] = {FEATURE_REPORT_ID, command, first, second};
    std::copy_n(head, std::min<size_t>(length, 4), report.begin());
    return report;
}

bool SendFeatureReport(MouseConnection& device, uint8_t command, uint8_t first, uint8_t second)
{
    const auto state = device.Snapshot();
    if (!state->hDevWrite || state->cbFeatureReport < 4)
        return false;
    const auto report = MakeFeatureReport(command, first, second, state->cbFeatureReport);
    return state->hDevWrite->SendFeatureReport(report.data(), report.size());
}
