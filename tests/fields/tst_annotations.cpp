/*
 * Checks the saving and reading of field annotations against real files: each test builds a fresh
 * TestRunDir, calls annotations::save, readText or readPicture on it and compares the outcome with
 * the bytes on disk. A note lives in \db\zhushiN\name.txt and a picture in \db\zhutuN\name_K.jpg,
 * where N is the class and K the picture number. save does not create the class folders, so a test
 * that expects success sets them up first. The refusal rows pair each result with its message and
 * require that no file is left behind.
 */
#include "fields/annotations.h"

#include "testrundir.h"

#include "gbkliteral.h"

#include <QDir>
#include <QTest>

using namespace wensi;
using namespace wensi::fields;
using wensi::test::g;
using wensi::test::TestRunDir;

namespace {

// The files below the run directory, with their content, as "path=content".
QStringList filesOf(const TestRunDir &dir)
{
    QStringList found;
    QDir root(dir.root());
    // A lambda has no name to call itself by, so it receives itself as its first argument and
    // passes that on for each subfolder.
    const auto walk = [&](const auto &self, const QString &folder) -> void {
        const QDir d(folder);
        // Sorting by name fixes the order, so callers can compare with a literal list: zhushi2
        // comes before zhutu2. Folders are entered but not listed, so an empty one leaves no
        // trace. Without NoDotAndDotDot the walk would enter "." again and again.
        for (const QFileInfo &info : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (info.isDir())
                self(self, info.filePath());
            else
                found.append(root.relativeFilePath(info.filePath()) + u'=' + decode(dir.get(encode(u'/' + root.relativeFilePath(info.filePath())))));
        }
    };
    walk(walk, dir.root());
    return found;
}

} // namespace

class TestAnnotations : public QObject
{
    Q_OBJECT
private slots:
    void savesIntoTheClassFolders();
    void savingKeepsTheOtherPictures();
    void refusals_data();
    void refusals();
    void readingWhatIsThere();
};

void TestAnnotations::savesIntoTheClassFolders()
{
    TestRunDir dir;
    for (const char *folder : {"\\db\\zhushi2", "\\db\\zhutu2", "\\db\\zhushi1", "\\db\\zhutu1"})
        QVERIFY(dir.makeFolder(folder));
    QCOMPARE(annotations::save(dir.runDir(), "2", g(u"张三"), g(u"一个人\r\n"), "JPEG", 3),
             annotations::SaveResult::Saved);
    // The class 1 folders exist as well but stay empty, so the list also shows that the class
    // argument "2" chose the folders. Picture number 3 turns into the suffix _3.
    QCOMPARE(filesOf(dir), (QStringList{QStringLiteral("db/zhushi2/张三.txt=一个人\r\n"),
                                        QStringLiteral("db/zhutu2/张三_3.jpg=JPEG")}));
    // A name whose second byte is "\" stays one file name.
    QCOMPARE(annotations::save(dir.runDir(), "1", g(u"乗"), "x", {}, 1), annotations::SaveResult::Saved);
    QCOMPARE(dir.get(g(u"\\db\\zhushi1\\乗.txt")), QByteArray("x"));
}

void TestAnnotations::savingKeepsTheOtherPictures()
{
    TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\zhushi1\\甲.txt"), "old"));
    QVERIFY(dir.put(g(u"\\db\\zhutu1\\甲_1.jpg"), "one"));
    QVERIFY(dir.put(g(u"\\db\\zhutu1\\甲_2.jpg"), "two"));
    // The bytes read for picture 1 are handed back to save under the same number, as when a user
    // changes just the text. Picture 1 must come out unchanged, and picture 2 must not be touched.
    const QByteArray first = annotations::readPicture(dir.runDir(), "1", g(u"甲"), 1);
    QCOMPARE(annotations::save(dir.runDir(), "1", g(u"甲"), "new", first, 1), annotations::SaveResult::Saved);
    QCOMPARE(dir.get(g(u"\\db\\zhutu1\\甲_1.jpg")), QByteArray("one"));
    QCOMPARE(dir.get(g(u"\\db\\zhutu1\\甲_2.jpg")), QByteArray("two"));
    QCOMPARE(dir.get(g(u"\\db\\zhushi1\\甲.txt")), QByteArray("new"));
    // Without a picture only the note is written; no picture is deleted.
    QCOMPARE(annotations::save(dir.runDir(), "1", g(u"甲"), "", {}, 2), annotations::SaveResult::Saved);
    QCOMPARE(dir.get(g(u"\\db\\zhutu1\\甲_2.jpg")), QByteArray("two"));
    // An empty note text is still written: it replaces "new" instead of leaving the old note in
    // place.
    QCOMPARE(dir.get(g(u"\\db\\zhushi1\\甲.txt")), QByteArray());
}

