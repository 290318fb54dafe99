#include "shell/app/dark_style.h"

#include "shell/painting/skin_painter.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

namespace {

// Scroll bars in the skin's colours: a dark groove, a teal handle, no
// checkered page areas.
// Style sheets draw no triangles from borders, so the arrows are small images.
const char kScrollBars[] = R"(
QScrollBar:vertical { background: rgb(16,16,16); width: 14px; margin: 14px 0 14px 0; border: 1px solid rgb(40,40,40); }
QScrollBar:horizontal { background: rgb(16,16,16); height: 14px; margin: 0 14px 0 14px; border: 1px solid rgb(40,40,40); }
QScrollBar::handle:vertical { background: rgb(0,120,153); min-height: 20px; border-radius: 3px; margin: 1px; }
QScrollBar::handle:horizontal { background: rgb(0,120,153); min-width: 20px; border-radius: 3px; margin: 1px; }
QScrollBar::handle:hover { background: rgb(0,150,190); }
QScrollBar::add-page, QScrollBar::sub-page { background: rgb(16,16,16); }
QScrollBar::add-line:vertical { background: rgb(40,40,40); height: 14px; subcontrol-position: bottom; subcontrol-origin: margin; }
QScrollBar::sub-line:vertical { background: rgb(40,40,40); height: 14px; subcontrol-position: top; subcontrol-origin: margin; }
QScrollBar::add-line:horizontal { background: rgb(40,40,40); width: 14px; subcontrol-position: right; subcontrol-origin: margin; }
QScrollBar::sub-line:horizontal { background: rgb(40,40,40); width: 14px; subcontrol-position: left; subcontrol-origin: margin; }
QScrollBar::up-arrow:vertical { image: url(:/kvo/scroll_up.png); width: 9px; height: 9px; }
QScrollBar::down-arrow:vertical { image: url(:/kvo/scroll_down.png); width: 9px; height: 9px; }
QScrollBar::left-arrow:horizontal { image: url(:/kvo/scroll_left.png); width: 9px; height: 9px; }
QScrollBar::right-arrow:horizontal { image: url(:/kvo/scroll_right.png); width: 9px; height: 9px; }
)";

const char kWindows[] = R"(
QDialog, QMessageBox, QFileDialog, QMenu { background-color: rgb(24,24,24); color: white; }
QWidget { color: white; }
QDialog QWidget, QMessageBox QWidget, QFileDialog QWidget { background-color: rgb(24,24,24); }
QLabel { background: transparent; color: white; }
QPushButton { background-color: rgb(44,44,44); color: white; border: 1px solid rgb(0,120,153);
              padding: 4px 16px; min-width: 64px; }
QPushButton:hover, QPushButton:focus { background-color: rgb(0,120,153); }
QPushButton:pressed { background-color: rgb(0,90,115); }
QPushButton:disabled { color: rgb(120,120,120); border-color: rgb(60,60,60); }
QToolButton { background: transparent; color: white; border: 1px solid transparent; padding: 2px; }
QToolButton:hover { border-color: rgb(0,120,153); }
QLineEdit, QComboBox, QListView, QTreeView, QAbstractItemView {
    background-color: black; color: white; border: 1px solid rgb(0,120,153);
    selection-background-color: rgb(0,120,153); selection-color: white; }
QComboBox QAbstractItemView { background-color: black; }
QHeaderView::section { background-color: rgb(44,44,44); color: white; border: 0; padding: 3px 6px; }
QMenu { border: 1px solid rgb(0,120,153); padding: 3px; font-size: 10pt; }
QMenu::item { padding: 6px 28px 6px 18px; background: transparent; }
QMenu::item:selected { background-color: rgb(0,120,153); color: white; }
QMenu::item:disabled { color: rgb(120,120,120); }
QMenu::separator { height: 1px; background: rgb(0,120,153); margin: 4px 8px; }
QMenu::right-arrow { image: url(:/kvo/scroll_right.png); width: 9px; height: 9px; margin-right: 8px; }
QToolTip { background-color: rgb(24,24,24); color: white; border: 1px solid rgb(0,120,153); }
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
QCheckBox { spacing: 6px; background: transparent; }
QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid rgb(0,172,214); background-color: black; }
QCheckBox::indicator:checked { background-color: rgb(0,120,153); image: url(:/kvo/check.png); }
QCheckBox::indicator:disabled { border-color: rgb(130,130,130); }
QCheckBox:disabled, QLabel:disabled { color: rgb(150,150,150); }
QComboBox QAbstractItemView::item:selected { background-color: rgb(0,120,153); color: white; }
QFileDialog QToolButton#backButton { qproperty-icon: url(:/kvo/scroll_left.png); }
QFileDialog QToolButton#forwardButton { qproperty-icon: url(:/kvo/scroll_right.png); }
QFileDialog QToolButton#toParentButton { qproperty-icon: url(:/kvo/scroll_up.png); }
QFileDialog QToolButton#newFolderButton { qproperty-icon: url(:/kvo/new_folder.png); }
QFileDialog QToolButton#listModeButton { qproperty-icon: url(:/kvo/list_mode.png); }
QFileDialog QToolButton#detailModeButton { qproperty-icon: url(:/kvo/detail_mode.png); }
QFileDialog QToolButton:checked { border-color: rgb(0,120,153); background-color: rgb(0,60,77); }
)";

}  // namespace

QIcon SkinFileIcons::icon(IconType type) const
{
    switch (type) {
    case Computer:
    case Drive:
    case Network:
        return m_computer;
    case Folder:
    case Desktop:
    case Trashcan:
        return m_folder;
    case File:
        break;
    }
    return m_file;
}

QIcon SkinFileIcons::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return m_computer;
    return info.isDir() ? m_folder : m_file;
}

QString DarkStyleSheet()
{
    // The bars keep their colours inside dialogs: a vertical one matches "QDialog QWidget"
    // (24,24,24) and "QScrollBar:vertical" (16,16,16), and the orientation makes the second more
    // specific. The text must stay ASCII, since fromLatin1 would turn a UTF-8 character into
    // several wrong ones.
    return QString::fromLatin1(kWindows) + QString::fromLatin1(kScrollBars);
}

QString DarkListStyleSheet()
{
    // "*" matches the list and its child widgets alike, but is the least specific selector there
    // is, so the scroll bar rules still override it for the bars.
    return QStringLiteral("* { color: white; background-color: black; selection-background-color: rgb(0,120,153); }")
        + QString::fromLatin1(kScrollBars);
}

QString ProgramName()
{
    return QCoreApplication::translate("DarkStyle", "岚枢");
}

void StyleWindow(QWidget& window, const QString& title)
{
    window.setStyleSheet(DarkStyleSheet());
    window.setFont(SkinFont());
    window.setWindowIcon(QIcon(":/kvo/icon.png"));
    if (!title.isEmpty())
        window.setWindowTitle(title);
}

void StyleMessageBox(QMessageBox& box, const QString& title)
{
    StyleWindow(box, title);
    box.setIconPixmap(QIcon(":/kvo/icon.png").pixmap(48, 48));
}

void StyleFileDialog(QFileDialog& dialog, SkinFileIcons& icons)
{
    StyleWindow(dialog, QString());
    dialog.setIconProvider(&icons);
}
