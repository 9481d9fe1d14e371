/*
 * Checks that TreeModel keeps a tree as a flat list of records in reading order, nested by a depth
 * that starts at 1, and that moveItem rearranges this list without losing content. Trees are
 * written as short text: outline() turns it into records, setRecords() loads them, and shapeOf()
 * turns the model back into text, so a whole tree compares as one string. Positions in that list,
 * with -1 for none, link the lookups, the moves and their results.
 */
#include "fields/treemodel.h"
#include "fields/treemove.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace wensi;
using namespace wensi::fields;

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test of its own: it fills the table of rows for the slot of the same name without the suffix.
class TestTreeModel : public QObject
{
    Q_OBJECT
private slots:
    void indices();
    void appendAndRemove();
    void move_data();
    void move();
    void moveKeepsContent();
    void moveFlags();
    void refusal_data();
    void refusal();
    void deepTree();
};

namespace {

// Builds a tree from an outline: "A(A1,A2),B(B1)". Each item gets image,
// selected image and value derived from its position so that a test can
// see they travel with the caption.
QList<TreeRecord> outline(const QString &text)
{
    QList<TreeRecord> out;
    int depth = 1;
    QString name;
    // A caption ends at a bracket, a comma or the end of the text. The guard for an empty name
    // matters after a closing bracket: in "A(A1),B" the bracket has already added A1, so the comma
    // right after it must add nothing.
    auto flush = [&] {
        if (name.isEmpty())
            return;
        TreeRecord r;
        r.caption = encode(name);
        r.depth = depth;
        // The remainder keeps n within 0 to 999, so neither n + 1 nor the negated value can
        // overflow. Tests compare these numbers with each other, not with constants, so the exact
        // hash does not matter.
        const int n = int(qHash(name) % 1000);
        r.image = n;
        r.selectedImage = n + 1;
        r.value = -n;
        out.append(r);
        name.clear();
    };
    for (QChar c : text) {
        if (c == u'(') {
            // The caption before an opening bracket is the parent and belongs to the old depth, so
            // it is added before the depth grows. A closing bracket likewise adds the last child
            // before the depth falls.
            flush();
            ++depth;
        } else if (c == u')') {
            flush();
            --depth;
        } else if (c == u',') {
            flush();
        } else {
            name += c;
        }
    }
    flush();
    return out;
}

// The tree as an outline again.
QString shapeOf(const TreeModel &m)
{
    QString out;
    const QList<TreeRecord> records = m.records();
    int depth = 1;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const int d = records[i].depth;
        if (i > 0) {
            // A deeper record opens one bracket. Otherwise one bracket closes for each level left,
            // then a comma follows: from A11 at depth 3 to B at depth 1 the text gains ")),".
            if (d > depth)
                out += u'(';
            for (int k = d; k < depth; ++k)
                out += u')';
            if (d <= depth)
                out += u',';
        }
        out += decode(records[i].caption);
        depth = d;
    }
    // No later record closes the brackets of the last one: ending at depth 3 adds two. An empty
    // model leaves the depth at 1 and gives empty text.
    for (int k = 1; k < depth; ++k)
        out += u')';
    return out;
}

int find(const TreeModel &m, const char *caption)
{
    // The first match in reading order wins, so a tree searched this way needs distinct captions.
    for (int i = 0; i < m.count(); ++i)
        if (m.caption(i) == caption)
            return i;
    return -1;
}

} // namespace

void TestTreeModel::indices()
{
    TreeModel m;
    // The tester stays connected to the model and checks its consistency whenever it signals a
    // change; in this mode a violation fails the running test.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setRecords(outline(QStringLiteral("A(A1(A11),A2),B(B1)")));
    QCOMPARE(m.count(), 6);
    // Positions run A 0, A1 1, A11 2, A2 3, B 4, B1 5, so A11 has parent 1 and the roots have -1.
    const QList<int> parents{-1, 0, 1, 0, -1, 4};
    for (int i = 0; i < m.count(); ++i) {
        QCOMPARE(m.parentOf(i), parents[i]);
        QCOMPARE(m.itemIndex(m.modelIndex(i)), i);
    }
    QCOMPARE(m.parentOf(-1), -1);
    QCOMPARE(m.parentOf(6), -1);
    QVERIFY(!m.modelIndex(-1).isValid());
    QVERIFY(!m.modelIndex(6).isValid());
    // The sibling before A2 is A1 at 1, not A11 at 2, which lies inside A1's subtree.
    QCOMPARE(m.previousSibling(3), 1);
    QCOMPARE(m.nextSibling(1), 3);
    QCOMPARE(m.nextSibling(3), -1);
    QCOMPARE(m.previousSibling(0), -1);
    QCOMPARE(m.nextSibling(0), 4);
    QCOMPARE(m.caption(2), QByteArray("A11"));
    QCOMPARE(m.record(2).depth, 3);
    QCOMPARE(m.subtree(1).size(), 2);
    // Depths in a subtree are relative to its top: A11 has depth 3 in the model but 2 here,
    // because A1 counts as 1.
    QCOMPARE(m.subtree(1).at(1).depth, 2);
    QCOMPARE(m.childCount(-1), 2);
}

