/*
 * Decides whether the program in front gets another profile and, if so, sends a profile request
 * down the path that remote commands use. FollowActiveProgram runs its checks in a fixed order,
 * and the first that applies ends the call. FollowNotice then words the outcomes that a macro or
 * unsaved edits held back.
 */
#include "core/session/profile_follow.h"

#include "core/commands/remote_command.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/texts.h"

FollowOutcome FollowActiveProgram(const ProgramRules& rules, const ActiveProgram& program, const ApplyParts& parts)
{
    FollowOutcome outcome;
    outcome.profile = ProfileForProgram(rules, program);
    // Profile 0 means no rule chose one; the result stays Unchanged.
    if (outcome.profile == 0)
        return outcome;
    // With 3 in the file and 3 chosen, nothing happens if the applied profile was sent; if it was
    // not, the checks go on.
    const std::string current = ReadIniString(*parts.ports.files, parts.paths.configPath, "Init", "CurConfig", "", 5);
    // The mouse has it already (the window may show another profile, unapplied).
    if (NumberIn(current) == outcome.profile && parts.applied.Get()->sent)
        return outcome;
    // Tested before the edits, so with both present the notice names the macro.
    if (parts.handover.macroPlaying.load(std::memory_order_acquire)) {
        outcome.result = FollowResult::HeldMacro;
        return outcome;
    }
    if (HasUnsavedEdits(parts.profile, parts.ports, parts.paths.configPath)) {
        outcome.result = FollowResult::HeldUnsaved;
        return outcome;
    }
    if (!parts.device.IsPresent()) {
        outcome.result = FollowResult::NoMouse;
        return outcome;
    }
    RemoteRequest request;
    request.verb = RemoteVerb::Profile;
    request.profile = outcome.profile;
    const RemoteOutcome applied = CarryOutRequest(request, parts, RemoteContext{});
    if (!applied.answer.ok && !applied.answer.text.empty())
        LogLine(parts.ports.log, "apply", LogLevel::Warning, applied.answer.text);
    outcome.result = FollowResult::Switched;
    return outcome;
}

std::string FollowNotice(const Texts* texts, const FollowOutcome& outcome)
{
    const std::string profile = std::to_string(outcome.profile);
    switch (outcome.result) {
    case FollowResult::HeldUnsaved:
        return FillText(Translated(texts, KVO_TR("ProfileFollow", "有未保存的修改，未切换到配置 %1")), {profile});
    case FollowResult::HeldMacro:
        return FillText(Translated(texts, KVO_TR("ProfileFollow", "宏正在播放，未切换到配置 %1")), {profile});
    // NoMouse ends here too, so it shows no notice.
    default:
        return {};
    }
}