void TestAnnotations::refusals_data()
{
    QTest::addColumn<QList<QByteArray>>("folders");
    QTest::addColumn<Gbk>("name");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    // Rows that use both folders have nothing else to fail on, so their result can come from the
    // name alone.
    const QList<QByteArray> both = {"\\db\\zhushi1", "\\db\\zhutu1"};
    QTest::newRow("no name") << both << Gbk() << QByteArray("p") << int(annotations::SaveResult::NoName)
                             << QStringLiteral("无指定字段名");
    // The name is refused before a path is built from it that could lead outside \db\zhushi1.
    QTest::newRow("a name that climbs out of its folder")
        << both << Gbk("..\\..\\x") << QByteArray() << int(annotations::SaveResult::BadName)
        << QStringLiteral("字段名含有不能用于文件名的字符，注释没有保存！");
    QTest::newRow("a slash") << both << Gbk("a/b") << QByteArray() << int(annotations::SaveResult::BadName)
                             << QStringLiteral("字段名含有不能用于文件名的字符，注释没有保存！");
    QTest::newRow("a line break") << both << Gbk("a\r\n") << QByteArray() << int(annotations::SaveResult::BadName)
                                  << QStringLiteral("字段名含有不能用于文件名的字符，注释没有保存！");
    // With no class folder save reports MissingFolder. The class "1" passed to saveMessage appears
    // in the text as 1组.
    QTest::newRow("class folder missing") << QList<QByteArray>{} << Gbk("a") << QByteArray()
                                          << int(annotations::SaveResult::MissingFolder)
                                          << QStringLiteral("找不到1组的注释目录，注释没有保存！");
    // A folder called a.txt occupies the path of the note, so the note cannot be opened for
    // writing. \db\zhutu1 is absent here, yet the result is WriteFailed and not MissingFolder,
    // because there is no picture to store.
    QTest::newRow("a folder where the note should be")
        << QList<QByteArray>{"\\db\\zhushi1", "\\db\\zhushi1\\a.txt"} << Gbk("a") << QByteArray()
        << int(annotations::SaveResult::WriteFailed) << QStringLiteral("注释没有保存完，请检查1组的注释目录！");
}

void TestAnnotations::refusals()
{
    QFETCH(QList<QByteArray>, folders);
    QFETCH(Gbk, name);
    QFETCH(QByteArray, picture);
    QFETCH(int, result);
    QFETCH(QString, message);
    TestRunDir dir;
    for (const QByteArray &folder : folders)
        QVERIFY(dir.makeFolder(folder));
    QCOMPARE(int(annotations::save(dir.runDir(), "1", name, "note", picture, 1)), result);
    QCOMPARE(annotations::saveMessage(annotations::SaveResult(result), "1"), message);
    // filesOf ignores folders, so the ones created above do not count. A picture passed along with
    // a refused name must not be written either.
    QCOMPARE(filesOf(dir), QStringList());
}

void TestAnnotations::readingWhatIsThere()
{
    TestRunDir dir;
    QVERIFY(dir.put(g(u"\\db\\zhushi3\\乙.txt"), g(u"注")));
    QVERIFY(dir.put(g(u"\\db\\zhutu3\\乙_6.jpg"), "six"));
    QCOMPARE(annotations::readText(dir.runDir(), "3", g(u"乙")), g(u"注"));
    // A class without folders, a picture number without a file and an empty name each read as
    // empty data; the caller gets no separate error.
    QCOMPARE(annotations::readText(dir.runDir(), "1", g(u"乙")), Gbk());
    QCOMPARE(annotations::readPicture(dir.runDir(), "3", g(u"乙"), 6), QByteArray("six"));
    QCOMPARE(annotations::readPicture(dir.runDir(), "3", g(u"乙"), 1), QByteArray());
    QCOMPARE(annotations::readText(dir.runDir(), "3", Gbk()), Gbk());
}

QTEST_GUILESS_MAIN(TestAnnotations)
#include "tst_annotations.moc"
