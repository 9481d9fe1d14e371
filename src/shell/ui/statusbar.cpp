#include "statusbar.h"

#include "shell/statusfields.h"

#include <QLabel>
#include <QFontMetrics>
#include <QMouseEvent>

#include <iterator>

namespace wensi::shell {

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("码字_状态条"));
    setSizeGripEnabled(false);
    // The fields sit at fixed places in a row that may be cut off on the
    // right, so that they never keep the window from getting narrower.
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("状态栏字段"));
    m_row->installEventFilter(this);
    for (const statusfields::Field &f : statusfields::fields()) {
        auto *label = new QLabel(f.initial, m_row);
        label->setObjectName(f.name);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->installEventFilter(this);
        m_fields.append(label);
    }
    placeFields();
    addWidget(m_row, 1);
}

void StatusBar::placeFields()
{
    // Each field is as wide as the table says, or as its text needs in the
    // font on screen: a label's caption, a value field's longest usual value
    // (five-digit line numbers, a seven-digit count). The description takes
    // what is left of the row.
    static const QString kSamples[] = {QString(),  QStringLiteral("点击登录"), QString(), QStringLiteral("99999"),
                                       QString(),  QStringLiteral("99999"),    QString(), QStringLiteral("9999999"),
                                       QString(),  QStringLiteral("99999"),    QString(), QStringLiteral("字 zhuang"),
                                       QString(),  QString()};
    const QList<statusfields::Field> &table = statusfields::fields();
    const QFontMetrics metrics(m_row->font());
    const int height = qMax(18, metrics.height() + 4);
    m_row->setMinimumSize(0, height);
    int left = 0;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        QLabel *label = m_fields.at(i);
        const int frame = 2 * label->frameWidth() + 4;
        const QString sample = i < qsizetype(std::size(kSamples)) && !kSamples[i].isEmpty() ? kSamples[i] : table.at(i).initial;
        int width = qMax(table.at(i).width, metrics.horizontalAdvance(sample) + frame);
        // The description: the rest of the row, once the row has a width.
        if (i == m_fields.size() - 1 && m_row->width() > 0)
            width = qMax(metrics.horizontalAdvance(table.at(i).initial), m_row->width() - left);
        label->setGeometry(left, 0, width, height);
        left += width + 2;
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
    if (watched == m_row && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        placeFields();
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const int index = m_fields.indexOf(qobject_cast<QLabel *>(watched));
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
