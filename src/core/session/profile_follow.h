// Switching the profile when another program comes to the front.
#pragma once

#include "core/profile/program_rules.h"

#include <string>

struct ApplyParts;
class Texts;

enum class FollowResult {
    Unchanged,    // no rule applies, or the mouse has that profile already
    Switched,     // the profile was loaded and applied
    HeldUnsaved,  // the window shows edits nobody saved
    HeldMacro,    // a macro is playing
    NoMouse,      // nothing to apply to
};

struct FollowOutcome {
    FollowResult result = FollowResult::Unchanged;
    int profile = 0;  // the profile the rules chose (0: none)
};

// What the rules make of program coming to the front, carried out on the
// window thread: a profile other than the one last applied is loaded and
// applied as choosing it and applying does, unless edits on screen would be
// lost or a macro is playing.
FollowOutcome FollowActiveProgram(const ProgramRules& rules, const ActiveProgram& program, const ApplyParts& parts);

// The status line's words for an outcome that held the switch back (empty
// for the others), in the language of texts.
std::string FollowNotice(const Texts* texts, const FollowOutcome& outcome);
