/*
 * Checks how a hotkey is stored in and read from an ini file, and how it is shown to the user. A
 * hotkey is kept under its number in four sections: 快捷键1 to 快捷键3 hold the words Ctrl, Shift and
 * Alt, and 快捷键4 holds the key. readHotkey gathers the four values into a HotkeyCombination and
 * writeHotkey spreads them out again. The display tests need no file and use the combination
 * alone.
 */
#include "fields/hotkeys.h"

#include "gbkliteral.h"
#include "testrundir.h"

#include <QTest>

using namespace wensi;
using test::g;
using test::TestRunDir;

// Lets the type be used as a data column with QFETCH. The macro specialises a Qt template, so it
// has to stand outside the namespaces.
Q_DECLARE_METATYPE(wensi::fields::HotkeyCombination)

namespace {

fields::HotkeyCombination combo(bool ctrl, bool shift, bool alt, const char *key)
{
    fields::HotkeyCombination c;
    c.ctrl = ctrl;
    c.shift = shift;
    c.alt = alt;
    c.key = key;
    return c;
}

} // namespace

class TstHotkeySettings : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void writeFillsTheFourSections();
    void displayText_data();
    void displayText();
};

void TstHotkeySettings::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<fields::HotkeyCombination>("expected");
    const Gbk s1 = g(u"[快捷键1]\r\n"), s2 = g(u"[快捷键2]\r\n"), s3 = g(u"[快捷键3]\r\n"), s4 = g(u"[快捷键4]\r\n");
    QTest::newRow("nominal: Ctrl+Alt+K under 3")
        << s1 + "3=Ctrl\r\n" + s2 + "3=\r\n" + s3 + "3=Alt\r\n" + s4 + "3=K\r\n" << combo(true, false, true, "K");
    // "ctrl" and "SHIFT" differ from the expected words in case and are read as not set. The blank
    // after "Alt" does not spoil the match.
    QTest::newRow("edge: a modifier counts only spelt exactly")
        << s1 + "3=ctrl\r\n" + s2 + "3=SHIFT\r\n" + s3 + "3=Alt \r\n" + s4 + "3=K\r\n" << combo(false, false, true, "K");
    // The key name is compared whole, so reading number 3 does not pick up the entry 13.
    QTest::newRow("edge: another number's keys are not ours")
        << s1 + "13=Ctrl\r\n" + s4 + "13=K\r\n" << combo(false, false, false, "");
    QTest::newRow("robustness: missing file reads as nothing") << QByteArray() << combo(false, false, false, "");
    QTest::newRow("edge: the key keeps its whole text")
        << s2 + "3=Shift\r\n" + s4 + "3=AB\r\n" << combo(false, true, false, "AB");
}

void TstHotkeySettings::read()
{
    QFETCH(QByteArray, file);
    QFETCH(fields::HotkeyCombination, expected);
    TestRunDir dir;
    // QByteArray() is null, so the row for a missing file writes nothing and readHotkey gets a
    // path where no file exists.
    if (!file.isNull())
        QVERIFY(dir.put(fields::hotkeyFile(), file));
    const fields::HotkeyCombination read = fields::readHotkey(dir.path(fields::hotkeyFile()), "3");
    QCOMPARE(read.ctrl, expected.ctrl);
    QCOMPARE(read.shift, expected.shift);
    QCOMPARE(read.alt, expected.alt);
    QCOMPARE(read.key, expected.key);
}

void TstHotkeySettings::writeFillsTheFourSections()
{
    TestRunDir dir;
    // The folder is made but not the file: the first writeHotkey has to create it.
    QVERIFY(dir.makeFolder("\\db"));
    const QString file = dir.path(fields::hotkeyFile());
    QVERIFY(fields::writeHotkey(file, "1", combo(true, false, true, "Q")));
    QVERIFY(fields::writeHotkey(file, "2", combo(true, true, false, "A")));
    // Number 2 gets "Ctrl", "Shift", empty and "A"; number 1 is kept.
    const Gbk written = dir.get(fields::hotkeyFile());
    QCOMPARE(fields::readHotkey(file, "2"), combo(true, true, false, "A"));
    QCOMPARE(fields::readHotkey(file, "1"), combo(true, false, true, "Q"));
    QVERIFY(written.contains(g(u"[快捷键3]")));
    // Number 2 has no Alt, and this is stored as an empty value, not left out. Either kind of line
    // ending is accepted.
    QVERIFY(written.contains("2=\r\n") || written.contains("2=\n"));
    // Rewriting a number replaces its values.
    QVERIFY(fields::writeHotkey(file, "1", combo(false, true, false, "Z")));
    QCOMPARE(fields::readHotkey(file, "1"), combo(false, true, false, "Z"));
}

void TstHotkeySettings::displayText_data()
{
    QTest::addColumn<fields::HotkeyCombination>("combination");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keyCode");
    QTest::newRow("nominal: modifiers in the order Ctrl, Shift, Alt") << combo(true, true, true, "A") << u"Ctrl+Shift+Alt+A"_qs << 65;
    QTest::newRow("nominal: one modifier") << combo(false, false, true, "Z") << u"Alt+Z"_qs << 90;
    // The display text shows the key as a whole, but "9x" gives 57, the code of "9".
    QTest::newRow("edge: the key code is the first byte") << combo(true, false, false, "9x") << u"Ctrl+9x"_qs << 57;
    // Without a key the plus sign after the modifier remains and the key code is 0.
    QTest::newRow("edge: no key") << combo(true, false, false, "") << u"Ctrl+"_qs << 0;
}

void TstHotkeySettings::displayText()
{
    QFETCH(fields::HotkeyCombination, combination);
    QFETCH(QString, text);
    QFETCH(int, keyCode);
    QCOMPARE(combination.displayText(), text);
    QCOMPARE(combination.keyCode(), keyCode);
}

QTEST_GUILESS_MAIN(TstHotkeySettings)
#include "tst_hotkeysettings.moc"
