#pragma once

#include <QList>
#include <QString>

// The fields of the status bar 码字_状态条, left to right: a label and a
// value for each of seven pairs.
namespace wensi::shell::statusfields {

struct Field
{
    QString name;    // objectName
    int width = 0;
    QString initial;
    bool label = false;
};

const QList<Field> &fields();

// The pair a field belongs to (0 user ... 6 description).
inline int pairOf(int field)
{
    return field / 2;
}

// What a click on a pair writes into the description field; empty for the
// character-count pair, which toggles counting, and for the description.
QString clickText(int pair);
constexpr int kCharacterCountPair = 3;

// The character-count field after a click: "关闭" (counting off) and empty
// (counting on, filled at the next change of the text) alternate.
QString toggledCount(const QString &current);

} // namespace wensi::shell::statusfields
