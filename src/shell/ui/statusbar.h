#pragma once

#include "common/ui/seams/statusbarwidgets.h"
#include "common/ui/seams/statusfields.h"

#include <QList>
#include <QStatusBar>

class QLabel;

namespace wensi::shell {

// The status bar 码字_状态条: seven label and value pairs, each as wide as
// its table width or as its text needs; the description takes the rest.
// A click on a pair writes its help text into the description field, or
// switches character counting on and off. Offers its value fields to the
// subsystems as the StatusFields, and room at its right end for their own
// widgets as the StatusBarWidgets.
class StatusBar : public QStatusBar, public StatusFields, public StatusBarWidgets
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    void setField(StatusField field, const QString &text) override;
    QString field(StatusField field) const override;
    void addToStatusBar(QWidget *widget) override
    {
        // A little room on both sides, so that the last character is not
        // drawn against the window's edge.
        widget->setContentsMargins(4, 0, 8, 0);
        addPermanentWidget(widget);
    }
    QLabel *label(int index) const { return m_fields.value(index); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFields();

    QWidget *m_row = nullptr;
    QList<QLabel *> m_fields;
};

} // namespace wensi::shell
