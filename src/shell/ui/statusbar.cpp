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
    for (const statusfields::Field &f : statusfields::fields()) {
        auto *label = new QLabel(f.initial, this);
        label->setObjectName(f.name);
        label->setFixedWidth(f.width);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->installEventFilter(this);
        addWidget(label);
        m_fields.append(label);
    }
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
