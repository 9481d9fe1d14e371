#pragma once

#include "common/ui/seams/cloudlibrary.h"

#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::swap {

// The page 对换 of the cloud panel: the swap table box, the conversion of
// the editor text through it, and the hand-over of the table to the field
// import.
class SwapPanel : public QObject, public SwapPage
{
    Q_OBJECT
public:
    SwapPanel(Workbench &workbench, QObject *parent = nullptr);

    void convert();
    void toFieldGroup();
    void fetch();
    void fetchPack(const QString &name) override;
    void setPackName(const QString &name) override;

    QPlainTextEdit *tableBox() const { return m_table; }
    QLineEdit *nameBox() const { return m_name; }

signals:
    // 导入 asks for the swap pack of this name; the cloud client answers by
    // filling the table box.
    void fetchRequested(const QString &name);

private:
    Workbench &m_workbench;
    QTextEdit *m_editor;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_table = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace wensi::swap
