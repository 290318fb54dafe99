#include "shell/app/about_dialog.h"

#include "shell/app/dark_style.h"
#include "shell/app/options.h"
#include "shell/app/window_title.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// not translated: a web address
constexpr const char* kProjectAddress = "https://kvotarvo.github.io";

QLabel* Text(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (name)
        label->setObjectName(name);
    return label;
}

// The libraries the program is built on, with the version of Qt it runs
// with.
QString Libraries()
{
    const QStringList lines = {
        AboutWindow::tr("Qt %1：窗口、托盘与 D-Bus").arg(QString::fromLatin1(qVersion())),
        AboutWindow::tr("libudev：查找鼠标"),
        AboutWindow::tr("Xlib 与 XTest：按键与指针"),
        AboutWindow::tr("fontconfig：字体"),
    };
    return lines.join('\n');
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutDlg");
    StyleWindow(*this, tr("关于 %1").arg(ProgramName()));

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/kvo/icon.png").pixmap(64, 64));
    auto* name = Text(ProgramName(), this, "Name");
    QFont big = font();
    big.setPointSize(16);
    big.setBold(true);
    name->setFont(big);
    name->setStyleSheet("color: rgb(0,172,214);");
    auto* heading = new QVBoxLayout;
    heading->addWidget(name);
    heading->addWidget(Text(QCoreApplication::translate("MainWindow", kWindowTitle), this));
    heading->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(heading, 1);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    const QString address = QString::fromLatin1(kProjectAddress);
    const std::pair<QString, QString> rows[] = {
        {tr("版本"), QString::fromStdString(ProgramVersion())},
        {tr("许可"), tr("专有软件，保留所有权利")},
        {tr("网址"), QString("<a style=\"color: rgb(0,200,255);\" href=\"%1\">%1</a>").arg(address)},
        {tr("所用的库"), Libraries()},
    };
    int row = 0;
    for (const auto& [what, value] : rows) {
        auto* key = Text(what, this);
        key->setStyleSheet("color: rgb(170,180,190);");
        auto* text = Text(value, this);
        text->setWordWrap(true);
        if (value.contains("href")) {
            text->setOpenExternalLinks(true);
            text->setTextInteractionFlags(Qt::TextBrowserInteraction);
        }
        facts->addWidget(key, row, 0, Qt::AlignTop);
        facts->addWidget(text, row, 1);
        ++row;
    }
    facts->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("关闭"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(facts);
    layout->addWidget(buttons);
    setFixedWidth(440);
}
