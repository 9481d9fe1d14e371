/*
 * Drives the collection panel through a real workbench window, as an author would: clicks on
 * lists, keys sent to the editor, values set in fields. A fixture writes corpus files in GBK,
 * builds the panel over them and shows its page; choosing a category then loads the buffer, and
 * each typed character takes a key from the text before the caret and lists the lines holding it.
 * Tests read the outcome from the controls and from the panel's buffer. Long lists and the index
 * arrive later through the event loop, so those checks wait with QTRY macros.
 */
#include "assist/ui/corpuspanel.h"

#include "common/ui/editorops.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include "gbkliteral.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QListView>
#include <QProgressBar>
#include <QTest>
#include <QScrollBar>
#include <QTextEdit>

#include <future>

using namespace wensi;
using namespace wensi::assist;
using wensi::test::g;
using wensi::test::ScriptedDialogs;
using wensi::test::TestRunDir;
using wensi::test::TestWorkbench;

namespace {

// Member order matters: the workbench is constructed from the directory and the dialogs, so both
// stand before it, and the panel, built on the workbench, is destroyed first.
struct Page
{
    TestRunDir dir;
    ScriptedDialogs dialogs;
    TestWorkbench wb{dir.runDir(), dialogs};
    std::unique_ptr<CorpusPanel> panel;

    explicit Page(const QList<std::pair<Gbk, Gbk>> &files = {})
    {
        // The files must be on disk before the panel starts, since tests read the category list as
        // soon as the fixture is built. A path is relative and in GBK: 山水\a.txt lands in
        // \db\caiji\山水\a.txt.
        for (const auto &[path, content] : files)
            dir.put(QByteArrayLiteral("\\db\\caiji\\") + path, content);
        panel = std::make_unique<CorpusPanel>(wb);
        panel->startUp();
        wb.window().show();
        // Typing is followed on page 4; without this step the keystrokes of the tests would list
        // nothing.
        wb.showPage(4);
    }
    QListWidget *categories() { return wb.control<QListWidget>(QStringLiteral("采集目录列表框")); }
    QListWidget *files() { return wb.control<QListWidget>(QStringLiteral("临时采集文件列表框")); }
    QListView *results() { return wb.control<QListView>(QStringLiteral("监控采集框")); }
    QProgressBar *indexBar() { return wb.control<QProgressBar>(QStringLiteral("采集索引进度条")); }
    // Counts the rows listed so far, which for a long result is fewer than the lines that match.
    int rows() { return results()->model()->rowCount(); }
    QTextEdit *preview() { return wb.control<QTextEdit>(QStringLiteral("监控采集预览框")); }
    QLabel *keyLabel() { return wb.control<QLabel>(QStringLiteral("采集内容标签")); }
    QComboBox *keyLength() { return wb.control<QComboBox>(QStringLiteral("取字框")); }
    QLineEdit *spacing() { return wb.control<QLineEdit>(QStringLiteral("采集间距框")); }
    // Joins the rows with line feeds, in the form lines() gives for the expected side. An empty
    // list and a single empty row both come out as an empty string, so tests that care about the
    // number check rows() too.
    QString resultText()
    {
        QStringList texts;
        for (int row = 0; row < rows(); ++row)
            texts.append(results()->model()->index(row, 0).data().toString());
        return texts.join(u'\n');
    }

