// Every label the program draws from the shipped skins reads at WCAG AA
// contrast against the image behind it, in every state a pointer can bring.
#include "shipped_skin_fixture.h"

namespace {

using namespace shipped_skin;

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

}  // namespace
