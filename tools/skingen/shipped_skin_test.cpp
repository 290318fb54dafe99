// The skins the build paints into the program folder, one per language: every
// file the program opens exists with the right size, every role has a usable
// spot inside the outline, spots do not overlap, labels fit at the 10-point
// font and the texts painted into the images fit their boxes, every label the
// program draws reads against the image behind it, a translated skin keeps no
// source-language text, and the mask gives one clean outline.
#include "core/engine/animation.h"
#include "core/macros/macro.h"
#include "core/skin/paint_plan.h"
#include "core/skin/picker.h"
#include "core/skin/skin_files.h"
#include "core/skin/window_shape.h"
#include "support/fakes.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <queue>
#include <set>
#include <sstream>

namespace {

constexpr const char* kSourceLanguage = "zh_CN";

// The source language's skin and each label file's.
std::vector<std::string> Languages()
{
    std::vector<std::string> languages = {kSourceLanguage};
    std::stringstream list(KVO_SKIN_LANGUAGES);
    for (std::string lang; std::getline(list, lang, ',');) {
        if (!lang.empty()) {
            languages.push_back(lang);
        }
    }
    return languages;
}

// The skins folder of a language in the build (KVO_PROGRAM_DIR names
// another program folder to check): skins/ holds the source language's,
// skins/<language>/ each other's.
std::string SkinDir(const std::string& lang)
{
    std::string dir = KVO_BUILT_SKIN_DIR;
    if (const char* program = std::getenv("KVO_PROGRAM_DIR")) {
        dir = std::string(program) + "/skins";
    }
    return lang == kSourceLanguage ? dir : dir + "/" + lang;
}

// The font the program draws its labels in (SkinFont).
QFont LabelFont()
{
    QFont font;
    font.setFamilies({"SimSun", "NSimSun", "宋体", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans CJK"});
    font.setPointSize(10);
    return font;
}

// The font skingen paints texts into the images with (UiFont).
QFont PaintedFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({"SimSun", "NSimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC"});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Texts of the program's own that it draws into skin entries: the two
// status lines and the record button's label while recording.
struct CodeTexts {
    const char* ready;
    const char* running;
    const char* stop;
    const char* levelOn;
    const char* levelOff;
};
CodeTexts CodeTextsOf(const std::string& lang)
{
    if (lang == kSourceLanguage) {
        return {"配置完成，请点击鼠标第[6]键运行驱动", "驱动运行中...", "停止", "开启", "关闭"};
    }
    return {"Ready: press mouse button [6] to run the driver", "Driver running...", "Stop", "On", "Off"};
}

// WCAG's relative luminance of an sRGB colour, and the contrast of two.
double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
// WCAG AA for normal text.
constexpr double kLeastContrast = 4.5;

bool HasHan(const QString& text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han) {
            return true;
        }
    }
    return false;
}

class ShippedSkin : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_shipped_skin";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            app = new QGuiApplication(argc, argv);
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(SkinDir() + "/skin_main.ini")))
            << "no skin for " << GetParam() << " in " << SkinDir();
        ASSERT_TRUE(LoadSkinLayout(skin, m_ports, SkinDir()));
        MakeControlRects(skin);
        ASSERT_TRUE(LoadWarningLayout(skin, m_ports, SkinDir()));
        mask = Load("main_mask.jpg").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(mask.isNull());
        const MaskView view{mask.width(), mask.height(), reinterpret_cast<const uint32_t*>(mask.constBits()),
            static_cast<int32_t>(mask.bytesPerLine() / 4)};
        ASSERT_TRUE(InstallWindowShape(shape, &ui, skin, &view, SkinDir() + "/main_mask.jpg"));
        EXPECT_TRUE(ui.Messages().empty());
    }

    std::string SkinDir() const { return ::SkinDir(GetParam()); }

    QImage Load(const std::string& name) const { return QImage(QString::fromStdString(SkinDir() + "/" + name)); }

    // Every text the program draws from the skin's tables.
    std::vector<std::string> TableTexts() const
    {
        std::vector<std::string> texts(skin.mainLabels.begin(), skin.mainLabels.end());
        texts.insert(texts.end(), skin.functionNames.begin(), skin.functionNames.end());
        texts.insert(texts.end(), skin.colorLabels.begin(), skin.colorLabels.end());
        texts.insert(texts.end(), skin.advancedLabels.begin(), skin.advancedLabels.end());
        texts.insert(texts.end(), skin.warningLabels.begin(), skin.warningLabels.end());
        return texts;
    }

    bool InsideOutline(const SkinRect& r)
    {
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            for (int32_t x = r.x; x < r.x + r.width; ++x) {
                if (!shape.window.Contains(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

    static SkinRect FromEdges(const EdgeRect& e) { return SkinRect{e.left, e.top, e.right - e.left, e.bottom - e.top}; }

    static bool Overlap(const SkinRect& a, const SkinRect& b)
    {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }

    static QGuiApplication* app;
    FakeUi ui;
    const Ports m_ports = TestPorts({.ui = &ui});
    SkinLayout skin;
    WindowShape shape;
    QImage mask;
};

QGuiApplication* ShippedSkin::app = nullptr;

INSTANTIATE_TEST_SUITE_P(Languages, ShippedSkin, ::testing::ValuesIn(Languages()),
    [](const ::testing::TestParamInfo<std::string>& language) { return language.param; });

TEST_P(ShippedSkin, EveryNamedImageExistsWithItsSize)
{
    const QSize size(shape.width, shape.height);
    EXPECT_GE(size.width(), 700);
    EXPECT_GE(size.height(), 500);
    for (const char* name : {"main_normal.jpg", "main_over.jpg", "main_down.jpg", "advanced_normal.jpg",
             "advanced_over.jpg", "advanced_down.jpg", "color_normal_pink.jpg", "color_over_red.jpg",
             "color_down_purple.jpg", "color_normal_gray.jpg", "color_over_blue.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Load(name).size(), size);
    }
    const QImage slider = Load("dpi_slider.jpg");
    for (int e = 45; e <= 64; ++e) {
        EXPECT_GE(slider.width(), skin.mainRects[e].width);
        EXPECT_GE(slider.height(), skin.mainRects[e].height);
    }
    // First picker: ten rows of mask height / 10; second: rows of mask
    // height / 6, up to twelve of them (the macro list).
    const QImage menuMask = Load("menu_mask.jpg");
    const int menuRow = menuMask.height() / 10;
    ASSERT_GT(menuRow, 0);
    for (const char* name : {"menu_normal.jpg", "menu_over.jpg", "menu_down.jpg"}) {
        EXPECT_EQ(Load(name).width(), menuMask.width()) << name;
        EXPECT_GE(Load(name).height(), 10 * menuRow + 1) << name;
    }
    const QImage subMask = Load("advanced menu_mask.jpg");
    const int subRow = subMask.height() / 6;
    ASSERT_GT(subRow, 0);
    EXPECT_EQ(subRow, menuRow);  // so each second level ends level with its row
    for (const char* name : {"advanced menu_normal.jpg", "advanced menu_over.jpg", "advanced menu_down.jpg"}) {
        EXPECT_EQ(Load(name).width(), subMask.width()) << name;
        EXPECT_GE(Load(name).height(), 12 * subRow + 1) << name;
    }
    const QImage warnMask = Load("warning_mask.bmp");
    ASSERT_FALSE(warnMask.isNull());
    EXPECT_EQ(Load("warning_normal.jpg").size(), warnMask.size());
    EXPECT_EQ(Load("warning_over.jpg").size(), warnMask.size());
    for (int k = 0; k < 3; ++k) {
        const SkinRect& r = skin.warningRects[k];
        EXPECT_FALSE(r.Empty());
        EXPECT_TRUE(QRect(0, 0, warnMask.width(), warnMask.height()).contains(QRect(r.x, r.y, r.width, r.height)));
    }
}

// Each mask is flat black and white, far from the threshold, and its outline
// is one piece without holes, so the window has no stray specks.
TEST_P(ShippedSkin, MasksAreCleanAndConnected)
{
    for (const char* name : {"main_mask.jpg", "warning_mask.bmp"}) {
        SCOPED_TRACE(name);
        const QImage img = Load(name).convertToFormat(QImage::Format_RGB32);
        const int w = img.width(), h = img.height();
        std::vector<int> inside(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = img.pixel(x, y);
                for (int v : {qRed(c), qGreen(c), qBlue(c)}) {
                    ASSERT_TRUE(v < 50 || v > 200) << "grey pixel at " << x << "," << y;
                }
                inside[static_cast<size_t>(y * w + x)] = IsMaskBackground(c) ? 0 : 1;
            }
        }
        // Count 4-connected pieces of the outline and of the background
        // (the background touches the border: flood it from outside).
        auto pieces = [&](int value, bool fromBorder) {
            std::vector<char> seen(inside.size(), 0);
            int count = 0;
            auto flood = [&](int sx, int sy) {
                std::queue<std::pair<int, int>> q;
                q.push({sx, sy});
                seen[static_cast<size_t>(sy * w + sx)] = 1;
                while (!q.empty()) {
                    auto [x, y] = q.front();
                    q.pop();
                    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    for (auto& s : d) {
                        const int nx = x + s[0], ny = y + s[1];
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                            continue;
                        }
                        const size_t i = static_cast<size_t>(ny * w + nx);
                        if (!seen[i] && inside[i] == value) {
                            seen[i] = 1;
                            q.push({nx, ny});
                        }
                    }
                }
            };
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const size_t i = static_cast<size_t>(y * w + x);
                    const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                    if (!seen[i] && inside[i] == value && (!fromBorder || border)) {
                        ++count;
                        flood(x, y);
                    }
                }
            }
            for (size_t i = 0; i < inside.size(); ++i) {
                if (inside[i] == value && !seen[i]) {
                    ++count;  // a piece of background not reachable from outside: a hole
                }
            }
            return count;
        };
        EXPECT_EQ(pieces(1, false), 1);
        EXPECT_EQ(pieces(0, true), 4);  // the four rounded corners, nothing inside
        EXPECT_FALSE(IsMaskBackground(img.pixel(w / 2, h / 2)));
        EXPECT_TRUE(IsMaskBackground(img.pixel(0, 0)));
    }
}