    // Item views take mouse events on their viewport, and visualItemRect gives viewport
    // coordinates, so the click is sent there and not to the list itself.
    static void click(QListWidget *list, int row)
    {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void type(const QString &text)
    {
        // One press and release for each UTF-16 unit, delivered at once, so the panel has handled
        // every character when type() returns. A character outside the BMP would be split into two
        // events.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, wb.editor(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
};

QString lines(const QStringList &list)
{
    return list.join(u'\n');
}

// Lets a test write its expected rows as u"" literals in braces: {u"天空", u"地"} becomes 天空 and 地
// with a line feed between them.
QString lines(std::initializer_list<const char16_t *> list)
{
    QStringList texts;
    for (const char16_t *line : list)
        texts.append(QString::fromUtf16(line));
    return lines(texts);
}

QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Each test builds its own Page, so neither files, buffer nor editor text carry over from one to
// the next.
class TestCorpusPanel : public QObject
{
    Q_OBJECT
private slots:
    void startsWithItsControls();
    void firstCategoryIsHighlightedButNotLoaded();
    void typingListsMatchingLines_data();
    void typingListsMatchingLines();
    void onlyWhileThePageShows();
    void sameCategoryTwiceAndAFileByHand();
    void clickedLineIsPreviewed();
    void spacing_data();
    void spacing();
    void opensTheCollectionRoot();
    void rowsKeepTheirSizeFromKeyToKey();
    void longListFillsAsTheAuthorScrolls();
    void nextKeystrokeCancelsTheFill();
    void theMonitorTakesOver();
    void scanAnswersWhileTheIndexBuilds();
};

void TestCorpusPanel::startsWithItsControls()
{
    Page p({{g(u"山水\\a.txt"), g(u"天空")}, {g(u"人物\\b.txt"), g(u"人")}});
    QCOMPARE(p.categories()->count(), 2);
    // 人物 comes first although 山水 was written first: the list does not follow the order in which
    // the files were made.
    QCOMPARE(p.categories()->item(0)->text(), QStringLiteral("人物"));
    QCOMPARE(p.keyLength()->count(), 20);
    QCOMPARE(p.keyLength()->currentText(), QStringLiteral("1"));
    QCOMPARE(p.keyLength()->itemText(19), QStringLiteral("20"));
    QCOMPARE(p.spacing()->text(), QStringLiteral("5"));
    QCOMPARE(p.keyLabel()->text(), QString());
    QVERIFY(p.resultText().startsWith(QStringLiteral("#使用采集注意\n\n#使用前应该先选择类目")));
    QVERIFY(p.resultText().endsWith(QStringLiteral("#若电脑卡顿，请参考上行说明，即可解决问题")));
    QCOMPARE(p.wb.control<QLabel>(QStringLiteral("采集内容标签1"))->text(),
             QStringLiteral("用户可以自行放置txt格式文档在软件目录\\db\\caiji\\下的分类目录中，注意大小，太大会导致卡顿"));
    QCOMPARE(p.wb.control<QPushButton>(QStringLiteral("打开素材文件夹按钮"))->text(), QStringLiteral("打开素材文件夹"));
    QCOMPARE(p.files()->count(), 0);
}

void TestCorpusPanel::firstCategoryIsHighlightedButNotLoaded()
{
    Page p({{g(u"山水\\a.txt"), g(u"天空\r\n天")}});
    QCOMPARE(p.categories()->currentRow(), 0);
    QCOMPARE(p.panel->corpus().buffer(), Gbk());
    QCOMPARE(p.files()->count(), 0);
    p.type(QStringLiteral("天"));
    QCOMPARE(p.keyLabel()->text(), QStringLiteral("天"));
    // The usage notes are gone as well: the lookup did run, over an empty buffer, and replaced
    // them with no rows.
    QCOMPARE(p.resultText(), QString());
    // Choosing it (a click on the highlighted entry) loads it.
    Page::click(p.categories(), 0);
    // Each file goes into the buffer behind a line end of its own, so the buffer begins with one
    // and the last line of one file never runs into the next.
    QCOMPARE(p.panel->corpus().buffer(), g(u"\r\n天空\r\n天"));
    QCOMPARE(p.files()->count(), 1);
}

void TestCorpusPanel::typingListsMatchingLines_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("listed");
    // The last two of five characters make the key. The lines 天 and 空 hold half of it each and are
    // left out, while 天空一 appears twice because both files have it.
    QTest::newRow("two characters: 天空 and not 天 alone")
        << s(u"2") << s(u"今天的天空") << s(u"天空") << lines({u"天空一", u"海天空", u"天空一"});
    // With a key of one character the line 空 joins the list, between the lines that stand around
    // it in the file.
    QTest::newRow("one character") << s(u"1") << s(u"空") << s(u"空") << lines({u"天空一", u"空", u"海天空", u"天空一"});
    QTest::newRow("more than typed: the whole preceding text")
        << s(u"20") << s(u"天空") << s(u"天空") << lines({u"天空一", u"海天空", u"天空一"});
}

void TestCorpusPanel::typingListsMatchingLines()
{
    QFETCH(QString, length);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, listed);
    Page p({{g(u"山水\\a.txt"), g(u"天空一\r\n天\r\n空\r\n海天空")}, {g(u"山水\\b.txt"), g(u"天空一")}});
    Page::click(p.categories(), 0);
    // The length is set before typing, so that each keystroke already takes a key of that size.
    p.keyLength()->setCurrentText(length);
    p.type(typed);
    QCOMPARE(p.keyLabel()->text(), key);
    QCOMPARE(p.resultText(), listed);
    // The lookup reads the text before the caret without moving it.
    QCOMPARE(p.wb.editor()->textCursor().position(), typed.size());
    QVERIFY(!p.wb.editor()->textCursor().hasSelection());
}

// Three states in turn: another page shown, the right page with its frame hidden, and the page
// shown again. The first two must leave label and list untouched.
void TestCorpusPanel::onlyWhileThePageShows()
{
    Page p({{g(u"山水\\a.txt"), g(u"天空")}});
    Page::click(p.categories(), 0);
    p.wb.showPage(3);
    p.type(QStringLiteral("天"));
    QCOMPARE(p.keyLabel()->text(), QString());
    QVERIFY(p.resultText().startsWith(QStringLiteral("#使用采集注意")));
    p.wb.showPage(4);
    // Page 4 is still the chosen one here; hiding the frame alone must be enough to stop the
    // lookup.
    p.wb.frame(QStringLiteral("第二辅助外形框"))->hide();
    p.type(QStringLiteral("天"));
    QCOMPARE(p.keyLabel()->text(), QString());
    p.wb.showPage(4);
    p.type(QStringLiteral("天"));
    // The editor now holds 天天天, including what was typed while the page was away, but the key
    // length is 1 and the key is the last character. The category loaded before the switch is
    // still there.
    QCOMPARE(p.resultText(), QStringLiteral("天空"));
}

void TestCorpusPanel::sameCategoryTwiceAndAFileByHand()
{
    Page p({{g(u"山水\\a.txt"), g(u"天空")}, {g(u"山水\\b.txt"), g(u"地")}, {g(u"人物\\c.txt"), g(u"人")}});
    // 人物 is highlighted; the keyboard chooses the next one.
    p.categories()->setFocus();
    QTest::keyClick(p.categories(), Qt::Key_Down);
    // Choosing by keyboard loads just as a click does, with the files of the category one after
    // the other.
    QCOMPARE(p.panel->corpus().buffer(), g(u"\r\n天空\r\n地"));
    Page::click(p.categories(), 0);
    QCOMPARE(p.panel->corpus().buffer(), g(u"\r\n人"));
    Page::click(p.categories(), 1);
    // Choosing a category replaces the buffer, so a second click gives the same content and not a
    // doubled one. A click on a file, below, appends instead.
    Page::click(p.categories(), 1);
    QCOMPARE(p.panel->corpus().buffer(), g(u"\r\n天空\r\n地"));
    QCOMPARE(p.files()->count(), 2);
    Page::click(p.files(), 0);
    QCOMPARE(p.panel->corpus().buffer(), g(u"\r\n天空\r\n地\r\n天空"));
    // Clicking the chosen file again appends it once more.
    Page::click(p.files(), 0);
    QCOMPARE(p.panel->corpus().buffer(), g(u"\r\n天空\r\n地\r\n天空\r\n天空"));
    p.type(QStringLiteral("空"));
    // One 天空 comes from loading the category and two from the clicks on the file; equal lines are
    // not merged.
    QCOMPARE(p.resultText(), lines({u"天空", u"天空", u"天空"}));
}

void TestCorpusPanel::clickedLineIsPreviewed()
{
    Page p({{g(u"山水\\a.txt"), g(u"天一\r\n天二\r\n天三")}});
    Page::click(p.categories(), 0);
    p.type(QStringLiteral("天"));
    QListView *box = p.results();
    const QRect line = box->visualRect(box->model()->index(1, 0));
    // Both clicks hit the same point of the second row, so the button is the one difference
    // between an empty preview and 天二.
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, line.center());
    QCOMPARE(p.preview()->toPlainText(), QString());
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, line.center());
    QCOMPARE(p.preview()->toPlainText(), QStringLiteral("天二"));
}