void TestTreeModel::appendAndRemove()
{
    TreeModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setRecords(outline(QStringLiteral("A(A1),B")));
    TreeRecord r;
    r.caption = "N";
    QCOMPARE(m.appendChild(0, r), 2); // after A1, before B
    QCOMPARE(shapeOf(m), QStringLiteral("A(A1,N),B"));
    // Parent -1 adds a root. A, A1, N and B fill positions 0 to 3, so the new one lands at 4. The
    // same record served under A before, so the parent decides the depth. Parent 17 does not exist
    // and changes nothing.
    QCOMPARE(m.appendChild(-1, r), 4);
    QCOMPARE(m.appendChild(17, r), -1);
    QCOMPARE(shapeOf(m), QStringLiteral("A(A1,N),B,N"));
    QVERIFY(m.remove(0));
    QCOMPARE(shapeOf(m), QStringLiteral("B,N"));
    QVERIFY(!m.remove(5));
    // The added records keep their nesting but shift below the parent: X goes from depth 1 to 2
    // and Y from 2 to 3.
    m.appendRecords(0, outline(QStringLiteral("X(Y),Z")));
    QCOMPARE(shapeOf(m), QStringLiteral("B(X(Y),Z),N"));
    m.removeChildren(0);
    QCOMPARE(shapeOf(m), QStringLiteral("B,N"));
    m.setData(m.modelIndex(1), QStringLiteral("天下"));
    QCOMPARE(m.caption(1), encode(QStringLiteral("天下")));
    m.clear();
    QCOMPARE(m.count(), 0);
}

void TestTreeModel::move_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("current");

    const int up = int(MoveDirection::Up), down = int(MoveDirection::Down), left = int(MoveDirection::Left),
              right = int(MoveDirection::Right);
    QTest::newRow("down swaps A(A1,A2) with B(B1), A current")
        << "A(A1,A2),B(B1)" << "A" << down << "B(B1),A(A1,A2)" << "A";
    QTest::newRow("up swaps B(B1) with A(A1,A2), B current")
        << "A(A1,A2),B(B1)" << "B" << up << "B(B1),A(A1,A2)" << "B";
    QTest::newRow("down within a group") << "G(A(X),B,C)" << "A" << down << "G(B,A(X),C)" << "A";
    // E swaps with its previous sibling A and A's whole subtree, not with D, the record directly
    // above it.
    QTest::newRow("up of a leaf past a deep neighbour") << "A(B(C(D))),E" << "E" << up << "E,A(B(C(D)))" << "E";
    QTest::newRow("left on a child of a root makes it the last root") << "A(A1,A2),B" << "A1" << left
                                                                      << "A(A2),B,A1" << "A1";
    QTest::newRow("left takes the children along") << "A(B(C(D)),E)" << "C" << left << "A(B,E,C(D))" << "C";
    QTest::newRow("right makes it the previous sibling's last child")
        << "A(A1),B(B1)" << "B" << right << "A(A1,B(B1))" << "B";
    QTest::newRow("right inside a group") << "G(A,B)" << "B" << right << "G(A(B))" << "B";
}

void TestTreeModel::move()
{
    QFETCH(QString, tree);
    QFETCH(QString, item);
    QFETCH(int, direction);
    QFETCH(QString, after);
    QFETCH(QString, current);
    TreeModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setRecords(outline(tree));
    const auto result = moveItem(m, find(m, item.toUtf8().constData()), MoveDirection(direction));
    QVERIFY(result.has_value());
    QCOMPARE(shapeOf(m), after);
    // The result is the position after the move, which can differ from the old one by more than
    // one when a neighbour brings its subtree.
    QCOMPARE(m.caption(*result), current.toUtf8());
}

