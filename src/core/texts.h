// The program's texts for the user are written in its source language,
// Chinese. KVO_TR marks one for the translation catalogue (lupdate reads it
// as QT_TRANSLATE_NOOP(context, text), as it reads KVO_TR_NOOP) and gives it
// with its context, to be put into a language by a Texts catalogue. The core
// has no Qt: the catalogue is handed in (Ports::texts); without one (tests,
// tools) and in Chinese every text stays exactly as written.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// One text as the code writes it: its catalogue context and its source.
struct SourceText {
    const char* context;
    const char* source;
};

#define KVO_TR(context, text) (::SourceText{context, text})
// Only marks a text that is put into its language later, where it is shown.
#define KVO_TR_NOOP(context, text) text

// The program's texts in one language. Safe to use from any thread.
class Texts {
public:
    virtual ~Texts() = default;
    // The text for source in context, or nothing (empty) to keep source.
    virtual std::string LookUp(const char* context, const char* source) const = 0;
};

// text in the language of texts; null texts (or a text they lack): the source.
std::string Translated(const Texts* texts, SourceText text);

// pattern with %1 to %9 replaced by the arguments in one pass, so that a
// path or a key name holding "%2" stays as it is. A number without an
// argument, and a % before anything else, stay in the text.
std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> args);
