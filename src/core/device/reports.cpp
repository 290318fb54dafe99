/*
 * Builds reports, sends them through the mouse connection and logs the outcome with the bytes in
 * hex. The connection's snapshot sets the report length, so a report is always as long as the
 * device's feature length.
 */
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

std::string HexBytes(const uint8_t* data, size_t length)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        if (i > 0)
            text += ' ';
        // High nibble first: 0x1F gives "1", then "F".
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
    }
    return text;
}

bool SendFeatureReport(MouseConnection& device, uint8_t command, uint8_t first, uint8_t second)
{
    const auto state = device.Snapshot();
    // Four bytes are the least that hold the report ID, the command and both values.
    if (!state->writeHandle || state->featureReportLength < 4)
        return false;
    const auto report = MakeFeatureReport(command, first, second, state->featureReportLength);
    const bool sent = state->writeHandle->SendFeatureReport(report.data(), report.size());
    const LogLevel level = sent ? LogLevel::Debug : LogLevel::Warning;
    // Asked first, so the hex text is not built for a line nobody wants.
    if (LogWants(device.LogPort(), "report", level))
        LogLine(device.LogPort(), "report", level,
            std::string(sent ? "sent " : "the mouse did not take ") + HexBytes(report.data(), report.size()));
    return sent;
}
