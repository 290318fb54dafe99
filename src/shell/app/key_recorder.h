// The keyboard side of macro recording. While a recording runs the main
// window grabs the keyboard, so that every key goes to the recorder and to no
// other program; each key event becomes a Windows key message (the virtual
// key from the shared X key table) and passes the recorder's rules. Where no
// grab can be had (Wayland, a grab held by another client, a hidden window)
// the recording still runs on the keys that reach the program's own windows.
#pragma once

#include "core/macros/recorder.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string_view>

class QKeyEvent;
struct Program;
class QWidget;

// A key event in Windows terms. message is 0 for an event that is no key
// message of its own (the release half of an X auto-repeat pair); vk is 0
// for a key the table has no virtual key for.
struct KeyMessage {
    uint32_t message = 0;
    uint8_t vk = 0;
};

// The virtual key of a key event: by its X key code (unshifted key symbol
// first, then its US position) when an X display is at hand, else by the
// event's key symbol and then its position.
uint8_t VirtualKeyOfKeyEvent(const QKeyEvent& event);
// The message a Windows keyboard hook would report for the event: the SYS
// variants for F10, for an Alt press and for keys pressed or released while
// Alt is held.
KeyMessage KeyMessageOf(const QKeyEvent& event);

class KeyRecorder : public QObject {
    Q_OBJECT
public:
    // program holds the recorder, the macro table it records into and the
    // editor's counters; window is the main window: its keyboard is grabbed
    // while recording.
    KeyRecorder(Program& program, QWidget* window, QObject* parent = nullptr);
    ~KeyRecorder() override;  // releases the grab

    // The recorder's toggle plus the capture: the grab is taken when a
    // recording starts and released when it stops.
    RecordingChange Toggle(int macroListCount, int selection, std::u16string_view name);

    // True while this program holds the keyboard grab.
    bool HasGrab() const { return m_grabbed; }

    // One key event that reached one of the program's windows while a
    // recording runs; true when it goes no further.
    bool HandleKeyEvent(QKeyEvent* event);

    // Receives every recorded event: AddEventLine of the advanced page.
    AddEventLineFn addEventLine;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Grab();
    void ReleaseGrab();
    // Keeps the recorder's windowKeysOnly in step with the grab.
    void NoteGrab();

    Program& m_program;
    QPointer<QWidget> m_window;
    bool m_grabbed = false;
};
