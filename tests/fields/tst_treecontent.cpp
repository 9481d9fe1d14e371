/*
 * Tests the binary form of a field tree, in both directions, and the parent indices computed from
 * it. A record is its caption, a zero byte and five little-endian 32-bit numbers: image, selected
 * image, value, flags and depth. The helpers words and raw build such bytes independently of the
 * writer, so writing is compared with known bytes and reading starts from them. The reader
 * renumbers depths so that roots are at 1 and each child is one deeper than its parent, which
 * shape makes visible as text.
 */
#include "fields/treecontent.h"

#include <QTest>
#include <QtEndian>

using namespace wensi;
using namespace wensi::fields;

Q_DECLARE_METATYPE(QList<wensi::fields::TreeRecord>)

class TestTreeContent : public QObject
{
    Q_OBJECT
private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void roundTrip();
    void parents_data();
    void parents();
};

namespace {

// The defaults describe a plain item, so a row names just the values it is about. Depth comes
// second here, while in raw the flags stand before it.
TreeRecord rec(const Gbk &caption, int depth, qint32 image = 0, qint32 selected = 0, qint32 value = 0,
               bool bold = false, bool expanded = false, quint8 check = 0)
{
    TreeRecord r;
    r.caption = caption;
    r.depth = depth;
    r.image = image;
    r.selectedImage = selected;
    r.value = value;
    r.bold = bold;
    r.expanded = expanded;
    r.check = check;
    return r;
}

Gbk words(std::initializer_list<quint32> values)
{
    Gbk out;
    for (quint32 v : values) {
        char b[4];
        // Writes the bytes in little-endian order on any host, so the expected data does not
        // depend on the machine.
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    return out;
}

Gbk raw(const Gbk &caption, quint32 flags, qint32 depth, qint32 image = 0, qint32 selected = 0, qint32 value = 0)
{
    // The order of the five numbers is the file format: changing it here would make the write and
    // read rows disagree with stored trees.
    return caption + '\0' + words({quint32(image), quint32(selected), quint32(value), flags, quint32(depth)});
}

// Caption and depth of each record, e.g. "A:1 B:2".
QString shape(const QList<TreeRecord> &records)
{
    QStringList parts;
    for (const TreeRecord &r : records)
        parts << decode(r.caption) + u':' + QString::number(r.depth);
    return parts.join(u' ');
}

} // namespace

void TestTreeContent::write_data()
{
    QTest::addColumn<QList<TreeRecord>>("records");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("nominal: empty tree is 0 bytes") << QList<TreeRecord>{} << QByteArray();
    QTest::newRow("nominal: A expanded with child B is 44 bytes")
        << QList<TreeRecord>{rec("A", 1, 0, 0, 0, false, true), rec("B", 2)}
        << (QByteArray("A\0", 2) + words({0, 0, 0, 2, 1}) + QByteArray("B\0", 2) + words({0, 0, 0, 0, 2}));
    // 258 is stored as 02 01 00 00 and 0x01020304 as 04 03 02 01. The image -1 becomes four bytes
    // of FF.
    QTest::newRow("nominal: numbers little-endian, negative image")
        << QList<TreeRecord>{rec("x", 1, -1, 258, 0x01020304)} << raw("x", 0, 1, -1, 258, 0x01020304);
    // Bold is bit 0, expanded is bit 1 and the check state fills the top four bits: 15 shifted by
    // 28 gives 0xF0000000, plus 3.
    QTest::newRow("nominal: bold, expanded and check state in the flags")
        << QList<TreeRecord>{rec("x", 1, 0, 0, 0, true, true, 15)} << raw("x", 0xF0000003u, 1);
    QTest::newRow("edge: empty caption is the single terminator")
        << QList<TreeRecord>{rec("", 1)} << raw("", 0, 1);
    QTest::newRow("edge: 600-byte caption is cut to 510 bytes")
        << QList<TreeRecord>{rec(Gbk(600, 'a'), 1)} << raw(Gbk(510, 'a'), 0, 1);
    // After 509 bytes there is room for one more, but 天 needs two, so the cut falls before it. In
    // the next row 508 bytes leave room for 天, and 下 is dropped.
    QTest::newRow("edge: the cut never splits a double-byte character")
        << QList<TreeRecord>{rec(Gbk(509, 'a') + encode(QStringLiteral("天下")), 1)} << raw(Gbk(509, 'a'), 0, 1);
    QTest::newRow("edge: a character ending exactly at 510 is kept")
        << QList<TreeRecord>{rec(Gbk(508, 'a') + encode(QStringLiteral("天下")), 1)}
        << raw(Gbk(508, 'a') + encode(QStringLiteral("天")), 0, 1);
    // A reader takes the first zero byte for the end of the caption. Writing "cd" as well would
    // make it read those bytes as part of the image number, so the caption ends at "ab" and the
    // image is still 7.
    QTest::newRow("robustness: a 0x00 inside a caption ends it instead of shifting the numbers")
        << QList<TreeRecord>{rec(QByteArray("ab\0cd", 5), 1, 7)} << raw("ab", 0, 1, 7);
}

void TestTreeContent::write()
{
    QFETCH(QList<TreeRecord>, records);
    QFETCH(QByteArray, bytes);
    const Gbk written = writeTreeContent(records);
    QCOMPARE(written.toHex(' '), bytes.toHex(' '));
}

void TestTreeContent::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const Gbk a1 = raw("A", 0, 1);
    QTest::newRow("nominal: empty data is an empty tree") << QByteArray() << QString();
    QTest::newRow("nominal: depths 1,2,2,1 give two roots, the first with two children")
        << Gbk(raw("A", 0, 1) + raw("B", 0, 2) + raw("C", 0, 2) + raw("D", 0, 1)) << QStringLiteral("A:1 B:2 C:2 D:1");
    // What counts is how depths compare, not their values: the first record is a root at whatever
    // depth it has, and an equal depth makes a sibling.
    QTest::newRow("nominal: depths 2,2 give two roots") << Gbk(raw("A", 0, 2) + raw("B", 0, 2))
                                                        << QStringLiteral("A:1 B:1");
    // C at 2 is shallower than B at 3 but deeper than A at 1, so it becomes a child of A and ends
    // up beside B.
    QTest::newRow("nominal: depths 1,3,2 give one root with two children")
        << Gbk(raw("A", 0, 1) + raw("B", 0, 3) + raw("C", 0, 2)) << QStringLiteral("A:1 B:2 C:2");
    QTest::newRow("nominal: a gap makes a child of the last item")
        << Gbk(raw("A", 0, 1) + raw("B", 0, 3) + raw("C", 0, 3) + raw("D", 0, 1)) << QStringLiteral("A:1 B:2 C:2 D:1");
    QTest::newRow("nominal: deep nesting returns to outer levels")
        << Gbk(raw("A", 0, 1) + raw("B", 0, 2) + raw("C", 0, 3) + raw("D", 0, 2) + raw("E", 0, 1))
        << QStringLiteral("A:1 B:2 C:3 D:2 E:1");
    // C at 1 lies above the first root, which was stored at 2. It has no possible parent and
    // starts a new root.
    QTest::newRow("robustness: a record shallower than the first opens a new root")
        << Gbk(raw("A", 0, 2) + raw("B", 0, 3) + raw("C", 0, 1)) << QStringLiteral("A:1 B:2 C:1");
    QTest::newRow("robustness: data ending inside a caption keeps the whole records")
        << Gbk(a1 + "BC") << QStringLiteral("A:1");
    // The ten bytes hold the caption, its zero byte and two of the five numbers. An incomplete
    // record is dropped, and the records before it are kept.
    QTest::newRow("robustness: data ending inside the numbers keeps the whole records")
        << Gbk(a1 + raw("B", 0, 1).left(10)) << QStringLiteral("A:1");
    QTest::newRow("robustness: one byte short of a whole record")
        << Gbk(a1 + raw("B", 0, 2).chopped(1)) << QStringLiteral("A:1");
    QTest::newRow("robustness: stray bytes only") << QByteArray("\x01\x02") << QString();
    // The limit of 510 bytes belongs to the writer; the reader accepts longer captions.
    QTest::newRow("edge: a long caption is read whole") << raw(Gbk(600, 'a'), 0, 1)
                                                        << QString(600, u'a') + QStringLiteral(":1");
}