TEST_P(ShippedSkin, EveryRoleHasASpotInsideTheOutline)
{
    for (int e = 0; e <= 74; ++e) {
        EXPECT_FALSE(skin.mainRects[e].Empty()) << "main " << e;
        EXPECT_TRUE(InsideOutline(skin.mainRects[e])) << "main " << e;
    }
    for (int e = 0; e < kColorEntryCount; ++e) {
        EXPECT_FALSE(skin.colorRects[e].Empty()) << "colour " << e;
        EXPECT_TRUE(InsideOutline(skin.colorRects[e])) << "colour " << e;
    }
    for (int e = 0; e < kAdvancedEntryCount; ++e) {
        EXPECT_FALSE(skin.advancedRects[e].Empty()) << "advanced " << e;
        EXPECT_TRUE(InsideOutline(skin.advancedRects[e])) << "advanced " << e;
    }
    for (const EdgeRect* place : {&skin.repeatEdit, &skin.macroNameEdit, &skin.macroList, &skin.eventList}) {
        const SkinRect r = FromEdges(*place);
        EXPECT_FALSE(r.Empty());
        EXPECT_TRUE(InsideOutline(r));
    }
    // Lists hold about twelve lines of the 10-point font.
    const int line = QFontMetrics(LabelFont()).height() + 1;
    EXPECT_GE(FromEdges(skin.macroList).height, 12 * line);
    EXPECT_GE(FromEdges(skin.eventList).height, 12 * line);
    // The three cut controls are holes of the paint region; the repeat box
    // is not cut.
    for (const EdgeRect* hole : {&skin.macroNameEdit, &skin.macroList, &skin.eventList}) {
        EXPECT_FALSE(shape.paint.Contains(hole->left, hole->top));
        EXPECT_FALSE(shape.paint.Contains(hole->right - 1, hole->bottom - 1));
    }
    EXPECT_TRUE(shape.paint.Contains(skin.repeatEdit.left, skin.repeatEdit.top));
    for (const std::string& name : skin.functionNames) {
        EXPECT_FALSE(name.empty());
    }
}

