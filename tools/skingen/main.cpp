// Paints every image of the default skin from its INI files: the three looks
// of each page, the colour swatch variants, the slider knob, the masks, the
// two function pickers and the warning dialog, and copies the INI files
// beside them. The INI files are the one description of the skin: every hot
// spot is painted where they place it, so images and tables cannot drift.
//
//   skingen SOURCE_DIR OUTPUT_DIR [--labels LABEL_FILE] [--macros MACRO_FILE] [--texts TEXTS_FILE]
//           [--preview PREVIEW_DIR]
//
// --labels paints the skin in another language: the INI files are copied
// with the label file's texts in place of the source language's, and the
// images are painted from those copies.
// --macros copies the factory macro file beside the skin as defMacro.dat,
// its macros named in the label file's language.
// --texts lists every text painted into an image with its box and font size
// (one per line: x, y, width, height, points, bold, flags, colour as
// RRGGBB, the luminance behind it, text, tab separated), so a test can check
// that each fits and reads.
// --preview also writes PNG pictures of each page with its labels drawn as
// the program draws them, for looking at the skin without running it.
#include "adapters/files/file_io.h"
#include "core/ports.h"
#include "core/profile/save_report.h"
#include "core/window/skin_files.h"
#include "skingen/elements.h"
#include "skingen/labels.h"
#include "skingen/layout.h"
#include "skingen/pages.h"
#include "skingen/palette.h"
#include "skingen/picker.h"
#include "skingen/preview.h"
#include "skingen/warning.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

using namespace skingen;

namespace {

class ToolUi : public Ui {
public:
    void MessageBox(const std::string& text) override
    {
        std::fprintf(stderr, "skingen: %s\n", text.c_str());
        failed = true;
    }
    void SaveFailed(const SaveFailure& failure) override { MessageBox(SaveFailureText(nullptr, failure)); }
    void Invalidate() override { }
    void RunOnWindowThread(std::function<void()> work) override { work(); }
    bool failed = false;
};

bool Save(const QImage& img, const QString& dir, const QString& name, const char* format, int quality)
{
    const QString path = dir + "/" + name;
    if (!img.save(path, format, quality)) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "skingen: cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        return false;
    }
    return true;
}