void TestTreeContent::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(shape(readTreeContent(bytes)), expected);
}

void TestTreeContent::roundTrip()
{
    // The depths 1, 2, 3, 1 have no gaps, which the comparison needs, since the reader would
    // renumber others. The first caption contains the byte 0x5C inside 乗, and the value -5 checks
    // the sign.
    const QList<TreeRecord> tree{rec(encode(QStringLiteral("乗@[|")), 1, 3, 4, -5, true, true, 2),
                                 rec("", 2, 1, 2, 3), rec(encode(QStringLiteral("天下无双")), 3, 0, 0, 0, false, true),
                                 rec("z", 1)};
    QCOMPARE(readTreeContent(writeTreeContent(tree)), tree);
    const Gbk bytes = writeTreeContent(tree);
    // The comparison of records shows that no field is lost; this one shows that saving a loaded
    // tree again gives identical bytes.
    QCOMPARE(writeTreeContent(readTreeContent(bytes)), bytes);
}

void TestTreeContent::parents_data()
{
    QTest::addColumn<QList<int>>("depths");
    QTest::addColumn<QList<int>>("parents");
    // The parent is the nearest earlier record with a smaller depth, and -1 stands for a root. The
    // last record, at depth 3, belongs to index 4 and not to the earlier items at depth 2.
    QTest::newRow("forest") << QList<int>{1, 2, 2, 1, 2, 3} << QList<int>{-1, 0, 0, -1, 3, 4};
    QTest::newRow("empty") << QList<int>{} << QList<int>{};
    // The last record returns from depth 3 to 2, so the search passes over indices 2 and 1 and
    // stops at 0.
    QTest::newRow("back two levels") << QList<int>{1, 2, 3, 2} << QList<int>{-1, 0, 1, 0};
}

void TestTreeContent::parents()
{
    QFETCH(QList<int>, depths);
    QFETCH(QList<int>, parents);
    QList<TreeRecord> records;
    for (int d : depths)
        records.append(rec("x", d));
    QCOMPARE(parentIndices(records), parents);
}

QTEST_GUILESS_MAIN(TestTreeContent)
#include "tst_treecontent.moc"