void TestCorpusPanel::spacing_data()
{
    QTest::addColumn<QString>("text");
    // The expected direction of the text in its row: 1 up, 0 unmoved, -1 down. How far it moves is
    // not checked.
    QTest::addColumn<int>("sign");
    QTest::newRow("5 raises") << s(u"5") << 1;
    QTest::newRow("0 removes the spacing") << s(u"0") << 0;
    QTest::newRow("no number counts 0") << s(u"x") << 0;
    QTest::newRow("negative lowers") << s(u"-3") << -1;
}

namespace {

// The gaps above and below the ink of the first row of the box.
std::pair<int, int> inkGaps(QListView *box)
{
    const QRect row = box->visualRect(box->model()->index(0, 0));
    const QImage image = box->viewport()->grab().toImage();
    // Taken at the right end of the row, which short text does not reach. A row filled to its edge
    // could give the colour of a letter instead.
    const QRgb background = image.pixel(row.right() - 1, row.top());
    // With no ink found, the upper gap of a first row at the top of the box comes out as -1, which
    // the caller's check for gaps of at least 0 catches.
    int top = -1;
    int bottom = -1;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x < row.right(); ++x) {
            if (image.pixel(x, y) != background) {
                if (top < 0)
                    top = y;
                // Overwritten on each inked line, so the lowest one remains; one pixel is enough
                // to count a line. Ink from 4 to 15 in a row from 0 to 19 gives the gaps 4 and 4.
                bottom = y;
                break;
            }
        }
    }
    return {top - row.top(), row.bottom() - bottom};
}

} // namespace

