// The languages the program speaks. Its texts are written in Chinese, the
// source language; every other language is a translation of them (the
// code's texts) and a skin of its own (the painted labels). A language is
// named by its tag, which is also the name of its files: "en" gives
// skins/en/ and kvo-tarvo_en.qm.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kSourceLanguage = "zh_CN";

// The commands for scripts answer in English whatever the window speaks, so
// that a script reads the same words on every machine.
inline constexpr std::string_view kScriptLanguage = "en";

// The tags of the languages the program ships, the source first.
const std::vector<std::string>& ShippedLanguages();

// The shipped language a tag names: "zh_CN", "zh", "zh-TW" and the other
// Chinese tags give "zh_CN"; "en", "en_GB", "en-US" give "en"; anything else
// gives nothing.
std::optional<std::string> ShippedLanguageOf(std::string_view tag);

// The language of the user's interface from the locale's list of languages,
// best first (as QLocale::uiLanguages() gives it): the first one the program
// ships, so "LANGUAGE=de:zh_CN" gets Chinese; English when none is shipped.
std::string ChooseLanguage(const std::vector<std::string>& uiLanguages);
