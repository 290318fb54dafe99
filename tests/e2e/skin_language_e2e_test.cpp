// The window shows the skin of the interface's language: skins/en/ for
// English, skins/ for Chinese, whether --lang or the locale chose it. The
// logo panel tells them apart: each language's images paint it in their own
// texts and the program draws nothing over it.
#include "e2e_fixture.h"

#include <QImage>

namespace {

using namespace e2e;

class SkinLanguageE2E : public ProgramTest {
protected:
    // Mean difference per colour channel between the window's pixels in r
    // (screenshot taken with the window at origin) and the same pixels of image.
    static double Difference(const QImage& shot, QPoint origin, const QImage& image, const QRect& r)
    {
        if (shot.isNull() || image.isNull())
            return 255;
        double sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb a = shot.pixel(origin.x() + x, origin.y() + y), b = image.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            }
        return sum / (3.0 * r.width() * r.height());
    }

    // StartProgram, but the window is found by its class: under a locale
    // that is not installed, Qt writes the title's legacy property in
    // Latin-1, and a search by name misses it.
    void StartInLocale()
    {
        program = Spawn(ProgramArgs(), ProgramEnv());
        ASSERT_GT(program, 0);
        ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
        ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows("--class", "kvo-tarvo").empty(); }, 10s))
            << "the main window never showed";
        window = VisibleWindows("--class", "kvo-tarvo").front();
    }

    QPoint Origin()
    {
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window});
        auto value = [&](const std::string& key) {
            const size_t at = shell.find(key + "=");
            return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 1);
        };
        return {value("X"), value("Y")};
    }
};

TEST_F(SkinLanguageE2E, TheWindowShowsTheSkinOfItsLanguage)
{
    const auto logoFields = ReadSkinFields(TestPorts(), (dir / "skins/skin_main.ini").string(), "PANELS", 2);
    ASSERT_TRUE(logoFields && (*logoFields)[0] == "logo");
    const SkinRect logo = SkinRectFromFields(*logoFields);
    const QRect area(logo.x, logo.y, logo.width, logo.height);
    const QImage chinese((dir / "skins/main_normal.jpg").c_str());
    const QImage english((dir / "skins/en/main_normal.jpg").c_str());
    ASSERT_FALSE(english.isNull()) << "no English skin in the program folder";

    const struct {
        const char* name;
        const char* locale;
        std::vector<std::string> args;
        bool english;
    } cases[] = {
        {"lang-en", "C.UTF-8", {"--lang=en"}, true},
        {"locale-en", "en_US.UTF-8", {}, true},
        {"locale-zh", "zh_CN.UTF-8", {}, false},
        {"lang-zh-under-en", "en_US.UTF-8", {"--lang=zh_CN"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        programEnv = {std::string("LANG=") + c.locale};
        extraArgs = c.args;
        StartInLocale();
        if (HasFatalFailure())
            return;
        const QPoint origin = Origin();
        const QImage& expected = c.english ? english : chinese;
        const QImage& other = c.english ? chinese : english;
        const std::string shotName = "skin-language-" + std::string(c.name) + ".png";
        QImage shot;
        const bool shown = WaitUntil(
            [&] {
                Screenshot(shotName);
                shot = QImage(QString::fromStdString((artefacts / shotName).string()));
                return Difference(shot, origin, expected, area) < 3;
            },
            10s);
        EXPECT_TRUE(shown) << "the logo never matched the expected skin; see " << shotName;
        EXPECT_GT(Difference(shot, origin, other, area), 3 * Difference(shot, origin, expected, area) + 5);
        kill(program, SIGTERM);
        EXPECT_EQ(WaitForProgramEnd(), 0);
    }
}

}  // namespace
