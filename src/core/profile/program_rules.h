// Profiles that follow the program in front: rules "program -> profile",
// kept in a section of config.ini of their own. The Windows program reads
// only the sections it knows, so the file still loads there unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileSystem;

// The section of config.ini that holds the rules.
inline constexpr const char* kProgramRulesSection = "KvoProgramProfiles";
// More rules than this are not read (a hand-edited Count cannot make the
// program loop for long).
constexpr int kMaxProgramRules = 64;

struct ProgramRule {
    std::string program;  // a program name: WM_CLASS part, executable or comm
    int profile = 1;      // 1 to 5
};

struct ProgramRules {
    bool enabled = false;
    std::vector<ProgramRule> rules;
    // Profile for any program no rule names: 1 to 5, or 0 to leave the
    // profile as it is.
    int otherProfile = 0;
};

// What is known of the program that owns the active window; any part may be
// empty.
struct ActiveProgram {
    std::string wmInstance;  // WM_CLASS, first string ("firefox")
    std::string wmClass;     // WM_CLASS, second string ("Firefox")
    std::string executable;  // /proc/<pid>/exe of _NET_WM_PID ("/usr/lib/firefox/firefox")
    std::string comm;        // /proc/<pid>/comm (at most 15 characters)
    std::string title;       // the window's title, for the rules dialog only
};

// The section's keys: Enabled=0|1, Other=0..5, Count=n, then Program<i>= and
// Profile<i>= for i = 1..n. A missing or damaged section reads as no rules,
// off; a rule with an empty name or a profile outside 1 to 5 is dropped.
ProgramRules LoadProgramRules(FileSystem& files, const std::string& configPath);
// Replaces the section (and only it) in one atomic write; false with *error
// set when the file could not be written (it then stays as it was).
bool SaveProgramRules(FileSystem& files, const std::string& configPath, const ProgramRules& rules, int* error);

// Whether a rule's name names the program: the same letters, case aside, as
// either WM_CLASS string, the executable's file name, or the comm (which the
// kernel cuts to 15 bytes, so a longer name matches by its first 15).
bool RuleMatches(std::string_view ruleProgram, const ActiveProgram& program);
// The profile the rules give the program: the first matching rule's, else
// the other programs' (0: leave the profile as it is). 0 when off.
int ProfileForProgram(const ProgramRules& rules, const ActiveProgram& program);
