/*
 * Checks the warning shown before the last primary click is taken from a button: its outline,
 * hover looks, pointer and key answers, and its place ahead of the picker. The dialog is modal and
 * blocks its caller, so a test queues its input on a zero timer first and the modal loop then runs
 * it. The fixture writes small skin images and sets three rectangles, for continue, cancel and the
 * message, which the click points refer to. Size and hover are kept in a WarningState that
 * outlives a single dialog.
 */
#include "dialog_fixture.h"

#include <QFile>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

// Where the warning opens in these tests.
constexpr PopupPoint kAt{300, 250};

class WarningDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the images below are saved for the skin folder
        // and the skin values are changed on top of it.
        DialogTest::SetUp();
        // Rectangles are x, y, width, height. So (30, 70) hits continue, (100, 70) hits cancel,
        // (40, 20) hits the message, and (80, 95) lies below them all but still inside the 160 x
        // 100 image.
        skin.warningRects = {SkinRect{20, 60, 50, 24}, SkinRect{90, 60, 50, 24}, SkinRect{10, 10, 140, 30}};
        skin.warningLabels = {"继续", "取消", "最后一个左键"};
        // Light pixels are outside: a 10 x 10 block of (101, 101, 101) at the
        // top-left corner; (100, 255, 255) at (50, 50) stays inside.
        QImage mask = Filled(160, 100, Qt::black);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                mask.setPixelColor(x, y, QColor(101, 101, 101));
        // Green and blue are at their highest but red is only 100, which shows that a pixel needs
        // more than two light channels to count as outside.
        mask.setPixelColor(50, 50, QColor(100, 255, 255));
        // The mask is a BMP because its exact colours matter: JPEG compression could turn 101 into
        // 100 and move the outline. The two looks are JPEGs, so they are compared with Near().
        Save(mask.convertToFormat(QImage::Format_RGB888), kWarnMaskImage, "BMP");
        Save(Filled(160, 100, kFace), kWarnNormalImage, "JPG");
        Save(Filled(160, 100, kOver), kWarnOverImage, "JPG");
    }

    // Runs the warning modally while act works it from inside the modal loop.
    WarningAnswer RunWith(std::function<void(WarningDialog*)> act)
    {
        // The timer is queued before the dialog exists and fires once the modal loop is running,
        // when the dialog is the active modal widget. Queued after the blocking call, it would
        // never get to work the dialog.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<WarningDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
            // A test that left the dialog open ends it, so the loop returns.
            if (dialog->isVisible())
                dialog->done(99);
        });
        // Blocks until the dialog ends. When act leaves it open, done(99) ends it and the tests
        // expect None, so None here means that no answer was given.
        return RunWarningDialog(skinDir, skin, warning, kAt);
    }
};

TEST_F(WarningDialogTest, OpensAtThePopupPointWithTheMaskOutline)
{
    // Constructing the dialog is enough to set its place, size and outline and to fill in the size
    // in the shared state; it is not shown.
    WarningDialog dialog(skinDir, skin, warning, kAt);
    EXPECT_EQ(dialog.pos(), QPoint(300, 250));
    EXPECT_EQ(dialog.size(), QSize(160, 100));
    EXPECT_EQ(warning.width, 160);
    EXPECT_EQ(warning.height, 100);
    EXPECT_FALSE(dialog.Outline().contains(QPoint(5, 5))) << "(101, 101, 101) is outside";
    EXPECT_TRUE(dialog.Outline().contains(QPoint(50, 50))) << "(100, 255, 255) is inside";
    // The light block covers x from 0 to 9, so x = 10 is the first column inside the outline.
    EXPECT_TRUE(dialog.Outline().contains(QPoint(10, 5)));
    EXPECT_EQ(dialog.mask(), dialog.Outline());
}

