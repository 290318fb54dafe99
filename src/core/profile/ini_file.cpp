#include "core/profile/ini_file.h"

#include "core/files.h"
#include "core/ports.h"
#include "core/profile/ini_encoding.h"
#include "core/profile/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

using namespace ini_encoding;

// Bare is a line that holds only a name, without '=': it reads as no value
// (the default), but a write of that name replaces it, as the Windows
// functions do.
enum class LineKind : uint8_t {
    Other,
    Comment,
    Section,
    Key,
    Bare
};

struct Line {
    std::string raw;   // the line's bytes in the file's encoding, without the line end
    std::string eol;   // its line end in the file's encoding ("" for a last line without one)
    std::string text;  // the line as UTF-8
    LineKind kind = LineKind::Other;
    // Name (section or key) and raw value (trimmed, still quoted) within text.
    size_t nameBegin = 0, nameLen = 0, valueBegin = 0, valueLen = 0;

    std::string_view Name() const { return std::string_view(text).substr(nameBegin, nameLen); }
    std::string_view Value() const { return std::string_view(text).substr(valueBegin, valueLen); }
};

void Classify(Line& line)
{
    std::string_view t = line.text;
    size_t p = 0;
    while (p < t.size() && IsBlank(t[p]))
        ++p;
    line.kind = LineKind::Other;
    if (p == t.size())
        return;
    if (t[p] == ';') {
        line.kind = LineKind::Comment;
        return;
    }
    auto setName = [&](size_t b, size_t e) {
        std::string_view n = Trim(t.substr(b, e - b));
        line.nameBegin = static_cast<size_t>(n.data() - t.data());
        line.nameLen = n.size();
    };
    if (t[p] == '[') {
        size_t close = t.rfind(']');
        if (close != std::string_view::npos && close > p) {
            line.kind = LineKind::Section;
            setName(p + 1, close);
            return;
        }
    }
    size_t eq = t.find('=', p);
    if (eq == std::string_view::npos) {
        line.kind = LineKind::Bare;
        setName(p, t.size());
        return;
    }
    line.kind = LineKind::Key;
    setName(p, eq);
    std::string_view v = Trim(t.substr(eq + 1));
    line.valueBegin = static_cast<size_t>(v.data() - t.data());
    line.valueLen = v.size();
}

struct SectionRange {
    bool found = false;
    size_t header = 0;  // index of the header line (meaningless for the top section)
    bool hasHeader = false;
    size_t first = 0;  // first line after the header
    size_t end = 0;    // next header or the end of the file
};

}  // namespace

// ---------------------------------------------------------------- IniFile

struct IniFile::Impl {
    explicit Impl(FileSystem& fileSystem) : files(&fileSystem) { }
    FileSystem* files;
    std::string path;
    Encoding encoding = Encoding::Utf8;
    std::string bom;               // byte-order mark as read
    std::string tail;              // an odd last byte of a UTF-16 file, kept as it was
    std::string eolText = "\r\n";  // line end for new lines, as text
    std::vector<Line> lines;
    bool changed = false;
    // False when the file exists but could not be read: writing our view of
    // it would destroy what it holds.
    bool writable = true;
    int readError = 0;  // why it could not be read

    void Decode(const std::string& bytes);
    SectionRange FindSection(std::string_view name) const;
    size_t FindKey(const SectionRange& range, std::string_view key) const;
    void SetText(Line& line, std::string text) const;
    Line MakeLine(std::string text) const;
    void EnsureEol(size_t index);
    void KeepEncodingVisible();
};

