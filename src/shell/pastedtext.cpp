#include "pastedtext.h"

namespace wensi::shell {

QString plainPastedText(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case 0xFDD0: // a table or frame begins
        case 0xFDD1: // and ends
        case 0xFFFC: // an image or other object
            break;
        case 0x00A0:
            plain.append(u' ');
            break;
        case u'\r':
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            plain.append(u'\n');
            break;
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
            plain.append(u'\n');
            break;
        default:
            plain.append(QChar(c));
            break;
        }
    }
    return plain;
}

} // namespace wensi::shell
