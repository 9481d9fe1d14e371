#pragma once

#include "document/autolayout.h"

#include <QObject>

class QCheckBox;
class QLineEdit;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::document {

// The panel 排版外形框: the indent, paragraph-break and separator options,
// one-click layout, and the indent and line breaks added after each Enter.
class LayoutPanel : public QObject
{
    Q_OBJECT
public:
    LayoutPanel(Workbench &workbench, QObject *parent = nullptr);

    // The options as the controls hold them now.
    layout::Options options() const;
    void layoutAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTextEdit *m_editor;
    QCheckBox *m_indentOn = nullptr;
    QLineEdit *m_indent = nullptr;
    QCheckBox *m_breaksOn = nullptr;
    QLineEdit *m_breaks = nullptr;
    QCheckBox *m_separatorOn = nullptr;
    QLineEdit *m_separator = nullptr;
};

} // namespace wensi::document
