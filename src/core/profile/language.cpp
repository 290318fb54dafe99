/*
 * Maps locale tags to the languages the program ships. ChooseLanguage walks the user's list and
 * asks ShippedLanguageOf about each tag, which in turn compares the leading subtag without regard
 * to ASCII case.
 */
#include "core/profile/language.h"

namespace {

bool StartsWithLanguage(std::string_view tag, std::string_view language)
{
    if (tag.size() < language.size())
        return false;
    // Only the tag is lowered, so language must be passed in lower case: "ZH-tw" matches "zh", but
    // nothing would match "ZH".
    for (size_t i = 0; i < language.size(); ++i) {
        const char c = tag[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != language[i])
            return false;
    }
    // "zh" must be the whole language subtag: "zha" is another language.
    return tag.size() == language.size() || tag[language.size()] == '_' || tag[language.size()] == '-'
        || tag[language.size()] == '.' || tag[language.size()] == '@';
}

}  // namespace

const std::vector<std::string>& ShippedLanguages()
{
    static const std::vector<std::string> languages{std::string(kSourceLanguage), "en"};
    return languages;
}

std::optional<std::string> ShippedLanguageOf(std::string_view tag)
{
    if (StartsWithLanguage(tag, "zh"))
        return std::string(kSourceLanguage);
    if (StartsWithLanguage(tag, "en"))
        return std::string("en");
    return std::nullopt;
}

std::string ChooseLanguage(const std::vector<std::string>& uiLanguages)
{
    // List order decides: {"de", "en_GB", "zh_CN"} skips "de" and returns "en".
    for (const std::string& tag : uiLanguages) {
        if (std::optional<std::string> language = ShippedLanguageOf(tag))
            return *language;
    }
    return "en";
}
