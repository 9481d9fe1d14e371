/*
 * Keeps the button's icon in step with its colour through setColour, which emits nothing, so
 * setting a colour from code does not trigger colourChosen.
 */
#include "colourpicker.h"

#include "common/ui/dialogs.h"

#include <QPixmap>

namespace wensi::document {

ColourPicker::ColourPicker(Dialogs &dialogs, const QString &objectName, QWidget *parent)
    : QToolButton(parent)
    , m_dialogs(dialogs)
{
    setObjectName(objectName);
    setColour(m_colour);
    connect(this, &QToolButton::clicked, this, &ColourPicker::choose);
}

void ColourPicker::setColour(const QColor &colour)
{
    m_colour = colour;
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    setIcon(QIcon(swatch));
}

void ColourPicker::choose()
{
    const auto chosen = m_dialogs.color(m_colour);
    if (!chosen || !chosen->isValid())
        return;
    // Stored before the signal, so a slot that reads colour() gets the new value.
    setColour(*chosen);
    emit colourChosen(*chosen);
}

QColor colourFromBgr(quint32 value)
{
    // 0x00FF8000 gives red 0, green 128, blue 255; the top byte is ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace wensi::document
