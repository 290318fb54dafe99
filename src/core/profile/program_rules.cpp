/*
 * Reads, writes and applies the rules that choose a profile by the program in front. Loading drops
 * unusable rules and keeps the others in file order, which matters because ProfileForProgram stops
 * at the first match. Saving numbers the rules from 1 again, so a dropped rule leaves no gap.
 */
#include "core/profile/program_rules.h"

#include "core/profile/ini_file.h"

#include <algorithm>

namespace {

constexpr size_t kCommLength = 15;

std::string Key(const char* name, size_t index)
{
    return name + std::to_string(index + 1);
}

char Lower(char c)
{
    // Only A to Z change, whatever the locale, so the bytes of other UTF-8 characters must match
    // exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    // The sizes come first because std::equal is given no end for b and would read past a shorter
    // one.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view FileNameOf(std::string_view path)
{
    const size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // An executable replaced while it runs reads as "name (deleted)".
    constexpr std::string_view deleted = " (deleted)";
    // The strict comparison keeps a file named just " (deleted)" from ending up with an empty
    // name.
    if (name.size() > deleted.size() && name.substr(name.size() - deleted.size()) == deleted)
        name.remove_suffix(deleted.size());
    return name;
}

// The blanks the INI read rules trim (space, tab, VT, FF), so that a name
// reads the same whether or not the file had it in quotes.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

ProgramRules LoadProgramRules(FileSystem& files, const std::string& configPath)
{
    const IniFile file = IniFile::Load(files, configPath);
    ProgramRules rules;
    if (!file.HasSection(kProgramRulesSection))
        return rules;
    rules.enabled = WtoI(file.Get(kProgramRulesSection, "Enabled")) == 1;
    const int other = WtoI(file.Get(kProgramRulesSection, "Other"));
    rules.otherProfile = other >= 1 && other <= 5 ? other : 0;
    // Clamped while still signed, since the cast to size_t below would make a negative count huge:
    // -1 gives 0 and 1000 gives 64.
    const int count = std::clamp(WtoI(file.Get(kProgramRulesSection, "Count")), 0, kMaxProgramRules);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        ProgramRule rule;
        // Trimmed returns only a view, so the name is copied into the rule within the same
        // statement.
        rule.program = std::string(Trimmed(file.Get(kProgramRulesSection, Key("Program", i))));
        rule.profile = WtoI(file.Get(kProgramRulesSection, Key("Profile", i)));
        // A profile without digits reads as 0 and drops its rule; the rules after it are still
        // read.
        if (!rule.program.empty() && rule.profile >= 1 && rule.profile <= 5)
            rules.rules.push_back(std::move(rule));
    }
    return rules;
}

bool SaveProgramRules(FileSystem& files, const std::string& configPath, const ProgramRules& rules, int* error)
{
    return UpdateIniFile(
        files, configPath,
        [&rules](IniFile& file) {
            // Written afresh, so rules removed leave no keys behind.
            file.DeleteSection(kProgramRulesSection);
            file.Set(kProgramRulesSection, "Enabled", rules.enabled ? "1" : "0");
            file.Set(kProgramRulesSection, "Other", std::to_string(rules.otherProfile));
            // The same limit as when reading: rules past the 64th are not written.
            const size_t count = std::min(rules.rules.size(), static_cast<size_t>(kMaxProgramRules));
            file.Set(kProgramRulesSection, "Count", std::to_string(count));
            for (size_t i = 0; i < count; ++i) {
                // Quoted where the read rules would take blanks or quotes
                // away, so that a name reads the same after every save.
                file.Set(kProgramRulesSection, Key("Program", i), QuotedIniValue(rules.rules[i].program));
                file.Set(kProgramRulesSection, Key("Profile", i), std::to_string(rules.rules[i].profile));
            }
        },
        error);
}

bool RuleMatches(std::string_view ruleProgram, const ActiveProgram& program)
{
    // Trimmed here too, so a rule not yet saved matches as it will after a reload. Without the
    // empty test, a blank rule would match a program whose WM_CLASS is unknown.
    const std::string_view name = Trimmed(ruleProgram);
    if (name.empty())
        return false;
    if (SameLetters(name, program.wmInstance) || SameLetters(name, program.wmClass)
        || SameLetters(name, FileNameOf(program.executable)))
        return true;
    // "gnome-terminal-server" is compared as "gnome-terminal-", so long names that share their
    // first 15 bytes match the same comm.
    return !program.comm.empty() && SameLetters(name.substr(0, kCommLength), program.comm);
}

int ProfileForProgram(const ProgramRules& rules, const ActiveProgram& program)
{
    if (!rules.enabled)
        return 0;
    // Order decides: when two rules name the program, the later one has no effect.
    for (const ProgramRule& rule : rules.rules)
        if (RuleMatches(rule.program, program))
            return rule.profile;
    return rules.otherProfile;
}
