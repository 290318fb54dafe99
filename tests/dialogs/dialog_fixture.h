// A small synthetic skin for the dialog tests: plain-coloured picker and
// warning images in a temporary skins folder, so pixels tell which look a
// row shows, and helpers that send pointer events straight to a window.
#pragma once

#include "core/macros/macro.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/window/picker.h"
#include "core/window/pointer.h"
#include "core/window/skin_files.h"
#include "shell/dialogs/picker_levels.h"
#include "shell/dialogs/warning_dialog.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Looks of the test skin's images.
inline const QColor kFace(40, 40, 40);
inline const QColor kOver(0, 0, 200);
inline const QColor kDown(0, 200, 0);
constexpr int kRow = 30;     // row height of both levels
constexpr int kWidth = 150;  // width of both levels

inline bool Near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
        && std::abs(a.blue() - b.blue()) < 24;
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
inline void Move(QWidget* w, QPoint pos)
{
    SendMouse(w, QEvent::MouseMove, pos);
}
// A move with the left button held, as Qt delivers it to the window the press was in.
inline void Drag(QWidget* w, QPoint pos)
{
    QMouseEvent event(
        QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
inline void Press(QWidget* w, QPoint pos)
{
    SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}
inline void Release(QWidget* w, QPoint pos)
{
    SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}
inline void Click(QWidget* w, QPoint pos)
{
    Move(w, pos);
    Press(w, pos);
    Release(w, pos);
}
inline void Key(QWidget* w, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}
// The middle of row r (from 1).
inline QPoint RowPoint(int r)
{
    return QPoint(kWidth / 2, (r - 1) * kRow + kRow / 2);
}

// Runs the deletions that closing windows queued.
inline void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        for (int k = 1; k <= kFunNameCount; ++k)
            skin.functionNames[static_cast<size_t>(k - 1)] = "F" + std::to_string(k);
        ASSERT_TRUE(dir.isValid());
        skinDir = dir.path();
        WriteSkin();
        owner = std::make_unique<QWidget>();
        owner->setGeometry(100, 100, 400, 300);
        owner->show();
        // Repaints reach only an exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        for (int b = 1; b <= BUTTON_COUNT; ++b)
            profile.buttonFunctions[static_cast<size_t>(b)] = b;
    }
    void TearDown() override
    {
        ClosePickerWindows(windows);
        Settle();
        owner.reset();
        Settle();
    }

    static QImage Filled(int w, int h, QColor c)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    void Save(const QImage& img, const char* name, const char* format) const
    {
        ASSERT_TRUE(img.save(skinDir + name, format, 100)) << name;
    }
    void WriteSkin()
    {
        Save(Filled(kWidth, 10 * kRow + 1, Qt::black), kMenuImages.mask, "JPG");
        Save(Filled(kWidth, 10 * kRow + 1, kFace), kMenuImages.normal, "JPG");
        Save(Filled(kWidth, 10 * kRow + 1, kOver), kMenuImages.over, "JPG");
        Save(Filled(kWidth, 10 * kRow + 1, kDown), kMenuImages.down, "JPG");
        Save(Filled(kWidth, 6 * kRow, Qt::black), kSubMenuImages.mask, "JPG");
        Save(Filled(kWidth, 12 * kRow + 1, kFace), kSubMenuImages.normal, "JPG");
        Save(Filled(kWidth, 12 * kRow + 1, kOver), kSubMenuImages.over, "JPG");
        Save(Filled(kWidth, 12 * kRow + 1, kDown), kSubMenuImages.down, "JPG");
    }

    // Opens the picker for main entry (17 to 22) at (500, 400).
    PickerLevel* OpenPicker(int entry)
    {
        OpenPickerAt(owner.get(), skinDir, Picker(), entry, {500, 400});
        return windows.menu.data();
    }
    PickerContext Picker() { return PickerContext{skin, picker, windows, profile, macros}; }

    SkinLayout skin;
    PickerState picker;
    WarningState warning;
    PickerWindows windows;
    QTemporaryDir dir;
    QString skinDir;
    MacroTable macros;
    std::unique_ptr<QWidget> owner;
    Profile profile;
};