// The spacing widens the rows; a positive value raises the text in its row
// (the gap below it grows), a negative one lowers it.
void TestCorpusPanel::spacing()
{
    QFETCH(QString, text);
    QFETCH(int, sign);
    Page p({{g(u"山水\\a.txt"), "Hx1\r\nHx2"}});
    Page::click(p.categories(), 0);
    p.keyLength()->setCurrentText(QStringLiteral("1"));
    p.type(QStringLiteral("x"));
    QCOMPARE(p.rows(), 2);
    // The reference is measured in the same box with spacing 0, so the font and its own margins
    // drop out of the comparison. The field starts at 5, and a new value must reach the listed
    // rows without another keystroke.
    p.spacing()->setText(QStringLiteral("0"));
    const int plainHeight = p.results()->visualRect(p.results()->model()->index(0, 0)).height();
    const auto [plainTop, plainBottom] = inkGaps(p.results());
    QVERIFY(plainTop >= 0 && plainBottom >= 0);
    p.spacing()->setText(text);
    const int height = p.results()->visualRect(p.results()->model()->index(0, 0)).height();
    const auto [top, bottom] = inkGaps(p.results());
    if (sign == 0) {
        QCOMPARE(height, plainHeight);
        QCOMPARE(top, plainTop);
    } else {
        QVERIFY(height > plainHeight);
        // Comparing two truth values covers both directions: for 5 the lower gap must grow and the
        // upper must not, for -3 the other way round.
        QCOMPARE(top - plainTop > 0, sign < 0);
        QCOMPARE(bottom - plainBottom > 0, sign > 0);
    }
}

