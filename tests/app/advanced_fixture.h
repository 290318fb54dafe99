// A stand-in for the main window with the advanced page's four controls, the
// page wired to them, fake ports and a macro file in a temporary folder.
#pragma once

#include "core/macros/macro.h"
#include "core/macros/recorder.h"
#include "core/profile/paths.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "shell/app/advanced_page.h"
#include "shell/app/key_recorder.h"
#include "shell/controls/editable_list_box.h"
#include "support/fake_dialogs.h"
#include "support/fakes.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Holds no delays, since MakeMacros derives them from each event's position.
struct MacroFixture {
    std::u16string name;
    std::vector<MacroEvent> events;
};

class AdvancedPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ASSERT_TRUE(m_dir.isValid());
        program.paths.macroFile = (m_dir.path() + "/Macro.dat").toStdString();
        program.paths.configPath = (m_dir.path() + "/config.ini").toStdString();
        program.animations.page = 1;

        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        editRepeat = new QLineEdit(window.get());
        editRepeat->setGeometry(10, 10, 80, 24);
        editName = new QLineEdit(window.get());
        editName->setGeometry(100, 10, 160, 24);
        listMacros = new QListWidget(window.get());
        listMacros->setGeometry(10, 50, 200, 200);
        listEvents = new EditableListBox(window.get());
        listEvents->setGeometry(250, 50, 200, 200);
        page = std::make_unique<AdvancedPage>(program, window.get(), dialogs);
        page->AttachControls(editRepeat, editName, listMacros, listEvents);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    void TearDown() override
    {
        // The page goes first because it was given pointers to controls that die with the window.
        page.reset();
        window.reset();
    }

    // Fills the macro table; every delay is 100 * (event index + 1).
    void MakeMacros(const std::vector<MacroFixture>& macros)
    {
        for (const MacroFixture& macro : macros) {
            const auto added = program.macros.Add(macro.name);
            // A failed ASSERT here ends only this helper; the calling test runs on with the macros
            // added so far.
            ASSERT_TRUE(added);
            int k = 0;
            for (const MacroEvent& e : macro.events) {
                ASSERT_TRUE(program.macros.InsertEvent(added->index, k, e.byKey, e.byAction));
                program.macros.SetDelay(added->index, k, 100 * (k + 1));
                ++k;
            }
        }
    }

    std::vector<std::string> Lines(const QListWidget* list) const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        return lines;
    }

    int Selected(const QListWidget* list) const
    {
        // Reads the selection and not the current row, because a list can have a current row with
        // nothing selected. The result is -1 then.
        const auto items = list->selectedItems();
        return items.isEmpty() ? -1 : list->row(items.first());
    }

    // The screen point in the middle of line row of the event list, or the
    // point that far below the list's top when the line does not exist.
    QPoint EventLinePoint(int row) const
    {
        QWidget* area = listEvents->viewport();
        const int h = listEvents->count() > 0 ? listEvents->visualItemRect(listEvents->item(0)).height()
                                              : listEvents->fontMetrics().height();
        return area->mapToGlobal(QPoint(20, row * h + h / 2));
    }

    // Sends a key event to the main window as the window system would.
    void SendKey(QEvent::Type type, Qt::Key key, quint32 keysym, quint32 keycode, const QString& text = {},
        bool autoRepeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Qt's constructor takes the scan code before the virtual key, so keycode and keysym are
        // passed in the reverse of this helper's own order.
        QKeyEvent event(type, key, mods, keycode, keysym, 0, text, autoRepeat);
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    }
    void Tap(Qt::Key key, quint32 keysym, quint32 keycode, const QString& text = {})
    {
        SendKey(QEvent::KeyPress, key, keysym, keycode, text);
        SendKey(QEvent::KeyRelease, key, keysym, keycode, text);
    }

    // The fakes are declared before program because its ports are built from their addresses; they
    // are also destroyed after it.
    FakeUi m_ui;
    FakeClock m_clock;
    Program program{TestPorts({.clock = &m_clock, .ui = &m_ui})};
    QTemporaryDir m_dir;
    // Refers into program, so it must stay declared after it.
    ProgramPaths& paths = program.paths;

    // The user's answers to the page's question and context menu.
    FakeDialogs dialogs;
    std::unique_ptr<QWidget> window;
    QLineEdit* editRepeat = nullptr;
    QLineEdit* editName = nullptr;
    QListWidget* listMacros = nullptr;
    EditableListBox* listEvents = nullptr;
    std::unique_ptr<AdvancedPage> page;
};

constexpr MacroEvent kPressA{0x41, MACRO_ACTION_PRESS};
constexpr MacroEvent kReleaseA{0x41, MACRO_ACTION_RELEASE};
constexpr MacroEvent kPressB{0x42, MACRO_ACTION_PRESS};
constexpr MacroEvent kReleaseB{0x42, MACRO_ACTION_RELEASE};
