#include "shell/app/about_dialog.h"

#include "shell/app/dark_style.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("关于 KVO_Tarvo"));
    setStyleSheet(DarkStyleSheet());
    setWindowIcon(QIcon(":/kvo/icon.png"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/kvo/icon.png").pixmap(32, 32));
    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(tr("KVO_Tarvo 版本 1.0"), this));
    text->addWidget(new QLabel(tr("六键宏编程鼠标的配置工具和驱动，运行于 Linux。"), this));
    auto* ok = new QPushButton(tr("确定"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout(this);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(text);
    row->addWidget(ok, 0, Qt::AlignTop);
}