bool WriteTexts(const QString& path, const std::vector<PaintedRecord>& records)
{
    QString text;
    for (const PaintedRecord& r : records) {
        text += QString("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t")
                    .arg(r.box.x())
                    .arg(r.box.y())
                    .arg(r.box.width())
                    .arg(r.box.height())
                    .arg(r.points)
                    .arg(r.bold ? 1 : 0)
                    .arg(r.flags)
                    .arg(r.rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                    .arg(r.ground, 0, 'f', 5)
            + r.text + "\n";
    }
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

constexpr const char* kIniFiles[] = {kSkinMainIni, kSkinColorIni, kSkinAdvanceIni, kSkinWarningIni};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::map<QString, QString> options = {{"--labels", {}}, {"--macros", {}}, {"--texts", {}}, {"--preview", {}}};
    bool usage = args.size() < 3 || args.size() % 2 == 0;
    for (qsizetype i = 3; !usage && i + 1 < args.size(); i += 2) {
        usage = !options.count(args[i]);
        if (!usage) {
            options[args[i]] = args[i + 1];
        }
    }
    if (usage) {
        std::fprintf(stderr,
            "usage: skingen SOURCE_DIR OUTPUT_DIR [--labels LABEL_FILE] [--macros MACRO_FILE] [--texts TEXTS_FILE] "
            "[--preview PREVIEW_DIR]\n");
        return 2;
    }
    const QString source = args[1];
    const QString out = args[2];
    const std::string src = out.toStdString();  // the copies, in the skin's language

    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(out));
        return 1;
    }
    bool ok = true;
    for (const char* ini : kIniFiles) {
        ok &= CopyFile(source + ini, out + ini);
    }
    if (!options["--macros"].isEmpty()) {
        ok &= CopyFile(options["--macros"], out + "/defMacro.dat");
    }
    if (!ok) {
        return 1;
    }

    ToolUi ui;
    LinuxFileSystem files;
    const Ports ports{.ui = &ui, .files = &files};
    Skin s;
    if (!options["--labels"].isEmpty()) {
        std::vector<std::string> errors;
        LabelFile labels;
        if (!ReadLabelFile(options["--labels"].toStdString(), labels, errors)
            || !ApplyLabels(files, src, labels, s.texts, errors)) {
            for (const std::string& e : errors) {
                std::fprintf(stderr, "skingen: %s\n", e.c_str());
            }
            // No skin half in one language: the copies go with the failure.
            for (const char* ini : kIniFiles) {
                QFile::remove(out + ini);
            }
            QFile::remove(out + "/defMacro.dat");
            return 1;
        }
    }
    std::vector<PaintedRecord> painted;
    if (!options["--texts"].isEmpty()) {
        RecordPaintedTexts(&painted);
    }

    SkinLayout layout;
    if (!LoadSkinLayout(layout, ports, src) || !LoadWarningLayout(layout, ports, src) || ui.failed) {
        return 1;
    }
    s.main = Entries(layout.mainRects, layout.mainLabels);
    s.color = Entries(layout.colorRects, layout.colorLabels);
    s.advanced = Entries(layout.advancedRects, layout.advancedLabels);
    s.warning = Entries(layout.warningRects, layout.warningLabels);
    s.mainPanels = Panels(ports, src + kSkinMainIni);
    s.colorPanels = Panels(ports, src + kSkinColorIni);
    s.advancedPanels = Panels(ports, src + kSkinAdvanceIni);
    s.warningPanels = Panels(ports, src + kSkinWarningIni);
    const Item* window = FindPanel(s.mainPanels, "window");
    const Item* warnWindow = FindPanel(s.warningPanels, "window");
    const Item* menu = FindPanel(s.mainPanels, "menu");
    const Item* submenu = FindPanel(s.mainPanels, "submenu");
    if (!window || !warnWindow || !menu || !submenu || ui.failed) {
        std::fprintf(stderr, "skingen: the PANELS sections lack window, menu or submenu sizes\n");
        return 1;
    }
    s.size = window->rect.size();
    for (const std::string& name : layout.functionNames) {
        s.functionNames.push_back(QString::fromStdString(name));
    }

    const int q = 96;
    std::map<Page, std::array<QImage, 3>> pages;
    const std::pair<Page, QString> names[] = {{Page::Main, "main"}, {Page::Advanced, "advanced"}};
    for (const auto& [page, name] : names) {
        pages[page]
            = {RenderPage(s, page, Look::Normal), RenderPage(s, page, Look::Over), RenderPage(s, page, Look::Down)};
        ok &= Save(pages[page][0], out, name + "_normal.jpg", "JPG", q);
        ok &= Save(pages[page][1], out, name + "_over.jpg", "JPG", q);
        ok &= Save(pages[page][2], out, name + "_down.jpg", "JPG", q);
    }
    // The colour page's three looks carry the pink, red and purple swatch;
    // two more images carry the dark and the blue one.
    pages[Page::Color] = {RenderPage(s, Page::Color, Look::Normal, kLevelColour[1]),
        RenderPage(s, Page::Color, Look::Over, kLevelColour[2]),
        RenderPage(s, Page::Color, Look::Down, kLevelColour[3])};
    ok &= Save(pages[Page::Color][0], out, "color_normal_pink.jpg", "JPG", q);
    ok &= Save(pages[Page::Color][1], out, "color_over_red.jpg", "JPG", q);
    ok &= Save(pages[Page::Color][2], out, "color_down_purple.jpg", "JPG", q);
    ok &= Save(
        RenderPage(s, Page::Color, Look::Normal, QColor(60, 62, 66), false), out, "color_normal_gray.jpg", "JPG", q);
    ok &= Save(RenderPage(s, Page::Color, Look::Over, kLevelColour[0]), out, "color_over_blue.jpg", "JPG", q);

    // The knob is drawn on the resting page and cut out at the first slider
    // place, so its ground matches every place it is copied to.
    QImage knobPage = pages[Page::Main][0].copy();
    {
        QPainter p(&knobPage);
        p.setRenderHint(QPainter::Antialiasing);
        SliderKnob(p, s.main[45].rect);
    }
    const QImage slider = Crop(knobPage, s.main[45].rect);
    ok &= Save(slider, out, "dpi_slider.jpg", "JPG", q);
    ok &= Save(RenderMask(s.size, 22), out, "main_mask.jpg", "JPG", 100);

    // Pickers: the first level has ten rows; the second level's mask gives
    // six rows of height, its faces hold twelve so a full macro list paints.
    const int menuW = menu->rect.width(), menuRow = menu->rect.height();
    const int subW = submenu->rect.width(), subRow = submenu->rect.height();
    ok &= Save(RenderPicker(menuW, menuRow, 10, Look::Normal, true), out, "menu_normal.jpg", "JPG", q);
    ok &= Save(RenderPicker(menuW, menuRow, 10, Look::Over, true), out, "menu_over.jpg", "JPG", q);
    ok &= Save(RenderPicker(menuW, menuRow, 10, Look::Down, true), out, "menu_down.jpg", "JPG", q);
    QImage menuMask(menuW, 10 * menuRow + 1, QImage::Format_RGB32);
    menuMask.fill(Qt::black);
    ok &= Save(menuMask, out, "menu_mask.jpg", "JPG", 100);
    ok &= Save(RenderPicker(subW, subRow, 12, Look::Normal, false), out, "advanced menu_normal.jpg", "JPG", q);
    ok &= Save(RenderPicker(subW, subRow, 12, Look::Over, false), out, "advanced menu_over.jpg", "JPG", q);
    ok &= Save(RenderPicker(subW, subRow, 12, Look::Down, false), out, "advanced menu_down.jpg", "JPG", q);
    QImage subMask(subW, 6 * subRow, QImage::Format_RGB32);
    subMask.fill(Qt::black);
    ok &= Save(subMask, out, "advanced menu_mask.jpg", "JPG", 100);

    const QSize warnSize = warnWindow->rect.size();
    ok &= Save(RenderWarning(s, warnSize, Look::Normal), out, "warning_normal.jpg", "JPG", q);
    ok &= Save(RenderWarning(s, warnSize, Look::Over), out, "warning_over.jpg", "JPG", q);
    ok &= Save(RenderMask(warnSize, 14).convertToFormat(QImage::Format_RGB888), out, "warning_mask.bmp", "BMP", -1);

    if (!options["--texts"].isEmpty()) {
        RecordPaintedTexts(nullptr);
        ok &= WriteTexts(options["--texts"], painted);
    }

    if (!options["--preview"].isEmpty()) {
        const QString preview = options["--preview"];
        QDir().mkpath(preview);
        ok &= Save(Preview(s, Page::Main, pages[Page::Main][0], pages[Page::Main][1], pages[Page::Main][2], slider),
            preview, "main.png", "PNG", -1);
        ok &= Save(Preview(s, Page::Advanced, pages[Page::Advanced][0], pages[Page::Advanced][1],
                       pages[Page::Advanced][2], slider),
            preview, "advanced.png", "PNG", -1);
        ok &= Save(Preview(s, Page::Color, pages[Page::Color][0], pages[Page::Color][1], pages[Page::Color][2], slider),
            preview, "color.png", "PNG", -1);
        ok &= Save(PickerPreview(layout, menuW, menuRow, subW, subRow), preview, "pickers.png", "PNG", -1);
        ok &= Save(WarningPreview(s, warnSize), preview, "warning.png", "PNG", -1);
    }
    return ok && !ui.failed ? 0 : 1;
}
