// The program's own dialogs in each language: every text fits the widget
// that shows it (nothing squeezed below the room its text needs, as a
// button whose label is cut), check boxes stand out from the dark ground,
// and each window carries the program's icon, the skin's font and a title in
// the interface's language.
#include "shell/app/about_dialog.h"
#include "shell/app/dark_style.h"
#include "shell/app/program_rules_dialog.h"
#include "shell/app/translations.h"
#include "support/qt_app.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Visible texts of a window that do not fit their widget.
std::vector<std::string> SqueezedTexts(QWidget& window)
{
    std::vector<std::string> squeezed;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        QString text;
        bool fits = true;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            fits = button->width() >= button->sizeHint().width();
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            if (label->wordWrap() || text.contains('<'))
                fits = label->height() >= label->heightForWidth(label->width());
            else
                fits = label->contentsRect().width()
                    >= label->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
        }
        if (!text.isEmpty() && !fits)
            squeezed.push_back(text.toStdString());
    }
    return squeezed;
}

double Luminance(QColor c)
{
    auto channel = [](double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast of the most contrasting pixel of a check box's indicator
// against the ground just left of it.
double IndicatorContrast(QCheckBox& box, const QImage& shot)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()
                                ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box)
                                .translated(box.mapTo(box.window(), QPoint(0, 0)));
    const double ground = Luminance(shot.pixelColor(std::max(0, indicator.left() - 3), indicator.center().y()));
    double best = 1;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            const double l = Luminance(shot.pixelColor(x, y));
            best = std::max(best, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
        }
    return best;
}

struct Language {
    const char* tag;  // "" for the source language
    const char* programName;
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << (*language.tag ? language.tag : "zh_CN");
}

class DialogLook : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        if (*GetParam().tag)
            translations = std::make_unique<AppTranslations>(GetParam().tag);
    }

    // Shows a window as the program does, at the size it gives itself.
    static void Show(QWidget& window)
    {
        window.show();
        QApplication::processEvents();
    }

    static void ExpectProgramLook(QWidget& window)
    {
        EXPECT_FALSE(window.windowIcon().isNull());
        EXPECT_FALSE(window.styleSheet().isEmpty());
        EXPECT_EQ(window.font().pointSize(), 10);
        EXPECT_NE(window.windowTitle(), "kvo-tarvo");
        EXPECT_FALSE(window.windowTitle().isEmpty());
    }

    std::unique_ptr<AppTranslations> translations;
};

INSTANTIATE_TEST_SUITE_P(Languages, DialogLook, ::testing::Values(Language{"", "岚枢"}, Language{"en", "KVO Tarvo"}),
    [](const ::testing::TestParamInfo<Language>& language) {
        return *language.param.tag ? language.param.tag : "zh_CN";
    });

TEST_P(DialogLook, RulesDialogShowsEveryTextWholeAndItsCheckBox)
{
    // A running program with a long title widens the list of running programs.
    const std::vector<ActiveProgram> running = {{"Navigator", "firefox", "/usr/lib/firefox-esr/firefox-esr",
        "firefox-esr", "A page with a rather long title that goes on and on - Mozilla Firefox"}};
    for (const bool unavailable : {false, true}) {
        SCOPED_TRACE(unavailable ? "unavailable" : "available");
        ProgramRules rules;
        rules.enabled = !unavailable;
        ProgramRulesDialog dialog(rules, unavailable ? "no active-window watcher here" : "", running);
        Show(dialog);
        ExpectProgramLook(dialog);
        EXPECT_EQ(SqueezedTexts(dialog), std::vector<std::string>{});
        auto* box = dialog.findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        const QImage shot = dialog.grab().toImage();
        // Non-text contrast of a control: 3:1 against what lies beside it.
        EXPECT_GE(IndicatorContrast(*box, shot), 3.0);
    }
}

TEST_P(DialogLook, AboutWindowNamesTheProgramAndFits)
{
    AboutWindow about;
    Show(about);
    ExpectProgramLook(about);
    EXPECT_EQ(SqueezedTexts(about), std::vector<std::string>{});
    EXPECT_TRUE(about.windowTitle().contains(QString::fromUtf8(GetParam().programName)));
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join('\n');
    EXPECT_TRUE(all.contains(QString::fromUtf8(GetParam().programName)));
    EXPECT_TRUE(all.contains("1.0")) << all.toStdString();
    EXPECT_TRUE(all.contains("https://")) << all.toStdString();
    EXPECT_TRUE(all.contains(QString::fromLatin1(qVersion()))) << all.toStdString();
    EXPECT_FALSE(about.findChild<QLabel*>()->pixmap().isNull()) << "the program's icon";
}

TEST_P(DialogLook, MessageBoxesCarryTheProgramsNameAndIcon)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), "text", QMessageBox::Ok);
    StyleMessageBox(box);
    box.addButton(QMessageBox::Cancel);
    Show(box);
    ExpectProgramLook(box);
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8(GetParam().programName));
    EXPECT_FALSE(box.iconPixmap().isNull());
    EXPECT_EQ(SqueezedTexts(box), std::vector<std::string>{});
}

// The file dialogs keep Qt's title ("Open", in the interface's language) and
// show folders in the skin's teal, not the desktop theme's stock icons.
TEST_P(DialogLook, FileDialogsShowTheSkinsIcons)
{
    SkinFileIcons icons;
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    StyleFileDialog(dialog, icons);
    Show(dialog);
    ExpectProgramLook(dialog);
    ASSERT_NE(dialog.iconProvider(), nullptr);
    const QImage folder = dialog.iconProvider()
                              ->icon(QFileInfo(QDir::tempPath()))
                              .pixmap(16, 16)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    int teal = 0;
    for (int y = 0; y < folder.height(); ++y)
        for (int x = 0; x < folder.width(); ++x) {
            const QColor c = folder.pixelColor(x, y);
            teal += c.alpha() > 128 && c.red() < 40 && c.blue() > c.red() + 60;
        }
    EXPECT_GT(teal, 20);
}

}  // namespace
