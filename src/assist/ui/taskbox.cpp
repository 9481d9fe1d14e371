/*
 * Builds the captioned task edit inside its frame and passes each change of its text on to the
 * status bar.
 */
#include "taskbox.h"

#include "common/ui/seams/statusfields.h"
#include "common/ui/workbench.h"

#include <QLabel>
#include <QLineEdit>

namespace wensi::assist {

TaskBox::TaskBox(Workbench &workbench, QObject *parent)
    : QObject(parent)
{
    QWidget *frame = workbench.frame(QStringLiteral("任务图片框"));
    // Without the frame nothing is built, and m_box stays null.
    if (!frame)
        return;
    auto *caption = new QLabel(QStringLiteral("写作任务"), frame);
    caption->setGeometry(6, 3, 124, 16);
    m_box = new QLineEdit(frame);
    m_box->setObjectName(QStringLiteral("任务框"));
    m_box->setGeometry(6, 20, 124, 22);
    workbench.addTip(m_box, QStringLiteral("写作任务：输入要写的字数，每次输入减一"));
    connect(m_box, &QLineEdit::textChanged, this, [&workbench](const QString &text) {
        // Looked up at each change, so the status fields may be registered after this box.
        if (auto *status = workbench.service<StatusFields>())
            status->setField(StatusField::Task, text);
    });
}

} // namespace wensi::assist