TEST_P(ShippedSkin, ClickableSpotsDoNotOverlap)
{
    // What each page hit-tests together: the main page's entries 0 to 64;
    // the strip with colour entries 0 to 4 or advanced entries 0 to 11 and
    // the child controls; the warning's two buttons.
    std::vector<std::pair<std::string, SkinRect>> strip;
    for (int e = 0; e <= 16; ++e) {
        strip.push_back({"main " + std::to_string(e), skin.mainRects[e]});
    }
    auto mainPage = strip;
    for (int e = 17; e <= 64; ++e) {
        mainPage.push_back({"main " + std::to_string(e), skin.mainRects[e]});
    }
    auto colorPage = strip;
    for (int e = 0; e <= 4; ++e) {
        colorPage.push_back({"colour " + std::to_string(e), skin.colorRects[e]});
    }
    colorPage.push_back({"colour 11", skin.colorRects[11]});
    auto advancedPage = strip;
    for (int e = 0; e <= 11; ++e) {
        advancedPage.push_back({"advanced " + std::to_string(e), skin.advancedRects[e]});
    }
    advancedPage.push_back({"repeat box", FromEdges(skin.repeatEdit)});
    advancedPage.push_back({"name box", FromEdges(skin.macroNameEdit)});
    advancedPage.push_back({"macro list", FromEdges(skin.macroList)});
    advancedPage.push_back({"event list", FromEdges(skin.eventList)});
    std::vector<std::pair<std::string, SkinRect>> warning
        = {{"warn 0", skin.warningRects[0]}, {"warn 1", skin.warningRects[1]}};
    for (const auto* table : {&mainPage, &colorPage, &advancedPage, &warning}) {
        for (size_t i = 0; i < table->size(); ++i) {
            for (size_t j = i + 1; j < table->size(); ++j) {
                EXPECT_FALSE(Overlap((*table)[i].second, (*table)[j].second))
                    << (*table)[i].first << " overlaps " << (*table)[j].first;
            }
        }
    }
}

