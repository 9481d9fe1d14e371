#pragma once

#include <QObject>

namespace wensi {
class Workbench;
}

namespace wensi::document {

// The panel 转换外形框: six buttons that each rewrite the whole editor text
// in one undoable step.
class TransformPanel : public QObject
{
    Q_OBJECT
public:
    TransformPanel(Workbench &workbench, QObject *parent = nullptr);
};

} // namespace wensi::document
