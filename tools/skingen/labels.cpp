// Reads a language's label file and writes its texts into that language's copies of the skin's INI files.
#include "skingen/labels.h"

#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/text_encoding.h"
#include "core/window/skin_files.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <set>

namespace skingen {

namespace {

// The skin reader keeps 259 characters of a value; a longer one would lose
// its end in the program.
constexpr qsizetype kValueChars = 259;

// Enough keys for every section the skin files have (the main table's 80).
constexpr int kKeysPerSection = 256;

// The label file's section for the PaintedTexts fields, which have no INI value behind them.
const char* const kPaintedSection = "painted";

// The factory macros beside a skin: each macro's name, keyed by its line.
const char* const kMacroFile = "/defMacro.dat";
const char* const kMacroSection = "defMacro.dat:Macros";

// One kind of INI value with a text in it. The section name serves twice: to read the INI file
// and, after the file's name and a colon, to find the label.
struct TextField {
    const char* section;
    int field;  // which comma-separated field holds the text
};
// Fields count from 0, so 5 is the sixth: in "1,2,3,4,5,OK" it is OK.
constexpr TextField kTextFields[] = {{"BUTTONPOS", 5}, {"PANELS", 5}, {"FUN_STRING", 0}};

// Decides whether a text must have a label: "Speed" must, while "1600" or an empty text may go
// without.
bool HasLetter(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter()) {
            return true;
        }
    }
    return false;
}

// Where field `field` of a value starts and how long it is (fields 0 to 5
// end at a comma, field 6 takes the rest), as SplitSkinValue cuts them.
std::pair<size_t, size_t> FieldSpan(const std::string& value, int field)
{
    size_t start = 0;
    for (int f = 0; f < field; ++f) {
        const size_t comma = value.find(',', start);
        if (comma == std::string::npos) {
            // A value with too few fields gives an empty span, which ApplyLabels skips like an
            // empty text. For a hit, field 2 of "10,20,OK" gives start 6 and length 2.
            return {value.size(), 0};
        }
        start = comma + 1;
    }
    const size_t end = field < 6 ? value.find(',', start) : std::string::npos;
    return {start, (end == std::string::npos ? value.size() : end) - start};
}

std::string Trimmed(const QString& s)
{
    return s.trimmed().toStdString();
}

}  // namespace

// Notes a bad line and reads on, so one run shows them all. Entries are added to what labels
// already holds, so a second read into the same LabelFile would report its keys as given twice.
// After false, labels may be partly filled.
bool ReadLabelFile(const std::string& path, LabelFile& labels, std::vector<std::string>& errors)
{
    labels.path = path;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        errors.push_back(path + ": cannot be read");
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    std::string section;
    int number = 0;
    // The list may hold errors from earlier calls, so success means that it has not grown.
    const size_t before = errors.size();
    for (const QString& raw : text.split('\n')) {
        ++number;
        // Trimming also removes the carriage return of files with Windows line ends.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
            continue;
        }
        if (line.startsWith('[') && line.endsWith(']')) {
            section = Trimmed(line.mid(1, line.size() - 2));
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Covers both a line without "=" (-1) and one with an empty key (0).
        if (eq <= 0 || section.empty()) {
            errors.push_back(path + ":" + std::to_string(number) + ": not a key=text line under a [section]");
            continue;
        }
        // Only the first "=" divides, so "a=b=c" gives the key a and the text b=c.
        const auto key = std::make_pair(section, Trimmed(line.left(eq)));
        if (!labels.entries.emplace(key, Trimmed(line.mid(eq + 1))).second) {
            errors.push_back(
                path + ":" + std::to_string(number) + ": [" + key.first + "] " + key.second + " is given twice");
        }
    }
    return errors.size() == before;
}