void IniFile::Impl::Decode(const std::string& bytes)
{
    std::string_view body = bytes;
    auto starts = [&](std::string_view prefix) { return body.substr(0, prefix.size()) == prefix; };
    if (starts("\xFF\xFE")) {
        encoding = Encoding::Utf16LE;
        bom = "\xFF\xFE";
    } else if (starts("\xFE\xFF")) {
        encoding = Encoding::Utf16BE;
        bom = "\xFE\xFF";
    } else if (starts("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8Bom;
        bom = "\xEF\xBB\xBF";
    } else {
        encoding = IsValidUtf8(body) ? Encoding::Utf8 : Encoding::Gb18030;
    }
    body.remove_prefix(bom.size());

    bool firstEol = true;
    auto noteEol = [&](std::string_view eol) {
        if (firstEol) {
            eolText = std::string(eol);
            firstEol = false;
        }
    };

    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) {
        const bool be = encoding == Encoding::Utf16BE;
        const size_t units = body.size() / 2;
        if (body.size() % 2)
            tail = std::string(body.substr(body.size() - 1));
        size_t start = 0;
        for (size_t i = 0; i <= units; ++i) {
            uint16_t u = i < units ? Unit(body, i, be) : 0;
            if (i < units && u != 0x0D && u != 0x0A)
                continue;
            Line line;
            line.raw = std::string(body.substr(2 * start, 2 * (i - start)));
            line.text = Utf16BytesToUtf8(body, start, i, be);
            if (i == units) {
                if (i > start)
                    lines.push_back(std::move(line));
                break;
            }
            size_t eolUnits = (u == 0x0D && i + 1 < units && Unit(body, i + 1, be) == 0x0A) ? 2 : 1;
            line.eol = std::string(body.substr(2 * i, 2 * eolUnits));
            noteEol(eolUnits == 2 ? "\r\n" : (u == 0x0D ? "\r" : "\n"));
            lines.push_back(std::move(line));
            i += eolUnits - 1;
            start = i + 1;
        }
    } else {
        // GB18030 never uses the bytes of CR and LF inside a character, so
        // the decoded text splits into the same lines as the raw bytes.
        std::optional<std::string> decoded;
        if (encoding == Encoding::Gb18030 && !IsAscii(body))
            decoded = Gb18030ToUtf8(*files, body);
        size_t start = 0, decodedStart = 0;
        for (size_t i = 0; i <= body.size(); ++i) {
            char c = i < body.size() ? body[i] : '\0';
            if (i < body.size() && c != '\r' && c != '\n')
                continue;
            Line line;
            line.raw = std::string(body.substr(start, i - start));
            if (encoding != Encoding::Gb18030) {
                line.text = SanitizeUtf8(line.raw);
            } else if (decoded) {
                size_t e = decoded->find_first_of("\r\n", decodedStart);
                if (e == std::string::npos)
                    e = decoded->size();
                line.text = decoded->substr(decodedStart, e - decodedStart);
                decodedStart = e;
                if (decodedStart < decoded->size())
                    decodedStart += (decoded->compare(decodedStart, 2, "\r\n") == 0) ? 2 : 1;
            } else {
                line.text = DecodeGbLine(*files, line.raw);
            }
            if (i == body.size()) {
                if (i > start)
                    lines.push_back(std::move(line));
                break;
            }
            size_t eolLen = (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ? 2 : 1;
            line.eol = std::string(body.substr(i, eolLen));
            noteEol(line.eol);
            lines.push_back(std::move(line));
            i += eolLen - 1;
            start = i + 1;
        }
    }
    for (Line& line : lines)
        Classify(line);
}

SectionRange IniFile::Impl::FindSection(std::string_view name) const
{
    SectionRange r;
    size_t firstHeader = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section) {
            firstHeader = i;
            break;
        }
    // Keys before any header form the section named "", and it comes first.
    if (name.empty()) {
        r.found = true;
        r.first = 0;
        r.end = firstHeader;
        return r;
    }
    for (size_t i = firstHeader; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !EqualsNoCase(lines[i].Name(), name))
            continue;
        r.found = true;
        r.hasHeader = true;
        r.header = i;
        r.first = i + 1;
        r.end = r.first;
        while (r.end < lines.size() && lines[r.end].kind != LineKind::Section)
            ++r.end;
        return r;
    }
    return r;
}

size_t IniFile::Impl::FindKey(const SectionRange& range, std::string_view key) const
{
    if (!range.found)
        return std::string::npos;
    for (size_t i = range.first; i < range.end; ++i)
        if ((lines[i].kind == LineKind::Key || lines[i].kind == LineKind::Bare) && EqualsNoCase(lines[i].Name(), key))
            return i;
    return std::string::npos;
}

