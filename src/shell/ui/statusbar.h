#pragma once

#include "common/ui/workbench.h"

#include <QList>
#include <QStatusBar>

class QLabel;

namespace wensi::shell {

// The status bar 码字_状态条: seven label and value pairs of fixed widths.
// A click on a pair writes its help text into the description field, or
// switches character counting on and off.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    void setField(StatusField field, const QString &text);
    QString field(StatusField field) const;
    QLabel *label(int index) const { return m_fields.value(index); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QLabel *> m_fields;
};

} // namespace wensi::shell