TEST_F(WarningDialogTest, ReleasesDecide)
{
    struct Case {
        const char* what;
        QPoint at;
        WarningAnswer result;
    } cases[] = {
        {"continue", QPoint(30, 70), WarningAnswer::Continue},
        {"cancel", QPoint(100, 70), WarningAnswer::Cancel},
        {"the message", QPoint(40, 20), WarningAnswer::None},
        {"elsewhere", QPoint(80, 95), WarningAnswer::None},
    };
    for (const Case& c : cases) {
        bool stayed = false;
        const WarningAnswer result = RunWith([&](WarningDialog* dialog) {
            Click(dialog, c.at);
            // Recorded inside the modal loop, before RunWith() closes a dialog left open;
            // afterwards it would be hidden in either case.
            stayed = dialog->isVisible();
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(stayed, c.result == WarningAnswer::None) << c.what;
    }
    EXPECT_EQ(RunWith([](WarningDialog* dialog) { Key(dialog, Qt::Key_Escape); }), WarningAnswer::Cancel)
        << "Escape cancels";
}

// The hover left by the first dialog, 1 for continue, is still in the shared state when the second
// one opens. A release at (80, 95) with no move before it must be judged by its own position, or
// it would answer continue.
TEST_F(WarningDialogTest, ReleaseBeforeMovingDoesNotReuseTheLastHover)
{
    EXPECT_EQ(RunWith([](WarningDialog* dialog) { Click(dialog, QPoint(30, 70)); }), WarningAnswer::Continue);
    EXPECT_EQ(warning.hover, 1) << "the hover stays after the dialog closed";
    EXPECT_EQ(RunWith([](WarningDialog* dialog) { Release(dialog, QPoint(80, 95)); }), WarningAnswer::None);
}

TEST_F(WarningDialogTest, HoverLookOnlyOnTheEntryUnderThePointer)
{
    WarningDialog dialog(skinDir, skin, warning, kAt);
    dialog.show();
    // Reads one pixel inside the corner of a rectangle, (21, 61) for continue, which shows the
    // background look and not the label.
    const auto at = [&](const QImage& img, const SkinRect& r) { return img.pixelColor(r.x + 1, r.y + 1); };
    EXPECT_TRUE(Near(at(dialog.Render(), skin.warningRects[0]), kFace));
    Move(&dialog, QPoint(30, 70));
    QImage img = dialog.Render();
    EXPECT_TRUE(Near(at(img, skin.warningRects[0]), kOver));
    EXPECT_TRUE(Near(at(img, skin.warningRects[1]), kFace));
    Move(&dialog, QPoint(100, 70));
    img = dialog.Render();
    EXPECT_TRUE(Near(at(img, skin.warningRects[0]), kFace));
    EXPECT_TRUE(Near(at(img, skin.warningRects[1]), kOver));
    EXPECT_TRUE(Near(at(img, skin.warningRects[2]), kFace)) << "the message has no hover look";
    // All three labels are red: deep on the answers, light on the message.
    int redRows = 0;
    for (const SkinRect& r : skin.warningRects) {
        bool red = false;
        for (int y = r.y; y < r.y + r.height && !red; ++y)
            for (int x = r.x; x < r.x + r.width && !red; ++x) {
                const QColor c = img.pixelColor(x, y);
                // Asks for red well above green, with green and blue close together, so both the
                // deep and the light red pass while grey or white text does not.
                red = c.red() > 140 && c.red() > c.green() + 90 && std::abs(c.green() - c.blue()) < 30;
            }
        redRows += red;
    }
    EXPECT_EQ(redRows, 3);
}

// Without images the size has to come from the rectangles. Cancel ends at x = 90 + 50 = 140 and y
// = 60 + 24 = 84, so a smaller window would cut off that answer.
TEST_F(WarningDialogTest, MissingImagesStillLeaveAWayOut)
{
    for (const char* f : {kWarnMaskImage, kWarnNormalImage, kWarnOverImage})
        QFile::remove(skinDir + f);
    WarningDialog probe(skinDir, skin, warning, kAt);
    EXPECT_GE(warning.width, 140);
    EXPECT_GE(warning.height, 84);
    EXPECT_TRUE(probe.Outline().contains(QPoint(100, 70)));
    EXPECT_EQ(RunWith([](WarningDialog* dialog) { Click(dialog, QPoint(100, 70)); }), WarningAnswer::Cancel);
}

// The main window's side: OpenFunctionPicker asks first when the button
// being changed is the last primary click. Carries out the picker commands
// the way the main window does.
class PickerBridge {
public:
    PickerBridge(QWidget* owner, QString skinDir, PickerContext picker, WarningState& warning)
        : m_owner(owner), m_skinDir(std::move(skinDir)), m_picker(picker), m_warning(warning)
    { }
    // Commands are carried out in order. AskWarning blocks until there is an answer, and the
    // commands that follow from it run in a nested call before the rest of the list.
    void Run(const WindowCommands& commands)
    {
        for (const WindowCommand& c : commands) {
            switch (c.kind) {
            case WindowCommand::Kind::OpenPicker:
                // The warning and the picker both take their position from state.popup, so the
                // picker appears where the question was.
                OpenPickerAt(m_owner, m_skinDir, m_picker, state.editEntry, state.popup);
                break;
            case WindowCommand::Kind::ClosePicker:
                ClosePickerWindows(m_picker.windows);
                break;
            case WindowCommand::Kind::AskWarning:
                Run(WarningAnswered(state, RunWarningDialog(m_skinDir, m_picker.skin, m_warning, state.popup)));
                break;
            default:
                break;
            }
        }
    }
    void Open(int entry)
    {
        Run(OpenFunctionPicker(state, m_picker.skin, m_picker.profile, entry, {m_owner->x(), m_owner->y()}));
    }

    // Kept between calls, because the answer to a warning is worked out from the entry and
    // position stored when the picker was asked for.
    PointerState state;

private:
    QWidget* m_owner;
    QString m_skinDir;
    PickerContext m_picker;
    // A reference to the caller's state, which must outlive the bridge.
    WarningState& m_warning;
};

TEST_F(WarningDialogTest, WarningGuardsThePickerOfTheLastPrimaryButton)
{
    skin.mainRects[kMainButtonFunctionFirst + 1] = SkinRect{40, 30, 80, 16};  // button 2's label
    PickerBridge shell(owner.get(), skinDir, Picker(), warning);
    // The label is at (40, 30) in the owner and 16 high, so its lower-left corner is 40 right of
    // and 46 below the owner's position.
    const QPoint labelCorner(owner->x() + 40, owner->y() + 30 + 16);
    // Button 2 gets the only primary click and the others function 3, so changing button 2 through
    // entry 18 has to raise the question.
    for (int b = 1; b <= BUTTON_COUNT; ++b)
        profile.buttonFunctions[static_cast<size_t>(b)] = b == 2 ? 1 : 3;

    struct Case {
        const char* what;
        QPoint release;
        bool pickerOpens;
    } cases[] = {
        {"continue", QPoint(30, 70), true},
        {"cancel", QPoint(100, 70), false},
    };
    for (const Case& c : cases) {
        QPoint openedAt;
        // Queued before Open(), which blocks in the warning. The captured locals are still alive
        // because the timer fires inside that call.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            openedAt = dialog->pos();
            Click(dialog, c.release);
        });
        shell.Open(18);
        EXPECT_EQ(openedAt, labelCorner) << c.what << ": at the label's lower-left corner";
        EXPECT_EQ(!windows.menu.isNull() && windows.menu->isVisible(), c.pickerOpens) << c.what;
        if (windows.menu) {
            EXPECT_EQ(windows.menu->pos(), labelCorner);
        }
        ClosePickerWindows(windows);
        Settle();
    }

    // Another button keeps the primary click: no question.
    profile.buttonFunctions[5] = 1;
    bool asked = false;
    // If a warning did open, this would run in its modal loop, note it and cancel it so the test
    // could go on. With none, it is still pending after Open() and has to be processed before the
    // captured flag goes out of scope.
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            asked = true;
            Click(dialog, QPoint(100, 70));
        }
    });
    shell.Open(18);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(windows.menu.isNull());
    QCoreApplication::processEvents();  // let the timer pass
}

}  // namespace

