// One dark look for the stock Qt windows the program opens (the About box,
// the window menu, message and question boxes, the file dialogs, the rules
// dialog) and for the scroll bars of the advanced page's lists, so that
// nothing light stands out from the skin: white on near-black, with the teal
// of the program's menus as the accent, in the skin's font.
//
// A new dialog or question box gets the look with StyleWindow or
// StyleMessageBox; nothing else is needed.
#pragma once

#include <QAbstractFileIconProvider>
#include <QColor>
#include <QIcon>
#include <QString>

class QFileDialog;
class QFileInfo;
class QMessageBox;
class QWidget;

inline const QColor KVO_ACCENT{0, 120, 153};
inline const QColor KVO_DARK_BACKGROUND{24, 24, 24};

// For a top-level dialog or menu and everything in it.
QString DarkStyleSheet();
// For the two lists of the advanced page (black like the skin's controls).
QString DarkListStyleSheet();

// The program's name in the interface's language: the title of its message
// boxes.
QString ProgramName();

// Folders, files and the computer in the skin's colours, for the file
// dialogs; made after the QApplication, and gone before it.
class SkinFileIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;

private:
    QIcon m_folder{":/kvo/folder.png"};
    QIcon m_file{":/kvo/file.png"};
    QIcon m_computer{":/kvo/computer.png"};
};

// Gives a top-level window the program's look: the dark style sheet, the
// skin's font, the program's icon and title (in the interface's language;
// an empty title keeps the window's own, as the file dialogs' "Open").
void StyleWindow(QWidget& window, const QString& title);

// A message or question box in the program's look: StyleWindow, and the
// program's icon in place of Qt's stock question or warning sign. The caller
// sets the text and adds the buttons.
void StyleMessageBox(QMessageBox& box, const QString& title = ProgramName());

// A file dialog in the program's look: StyleWindow (keeping Qt's "Open" or
// "Save" title, in the interface's language) and the skin's own icons for
// folders, files and the computer in place of the desktop theme's.
// icons must outlive the dialog (its model may still ask them while it goes).
void StyleFileDialog(QFileDialog& dialog, SkinFileIcons& icons);