void IniFile::Impl::SetText(Line& line, std::string text) const
{
    line.raw = EncodeText(*files, text, encoding);
    line.text = std::move(text);
    Classify(line);
}

Line IniFile::Impl::MakeLine(std::string text) const
{
    Line line;
    SetText(line, std::move(text));
    line.eol = EncodeText(*files, eolText, encoding);
    return line;
}

void IniFile::Impl::EnsureEol(size_t index)
{
    if (index < lines.size() && lines[index].eol.empty())
        lines[index].eol = EncodeText(*files, eolText, encoding);
}

namespace {

bool StartsLikeAMark(std::string_view bytes)
{
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
}

}  // namespace

// The encoding is found again from the bytes at every load, so the bytes a
// write leaves must still show the one the file was read in: a GB18030 file
// whose last line that is not valid UTF-8 went would read as UTF-8 (its
// Chinese as other letters), and a line starting with bytes like a
// byte-order mark that came to the start would read as a mark.
void IniFile::Impl::KeepEncodingVisible()
{
    if (!bom.empty())
        return;
    std::string body;
    for (const Line& line : lines)
        body += line.raw + line.eol;
    if (encoding == Encoding::Gb18030 && IsValidUtf8(body)) {
        // A comment naming the encoding, "编码" in GB18030 bytes: never
        // valid UTF-8, and read as a comment by every INI reader.
        Line mark;
        mark.raw = "; \xB1\xE0\xC2\xEB: GB18030";
        mark.text = DecodeGbLine(*files, mark.raw);
        mark.eol = EncodeText(*files, eolText, encoding);
        Classify(mark);
        lines.insert(lines.begin(), std::move(mark));
    } else if (StartsLikeAMark(body)) {
        // An empty first line keeps those bytes where they were.
        Line blank;
        blank.eol = EncodeText(*files, eolText, encoding);
        lines.insert(lines.begin(), std::move(blank));
    }
}

IniFile::IniFile(FileSystem& files) : m_impl(std::make_unique<Impl>(files))
{ }
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;
IniFile::~IniFile() = default;

IniFile IniFile::Load(FileSystem& files, const std::string& path)
{
    IniFile file(files);
    file.m_impl->path = path;
    int error = 0;
    if (auto bytes = ReadWholeFile(files, path, 64u << 20, &error)) {
        file.m_impl->Decode(*bytes);
    } else {
        file.m_impl->readError = error;
        // Only a file that is not there may be created from scratch.
        file.m_impl->writable = StateOf(files, path) == PathState::Missing;
    }
    return file;
}

std::string IniFile::Get(
    std::string_view section, std::string_view key, std::string_view defaultValue, size_t bufferChars) const
{
    if (bufferChars == 0)
        return {};
    std::string_view value;
    SectionRange range = m_impl->FindSection(Trim(section));
    size_t k = m_impl->FindKey(range, Trim(key));
    if (k != std::string::npos && m_impl->lines[k].kind == LineKind::Key) {
        value = Unquote(m_impl->lines[k].Value());
        // A NUL ends the value, as it ends the string the Windows call returns.
        if (auto nul = value.find('\0'); nul != std::string_view::npos)
            value = value.substr(0, nul);
    } else {
        // Trailing blanks of the default are dropped, as the Windows call does.
        value = defaultValue;
        while (!value.empty() && IsBlank(value.back()))
            value.remove_suffix(1);
    }
    return std::string(CutToUnits(value, bufferChars - 1));
}

bool IniFile::HasSection(std::string_view section) const
{
    SectionRange range = m_impl->FindSection(Trim(section));
    if (!range.found)
        return false;
    if (range.hasHeader)
        return true;
    for (size_t i = range.first; i < range.end; ++i)
        if (m_impl->lines[i].kind == LineKind::Key)
            return true;
    return false;
}