bool ApplyLabels(FileSystem& files, const std::string& skinDir, const LabelFile& labels, PaintedTexts& texts,
    std::vector<std::string>& errors)
{
    const size_t before = errors.size();
    std::set<std::pair<std::string, std::string>> used;
    auto lookUp = [&](const std::string& section, const std::string& key, const QString& source, bool required,
                      bool oneField) -> std::optional<QString> {
        const auto at = labels.entries.find({section, key});
        const std::string where = labels.path + ": [" + section + "] " + key + " (" + source.toStdString() + ")";
        if (at != labels.entries.end()) {
            used.insert(at->first);
        }
        if (at == labels.entries.end() || at->second.empty()) {
            if (required) {
                errors.push_back(where + (at == labels.entries.end() ? " is missing" : " is empty"));
            }
            return std::nullopt;
        }
        const QString text = QString::fromStdString(at->second);
        if (oneField && text.contains(',')) {
            errors.push_back(where + ": a comma would split the INI value");
        }
        return text;
    };

    std::vector<IniFile> edited;
    for (const char* name : {kSkinMainIni, kSkinColorIni, kSkinAdvanceIni, kSkinWarningIni}) {
        IniFile ini = IniFile::Load(files, skinDir + name);
        const std::string fileName = std::string(name).substr(1);
        for (const TextField& tf : kTextFields) {
            const std::string section = fileName + ":" + tf.section;
            for (int k = 0; k < kKeysPerSection; ++k) {
                const std::string key = std::to_string(k);
                std::string value = ini.Get(tf.section, key, "", 4096);
                const auto [start, length] = FieldSpan(value, tf.field);
                const QString source = QString::fromStdString(value.substr(start, length));
                if (source.isEmpty()) {
                    continue;
                }
                const auto text = lookUp(section, key, source, HasLetter(source), true);
                if (!text) {
                    continue;
                }
                value.replace(start, length, text->toStdString());
                if (QString::fromStdString(value).size() > kValueChars) {
                    errors.push_back(labels.path + ": [" + section + "] " + key + ": the line grows past "
                        + std::to_string(kValueChars) + " characters");
                }
                ini.Set(tf.section, key, value);
            }
        }
        edited.push_back(std::move(ini));
    }

    const std::pair<const char*, QString*> painted[] = {{"logo_name", &texts.logoName}, {"tagline", &texts.tagline},
        {"mouse_mark", &texts.mouseMark}, {"preview_status", &texts.previewStatus}};
    for (const auto& [key, text] : painted) {
        if (auto given = lookUp(kPaintedSection, key, *text, HasLetter(*text), false)) {
            *text = *given;
        }
    }

    // The factory macros a first start or a reset gives in this language.
    MacroTable macros;
    const std::string macroPath = skinDir + kMacroFile;
    const bool haveMacros = files.StateOf(macroPath) == PathState::Present;
    if (haveMacros) {
        macros.Load(Ports{.files = &files}, macroPath);
        for (int m = 0; m < macros.Count(); ++m) {
            const QString source = QString::fromStdString(macros.NameUtf8(m));
            const auto text = lookUp(kMacroSection, std::to_string(m), source, HasLetter(source), false);
            if (!text) {
                continue;
            }
            const std::u16string name = Utf8ToUtf16(text->toStdString());
            if (FitMacroName(name) != name) {
                errors.push_back(labels.path + ": [" + kMacroSection + "] " + std::to_string(m) + ": longer than "
                    + std::to_string(MACRO_NAME_MAX_CHARS) + " characters");
                continue;
            }
            MacroRecord record = macros.Copy(m);
            std::fill(std::begin(record.szName), std::end(record.szName), u'\0');
            std::copy(name.begin(), name.end(), record.szName);
            macros.Store(m, record);
        }
    }

    for (const auto& [key, text] : labels.entries) {
        if (!used.count(key)) {
            errors.push_back(labels.path + ": [" + key.first + "] " + key.second + " matches no text of the skin");
        }
    }
    if (errors.size() != before) {
        return false;
    }
    for (IniFile& ini : edited) {
        if (!ini.Save()) {
            errors.push_back(ini.Path() + ": cannot be written");
        }
    }
    if (haveMacros && !macros.Save(Ports{.files = &files}, macroPath)) {
        errors.push_back(macroPath + ": cannot be written");
    }
    return errors.size() == before;
}

}  // namespace skingen
