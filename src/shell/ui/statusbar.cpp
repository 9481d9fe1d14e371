#include "statusbar.h"

#include "shell/statusfields.h"

#include <QLabel>
#include <QMouseEvent>

namespace wensi::shell {

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("码字_状态条"));
    setSizeGripEnabled(false);
    // The fields sit at fixed places in a row that may be cut off on the
    // right, so that they never keep the window from getting narrower.
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("状态栏字段"));
    row->setMinimumSize(0, 18);
    int left = 0;
    for (const statusfields::Field &f : statusfields::fields()) {
        auto *label = new QLabel(f.initial, row);
        label->setObjectName(f.name);
        label->setGeometry(left, 0, f.width, 18);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->installEventFilter(this);
        m_fields.append(label);
        left += f.width + 2;
    }
    addWidget(row, 1);
}

void StatusBar::setField(StatusField field, const QString &text)
{
    m_fields.at(static_cast<int>(field) * 2 + 1)->setText(text);
}

QString StatusBar::field(StatusField field) const
{
    return m_fields.at(static_cast<int>(field) * 2 + 1)->text();
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const int index = m_fields.indexOf(static_cast<QLabel *>(watched));
        if (index >= 0) {
            const int pair = statusfields::pairOf(index);
            if (pair == statusfields::kCharacterCountPair) {
                setField(StatusField::CharacterCount, statusfields::toggledCount(field(StatusField::CharacterCount)));
            } else {
                const QString text = statusfields::clickText(pair);
                if (!text.isEmpty())
                    setField(StatusField::Description, text);
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace wensi::shell