void TestTreeModel::moveKeepsContent()
{
    // Images, selected images and values travel with their captions on both
    // sides of a swap and through left and right.
    const QList<TreeRecord> original = outline(QStringLiteral("A(A1(A11),A2),B(B1,B2(B21))"));
    // Keying by caption leaves order and depth out of the comparison. The captions must be
    // distinct, because insert() replaces an earlier entry.
    auto byCaption = [](const QList<TreeRecord> &records) {
        QMap<QByteArray, QList<qint32>> out;
        for (const TreeRecord &r : records)
            out.insert(r.caption, {r.image, r.selectedImage, r.value});
        return out;
    };
    for (MoveDirection d : {MoveDirection::Down, MoveDirection::Right}) {
        TreeModel m;
        m.setRecords(original);
        // Down needs a following sibling and Right a preceding one, so the first starts at A and
        // the second at B.
        const int start = d == MoveDirection::Down ? 0 : find(m, "B");
        QVERIFY(moveItem(m, start, d));
        QCOMPARE(byCaption(m.records()), byCaption(original));
    }
    TreeModel m;
    m.setRecords(original);
    QVERIFY(moveItem(m, find(m, "B2"), MoveDirection::Up));
    QVERIFY(moveItem(m, find(m, "B21"), MoveDirection::Left));
    QCOMPARE(byCaption(m.records()), byCaption(original));
}

void TestTreeModel::moveFlags()
{
    // Bold and expanded stay with the positions in a swap; re-created items
    // come back plain and collapsed, apart from the two swapped positions.
    QList<TreeRecord> records = outline(QStringLiteral("A(A1),B(B1)"));
    records[0].bold = true;   // A
    records[1].bold = true;   // A1
    records[1].expanded = true;
    records[1].check = 3;
    TreeModel m;
    m.setRecords(records);
    QSignalSpy expanded(&m, &TreeModel::expandedChanged);
    // B and B1 move in front, so A lands at position 2.
    QCOMPARE(moveItem(m, 0, MoveDirection::Down), std::optional<int>(2));
    QCOMPARE(shapeOf(m), QStringLiteral("B(B1),A(A1)"));
    QVERIFY(m.record(0).bold);     // position 0 was bold
    QVERIFY(!m.record(2).bold);    // A lost its bold with its position
    QVERIFY(m.record(0).expanded);
    QVERIFY(m.record(2).expanded);
    QVERIFY(!m.record(3).bold);    // A1 re-created
    QVERIFY(!m.record(3).expanded);
    QCOMPARE(m.record(3).check, quint8(0));
    QCOMPARE(expanded.size(), 2);

    // Right: the re-attached item is expanded, its parent keeps its state.
    QCOMPARE(moveItem(m, 2, MoveDirection::Right), std::optional<int>(2));
    // A keeps position 2, as B's subtree already ended just before it; the depths of A and A1 are
    // what change.
    QCOMPARE(shapeOf(m), QStringLiteral("B(B1,A(A1))"));
    QVERIFY(m.record(2).expanded);
    QVERIFY(!m.record(2).bold);
}

void TestTreeModel::refusal_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("text");
    QTest::newRow("up on the first child") << "A1" << int(MoveDirection::Up) << "已到本级最顶层，无法移动...";
    QTest::newRow("down on the last child") << "A2" << int(MoveDirection::Down) << "已到本级最底层，无法移动...";
    QTest::newRow("down on the last root") << "B" << int(MoveDirection::Down) << "已到本级最底层，无法移动...";
    QTest::newRow("left on a root") << "A" << int(MoveDirection::Left) << "已到本级最左边，无法移动...";
    QTest::newRow("right on a first child") << "A1" << int(MoveDirection::Right) << "已到本级最右边，无法移动...";
    // The empty name becomes position -1 in refusal(). The text depends on the direction alone, so
    // it equals that of a first child.
    QTest::newRow("no current item") << "" << int(MoveDirection::Up) << "已到本级最顶层，无法移动...";
}

void TestTreeModel::refusal()
{
    QFETCH(QString, item);
    QFETCH(int, direction);
    QFETCH(QString, text);
    TreeModel m;
    m.setRecords(outline(QStringLiteral("A(A1,A2),B")));
    const QList<TreeRecord> before = m.records();
    const int c = item.isEmpty() ? -1 : find(m, item.toUtf8().constData());
    QVERIFY(!moveItem(m, c, MoveDirection(direction)));
    QCOMPARE(m.records(), before);
    QCOMPARE(moveRefusalText(MoveDirection(direction)), text);
}

void TestTreeModel::deepTree()
{
    // A chain nested 50,000 deep loads, moves and frees without recursion.
    QList<TreeRecord> chain;
    for (int i = 1; i <= 50000; ++i) {
        TreeRecord r;
        r.caption = "x";
        r.depth = i;
        chain.append(r);
    }
    TreeModel m;
    m.setRecords(chain);
    QCOMPARE(m.count(), 50000);
    QCOMPARE(m.parentOf(49999), 49998);
    // Position 2 is the item at depth 3. It takes its 49,997 descendants one level out with it.
    QVERIFY(moveItem(m, 2, MoveDirection::Left));
    QCOMPARE(m.count(), 50000);
    m.clear();
}

// This main creates a QCoreApplication without a GUI, enough for a model but not for widgets. The
// .moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
