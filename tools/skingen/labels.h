// A language's label file: the texts of a skin in that language, keyed by the
// INI file, section and key they replace, so that the rectangles stay in the
// one set of INI files and a skin is painted per language from the same
// geometry.
//
//   [skin_main.ini:BUTTONPOS]      field 5 (the label) of each key
//   [skin_main.ini:PANELS]         field 5 (a painted decoration text)
//   [skin_main.ini:FUN_STRING]     field 0 (a function's name)
//   [painted]                      skingen's own texts (PaintedTexts below)
//   [defMacro.dat:Macros]          the factory macros' names, by line
//
// Every text that holds a letter needs an entry (a skin half in one language
// is worse than none); texts without letters ("3200", "×") keep their own
// unless the file gives one.
#pragma once

#include <QString>

#include <map>
#include <string>
#include <utility>
#include <vector>

class FileSystem;

namespace skingen {

// Texts skingen paints that no INI file holds; the defaults are the source
// language's.
struct PaintedTexts {
    QString logoName = "KVO TARVO";
    QString tagline = "6键宏编程游戏鼠";
    QString mouseMark = "岚枢";
    // What --preview shows in the status line (the program's own text).
    QString previewStatus = "配置完成，请点击鼠标第[2]键运行驱动";
};

struct LabelFile {
    std::string path;
    std::map<std::pair<std::string, std::string>, std::string> entries;  // (section, key) -> text
};

// Reads a UTF-8 label file; errors get one line each.
bool ReadLabelFile(const std::string& path, LabelFile& labels, std::vector<std::string>& errors);

// Puts the label file's texts into the four INI files of skinDir (copies of
// the source language's), into the names of the factory macros of
// skinDir/defMacro.dat when it is there, and into texts. Every text with a
// letter that lacks an entry, an entry that no text has, and a text that
// would break its line (a comma, longer than the program reads or a macro
// name holds) is an error naming it; the files are then left as they were.
bool ApplyLabels(FileSystem& files, const std::string& skinDir, const LabelFile& labels, PaintedTexts& texts,
    std::vector<std::string>& errors);

}  // namespace skingen
