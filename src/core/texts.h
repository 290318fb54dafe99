// The program's texts for the user are written in its source language,
// Chinese. KVO_TR marks one for the translation catalogue (lupdate reads it
// as QT_TRANSLATE_NOOP(context, text), as it reads KVO_TR_NOOP) and gives it in the interface's
// language. The core has no Qt, so the lookup is handed in by the window's
// program once at start-up; until then (tests, tools, the script commands'
// own process) and in Chinese every text stays exactly as written.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#define KVO_TR(context, text) ::TranslatedText(context, text)
// Only marks a text that is translated later, where it is shown.
#define KVO_TR_NOOP(context, text) text

// The text for source in context, or nothing (empty) to keep source.
using TextLookup = std::string (*)(const char* context, const char* source);

// Set once before any thread that shows texts starts; nullptr goes back to
// the source texts.
void SetTextLookup(TextLookup lookup);

std::string TranslatedText(const char* context, const char* source);

// While it lives, the texts made on its thread come from lookup instead
// (nullptr: the source texts): the commands for scripts answer in one
// language whatever the window speaks. Scopes nest.
class ThreadTextLookup {
public:
    explicit ThreadTextLookup(TextLookup lookup);
    ~ThreadTextLookup();
    ThreadTextLookup(const ThreadTextLookup&) = delete;
    ThreadTextLookup& operator=(const ThreadTextLookup&) = delete;

private:
    TextLookup m_previous;
    bool m_previousSet;
};

// pattern with %1 to %9 replaced by the arguments in one pass, so that a
// path or a key name holding "%2" stays as it is. A number without an
// argument, and a % before anything else, stay in the text.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args);

// Whether text can be pattern filled in (the pattern's own words at its
// start, in its order and at its end), so that a filled-in text is known
// again in any language, wherever the translation put the arguments.
bool TextFitsPattern(std::string_view pattern, std::string_view text);
