// The skins the build paints into the program folder, one per language: every
// file the program opens exists with the right size, every role has a usable
// spot inside the outline, spots do not overlap, labels fit at the 10-point
// font and the texts painted into the images fit their boxes, a translated
// skin keeps no source-language text, and the mask gives one clean outline.
// The contrast of the drawn labels is checked in shipped_skin_contrast_test.cpp.
#include "shipped_skin_fixture.h"

namespace {

using namespace shipped_skin;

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
