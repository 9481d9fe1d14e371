#pragma once

#include "common/gbk.h"
#include "common/ui/seams/paragraphalignment.h"

#include <QObject>

class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;

namespace wensi {
class Workbench;
}

namespace wensi::document {

class ColourPicker;

// The editor's look: the panels 文字大小外形框 (size), 间距外形框 (spacing)
// and the text-colour part of 颜色外形框 (text colour, random colour,
// colouring every occurrence of a word), the toolbar's font dialog and the
// paragraph alignment that the editor's button bar asks for.
class StylePanel : public QObject, public ParagraphAlignment
{
    Q_OBJECT
public:
    StylePanel(Workbench &workbench, QObject *parent = nullptr);

    void colourOccurrences();
    void randomColour();
    void chooseFont();
    void alignParagraphs(Qt::Alignment alignment) override;

    // The word box 指定查找框.
    void setWord(const Gbk &word);

private:
    void buildSizePanel(QWidget *frame);
    void buildSpacingPanel(QWidget *frame);
    void buildColourPanel(QWidget *frame);

    Workbench &m_workbench;
    QTextEdit *m_editor;
    QSlider *m_sizeSlider = nullptr;
    QLineEdit *m_sizeBox = nullptr;
    QSlider *m_spacingSlider = nullptr;
    QLineEdit *m_spacingBox = nullptr;
    ColourPicker *m_textColour = nullptr;
    QLineEdit *m_wordBox = nullptr;
    ColourPicker *m_wordColour = nullptr;
    QPushButton *m_modeButton = nullptr;
};

} // namespace wensi::document
