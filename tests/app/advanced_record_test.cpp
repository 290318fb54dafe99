// Recording on the advanced page (offscreen, where no keyboard grab exists,
// so the keys that reach the window are recorded): the record button, key
// events turned into Windows key messages, the lines that appear, and what
// the window still receives.
#include "advanced_fixture.h"

#include "adapters/x11/vk_keymap.h"

#include <QTest>

#include <X11/keysym.h>

namespace {

// X key codes of a US keyboard (evdev + 8).
constexpr quint32 kKeycodeA = 38;
// Evdev numbers B as 48, and 48 + 8 gives 56; the others follow in the same way.
constexpr quint32 kKeycodeB = 56;
constexpr quint32 kKeycodeY = 29;
constexpr quint32 kKeycode1 = 10;
constexpr quint32 kKeycodeEsc = 9;
constexpr quint32 kKeycodeF10 = 76;
constexpr quint32 kKeycodeAltL = 64;
constexpr quint32 kKeycodeShiftL = 50;

// KeyMessageOf needs nothing but the event, so each rule is checked here without a page or a
// recording.
TEST(KeyMessageOf, WindowsMessagesAndVirtualKeys)
{
    EnsureQtApp();
    struct Case {
        const char* what;
        QEvent::Type type;
        quint32 keysym;
        quint32 keycode;
        Qt::KeyboardModifiers mods;
        bool autoRepeat;
        KeyMessage expected;
    };
    // Alt itself, a key pressed or released with Alt held, and F10 give the SYS messages; the
    // exception is the release of Alt, which is a plain WM_KEYUP although the event still carries
    // the Alt modifier. An auto-repeat release gives no message, an auto-repeat press does, and an
    // unknown key keeps its message with virtual key 0.
    const Case cases[] = {
        {"a press", QEvent::KeyPress, XK_a, kKeycodeA, Qt::NoModifier, false, {WM_KEYDOWN, 0x41}},
        {"a release", QEvent::KeyRelease, XK_a, kKeycodeA, Qt::NoModifier, false, {WM_KEYUP, 0x41}},
        {"shifted 1 is still VK 1", QEvent::KeyPress, XK_exclam, kKeycode1, Qt::ShiftModifier, false,
            {WM_KEYDOWN, 0x31}},
        {"left shift is side-specific", QEvent::KeyPress, XK_Shift_L, kKeycodeShiftL, Qt::NoModifier, false,
            {WM_KEYDOWN, 0xA0}},
        {"alt press", QEvent::KeyPress, XK_Alt_L, kKeycodeAltL, Qt::AltModifier, false, {WM_SYSKEYDOWN, 0xA4}},
        {"alt release", QEvent::KeyRelease, XK_Alt_L, kKeycodeAltL, Qt::AltModifier, false, {WM_KEYUP, 0xA4}},
        {"a with alt held", QEvent::KeyPress, XK_a, kKeycodeA, Qt::AltModifier, false, {WM_SYSKEYDOWN, 0x41}},
        {"a released with alt held", QEvent::KeyRelease, XK_a, kKeycodeA, Qt::AltModifier, false, {WM_SYSKEYUP, 0x41}},
        {"F10 press", QEvent::KeyPress, XK_F10, kKeycodeF10, Qt::NoModifier, false, {WM_SYSKEYDOWN, 0x79}},
        {"F10 release", QEvent::KeyRelease, XK_F10, kKeycodeF10, Qt::NoModifier, false, {WM_SYSKEYUP, 0x79}},
        {"auto-repeat press", QEvent::KeyPress, XK_a, kKeycodeA, Qt::NoModifier, true, {WM_KEYDOWN, 0x41}},
        {"auto-repeat release is no message", QEvent::KeyRelease, XK_a, kKeycodeA, Qt::NoModifier, true, {0, 0}},
        {"unknown key", QEvent::KeyPress, 0, 0, Qt::NoModifier, false, {WM_KEYDOWN, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The X key code goes in as the native scan code and the keysym as the native virtual key.
        // Qt's own key is left unknown, so the result has to come from the native values.
        const QKeyEvent event(c.type, Qt::Key_unknown, c.mods, c.keycode, c.keysym, 0, QString(), c.autoRepeat);
        const KeyMessage got = KeyMessageOf(event);
        EXPECT_EQ(got.message, c.expected.message);
        EXPECT_EQ(got.vk, c.expected.vk);
    }
}

// Counts the key events a widget receives.
class KeyCounter : public QObject {
public:
    int presses = 0;
    int releases = 0;

protected:
    // Runs before the watched widget handles the event, so it counts what gets as far as the
    // widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        else if (event->type() == QEvent::KeyRelease)
            ++releases;
        // False lets the event go on to the widget; the counting changes nothing.
        return false;
    }
};

// Adds a way to start a recording on a given macro and key events that carry native codes without
// a Qt key or text.
class AdvancedRecordTest : public AdvancedPageTest {
protected:
    // The macro list has to be filled before, since the row is chosen in it. The function returns
    // void because ASSERT_TRUE needs that.
    void StartRecording(int macro)
    {
        SetCurSelOfMacroList(macro);
        page->ToggleRecording();
        ASSERT_TRUE(program.recorder.recording);
    }
    void SetCurSelOfMacroList(int row)
    {
        // With the signals blocked the page does not hear of the new row, so what follows is the
        // work of ToggleRecording alone.
        const QSignalBlocker quiet(listMacros);
        listMacros->setCurrentRow(row);
    }
    void Press(quint32 keysym, quint32 keycode, bool autoRepeat = false)
    {
        SendKey(QEvent::KeyPress, Qt::Key_unknown, keysym, keycode, {}, autoRepeat);
    }
    void Release(quint32 keysym, quint32 keycode, bool autoRepeat = false)
    {
        SendKey(QEvent::KeyRelease, Qt::Key_unknown, keysym, keycode, {}, autoRepeat);
    }
};

TEST_F(AdvancedRecordTest, StartClearsTheMacroAndStopKeepsWhatWasRecorded)
{
    MakeMacros({{u"one", {kPressA}}, {u"two", {kPressB, kReleaseB}}});
    // The repeat mode is switched on first so that its reset to 0 by the start can be seen.
    program.macros.ToggleRepeatMode(1);
    page->RefillMacroList();

    StartRecording(1);
    EXPECT_FALSE(page->Recorder().HasGrab());  // offscreen has no grab
    EXPECT_EQ(program.recorder.macro, 1);
    EXPECT_EQ(program.macros.Current(), 1);
    // The two old events are gone at the start and not just at the first key.
    EXPECT_EQ(program.macros.Copy(1).byEventCount, 0);
    EXPECT_EQ(program.macros.Copy(1).byRepeatMode, 0);
    EXPECT_EQ(listEvents->count(), 0);
    EXPECT_EQ(editRepeat->text(), "1");
    EXPECT_FALSE(editRepeat->isEnabled());
    // Keys typed from here on go to the event list and not into the name box.
    EXPECT_TRUE(listEvents->hasFocus());

    // A stop without keys leaves the macro empty: the old events do not come back, but the name
    // stays.
    page->ToggleRecording();
    EXPECT_FALSE(program.recorder.recording);
    EXPECT_EQ(program.macros.Copy(1).byEventCount, 0);
    EXPECT_EQ(program.macros.Name(1), u"two");
}

TEST_F(AdvancedRecordTest, NoMacrosNoRecording)
{
    page->ToggleRecording();
    EXPECT_FALSE(program.recorder.recording);
}

TEST_F(AdvancedRecordTest, KeysBecomeEventsWithTheirGaps)
{
    MakeMacros({{u"rec", {}}});
    page->RefillMacroList();
    StartRecording(0);

    Press(XK_a, kKeycodeA);
    m_clock.millisecondsOfDay += 120;
    Press(XK_b, kKeycodeB);
    // A delay is stored in 16 bits, so this gap of 70000 ms has to come out as 65535 and not wrap
    // round.
    m_clock.millisecondsOfDay += 70000;
    Release(XK_a, kKeycodeA);
    m_clock.millisecondsOfDay += 45;
    Release(XK_b, kKeycodeB);

    EXPECT_EQ(Lines(listEvents),
        (std::vector<std::string>{"[↓]A", "    120ms", "[↓]B", "    65535ms", "[↑]A", "    45ms", "[↑]B"}));
    // Four events and three gaps make seven lines, and the selection follows to the last one, row
    // 6.
    EXPECT_EQ(Selected(listEvents), 6);
    EXPECT_EQ(program.macroEdit.keyDownCount, 2);
    EXPECT_EQ(program.macroEdit.keyUpCount, 2);
    EXPECT_EQ(program.recorder.heldKeyCount, 0);

    page->ToggleRecording();
    const MacroRecord r = program.macros.Copy(0);
    ASSERT_EQ(r.byEventCount, 4);
    // No event follows the last one, so there is no gap to measure and its delay is 30.
    EXPECT_EQ(r.awDelay[3], 30);
    // The list shown afresh reads the same.
    page->ShowMacroEvents(0);
    EXPECT_EQ(Lines(listEvents)[3], "    65535ms");
}

TEST_F(AdvancedRecordTest, AHeldKeyIsOnePressAndOneRelease)
{
    MakeMacros({{u"rec", {}}});
    page->RefillMacroList();
    StartRecording(0);
    Press(XK_a, kKeycodeA);
    for (int i = 0; i < 5; ++i) {
        // X reports a held key as pairs of release and press. The repeated release gives no
        // message, and the repeated press is ignored because the key is already down.
        Release(XK_a, kKeycodeA, true);
        Press(XK_a, kKeycodeA, true);
    }
    Release(XK_a, kKeycodeA);
    // The test does not move its clock, so the gap is 0 ms.
    EXPECT_EQ(Lines(listEvents), (std::vector<std::string>{"[↓]A", "    0ms", "[↑]A"}));
}

TEST_F(AdvancedRecordTest, KeysWhileThePageIsLeftStillCountAgainstThePressLimit)
{
    MakeMacros({{u"rec", {}}});
    page->RefillMacroList();
    StartRecording(0);
    page->AttachControls(nullptr, nullptr, nullptr, nullptr);  // page left, recording goes on
    Tap(Qt::Key_A, XK_a, kKeycodeA);
    // The recorder and the press and release counts go on without a list to write the lines to.
    EXPECT_EQ(program.recorder.eventCount, 2);
    EXPECT_EQ(program.macroEdit.keyDownCount, 1);
    EXPECT_EQ(program.macroEdit.keyUpCount, 1);
}

TEST_F(AdvancedRecordTest, WithoutAGrabOrdinaryKeysStillReachTheFocusedBox)
{
    MakeMacros({{u"rec", {}}});
    page->RefillMacroList();
    StartRecording(0);
    editName->clear();
    editName->setFocus();
    QApplication::setActiveWindow(window.get());

    // A lowercase y types into the box: its key code is not F10's.
    SendKey(QEvent::KeyPress, Qt::Key_Y, XK_y, kKeycodeY, "y");
    // The keysym of y is 0x79, the same number as F10's virtual key. A filter that compared the
    // one with the other would swallow this letter.
    SendKey(QEvent::KeyRelease, Qt::Key_Y, XK_y, kKeycodeY, "y");
    EXPECT_EQ(editName->text(), "y");
    EXPECT_EQ(Lines(listEvents).front(), "[↓]Y");

    // Escape and F10 are recorded and then go no further.
    KeyCounter reached;
    // The counter is put on the box after the y, so that it counts the keys that should be held
    // back and nothing else.
    editName->installEventFilter(&reached);
    SendKey(QEvent::KeyPress, Qt::Key_Escape, XK_Escape, kKeycodeEsc);
    SendKey(QEvent::KeyPress, Qt::Key_F10, XK_F10, kKeycodeF10);
    SendKey(QEvent::KeyRelease, Qt::Key_F10, XK_F10, kKeycodeF10);
    EXPECT_EQ(reached.presses, 0);
    EXPECT_EQ(reached.releases, 0);
    EXPECT_EQ(Lines(listEvents).back(), "[↑]F10");
    // Two events for y, one for Escape, whose release is not sent, and two for F10.
    EXPECT_EQ(program.recorder.eventCount, 5);
}

TEST_F(AdvancedRecordTest, KeysAreNotRecordedWhenNoRecordingRuns)
{
    MakeMacros({{u"rec", {kPressA}}});
    page->RefillMacroList();
    Tap(Qt::Key_B, XK_b, kKeycodeB);
    // The macro keeps the one event it had, and the recorder has counted none.
    EXPECT_EQ(program.macros.Copy(0).byEventCount, 1);
    EXPECT_EQ(program.recorder.eventCount, 0);
}

}  // namespace
