#pragma once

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
// paragraph alignment buttons of the editor's button bar.
class StylePanel : public QObject
{
    Q_OBJECT
public:
    StylePanel(Workbench &workbench, QObject *parent = nullptr);

    void colourOccurrences();
    void randomColour();
    void chooseFont();

private:
    void buildSizePanel(QWidget *frame);
    void buildSpacingPanel(QWidget *frame);
    void buildColourPanel(QWidget *frame);
    void connectAlignment();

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