std::vector<std::pair<std::string, std::string>> IniFile::Names() const
{
    std::vector<std::pair<std::string, std::string>> names;
    std::string_view section;
    for (const Line& line : m_impl->lines) {
        if (line.kind == LineKind::Section)
            section = line.Name();
        else if (line.kind == LineKind::Key)
            names.emplace_back(section, line.Name());
    }
    return names;
}

void IniFile::Set(std::string_view section, std::string_view key, std::optional<std::string_view> value)
{
    Impl& d = *m_impl;
    const std::string sec(Trim(OneLine(section)));
    const std::string name(Trim(OneLine(key)));
    SectionRange range = d.FindSection(sec);
    size_t k = d.FindKey(range, name);

    if (!value) {
        if (k != std::string::npos) {
            d.lines.erase(d.lines.begin() + static_cast<ptrdiff_t>(k));
            d.changed = true;
        }
        return;
    }

    const std::string text = OneLine(*value);
    if (k != std::string::npos) {
        Line& line = d.lines[k];
        if (line.kind == LineKind::Key && line.Value() == text)
            return;
        d.SetText(line, std::string(line.Name()) + "=" + text);
        d.changed = true;
        return;
    }

    if (range.found) {
        // After the last non-blank line of the section, so that a blank line
        // that separates it from the next section stays behind the new key.
        size_t at = range.hasHeader ? range.header + 1 : 0;
        for (size_t i = range.first; i < range.end; ++i)
            if (d.lines[i].kind != LineKind::Other || !Trim(d.lines[i].text).empty())
                at = i + 1;
        if (at > 0)
            d.EnsureEol(at - 1);
        d.lines.insert(d.lines.begin() + static_cast<ptrdiff_t>(at), d.MakeLine(name + "=" + text));
    } else {
        if (!d.lines.empty())
            d.EnsureEol(d.lines.size() - 1);
        d.lines.push_back(d.MakeLine("[" + sec + "]"));
        d.lines.push_back(d.MakeLine(name + "=" + text));
    }
    d.changed = true;
}

void IniFile::DeleteSection(std::string_view section)
{
    Impl& d = *m_impl;
    SectionRange range = d.FindSection(Trim(OneLine(section)));
    if (!range.found)
        return;
    size_t begin = range.hasHeader ? range.header : range.first;
    if (begin == range.end)
        return;
    d.lines.erase(d.lines.begin() + static_cast<ptrdiff_t>(begin), d.lines.begin() + static_cast<ptrdiff_t>(range.end));
    d.changed = true;
}

bool IniFile::Changed() const
{
    return m_impl->changed;
}

bool IniFile::Save(int* error)
{
    Impl& d = *m_impl;
    if (error)
        *error = 0;
    if (!d.changed)
        return true;
    if (!d.writable) {
        if (error)
            *error = d.readError;
        return false;
    }
    d.KeepEncodingVisible();
    std::string bytes = d.bom;
    for (const Line& line : d.lines) {
        bytes += line.raw;
        bytes += line.eol;
    }
    bytes += d.tail;
    if (!ReplaceFileAtomically(*d.files, d.path, bytes, error))
        return false;
    d.changed = false;
    return true;
}

const std::string& IniFile::Path() const
{
    return m_impl->path;
}

// ---------------------------------------------------------------- one-shot forms

std::string ReadIniString(FileSystem& files, const std::string& path, std::string_view section, std::string_view key,
    std::string_view defaultValue, size_t bufferChars)
{
    return IniFile::Load(files, path).Get(section, key, defaultValue, bufferChars);
}

bool WriteIniString(FileSystem& files, const std::string& path, std::string_view section, std::string_view key,
    std::optional<std::string_view> value, int* error)
{
    return UpdateIniFile(
        files, path, [&](IniFile& file) { file.Set(section, key, value); }, error);
}

bool UpdateIniFile(FileSystem& files, const std::string& path, const std::function<void(IniFile&)>& edit, int* error)
{
    const PathLocks::Held held = files.LockForUpdate(path);
    IniFile file = IniFile::Load(files, path);
    edit(file);
    return file.Save(error);
}
