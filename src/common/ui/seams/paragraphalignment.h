#pragma once

#include <QtCore/qnamespace.h>

namespace wensi {

// Aligning the paragraphs of the editor's selection, offered by the
// document's style tools; the shell's button bar (段落左按钮, 段落中按钮,
// 段落右按钮) calls it.
class ParagraphAlignment
{
public:
    virtual ~ParagraphAlignment() = default;

    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    virtual void alignParagraphs(Qt::Alignment alignment) = 0;
};

} // namespace wensi
