/*
 * Lets the user enter the daily target and hands it to StatsPanel::setTarget on confirmation,
 * which stores it and updates the progress shown. The panel keeps one dialog for reuse and calls
 * setValue before each showing, so a number typed and then cancelled does not come back.
 */
#include "targetdialog.h"

#include "statspanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace wensi::stats {

TargetDialog::TargetDialog(StatsPanel &panel, QWidget *parent)
    : QDialog(parent)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("日更目标窗口"));
    setWindowTitle(QStringLiteral("日更目标"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("每天要写的字数（0 为不设目标）："), this));
    m_box = new QSpinBox(this);
    m_box->setObjectName(QStringLiteral("日更目标框"));
    // The lower end has to stay 0, the value that switches the target off.
    m_box->setRange(0, 1000000);
    m_box->setSingleStep(500);
    m_box->setSuffix(QStringLiteral(" 字"));
    layout->addWidget(m_box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("日更目标确定按钮"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("日更目标取消按钮"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        m_panel.setTarget(m_box->value());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The spin box pulls a value outside its range to the nearest end.
void TargetDialog::setValue(int target)
{
    m_box->setValue(target);
}

} // namespace wensi::stats
