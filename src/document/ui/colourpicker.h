#pragma once

#include <QColor>
#include <QToolButton>

namespace wensi {
class Dialogs;
}

namespace wensi::document {

// A colour picker: a button showing its colour that opens the colour
// dialog; colourChosen is emitted when the author confirms one.
class ColourPicker : public QToolButton
{
    Q_OBJECT
public:
    ColourPicker(Dialogs &dialogs, const QString &objectName, QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

signals:
    void colourChosen(const QColor &colour);

private:
    void choose();

    Dialogs &m_dialogs;
    QColor m_colour = Qt::black;
};

// A colour from the platform's blue-green-red value: red in the low byte.
QColor colourFromBgr(quint32 value);

} // namespace wensi::document
