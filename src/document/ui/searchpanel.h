#pragma once

#include "common/gbk.h"

#include <QObject>

class QLineEdit;
class QMenu;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::document {

// The panel 搜索外形框: find up and down, count, and replace all by a
// regular expression; the search box has the pop-up menu 查找框右键.
class SearchPanel : public QObject
{
    Q_OBJECT
public:
    SearchPanel(Workbench &workbench, QObject *parent = nullptr);

    void findDown();
    void findUp();
    void count();
    void replaceAll();
    void pasteIntoSearchBox();

    // The text of 查找框.
    Gbk searchText() const;
    void setSearchText(const Gbk &text);

protected:
    // The search box is one line: Enter adds no line break to it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Workbench &m_workbench;
    QTextEdit *m_editor;
    QTextEdit *m_searchBox = nullptr;
    QLineEdit *m_replaceBox = nullptr;
    QMenu *m_menu = nullptr;
};

} // namespace wensi::document