namespace {

// Tab goes from no highlight to continue and then to cancel. Left from no highlight lands on
// cancel, and Right from there wraps round to continue. Enter or Space gives the highlighted
// answer and does nothing without one.
TEST_F(WarningDialogTest, KeysChooseAnAnswer)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
        WarningAnswer result;
    } cases[] = {
        {"Enter before any key highlighted an answer leaves the question open", {Qt::Key_Return}, WarningAnswer::None},
        {"Tab to continue", {Qt::Key_Tab, Qt::Key_Return}, WarningAnswer::Continue},
        {"Tab twice to cancel", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, WarningAnswer::Cancel},
        {"Left from nothing to cancel, Right round to continue", {Qt::Key_Left, Qt::Key_Right, Qt::Key_Enter},
            WarningAnswer::Continue},
        {"Escape after a highlight still cancels", {Qt::Key_Tab, Qt::Key_Escape}, WarningAnswer::Cancel},
    };
    for (const Case& c : cases) {
        const WarningAnswer result = RunWith([&](WarningDialog* dialog) {
            // An answer closes the dialog, so visibility is tested before each key and no key
            // reaches a dialog that has finished.
            for (int key : c.keys)
                if (dialog->isVisible())
                    Key(dialog, key);
        });
        EXPECT_EQ(result, c.result) << c.what;
    }
    // The keys' highlight shows in the over look, and a click still acts
    // only where the pointer is.
    EXPECT_EQ(RunWith([](WarningDialog* dialog) {
        Key(dialog, Qt::Key_Tab);
        const QImage face = dialog->Render();
        // (25, 65) lies in the continue rectangle and (95, 65) in cancel, so only the answer
        // reached by Tab may have the over look.
        EXPECT_TRUE(Near(face.pixelColor(25, 65), kOver));
        EXPECT_FALSE(Near(face.pixelColor(95, 65), kOver));
        Release(dialog, QPoint(80, 95));
    }),
        WarningAnswer::None);
}

}  // namespace
