#include "core/window/skin_files.h"

#include "core/files.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/texts.h"

#include <algorithm>
#include <limits>

namespace {

// The value buffer of the reader holds 260 characters with the terminator.
constexpr size_t kValueBufferChars = 260;

void ShowMessage(Ui* ui, const std::string& text)
{
    if (ui) {
        ui->MessageBox(text);
    }
}

// One skin INI file, read once for all its keys. The file is checked at the
// first read, as the reader checks it before every key.
class SkinFile {
public:
    SkinFile(const Ports& ports, const std::string& path)
        : m_files(*ports.files), m_ui(ports.ui), m_texts(ports.texts), m_path(path)
    { }

    std::optional<SkinFields> Read(std::string_view section, int index)
    {
        if (!m_ini) {
            if (!ReadWholeFile(m_files, m_path)) {
                ShowMessage(m_ui, SkinFileMissingMessage(m_texts, m_path));
                return std::nullopt;
            }
            m_ini = IniFile::Load(m_files, m_path);
        }
        const std::string key = std::to_string(index);
        const std::string value = m_ini->Get(section, key, "", kValueBufferChars);
        bool tooMany = false;
        SkinFields fields = SplitSkinValue(value, &tooMany);
        if (tooMany) {
            ++m_refused;
        }
        return fields;
    }

    // Called once the file's keys are read: one message for all its badly
    // written values (a broken skin gave a hundred boxes, one per value).
    void Finish()
    {
        if (m_refused > 0) {
            ShowMessage(m_ui, SkinValuesRefusedMessage(m_texts, m_path, m_refused));
        }
        m_refused = 0;
    }

private:
    FileSystem& m_files;
    Ui* m_ui;
    const Texts* m_texts;
    std::string m_path;
    std::optional<IniFile> m_ini;
    int m_refused = 0;
};

template <size_t N> bool ReadEntries(SkinFile& file, std::array<SkinRect, N>& rects, std::array<std::string, N>& labels)
{
    for (size_t i = 0; i < N; ++i) {
        auto fields = file.Read("BUTTONPOS", static_cast<int>(i));
        if (!fields) {
            return false;
        }
        rects[i] = SkinRectFromFields(*fields);
        labels[i] = (*fields)[5];
    }
    return true;
}

bool ReadPlace(SkinFile& file, std::string_view section, int key, SkinRect& place)
{
    auto fields = file.Read(section, key);
    if (!fields) {
        return false;
    }
    place = SkinRectFromFields(*fields);
    return true;
}

int32_t ClampToInt(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

EdgeRect ToEdges(const SkinRect& r)
{
    return EdgeRect{r.x, r.y, ClampToInt(int64_t{r.x} + r.width), ClampToInt(int64_t{r.y} + r.height)};
}

}  // namespace

bool SkinRect::Contains(int32_t px, int32_t py) const
{
    return int64_t{x} <= px && px < int64_t{x} + width && int64_t{y} <= py && py < int64_t{y} + height;
}

SkinFields SplitSkinValue(std::string_view value, bool* tooManyCommas)
{
    SkinFields fields;
    const auto commas = std::count(value.begin(), value.end(), ',');
    if (tooManyCommas) {
        *tooManyCommas = commas > 6;
    }
    size_t field = 0;
    size_t start = 0;
    while (field < 6) {
        const size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) {
            break;
        }
        fields[field++] = std::string(value.substr(start, comma - start));
        start = comma + 1;
    }
    fields[field] = std::string(value.substr(start));
    return fields;
}

std::string SkinFileMissingMessage(const Texts* texts, const std::string& path)
{
    return FillText(Translated(texts, KVO_TR("SkinFiles", "找不到配置文件：%1")), {path});
}

std::string SkinValuesRefusedMessage(const Texts* texts, const std::string& path, int count)
{
    return FillText(Translated(texts, KVO_TR("SkinFiles", "加载ini错误！%1\n%2 个值格式错误（逗号多于六个）")),
        {path, std::to_string(count)});
}

std::optional<SkinFields> ReadSkinFields(
    const Ports& ports, const std::string& file, std::string_view section, int index)
{
    SkinFile reader(ports, file);
    auto fields = reader.Read(section, index);
    reader.Finish();
    return fields;
}

SkinRect SkinRectFromFields(const SkinFields& fields)
{
    return SkinRect{WtoI(fields[1]), WtoI(fields[2]), WtoI(fields[3]), WtoI(fields[4])};
}

bool LoadSkinLayout(SkinLayout& skin, const Ports& ports, const std::string& skinDir)
{
    SkinFile mainFile(ports, skinDir + kSkinMainIni);
    if (!ReadEntries(mainFile, skin.mainRects, skin.mainLabels)) {
        return false;
    }
    for (int code = 1; code <= kFunNameCount; ++code) {
        auto fields = mainFile.Read("FUN_STRING", code);
        if (!fields) {
            return false;
        }
        skin.functionNames[static_cast<size_t>(code - 1)] = (*fields)[0];
    }
    mainFile.Finish();

    SkinFile colorFile(ports, skinDir + kSkinColorIni);
    if (!ReadEntries(colorFile, skin.colorRects, skin.colorLabels)) {
        return false;
    }
    colorFile.Finish();

    SkinFile advanceFile(ports, skinDir + kSkinAdvanceIni);
    const bool read = ReadEntries(advanceFile, skin.advancedRects, skin.advancedLabels)
        && ReadPlace(advanceFile, "EDIT", 3, skin.repeatEditPlace)
        && ReadPlace(advanceFile, "EDIT", 4, skin.macroNameEditPlace)
        && ReadPlace(advanceFile, "MACRODISPLAY", 1, skin.macroListPlace)
        && ReadPlace(advanceFile, "MACRODISPLAY", 2, skin.eventListPlace);
    advanceFile.Finish();
    return read;
}

void MakeControlRects(SkinLayout& skin)
{
    skin.repeatEdit = ToEdges(skin.repeatEditPlace);
    skin.macroNameEdit = ToEdges(skin.macroNameEditPlace);
    skin.macroList = ToEdges(skin.macroListPlace);
    skin.eventList = ToEdges(skin.eventListPlace);
}

bool LoadWarningLayout(SkinLayout& skin, const Ports& ports, const std::string& skinDir)
{
    SkinFile warningFile(ports, skinDir + kSkinWarningIni);
    const bool read = ReadEntries(warningFile, skin.warningRects, skin.warningLabels);
    warningFile.Finish();
    return read;
}

ImageSizeLimit SkinMaskLimit(const SkinLayout& skin)
{
    int64_t right = 0, bottom = 0;
    auto span = [&](const SkinRect& r) {
        if (r.Empty())
            return;
        right = std::max(right, int64_t{r.x} + r.width);
        bottom = std::max(bottom, int64_t{r.y} + r.height);
    };
    for (const SkinRect& r : skin.mainRects)
        span(r);
    for (const SkinRect& r : skin.colorRects)
        span(r);
    for (const SkinRect& r : skin.advancedRects)
        span(r);
    for (const SkinRect& r : {skin.repeatEditPlace, skin.macroNameEditPlace, skin.macroListPlace, skin.eventListPlace})
        span(r);
    auto side = [](int64_t extent) {
        return static_cast<int32_t>(std::clamp<int64_t>(2 * extent, kMinSkinImageSide, kMaxSkinImageSide));
    };
    return {side(right), side(bottom)};
}