TEST_P(ShippedSkin, LabelsFitTheirSpotsAtTenPoints)
{
    const QFontMetrics fm(LabelFont());
    auto fits = [&](const std::string& text, const SkinRect& r, int indent, const std::string& what) {
        const QString t = QString::fromStdString(text);
        EXPECT_LE(fm.horizontalAdvance(t) + indent, r.width) << what << ": " << text;
        EXPECT_LE(fm.height(), r.height) << what;
        for (const QChar c : t) {
            EXPECT_TRUE(fm.inFont(c)) << what << ": no glyph for " << text;
        }
    };
    for (int e = 0; e <= 36; ++e) {
        if (e != 1 && (e < 17 || e > 22)) {
            fits(skin.mainLabels[e], skin.mainRects[e], 0, "main " + std::to_string(e));
        }
    }
    const CodeTexts own = CodeTextsOf(GetParam());
    fits(own.ready, skin.mainRects[1], 0, "status");
    fits(own.running, skin.mainRects[1], 0, "status");
    for (int code = 1; code <= kFunNameCount; ++code) {
        for (int e = 17; e <= 22; ++e) {
            fits(skin.functionNames[code - 1], skin.mainRects[e], 5, "function label " + std::to_string(e));
        }
    }
    for (int k = 0; k <= 10; ++k) {
        fits(k == 9 ? "3200" : skin.colorLabels[k], skin.colorRects[k], 0, "colour " + std::to_string(k));
    }
    for (int k = 0; k < kAdvancedEntryCount; ++k) {
        fits(skin.advancedLabels[k], skin.advancedRects[k], 0, "advanced " + std::to_string(k));
    }
    fits(own.stop, skin.advancedRects[4], 0, "record");
    for (int e = kMainDpiEnableFirst; e <= kMainDpiEnableLast; ++e) {
        fits(own.levelOn, skin.mainRects[e], 0, "level switch");
        fits(own.levelOff, skin.mainRects[e], 0, "level switch");
    }
    fits("↓9999", skin.advancedRects[14], 0, "key downs");
    fits("↑9999", skin.advancedRects[15], 0, "key ups");
    for (int k = 0; k < kWarnEntryCount; ++k) {
        fits(skin.warningLabels[k], skin.warningRects[k], 0, "warning " + std::to_string(k));
    }
    const QImage menuMask = Load("menu_mask.jpg");
    const QImage subMask = Load("advanced menu_mask.jpg");
    for (int code = 1; code <= 10; ++code) {
        fits(skin.functionNames[code - 1], SkinRect{0, 0, menuMask.width(), menuMask.height() / 10}, 0, "picker");
    }
    for (int code = 11; code <= 40; ++code) {
        fits(skin.functionNames[code - 1], SkinRect{0, 0, subMask.width(), subMask.height() / 6}, 0, "second picker");
    }
}