void TestCorpusPanel::rowsKeepTheirSizeFromKeyToKey()
{
    // The first line found for 天 is far wider than the box, the first for
    // 地 short and of other characters: the rows, and so the scroll bars,
    // stay as they were.
    const Gbk wide = g(u"天") + QByteArray(400, 'W') + "\r\n";
    // Both keys must find the same number of lines for the vertical scroll range to be comparable:
    // one line of their own and the 30 shared ones make 31 for each.
    Gbk text = wide + g(u"地a\r\n");
    for (int i = 0; i < 30; ++i)
        text += g(u"天地") + QByteArray::number(i) + "\r\n";
    Page p({{g(u"大\\a.txt"), text}});
    Page::click(p.categories(), 0);
    QListView *list = p.results();
    // The viewport width is part of the shape because a scroll bar that appears or goes changes
    // it.
    const auto shape = [&] {
        const QRect first = list->visualRect(list->model()->index(0, 0));
        return QList<int>{first.width(), first.height(), list->horizontalScrollBar()->maximum(),
                          list->verticalScrollBar()->maximum(), list->viewport()->width()};
    };
    p.type(QStringLiteral("天"));
    QCOMPARE(p.rows(), 31);
    const QList<int> afterWide = shape();
    // The row is as wide as the box, not as the 400 letters in it, and so there is nothing to
    // scroll sideways.
    QCOMPARE(afterWide.at(0), list->viewport()->width());
    QCOMPARE(afterWide.at(2), 0);
    p.type(QStringLiteral("地"));
    QCOMPARE(p.rows(), 31);
    QCOMPARE(shape(), afterWide);
}

void TestCorpusPanel::opensTheCollectionRoot()
{
    Page p;
    QTest::mouseClick(p.wb.control<QPushButton>(QStringLiteral("打开素材文件夹按钮")), Qt::LeftButton);
    // Comparing the whole list also checks that the folder was opened exactly once. It works with
    // no corpus file put there.
    QCOMPARE(p.dialogs.openedFolders, QStringList{p.dir.root() + QStringLiteral("/db/caiji")});
}

void TestCorpusPanel::longListFillsAsTheAuthorScrolls()
{
    Gbk text;
    QStringList expected;
    // The number makes each line different, so a row that is lost, doubled or out of order shows
    // in the final comparison.
    for (int i = 0; i < 3000; ++i) {
        text += g(u"天") + QByteArray::number(i) + "\r\n";
        expected.append(QStringLiteral("天") + QString::number(i));
    }
    Page p({{g(u"大\\a.txt"), text}});
    Page::click(p.categories(), 0);
    p.type(QStringLiteral("天"));
    // The first screenful is there at once; a few screens more follow, and
    // the rest waits for the author to scroll down to it.
    QCOMPARE(p.rows(), int(CorpusPanel::kFirstScreen));
    QTRY_VERIFY(!p.panel->isFilling());
    QVERIFY(p.panel->hasMore());
    const int filled = p.rows();
    QVERIFY(filled >= int(CorpusPanel::kFirstScreen));
    QVERIFY(filled < 1000);
    // Events alone list nothing more.
    QTest::qWait(20);
    QCOMPARE(p.rows(), filled);
    QScrollBar *bar = p.results()->verticalScrollBar();
    // The limit on steps turns a list that never completes into a failed comparison below instead
    // of an endless loop.
    for (int step = 0; step < 1000 && p.panel->hasMore(); ++step) {
        // The maximum grows with the rows each fill adds, so it is read anew in each step.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(!p.panel->isFilling());
    }
    // Every line, in the buffer's order, once.
    QCOMPARE(p.resultText(), lines(expected));
    QCOMPARE(p.rows(), 3000);
}

// 3000 lines match the first key and a single one the second, so a row left over from the first
// list cannot be missed.
void TestCorpusPanel::nextKeystrokeCancelsTheFill()
{
    Gbk text;
    for (int i = 0; i < 3000; ++i)
        text += g(u"天一\r\n");
    text += g(u"地\r\n");
    Page p({{g(u"大\\a.txt"), text}});
    Page::click(p.categories(), 0);
    p.type(QStringLiteral("天"));
    QVERIFY(p.panel->hasMore());
    p.type(QStringLiteral("地"));
    QVERIFY(!p.panel->hasMore());
    // Gives pending events a turn: a fill of the old list still waiting there would add its 天一
    // rows now.
    QTest::qWait(0);
    QCOMPARE(p.resultText(), QStringLiteral("地"));
}

