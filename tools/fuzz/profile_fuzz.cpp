// config.ini as a user or another program may leave it: every profile, preset
// and the per-program rules load from it without a crash or a read outside a
// table; the rules stay inside their bounds; a profile saved reads back the
// same, with nothing to repair and no unsaved edits.
#include "core/commands/remote_command.h"
#include "core/device/profile_transfer.h"
#include "core/profile/profile.h"
#include "core/profile/program_rules.h"
#include "fuzz_support.h"

#include <string>

namespace {

constexpr const char* kConfig = "/fuzz/config.ini";

bool SameStoredValues(const Profile& a, const Profile& b)
{
    return a.buttonFunctions == b.buttonFunctions && a.dpiLevel == b.dpiLevel && a.dpiSteps == b.dpiSteps
        && a.dpiEnabled == b.dpiEnabled && a.lighting == b.lighting && a.wheel == b.wheel && a.macroMode == b.macroMode
        && a.pointerSpeed == b.pointerSpeed;
}

void CheckRules(fuzz::MemoryFiles& files)
{
    const ProgramRules rules = LoadProgramRules(files, kConfig);
    if (rules.rules.size() > static_cast<size_t>(kMaxProgramRules))
        fuzz::Fail("more rules than the bound");
    if (rules.otherProfile < 0 || rules.otherProfile > 5)
        fuzz::Fail("the other programs' profile is outside 0 to 5");
    ActiveProgram program;
    for (const ProgramRule& rule : rules.rules) {
        if (rule.program.empty() || rule.profile < 1 || rule.profile > 5)
            fuzz::Fail("a rule without a name or with a profile outside 1 to 5");
        program.wmClass = rule.program;
        const int profile = ProfileForProgram(rules, program);
        if (rules.enabled && (profile < 1 || profile > 5))
            fuzz::Fail("a program a rule names gets no profile");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::MemoryFiles files;
    files.files[kConfig] = std::string(reinterpret_cast<const char*>(data), size);
    const Ports ports{.files = &files};

    for (int number = 1; number <= 5; ++number) {
        Profile preset;
        LoadProfile(preset, ports, kConfig, number, LOAD_PRESET);
    }
    Profile applied;
    LoadProfile(applied, ports, kConfig, PROFILE_APPLIED, 0);
    Profile imported;
    ImportProfileFrom(imported, ports, kConfig);
    CheckRules(files);

    // One profile (the input's first byte chooses which) saved and read back.
    const int number = size > 0 ? 1 + data[0] % 5 : 1;
    Profile profile;
    profile.number = number;
    LoadProfile(profile, ports, kConfig, number, 0);
    if (!profile.repaired && HasUnsavedEdits(profile, ports, kConfig))
        fuzz::Fail("a profile just loaded counts as edited");
    if (!SaveProfile(profile, ports, kConfig, number))
        fuzz::Fail("the save of a profile into memory failed");
    Profile reread;
    reread.number = number;
    LoadProfile(reread, ports, kConfig, number, 0);
    if (reread.repaired)
        fuzz::Fail("a profile just saved needs repairs:\n" + files.files[kConfig]);
    if (!SameStoredValues(profile, reread))
        fuzz::Fail("a profile reads differently once saved:\n" + files.files[kConfig]);
    if (HasUnsavedEdits(reread, ports, kConfig))
        fuzz::Fail("a profile just saved counts as edited");
    CheckRules(files);
    return 0;
}