// The texts skingen painted into this language's images (its --texts list)
// fit their boxes in the font and size they were painted with (a text that
// does not fit is cut off in the image), and read at 4.5:1 against what
// skingen found behind them.
TEST_P(ShippedSkin, PaintedTextsFitTheirBoxes)
{
    QFile list(QString::fromStdString(std::string(KVO_PAINTED_TEXTS_DIR) + "/" + GetParam() + ".txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << list.fileName().toStdString();
    int count = 0;
    for (const QString& line : QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('\t');
        ASSERT_EQ(f.size(), 10) << line.toStdString();
        const QRect box(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        const QFontMetrics fm(PaintedFont(f[4].toDouble(), f[5] == "1"));
        const QString& text = f[9];
        const QRect used = fm.boundingRect(box, f[6].toInt(), text);
        EXPECT_LE(used.width(), box.width()) << text.toStdString();
        EXPECT_LE(used.height(), box.height()) << text.toStdString();
        for (const QChar c : text) {
            EXPECT_TRUE(fm.inFont(c)) << "no glyph in " << text.toStdString();
        }
        if (GetParam() != kSourceLanguage) {
            EXPECT_FALSE(HasHan(text)) << "painted: " << text.toStdString();
        }
        const double contrast = Contrast(Luminance(0xFF000000u | f[7].toUInt(nullptr, 16)), f[8].toDouble());
        EXPECT_GE(contrast, kLeastContrast) << "painted \"" << text.toStdString() << "\" in #" << f[7].toStdString();
        ++count;
    }
    EXPECT_GT(count, 20);  // the decoration texts, row names and radio labels of every page
}

// Every text the program draws reads at WCAG AA contrast against what lies
// behind it: the page as the plan composes it (hover and pressed looks,
// current choices, the recording look), the picker's rows and the warning,
// in every state a pointer can bring. The background of a text is its box
// on the composed image before the text goes on; the brightest (for a
// light text) tenth of those pixels is what it must stand out from, so that
// a gradient is judged at its worst end and a one-pixel border does not
// count.
TEST_P(ShippedSkin, DrawnLabelsReadAgainstTheirBackground)
{
    const QFont font = LabelFont();
    const QFontMetrics fm(font);
    const TextMeasure measure = [&](const std::string& text) {
        return TextSize{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
    };
    std::map<std::string, QImage> images;
    auto image = [&](const std::string& name) -> const QImage& {
        auto [it, fresh] = images.try_emplace(name);
        if (fresh) {
            it->second = Load(name).convertToFormat(QImage::Format_RGB32);
        }
        return it->second;
    };
    std::set<std::string> reported;
    // Checks each text of a plan on its composed canvas; what names the state.
    // group: where, so that a text failing in many states is named once.
    auto check = [&](const QImage& canvas, const std::vector<TextOp>& texts, const std::string& what,
                     const std::string& group) {
        for (const TextOp& t : texts) {
            if (t.text.empty()) {
                continue;
            }
            const QRect box = QRect(t.x, t.y, measure(t.text).width, fm.height()).intersected(canvas.rect());
            ASSERT_FALSE(box.isEmpty()) << what << ": " << t.text;
            std::vector<double> behind;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    behind.push_back(Luminance(canvas.pixel(x, y)));
                }
            }
            std::sort(behind.begin(), behind.end());
            const double text = Luminance(0xFF000000u | t.rgb);
            const double median = behind[behind.size() / 2];
            const size_t tenth = behind.size() / 10;
            const double worst = text > median ? behind[behind.size() - 1 - tenth] : behind[tenth];
            const double contrast = Contrast(text, worst);
            const std::string key = group + " " + std::to_string(t.field) + " " + std::to_string(t.rgb);
            if (contrast < kLeastContrast && reported.insert(key).second) {
                ADD_FAILURE() << what << ": \"" << t.text << "\" in #" << std::hex << t.rgb << std::dec << " reads at "
                              << contrast << ":1";
            }
        }
    };

    // The three pages.
    PaintState base;
    base.buttonFunc = {1, 2, 3, 5, 4, 6};
    base.dpiEnabled = {1, 0, 1, 1};
    base.dpiValue = {1, 2, 4, 0};
    for (int m = 0; m < 12; ++m) {
        base.macroNames[static_cast<size_t>(m)] = skin.functionNames[static_cast<size_t>(40 + m)];
    }
    struct PageCase {
        int page;
        int hoverLast;
    } pages[] = {{kPageMain, kMainDpiSliderLast}, {kPageAdvanced, kAdvancedHoverLast}, {kPageColour, kColourHoverLast}};
    for (const PageCase& pc : pages) {
        const QImage& ground = image(PageImages(pc.page).canvas + 1);
        ASSERT_FALSE(ground.isNull());
        for (int variant = 0; variant < 3; ++variant) {
            PaintState s = base;
            s.page = pc.page;
            s.driverRunning = variant != 1;
            s.runButton = 6;
            s.blinkOn = true;
            s.recording = variant == 2;
            s.dpiSpeed = kAdvancedDpiSpeedFirst + variant;
            s.ledStatus = variant;
            s.dpiLevel = variant;
            s.macroMode2 = variant == 1;
            for (int hover = -1; hover <= pc.hoverLast; ++hover) {
                for (bool pressed : {false, true}) {
                    const int h = hover < 0 ? kNoHit : hover;
                    s.hoverMain = pc.page == kPageMain || hover <= kMainStripLast ? h : kNoHit;
                    s.hoverAdvanced = pc.page == kPageAdvanced ? h : kNoHit;
                    s.hoverColor = pc.page == kPageColour ? h : kNoHit;
                    s.pressed = pressed && hover >= 0;
                    const PaintPlan plan = BuildPaintPlan(skin, s, measure);
                    QImage canvas = ground.copy();
                    QPainter p(&canvas);
                    for (const CopyOp& op : plan.copies) {
                        p.drawImage(QPoint(op.dx, op.dy), image(PaintImageFile(pc.page, op.source) + 1),
                            QRect(op.sx, op.sy, op.width, op.height));
                    }
                    p.end();
                    check(canvas, plan.texts,
                        "page " + std::to_string(pc.page) + " hover " + std::to_string(hover)
                            + (s.pressed ? " pressed" : "") + (s.recording ? " recording" : ""),
                        "page " + std::to_string(pc.page));
                }
            }
        }
    }

    // The picker's two levels and the warning, each hover, pressed or not.
    struct DialogCase {
        std::string prefix;
        PickerSize size;
        std::vector<std::string> labels;
    };
    const QImage& menuMask = image("menu_mask.jpg");
    const QImage& subMask = image("advanced menu_mask.jpg");
    std::vector<std::string> first(skin.functionNames.begin(), skin.functionNames.begin() + 10);
    std::vector<std::string> macros(skin.functionNames.begin() + 40, skin.functionNames.begin() + 52);
    const DialogCase dialogs[] = {
        {"menu_", MenuSize(menuMask.width(), menuMask.height()), first},
        {"advanced menu_", SubMenuSize(subMask.width(), subMask.height(), 12), macros},
    };
    for (const DialogCase& d : dialogs) {
        const QImage& normal = image(d.prefix + "normal.jpg");
        for (int hover = 0; hover <= static_cast<int>(d.labels.size()); ++hover) {
            for (bool pressed : {false, true}) {
                const PickerPaintPlan plan = BuildPickerPaintPlan(d.size, d.labels, hover, pressed, measure, 1);
                QImage canvas = normal.copy();
                QPainter p(&canvas);
                for (const CopyOp& op : plan.copies) {
                    p.drawImage(QPoint(op.dx, op.dy),
                        image(d.prefix + (op.source == PaintImage::Down ? "down.jpg" : "over.jpg")),
                        QRect(op.sx, op.sy, op.width, op.height));
                }
                p.end();
                check(canvas, plan.texts, d.prefix + "row " + std::to_string(hover) + (pressed ? " pressed" : ""),
                    d.prefix + std::to_string(hover) + std::to_string(pressed));
            }
        }
    }
    for (int hover : {0, 1, 2}) {
        const PickerPaintPlan plan = BuildWarningPaintPlan(skin, hover, measure);
        QImage canvas = image("warning_normal.jpg").copy();
        QPainter p(&canvas);
        for (const CopyOp& op : plan.copies) {
            p.drawImage(QPoint(op.dx, op.dy), image("warning_over.jpg"), QRect(op.sx, op.sy, op.width, op.height));
        }
        p.end();
        check(canvas, plan.texts, "warning hover " + std::to_string(hover), "warning");
    }
}

// A translated skin holds no text of the source language: its labels,
// function names, warning and factory macros' names come from its own label
// file.
TEST_P(ShippedSkin, TranslatedSkinKeepsNoSourceText)
{
    if (GetParam() == kSourceLanguage) {
        GTEST_SKIP() << "the source language's own skin";
    }
    for (const std::string& text : TableTexts()) {
        EXPECT_FALSE(HasHan(QString::fromStdString(text))) << text;
    }
    MacroTable macros;
    macros.Load(m_ports, SkinDir() + "/defMacro.dat");
    EXPECT_GT(macros.Count(), 0) << "no factory macros beside the skin";
    for (int m = 0; m < macros.Count(); ++m) {
        EXPECT_FALSE(HasHan(QString::fromStdString(macros.NameUtf8(m)))) << macros.NameUtf8(m);
    }
}

// The three looks of a page differ only at hot spots (allowing for the 16
// pixel blocks of JPEG), and the swatch carries its colour in each image.
TEST_P(ShippedSkin, LooksArePixelAligned)
{
    struct PageLooks {
        const char* normal;
        const char* other;
        std::vector<SkinRect> spots;
    };
    std::vector<SkinRect> strip(skin.mainRects.begin(), skin.mainRects.begin() + 17);
    std::vector<SkinRect> mainSpots(skin.mainRects.begin(), skin.mainRects.begin() + 75);
    std::vector<SkinRect> colorSpots = strip;
    colorSpots.insert(colorSpots.end(), skin.colorRects.begin(), skin.colorRects.end());
    std::vector<SkinRect> advancedSpots = strip;
    advancedSpots.insert(advancedSpots.end(), skin.advancedRects.begin(), skin.advancedRects.end());
    const PageLooks pages[] = {
        {"main_normal.jpg", "main_over.jpg", mainSpots},
        {"main_normal.jpg", "main_down.jpg", mainSpots},
        {"advanced_normal.jpg", "advanced_over.jpg", advancedSpots},
        {"advanced_normal.jpg", "advanced_down.jpg", advancedSpots},
        {"color_normal_pink.jpg", "color_over_red.jpg", colorSpots},
        {"color_normal_pink.jpg", "color_down_purple.jpg", colorSpots},
        {"color_normal_pink.jpg", "color_normal_gray.jpg", colorSpots},
        {"color_normal_pink.jpg", "color_over_blue.jpg", colorSpots},
    };
    for (const PageLooks& page : pages) {
        SCOPED_TRACE(page.other);
        const QImage a = Load(page.normal), b = Load(page.other);
        ASSERT_EQ(a.size(), b.size());
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                bool nearSpot = false;
                for (const SkinRect& r : page.spots) {
                    if (!r.Empty() && SkinRect{r.x - 16, r.y - 16, r.width + 32, r.height + 32}.Contains(x, y)) {
                        nearSpot = true;
                        break;
                    }
                }
                if (nearSpot) {
                    continue;
                }
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                    > 24) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
    const SkinRect sw = skin.colorRects[11];
    auto centre = [&](const char* name) { return Load(name).pixel(sw.x + sw.width / 2, sw.y + sw.height / 2); };
    const QRgb pink = centre("color_normal_pink.jpg"), red = centre("color_over_red.jpg"),
               purple = centre("color_down_purple.jpg"), blue = centre("color_over_blue.jpg"),
               gray = centre("color_normal_gray.jpg");
    EXPECT_GT(qRed(pink), 200);
    EXPECT_GT(qBlue(pink), 120);
    EXPECT_GT(qRed(red), 180);
    EXPECT_LT(qBlue(red), 90);
    EXPECT_GT(qBlue(purple), qGreen(purple) + 80);
    EXPECT_GT(qRed(purple), qGreen(purple) + 40);
    EXPECT_GT(qBlue(blue), qRed(blue) + 100);
    EXPECT_LT(qRed(gray), 80);
    EXPECT_LT(std::abs(qRed(gray) - qBlue(gray)), 20);
}

}  // namespace
