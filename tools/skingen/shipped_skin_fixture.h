// What the tests of the shipped skins share: the languages built, where each
// skin lies, the program's fonts and texts, WCAG's contrast, and the fixture
// that loads a language's skin and outline.
#pragma once

#include "core/macros/macro.h"
#include "core/window/animation.h"
#include "core/window/paint_plan.h"
#include "core/window/picker.h"
#include "core/window/skin_files.h"
#include "core/window/window_shape.h"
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

namespace shipped_skin {

constexpr const char* kSourceLanguage = "zh_CN";

// The source language's skin and each label file's.
inline std::vector<std::string> Languages()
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
inline std::string SkinDir(const std::string& lang)
{
    std::string dir = KVO_BUILT_SKIN_DIR;
    if (const char* program = std::getenv("KVO_PROGRAM_DIR")) {
        dir = std::string(program) + "/skins";
    }
    return lang == kSourceLanguage ? dir : dir + "/" + lang;
}

// The font the program draws its labels in (SkinFont).
inline QFont LabelFont()
{
    QFont font;
    font.setFamilies({"SimSun", "NSimSun", "宋体", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans CJK"});
    font.setPointSize(10);
    return font;
}

// The font skingen paints texts into the images with (UiFont).
inline QFont PaintedFont(double points, bool bold)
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
inline CodeTexts CodeTextsOf(const std::string& lang)
{
    if (lang == kSourceLanguage) {
        return {"配置完成，请点击鼠标第[6]键运行驱动", "驱动运行中...", "停止", "开启", "关闭"};
    }
    return {"Ready: press mouse button [6] to run the driver", "Driver running...", "Stop", "On", "Off"};
}

// WCAG's relative luminance of an sRGB colour, and the contrast of two.
inline double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
inline double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
// WCAG AA for normal text.
constexpr double kLeastContrast = 4.5;

inline bool HasHan(const QString& text)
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
        ASSERT_TRUE(InstallWindowShape(shape, &ui, nullptr, skin, &view, SkinDir() + "/main_mask.jpg"));
        EXPECT_TRUE(ui.Messages().empty());
    }

    std::string SkinDir() const { return shipped_skin::SkinDir(GetParam()); }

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

    inline static QGuiApplication* app = nullptr;
    FakeUi ui;
    const Ports m_ports = TestPorts({.ui = &ui});
    SkinLayout skin;
    WindowShape shape;
    QImage mask;
};

}  // namespace shipped_skin