// Once the typing monitor hands the text over, the page no longer follows
// the document by itself, so that each change is looked up once.
void TestCorpusPanel::theMonitorTakesOver()
{
    Page p({{g(u"山水\\a.txt"), g(u"天一\r\n空二")}});
    Page::click(p.categories(), 0);
    auto *follower = p.wb.service<CollectionFollower>();
    // The service and the panel must be one object. The cast compares them as pointers to the same
    // base, which may lie at another address than the panel itself.
    QCOMPARE(follower, static_cast<CollectionFollower *>(p.panel.get()));
    p.type(QStringLiteral("天"));
    QCOMPARE(p.resultText(), QStringLiteral("天一"));
    follower->followTyping(g(u"天"));
    QCOMPARE(p.resultText(), QStringLiteral("天一"));
    // The editor now holds 天空, yet the label stays at 天: after the first followTyping the panel no
    // longer reacts to the document.
    p.type(QStringLiteral("空"));
    QCOMPARE(p.keyLabel()->text(), QStringLiteral("天"));
    // The text handed over is in GBK, and the key is cut from it as from the editor's text: the
    // last character of 天空 with length 1.
    follower->followTyping(g(u"天空"));
    QCOMPARE(p.keyLabel()->text(), QStringLiteral("空"));
    QCOMPARE(p.resultText(), QStringLiteral("空二"));
}

// The index is built on a thread of its own; meanwhile the lookup scans,
// and the lines are the same either way. A file appended by hand makes the
// index of the new buffer.
void TestCorpusPanel::scanAnswersWhileTheIndexBuilds()
{
    // 蛋担 is B5 B0 B5 A3 in GBK and 暗 is B0 B5, so the bytes of 暗 also occur across the border of
    // those two characters. Neither scan nor index may list that line for 暗.
    Page p({{g(u"山水\\a.txt"), g(u"天空一\r\n蛋担\r\n暗处\r\n海天空")}, {g(u"山水\\b.txt"), g(u"天空二")}});
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // Must be set before the click below, which starts the build. The gate is a shared future
    // because the builder runs again for the second buffer and then finds it already open.
    p.panel->setIndexBuilder([gate](const Gbk &text, const std::atomic<bool> &cancel, std::atomic<int> &progress) {
        progress = 300;
        // Waits in slices of a millisecond so that a cancel is noticed while the gate is still
        // shut; a cancelled build gives a null pointer in place of an index.
        while (gate.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            if (cancel)
                return std::shared_ptr<const CorpusIndex>();
        }
        return CorpusIndex::build(text, &cancel, &progress);
    });
    Page::click(p.categories(), 0);
    QVERIFY(p.panel->isIndexing());
    QTRY_COMPARE(p.indexBar()->value(), 300);
    QVERIFY(p.indexBar()->isVisible());
    p.keyLength()->setCurrentText(QStringLiteral("1"));
    p.type(QStringLiteral("暗"));
    // Makes sure that the rows compared next come from the scan.
    QVERIFY(!p.panel->hasIndex());
    QCOMPARE(p.resultText(), QStringLiteral("暗处"));
    p.type(QStringLiteral("空"));
    const QString scanned = p.resultText();
    QCOMPARE(scanned, lines({u"天空一", u"海天空", u"天空二"}));

    release.set_value();
    QTRY_VERIFY(p.panel->hasIndex());
    QVERIFY(!p.panel->isIndexing());
    QVERIFY(!p.indexBar()->isVisible());
    // The same keys are typed again because a lookup follows a keystroke; this time the index is
    // there to answer.
    p.type(QStringLiteral("空"));
    QCOMPARE(p.resultText(), scanned);
    p.type(QStringLiteral("暗"));
    QCOMPARE(p.resultText(), QStringLiteral("暗处"));

    // The listed rows stay while the buffer grows by a file.
    Page::click(p.files(), 1);
    QCOMPARE(p.resultText(), QStringLiteral("暗处"));
    QTRY_VERIFY(p.panel->hasIndex());
    p.type(QStringLiteral("空"));
    // The second file was loaded with the category and then appended by the click, so its line is
    // listed twice, the new one last.
    QCOMPARE(p.resultText(), lines({u"天空一", u"海天空", u"天空二", u"天空二"}));
}

// The widgets need the QApplication this main creates. The moc output is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCorpusPanel)
#include "tst_corpuspanel.moc"
