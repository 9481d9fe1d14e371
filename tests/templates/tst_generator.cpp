/*
 * Exercises the template generator and its neighbours: pack files, word lists, computed
 * expressions and the settings table. Tests write a small pack into a run folder of their own,
 * call the code on it and compare the text with a written-out result or with LiteralRun, a slow
 * step-by-step model of the same run. Draws come from the shared Random instance, so tests that
 * compare two runs seed it again before each one. The number and order of draws is therefore part
 * of what those comparisons check.
 */
#include "templates/expression.h"
#include "templates/generator.h"
#include "templates/settingstable.h"
#include "templates/tagscan.h"
#include "templates/tagsources.h"
#include "templates/templatepack.h"

#include "common/gbktext.h"
#include "common/random.h"
#include "gbkliteral.h"
#include "testrundir.h"

#include <QTest>

#include <functional>

using namespace wensi;
using namespace wensi::templates;
using test::g;
using test::TestRunDir;

namespace {

const Gbk kPack = g(u"样本");

// Builds one list section: "s" holds the count and the values take keys from 1, so {"x", "y"}
// gives s=2, 1=x, 2=y.
Gbk listFile(const Gbk &section, const QList<Gbk> &values)
{
    Gbk content = "[" + section + "]\r\ns=" + Gbk::number(values.size()) + "\r\n";
    for (qsizetype i = 0; i < values.size(); ++i)
        content += Gbk::number(i + 1) + "=" + values[i] + "\r\n";
    return content;
}

// A list of the current pack: folder is "and", "cause", "results" or "fen".
void putList(const TestRunDir &dir, const char *folder, const Gbk &name, const QList<Gbk> &values)
{
    // The list name serves as both file name and section name. A failing QVERIFY leaves only this
    // helper, so the calling test goes on, though it is already marked as failed.
    QVERIFY(dir.put(packFolder(kPack) + folder + "\\" + name + ".m", listFile(name, values)));
}

// Returns the text alone; tests that need the stopped flag, the working lists or the progress
// calls fill RunOptions themselves.
Gbk run(const TestRunDir &dir, const Gbk &templ, OrderMode mode = OrderMode::Free)
{
    RunOptions options;
    options.pack = kPack;
    options.mode = mode;
    return generate(dir.runDir(), templ, options).text;
}

struct RecordedLists : WorkingLists
{
    QList<QList<Gbk>> tags;
    QList<Gbk> values;
    // Taken before the values are emptied, since by the end of a run the values a step had
    // appended are gone.
    QList<QList<Gbk>> cleared; // the values as each clearing found them
    void listTags(const QList<Gbk> &t) override { tags.append(t); }
    void clearValues() override { cleared.append(values); values.clear(); }
    void appendValue(const Gbk &v) override { values.append(v); }
};

using Setup = std::function<void(const TestRunDir &)>;

// The run literally as the steps read: every replacement a search of the
// whole working text, every snapshot a copy; the reference for the
// implementation, which finds references once and skips what cannot occur.
class LiteralRun
{
public:
    // Keeps a reference to runDir, which must therefore outlive the object; the tests create and
    // run it within one expression.
    LiteralRun(const RunDir &runDir, const Gbk &pack)
        : m_runDir(runDir)
        , m_pack(pack)
    {
    }

    // w is the working text and b the text in which the block step looks for its tags. The order
    // is fixed: two passes, variable 01, a pass and block 01, then variable, pass and block for 02
    // to 25, then counter, computed, dependent and substitute steps. A tag that arrives after the
    // step for its number is therefore not expanded by that step.
    Gbk run(const Gbk &t, OrderMode mode)
    {
        Gbk w = t;
        Gbk b = t;
        pass(w, mode);
        pass(w, mode);
        // Variable 01 reads its tags and references from the untouched template t, not from w, and
        // it is the only one that replaces every place at once, in Same mode. The later variables
        // read the current text.
        variable(1, w, t, mode == OrderMode::Same);
        pass(w, mode);
        block(1, w, b);
        for (int nn = 2; nn <= 25; ++nn) {
            variable(nn, w, w, false);
            pass(w, mode);
            block(nn, w, b);
        }
        increment(w);
        computed(w);
        dependent(w);
        // substitution() hands back the text as it was before its replacements. The markers are
        // counted there, so a marker brought in by a substitute value does not raise the number of
        // removals.
        const Gbk s = substitution(w);
        for (const Gbk &marker : {g(u"@数"), Gbk("-@")}) {
            for (qsizetype i = 0, n = count(s, marker); i < n; ++i)
                w = text::replaceFirst(w, marker, {});
        }
        // This last pass comes after the marker removal, so whatever it brings in keeps its
        // markers.
        pass(w, mode);
        return w;
    }

private:
    static qsizetype count(const Gbk &s, const Gbk &t) { return text::findAll(s, t).size(); }
    static Gbk rep(const Gbk &w, const Gbk &t, const Gbk &v, bool all)
    {
        return all ? text::replaceAll(w, t, v) : text::replaceFirst(w, t, v);
    }
    // Each call is a new draw. An extra, missing or reordered call shifts the random sequence and
    // changes the later values of a seeded run.
    Gbk cause(const Gbk &name) { return listPick(m_runDir, causeFolder(m_pack), name); }
    Gbk result(const Gbk &name) { return listPick(m_runDir, resultsFolder(m_pack), name); }

    void pass(Gbk &w, OrderMode mode)
    {
        TagPassOptions o;
        o.listFolder = tagListFolder(m_pack);
        o.mode = mode;
        o.keepsUsedValues = true;
        w = tagPass(m_runDir, w, o);
    }
    // Tags are looked up in b, the text left by the previous block step, but replaced in w. A tag
    // that the variable step or pass just before brought into w is not seen in this round; it is
    // seen later only if its number is still to come.
    void block(int nn, Gbk &w, Gbk &b)
    {
        for (const Gbk &tag : findBlockTags(b, nn))
            w = text::replaceFirst(w, tag, m_dirFile(blockFolder(m_pack) + tag + ".txt"));
        b = w;
    }
    // A block file that cannot be read counts as empty text, so its tag simply disappears.
    Gbk m_dirFile(const Gbk &path) { return readCached(m_runDir.path(path)).value_or(Gbk()); }

    void variable(int nn, Gbk &w, const Gbk &s0, bool all)
    {
        // The copy is needed because the caller may pass w itself as s0, and w changes below while
        // the counts must still come from the starting text.
        const Gbk s = s0;
        const Gbk n2 = Gbk::number(nn).rightJustified(2, '0');
        const QList<Gbk> tags = findDelimited(s, "@" + n2, "-@");
        QList<Gbk> v;
        // Each occurrence of a tag gets its own draw, kept at its position for the references.
        // With all set, the first draw fills every equal tag, so the draw for a second equal tag
        // shows up nowhere in the text, yet %01%2 still follows it.
        for (const Gbk &t : tags) {
            v.append(cause(t));
            w = rep(w, t, v.back(), all);
        }
        // Without a tag the step ends before the sweep of leftovers, so references to this
        // variable stay in the text.
        if (tags.isEmpty())
            return;
        // k is the position of the tag and m the number of the list. If the first 01 tag drew 张三,
        // the reference %01%1=2-% is filled from the list %01%张三=2-%. One draw serves all places
        // of a reference, and the number of replacements comes from the snapshot, even if a value
        // brings in more references.
        for (int k = 1; k <= tags.size(); ++k) {
            for (int m = 1; m <= 25; ++m) {
                const Gbk r = result("%" + n2 + "%" + v[k - 1] + "=" + Gbk::number(m) + "-%");
                const Gbk ref = "%" + n2 + "%" + Gbk::number(k) + "=" + Gbk::number(m) + "-%";
                for (qsizetype i = 0, n = count(s, ref); i < n; ++i)
                    w = rep(w, ref, r, all);
            }
        }
        // Removes the references no turn could fill, such as k above the number of tags or m above
        // 25. The list is read from the snapshot and so also names references already filled;
        // copies of these brought in by values are removed here too.
        for (const Gbk &left : findDelimited(s, "%" + n2 + "%", "-%"))
            w = rep(w, left, {}, all);
    }
    void increment(Gbk &w)
    {
        const Gbk s = w;
        const Gbk tag = g(u"@00增-@");
        QList<Gbk> v;
        for (qsizetype k = 0, n = count(s, tag); k < n; ++k) {
            v.append(cause(tag));
            w = text::replaceFirst(w, tag, v.back());
        }
        if (v.isEmpty())
            return;
        // The counter starts from the last number drawn and runs on through all k and l; it is not
        // reset for each tag.
        Gbk c = v.back();
        for (int k = 1; k <= v.size(); ++k) {
            for (int l = 1; l <= 25; ++l) {
                // The step is drawn once for each k and l, then added for every matching
                // reference. An empty step counts as 1, so a counter at 5 without a results list
                // goes on with 6, 7, 8.
                Gbk d = result("%00%" + v[k - 1] + "=" + Gbk::number(l) + "-%");
                if (d.isEmpty())
                    d = "1";
                const Gbk ref = "%00%" + Gbk::number(k) + "=" + Gbk::number(l) + "-%";
                for (qsizetype i = 0, n = count(s, ref); i < n; ++i) {
                    c = addToCounter(c, d);
                    w = text::replaceFirst(w, ref, c);
                }
            }
        }
        for (const Gbk &left : findDelimited(s, "%00%", "-%"))
            w = text::replaceFirst(w, left, {});
    }
    // Each tag gives way to the text of its own expression. References ending in =0 receive that
    // text, those from =1 to =25 its value, and other references are removed.
    void computed(Gbk &w)
    {
        const Gbk s = w;
        const QList<Gbk> tags = findDelimited(s, g(u"@数"), "-@");
        QList<Gbk> e;
        for (const Gbk &t : tags) {
            // "@数" takes three bytes in GBK and "-@" two, so "@数2*3-@" with its 8 bytes leaves the
            // 3 bytes from offset 3, "2*3".
            e.append(t.mid(3, t.size() - 5));
            w = text::replaceFirst(w, t, e.back());
        }
        if (tags.isEmpty())
            return;
        const Gbk p = g(u"%数%");
        for (int j = 1; j <= e.size(); ++j) {
            for (qsizetype i = 0, n = count(s, p + Gbk::number(j) + "=0-%"); i < n; ++i)
                w = text::replaceFirst(w, p + Gbk::number(j) + "=0-%", e[j - 1]);
        }
        for (int k = 1; k <= e.size(); ++k) {
            for (int l = 1; l <= 25; ++l) {
                const Gbk ref = p + Gbk::number(k) + "=" + Gbk::number(l) + "-%";
                const qsizetype n = count(s, ref);
                if (n == 0)
                    continue; // evaluated only where a reference needs it
                // One evaluation serves all places of the same reference, while another l
                // evaluates the expression again. An expression that draws random numbers can
                // therefore differ between =1 and =2.
                const Gbk x = m_eval.evaluate(e[k - 1]);
                for (qsizetype i = 0; i < n; ++i)
                    w = text::replaceFirst(w, ref, x);
            }
        }
        for (const Gbk &left : findDelimited(s, p, "-%"))
            w = text::replaceFirst(w, left, {});
    }
    void dependent(Gbk &w)
    {
        const Gbk s = w;
        QList<Gbk> entries;
        // Entries follow the order of the word list, not of the text, and a word is entered once
        // for each occurrence. With the list 雨, 雪 and the text 雪，雨，雨 the entries are 雨, 雨, 雪, so
        // reference 3 belongs to 雪. The words themselves stay in the text.
        for (const Gbk &word : wordList(m_runDir, causeFolder(m_pack), g(u"@0因变-@"))) {
            for (qsizetype i = 0, n = count(s, word); i < n; ++i)
                entries.append(word);
        }
        if (entries.isEmpty())
            return;
        const Gbk p = g(u"%因变%");
        for (int i = 1; i <= entries.size(); ++i) {
            for (int j = 1; j <= 25; ++j) {
                // Drawn for each entry, so two entries of the same word can receive different
                // values from the same list.
                const Gbk f = result(p + entries[i - 1] + "=" + Gbk::number(j) + "-%");
                const Gbk ref = p + Gbk::number(i) + "=" + Gbk::number(j) + "-%";
                for (qsizetype r = 0, n = count(s, ref); r < n; ++r)
                    w = text::replaceFirst(w, ref, f);
            }
        }
        for (const Gbk &left : findDelimited(s, p, "-%"))
            w = text::replaceFirst(w, left, {});
    }
    Gbk substitution(Gbk &w)
    {
        const Gbk s = w;
        for (const Gbk &word : wordList(m_runDir, causeFolder(m_pack), g(u"@0代变-@"))) {
            const qsizetype c = count(s, word);
            // The first draw normally fills all c places, and later draws find nothing to replace.
            // They matter when the value holds the word itself: the inner loop then keeps hitting
            // the first place, and the next draw meets what is left. The draws are made in either
            // case.
            for (qsizetype i = 0; i < c; ++i) {
                const Gbk e = result(g(u"%代变%") + word + "=0-%");
                for (qsizetype r = 0; r < c; ++r)
                    w = text::replaceFirst(w, word, e);
            }
        }
        return s;
    }

    const RunDir &m_runDir;
    Gbk m_pack;
    // One evaluator serves the whole run, so a name defined by one expression is still known to
    // the next while its helper lives.
    ExpressionEvaluator m_eval;
};

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function and data row, so each starts from the same
    // random state whatever ran before it.
    void init() { Random::instance().seed(77); }

    void packFiles();
    void steps_data();
    void steps();
    void sameOrderTwoOccurrences();
    void sameOrderValueHoldingItsReference();
    void workingLists();
    void blockSteps_data();
    void blockSteps();
    void growthIsBounded();
    void matchesLiteralRun_data();
    void matchesLiteralRun();
    void referencesMatchLiteralRun_data();
    void referencesMatchLiteralRun();

    void expressions_data();
    void expressions();
    void sandboxStops_data();
    void sandboxStops();
    void randomRepeatsUnderSeed();

    void settingsTable();
    void settingsPathsStayInPack_data();
    void settingsPathsStayInPack();
};

// Only the .txt files directly in the pack folder count as templates; the one under "and" and
// pei.p are left out. Just the last suffix is cut, so 第1.5章 keeps its dot.
void TestGenerator::packFiles()
{
    TestRunDir dir;
    QVERIFY(dir.put(packFolder(kPack) + g(u"第1.5章.txt"), g(u"#甲-#")));
    QVERIFY(dir.put(packFolder(kPack) + g(u"乙.txt"), "plain"));
    QVERIFY(dir.put(packFolder(kPack) + "pei.p", "[x]"));
    QVERIFY(dir.put(packFolder(kPack) + "and\\a.txt", "not a template"));
    putList(dir, "fen", g(u"#甲-#"), {g(u"天")});
    QCOMPARE(templateNames(dir.runDir(), kPack), (QList<Gbk>{g(u"乙"), g(u"第1.5章")}));
    QCOMPARE(packNames(dir.runDir()), QList<Gbk>{kPack});
    // With 10 as the last argument the #甲-# tag is expanded from its "fen" list; with 0 it comes
    // back as written.
    QCOMPARE(loadTemplate(dir.runDir(), kPack, g(u"第1.5章"), false, 10), g(u"天"));
    QCOMPARE(loadTemplate(dir.runDir(), kPack, g(u"第1.5章"), false, 0), g(u"#甲-#"));
    QCOMPARE(loadTemplate(dir.runDir(), kPack, "missing", false, 10), Gbk());
    QVERIFY(templateNames(dir.runDir(), "..").isEmpty());
    QCOMPARE(templateText(dir.runDir(), kPack, "../x"), Gbk());
}

void TestGenerator::steps_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Gbk>("templ");
    QTest::addColumn<Gbk>("expected");

    QTest::newRow("nominal: plain text comes out unchanged")
        << Setup([](const TestRunDir &) {}) << g(u"他推开门。\r\n屋里没有人。") << g(u"他推开门。\r\n屋里没有人。");
    QTest::newRow("nominal: reference draws from the list named by the cause")
        << Setup([](const TestRunDir &d) {
               putList(d, "cause", g(u"@01人-@"), {g(u"张三")});
               putList(d, "results", g(u"%01%张三=2-%"), {g(u"剑客")});
           })
        << g(u"@01人-@是%01%1=2-%。") << g(u"张三是剑客。");
    QTest::newRow("edge: k beyond the tags and m beyond 25 are removed")
        << Setup([](const TestRunDir &d) { putList(d, "cause", g(u"@01人-@"), {g(u"张三")}); })
        << g(u"@01人-@[%01%2=1-%][%01%1=26-%]") << g(u"张三[][]");
    // There is no @02 tag, so the variable step stops before it removes leftovers.
    QTest::newRow("edge: references of a variable without tags stay")
        << Setup([](const TestRunDir &) {}) << g(u"[%02%1=1-%]") << g(u"[%02%1=1-%]");
    QTest::newRow("edge: missing cause list removes the tag and its references")
        << Setup([](const TestRunDir &) {}) << g(u"a@05x-@b%05%1=3-%c") << g(u"abc");
    QTest::newRow("nominal: a reference in several places takes the same value")
        << Setup([](const TestRunDir &d) {
               putList(d, "cause", g(u"@01人-@"), {g(u"张三")});
               putList(d, "results", g(u"%01%张三=2-%"), {g(u"剑客")});
           })
        << g(u"@01人-@：%01%1=2-%，%01%1=2-%\r\n%01%1=2-%。") << g(u"张三：剑客，剑客\r\n剑客。");
    QTest::newRow("nominal: counter 5 gives 6, 7, 8")
        << Setup([](const TestRunDir &d) { putList(d, "cause", g(u"@00增-@"), {"5"}); })
        << g(u"第@00增-@天 %00%1=1-% %00%1=1-% %00%1=1-%") << g(u"第5天 6 7 8");
    // The turn for l = 1 comes first and has no list, so it adds 1 to 10 and gives 11 in the
    // middle. The turn for l = 2 then adds 2.5 twice, giving 13.5 and 16 at the two outer places.
    QTest::newRow("nominal: counter steps by its results list, in k then l order")
        << Setup([](const TestRunDir &d) {
               putList(d, "cause", g(u"@00增-@"), {"10"});
               putList(d, "results", g(u"%00%10=2-%"), {"2.5"});
           })
        << g(u"@00增-@|%00%1=2-%|%00%1=1-%|%00%1=2-%") << g(u"10|13.5|11|16");
    QTest::newRow("choice: leftover counter references are removed")
        << Setup([](const TestRunDir &d) { putList(d, "cause", g(u"@00增-@"), {"1"}); })
        << g(u"@00增-@[%00%2=1-%][%00%1=26-%]") << g(u"1[][]");
    // Any number from 1 to 25 yields the value and 0 yields the expression itself; reference 2 has
    // no tag and is removed.
    QTest::newRow("nominal: computed 2*3, its value and its expression")
        << Setup([](const TestRunDir &) {}) << g(u"@数2*3-@=%数%1=1-%,%数%1=25-%,%数%1=0-%[%数%2=1-%]")
        << g(u"2*3=6,6,2*3[]");
    QTest::newRow("error: a rejected expression gives the empty text")
        << Setup([](const TestRunDir &) {}) << g(u"@数2*-@[%数%1=1-%]") << g(u"2*[]");
    // The result depends on the draw, so the expected column stays empty. steps() recognises this
    // row by the word "substitute" in its name, which must be kept when the row is renamed.
    QTest::newRow("nominal: substitute drawn once for three places")
        << Setup([](const TestRunDir &d) {
               putList(d, "cause", g(u"@0代变-@"), {g(u"他")});
               putList(d, "results", g(u"%代变%他=0-%"), {g(u"甲"), g(u"乙"), g(u"丙"), g(u"丁"), g(u"戊")});
           })
        << g(u"他说他想他") << Gbk();
    QTest::newRow("nominal: two dependent words draw from the same lists")
        << Setup([](const TestRunDir &d) {
               putList(d, "cause", g(u"@0因变-@"), {g(u"雨"), g(u"雪")});
               putList(d, "results", g(u"%因变%雨=1-%"), {g(u"湿")});
               putList(d, "results", g(u"%因变%雪=1-%"), {g(u"冷")});
           })
        << g(u"雪，雨，雨：%因变%1=1-%%因变%2=1-%%因变%3=1-%[%因变%4=1-%]")
        << g(u"雪，雨，雨：湿湿冷[]");
    // Two passes run before variable 01 and one after each of 01, 02 and 03, five in all. The
    // fifth brings the tag in when its step is over, and the marker removal then cuts only its
    // "-@".
    QTest::newRow("edge: a tag brought in after its step keeps all but its -@")
        << Setup([](const TestRunDir &d) {
               // Five levels: the last arrives in the pass after step 03.
               putList(d, "and", "&x-&", {"&b-&"});
               putList(d, "and", "&b-&", {"&c-&"});
               putList(d, "and", "&c-&", {"&d-&"});
               putList(d, "and", "&d-&", {"&e-&"});
               putList(d, "and", "&e-&", {g(u"@03迟-@")});
               putList(d, "cause", g(u"@03迟-@"), {g(u"不该出现")});
           })
        << Gbk("&x-&") << g(u"@03迟");
    QTest::newRow("edge: a word list written into a template loses its -@")
        << Setup([](const TestRunDir &) {}) << g(u"@0因变-@") << g(u"@0因变");
    QTest::newRow("edge: @数 left by no step is removed")
        << Setup([](const TestRunDir &d) { putList(d, "and", "&x-&", {g(u"@数1+1-@")}); })
        << Gbk("&x-&") << Gbk("1+1");
    QTest::newRow("robustness: list names that leave the pack give nothing")
        << Setup([](const TestRunDir &d) { QVERIFY(d.put("\\moban\\m\\secret.m", listFile("@01/../../secret-@", {"leak"}))); })
        << Gbk("[@01/../../secret-@]") << Gbk("[]");
}

void TestGenerator::steps()
{
    QFETCH(Setup, setup);
    QFETCH(Gbk, templ);
    QFETCH(Gbk, expected);
    TestRunDir dir;
    setup(dir);
    const Gbk out = run(dir, templ);
    if (QByteArray(QTest::currentDataTag()).contains("substitute")) {
        // One draw serves every place.
        QCOMPARE(out.size(), 10);
        // The text is five characters of two bytes each, so the first two bytes are the drawn
        // value.
        const Gbk first = out.left(2);
        QCOMPARE(out, first + g(u"说") + first + g(u"想") + first);
        return;
    }
    QCOMPARE(out, expected);
}

// Every cause value has a results list holding its own lower-case letter, so a reference shows
// which value was drawn for its tag, even one that is not visible in the text.
void TestGenerator::sameOrderTwoOccurrences()
{
    TestRunDir dir;
    putList(dir, "cause", g(u"@01人-@"), {"A", "B", "C", "D", "E", "F", "G", "H"});
    for (const char *v : {"A", "B", "C", "D", "E", "F", "G", "H"})
        putList(dir, "results", "%01%" + Gbk(v) + "=1-%", {Gbk(v).toLower()});
    for (int seed = 1; seed <= 30; ++seed) {
        Random::instance().seed(seed);
        const Gbk out = run(dir, g(u"@01人-@@01人-@|%01%1=1-%|%01%2=1-%"), OrderMode::Same);
        // Both places show the first draw; k = 1 follows it, k = 2 follows
        // the second draw, which appears nowhere.
        const QList<Gbk> parts = out.split('|');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].size(), 2);
        QCOMPARE(parts[0][0], parts[0][1]);
        QCOMPARE(parts[1], parts[0].left(1).toLower());
        QCOMPARE(parts[2].size(), 1);
    }
    Random::instance().seed(5);
    // Two free draws may coincide by chance, so only the length is checked.
    QCOMPARE(run(dir, g(u"@01人-@@01人-@"), OrderMode::Free).size(), 2);
}

void TestGenerator::sameOrderValueHoldingItsReference()
{
    // Each of the two occurrences in the snapshot replaces every place at
    // once; the copy the value brings is replaced again by the second.
    TestRunDir dir;
    putList(dir, "cause", g(u"@01a-@"), {"N"});
    putList(dir, "results", "%01%N=1-%", {"x%01%1=1-%"});
    const Gbk templ = "@01a-@[%01%1=1-%][%01%1=1-%]";
    // In Same mode both places grow to x plus the reference, then to xx plus the reference, and
    // the sweep removes what remains. In Free mode both replacements hit the first place, and the
    // sweep removes one reference in each bracket, leaving "N[xx][]".
    QCOMPARE(run(dir, templ, OrderMode::Same), Gbk("N[xx][xx]"));
    QCOMPARE(run(dir, templ, OrderMode::Free), Gbk("N[xx][]"));
    // No new seed is needed here, as each list holds a single value and every draw gives the same.
    QCOMPARE(run(dir, templ, OrderMode::Same), LiteralRun(dir.runDir(), kPack).run(templ, OrderMode::Same));
}

// Checks what a caller can follow during a run: the tags each step lists, the values collected
// before they are cleared, and progress in ten steps from 10 to 100.
void TestGenerator::workingLists()
{
    TestRunDir dir;
    putList(dir, "cause", g(u"@02甲-@"), {"x"});
    putList(dir, "cause", g(u"@00增-@"), {"3"});
    RecordedLists lists;
    RunOptions options;
    options.pack = kPack;
    options.lists = &lists;
    QList<int> progress;
    options.progress = [&](int p) { progress.append(p); };
    const RunResult r = generate(dir.runDir(), g(u"@02甲-@@02甲-@@00增-@"), options);
    QCOMPARE(r.text, Gbk("xx3"));
    QCOMPARE(progress, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    QVERIFY(lists.tags.contains(QList<Gbk>{g(u"@02甲-@"), g(u"@02甲-@")}));
    QVERIFY(lists.cleared.contains(QList<Gbk>{"x", "x"}));
    QVERIFY(lists.cleared.contains(QList<Gbk>{"3"}));
    QVERIFY(!QFile::exists(dir.path(kUsedValuesFile)));
}

void TestGenerator::blockSteps_data()
{
    QTest::addColumn<Gbk>("templ");
    QTest::addColumn<Gbk>("expected");
    QTest::newRow("nominal: whole file with line breaks, its tags expanded later")
        << g(u"[《01》门-》]") << g(u"[推开\r\n门X]");
    QTest::newRow("nominal: two equal tags both replaced") << g(u"《01》门-》《01》门-》")
                                                           << g(u"推开\r\n门X推开\r\n门X");
    // The file for 01 brings in a 03 tag, whose step is still to come. In the last row, a file for
    // 02 brings in an 01 tag, whose step is already over, so that tag stays.
    QTest::newRow("edge: a block inside a block is replaced by its own step") << g(u"《01》套-》")
                                                                              << g(u"外(内)");
    // Block steps run from 01 to 25 and their numbers have two digits, so neither 26 nor a single
    // 1 is matched.
    QTest::newRow("edge: numbers above 25 and one digit stay") << g(u"《26》门-》《1》门-》")
                                                               << g(u"《26》门-》《1》门-》");
    QTest::newRow("edge: a missing block file gives the empty text") << g(u"a《02》无-》b") << Gbk("ab");
    QTest::newRow("edge: a block tag that arrives after its step stays") << g(u"《02》晚-》")
                                                                         << g(u"《01》门-》");
}

void TestGenerator::blockSteps()
{
    QFETCH(Gbk, templ);
    QFETCH(Gbk, expected);
    TestRunDir dir;
    QVERIFY(dir.put(blockFolder(kPack) + g(u"《01》门-》.txt"), g(u"推开\r\n门&x-&")));
    QVERIFY(dir.put(blockFolder(kPack) + g(u"《01》套-》.txt"), g(u"外(《03》里-》)")));
    QVERIFY(dir.put(blockFolder(kPack) + g(u"《03》里-》.txt"), g(u"内")));
    QVERIFY(dir.put(blockFolder(kPack) + g(u"《02》晚-》.txt"), g(u"《01》门-》")));
    putList(dir, "and", "&x-&", {"X"});
    QCOMPARE(run(dir, templ), expected);
}

void TestGenerator::growthIsBounded()
{
    // Each block file holds its next block twice: 2^24 copies unbounded.
    TestRunDir dir;
    for (int nn = 1; nn <= 25; ++nn) {
        const Gbk tag = g(u"《") + Gbk::number(nn).rightJustified(2, '0') + g(u"》b-》");
        const Gbk next = g(u"《") + Gbk::number(nn + 1).rightJustified(2, '0') + g(u"》b-》");
        // The 4096 filler bytes make the doubling costly: 2^24 copies of the last file alone would
        // come to 64 GiB.
        QVERIFY(dir.put(blockFolder(kPack) + tag + ".txt", Gbk(4096, 'x') + next + next));
    }
    RunOptions options;
    options.pack = kPack;
    const RunResult r = generate(dir.runDir(), g(u"《01》b-》"), options);
    QVERIFY(r.stopped);
    QVERIFY(r.text.size() <= 9 + kMaxRunGrowth);
    // The run must not give up early either: the text has to grow past half the bound before it
    // stops.
    QVERIFY(r.text.size() > kMaxRunGrowth / 2);
}

void TestGenerator::matchesLiteralRun_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("free") << int(OrderMode::Free);
    QTest::newRow("same") << int(OrderMode::Same);
    QTest::newRow("distinct") << int(OrderMode::Distinct);
}

// The lists feed one another: &a-& and &b-& can bring each other in, values hold references and
// tags, and blocks 01 and 02 name each other. The reference run still ends because its steps are
// fixed in number, with 28 passes in all.
void TestGenerator::matchesLiteralRun()
{
    QFETCH(int, mode);
    TestRunDir dir;
    // Small lists whose values bring further tags, references and words in.
    putList(dir, "and", "&a-&", {"1", "2", g(u"@03x-@"), "&b-&", g(u"雨")});
    putList(dir, "and", "&b-&", {"%02%1=1-%", g(u"他"), "&a-&"});
    putList(dir, "cause", g(u"@01人-@"), {"A", "B", g(u"他")});
    putList(dir, "cause", g(u"@02物-@"), {"C", "&a-&"});
    putList(dir, "cause", g(u"@03x-@"), {"Q"});
    putList(dir, "cause", g(u"@00增-@"), {"1", "7"});
    putList(dir, "cause", g(u"@0因变-@"), {g(u"雨"), g(u"他")});
    putList(dir, "cause", g(u"@0代变-@"), {g(u"他"), "C"});
    for (const char *v : {"A", "B"}) {
        putList(dir, "results", "%01%" + Gbk(v) + "=1-%", {"r1" + Gbk(v), "&a-&"});
        putList(dir, "results", "%01%" + Gbk(v) + "=2-%", {"r2" + Gbk(v), "%01%1=1-%"});
    }
    putList(dir, "results", "%00%7=1-%", {"3", "x"});
    putList(dir, "results", g(u"%因变%雨=1-%"), {g(u"湿"), g(u"冷")});
    // A value that holds its own word (他们 for 他) and an empty value test the repeated replacement
    // of the substitute step.
    putList(dir, "results", g(u"%代变%他=0-%"), {g(u"她"), g(u"他们"), ""});
    putList(dir, "results", g(u"%代变%C=0-%"), {"cC", "D"});
    QVERIFY(dir.put(blockFolder(kPack) + g(u"《01》a-》.txt"), g(u"块&a-&《02》b-》")));
    QVERIFY(dir.put(blockFolder(kPack) + g(u"《02》b-》.txt"), g(u"@02物-@《01》a-》")));
    const Gbk templ = g(u"@01人-@&a-&&a-&%01%1=1-%%01%2=2-%%01%1=2-%《01》a-》@02物-@%02%1=1-%"
                        "@00增-@@00增-@%00%1=1-%%00%2=1-%%00%1=1-%@数1+2-@%数%1=1-%%数%1=0-%"
                        "雨他C%因变%1=1-%%因变%2=1-%%因变%3=1-%&b-&&b-&"
                        "|%01%1=2-%|%01%1=2-%|%数%1=1-%|%因变%1=1-%|%因变%1=1-%|%00%2=1-%");
    const auto m = OrderMode(mode);
    for (int seed = 1; seed <= 60; ++seed) {
        Random::instance().seed(seed);
        const Gbk expected = LiteralRun(dir.runDir(), kPack).run(templ, m);
        // Both runs must start from the same random state. Without this second seed the run would
        // continue the sequence LiteralRun left behind, and the texts would differ for that reason
        // alone.
        Random::instance().seed(seed);
        const Gbk actual = run(dir, templ, m);
        QCOMPARE(decode(actual), decode(expected));
    }
}

void TestGenerator::referencesMatchLiteralRun_data()
{
    // References that stay where the template has them, and the texts in
    // which a "%" elsewhere, a reference inside a leftover or a value with a
    // "%" may make or break one.
    QTest::addColumn<Gbk>("templ");
    // One tag with references to it twice, to a tag 2 and a tag 9 that do not exist, and to a list
    // 3 the pack does not have.
    QTest::newRow("nominal: references in place") << g(u"@01人-@|%01%1=1-%|%01%1=1-%|%01%2=1-%|%01%1=3-%|%01%9=1-%");
    QTest::newRow("nominal: two tags, references of both")
        << g(u"@01人-@@01人-@%01%2=1-%%01%1=2-%%01%2=2-%%01%1=1-%%01%2=1-%");
    QTest::newRow("edge: a stray % elsewhere") << g(u"@01人-@ 5% %01%1=1-% %01%1=1-%");
    QTest::newRow("edge: a reference inside a leftover") << g(u"@01人-@%01%x%01%1=1-%|%01%1=1-%");
    // If A is drawn, its second list can bring in %01%1=1-% after the turn for m = 1 is over. The
    // sweep then removes these copies, because the template names that reference twice.
    QTest::newRow("edge: a value brings a reference in") << g(u"@01人-@%01%1=2-%%01%1=1-%%01%1=1-%%01%1=2-%");
    QTest::newRow("edge: a value ending with the - of a closing pair") << g(u"@01人-@%01%2=2-%%%01%1=1-%");
    // Drawing "5%" puts a "%" directly before the first reference. The pack has no list named
    // %01%5%=1-%, so both references then become empty.
    QTest::newRow("edge: a tag's value holds a %") << g(u"@01物-@%01%1=1-%%01%1=1-%");
    QTest::newRow("nominal: counter references") << g(u"@00增-@%00%1=1-%|%00%1=1-%|%00%2=1-%|%00%1=30-%");
    QTest::newRow("nominal: computed references") << g(u"@数2*3-@%数%1=1-%|%数%1=0-%|%数%2=1-%|%数%1=1-%");
    QTest::newRow("nominal: dependent references") << g(u"雨%因变%1=1-%|%因变%2=1-%|雨|%因变%1=1-%");
}

// The lists mix plain values with empty ones, a lone "-", a trailing "%" and a whole reference, so
// the seeds reach different joins for the same template.
void TestGenerator::referencesMatchLiteralRun()
{
    QFETCH(Gbk, templ);
    TestRunDir dir;
    putList(dir, "cause", g(u"@01人-@"), {"A", "B"});
    putList(dir, "cause", g(u"@01物-@"), {"5%", "C"});
    putList(dir, "cause", g(u"@00增-@"), {"1", "7"});
    putList(dir, "cause", g(u"@0因变-@"), {g(u"雨")});
    putList(dir, "results", "%01%A=1-%", {"x", g(u"天")});
    putList(dir, "results", "%01%A=2-%", {"%01%1=1-%", "-"});
    putList(dir, "results", "%01%B=1-%", {g(u"甲"), ""});
    putList(dir, "results", "%01%B=2-%", {"-", g(u"乙%")});
    putList(dir, "results", "%01%C=1-%", {"c"});
    putList(dir, "results", "%00%7=1-%", {"3", "x"});
    putList(dir, "results", g(u"%因变%雨=1-%"), {g(u"湿"), g(u"冷")});
    for (const OrderMode mode : {OrderMode::Free, OrderMode::Same, OrderMode::Distinct}) {
        for (int seed = 1; seed <= 20; ++seed) {
            Random::instance().seed(seed);
            const Gbk expected = LiteralRun(dir.runDir(), kPack).run(templ, mode);
            Random::instance().seed(seed);
            QCOMPARE(decode(run(dir, templ, mode)), decode(expected));
        }
    }
}

void TestGenerator::expressions_data()
{
    QTest::addColumn<Gbk>("expression");
    QTest::addColumn<Gbk>("expected");
    QTest::newRow("nominal: arithmetic") << Gbk("2*3") << Gbk("6");
    QTest::newRow("nominal: floor") << Gbk("Math.floor(7/2)") << Gbk("3");
    QTest::newRow("nominal: string join with Chinese") << g(u"'第'+(1+2)+'章'") << g(u"第3章");
    QTest::newRow("nominal: decimals as ECMAScript writes them") << Gbk("0.1+0.2") << Gbk("0.30000000000000004");
    QTest::newRow("error: syntax") << Gbk("2*") << Gbk();
    QTest::newRow("error: undefined name") << Gbk("foo+1") << Gbk();
    QTest::newRow("edge: undefined gives empty") << Gbk("undefined") << Gbk();
    // In these rows a name the engine does not have and a call it refuses look alike: both must
    // give the empty text.
    QTest::newRow("robustness: no network") << Gbk("new XMLHttpRequest().open('GET','http://x')") << Gbk();
    QTest::newRow("robustness: no files") << Gbk("require('fs').readFileSync('/etc/passwd')") << Gbk();
    QTest::newRow("robustness: no console") << Gbk("console.log(1)") << Gbk();
    QTest::newRow("robustness: no print") << Gbk("print(1)") << Gbk();
    QTest::newRow("robustness: no Qt object") << Gbk("Qt.openUrlExternally('file:///')") << Gbk();
    QTest::newRow("robustness: no import") << Gbk("import('x')") << Gbk();
    QTest::newRow("robustness: no raw buffers") << Gbk("new ArrayBuffer(8).byteLength") << Gbk();
    QTest::newRow("robustness: huge repeat refused") << Gbk("'x'.repeat(1<<30).length") << Gbk();
    QTest::newRow("robustness: huge pad refused") << Gbk("''.padEnd(1e9).length") << Gbk();
    QTest::newRow("robustness: huge join refused") << Gbk("new Array(1e9).join('x').length") << Gbk();
    QTest::newRow("robustness: huge fill refused") << Gbk("new Array(1e9).fill(1).length") << Gbk();
    QTest::newRow("robustness: too deep recursion") << Gbk("(function f(){return f()})()") << Gbk();
}

void TestGenerator::expressions()
{
    QFETCH(Gbk, expression);
    QFETCH(Gbk, expected);
    // A new evaluator for each row, so names defined by one expression cannot reach the next row.
    ExpressionEvaluator evaluator;
    QCOMPARE(evaluator.evaluate(expression), expected);
    // The engine still serves the next expression.
    QCOMPARE(evaluator.evaluate("1+1"), Gbk("2"));
}

void TestGenerator::sandboxStops_data()
{
    QTest::addColumn<Gbk>("expression");
    QTest::newRow("endless loop") << Gbk("(function(){for(;;){}})()");
    QTest::newRow("string doubling") << Gbk("(function(){var s='x';for(;;)s+=s;})()");
    QTest::newRow("growing array") << Gbk("(function(){var a=[];for(;;)a.push('abcdefghij'+a.length)})()");
}

void TestGenerator::sandboxStops()
{
    QFETCH(Gbk, expression);
    ExpressionEvaluator evaluator;
    ExpressionEvaluator::Outcome outcome = ExpressionEvaluator::Outcome::Value;
    QCOMPARE(evaluator.evaluate(expression, &outcome), Gbk());
    // The text is empty for rejected expressions as well; only the outcome shows that this one was
    // cut off while running.
    QCOMPARE(outcome, ExpressionEvaluator::Outcome::Stopped);
    QCOMPARE(evaluator.evaluate("6*7"), Gbk("42"));
    // In a template, the stopped expression is evaluated once, not once per
    // reference.
    TestRunDir dir;
    // The tag turns into its expression as for any other, and both references become empty, which
    // leaves "[|]" behind it.
    QCOMPARE(run(dir, g(u"@数") + expression + g(u"-@[%数%1=1-%|%数%1=2-%]")), expression + "[|]");
}

// Two separate evaluators give the same Math.random() result after the same seed, which shows that
// scripts draw from the shared Random instance and a seeded run can be repeated.
void TestGenerator::randomRepeatsUnderSeed()
{
    ExpressionEvaluator a;
    ExpressionEvaluator b;
    Random::instance().seed(9);
    const Gbk first = a.evaluate("Math.floor(Math.random()*1000000)");
    Random::instance().seed(9);
    QCOMPARE(b.evaluate("Math.floor(Math.random()*1000000)"), first);
    QCOMPARE(a.evaluate("var r = Math.random(); r >= 0 && r < 1"), Gbk("true"));
}

void TestGenerator::settingsTable()
{
    TestRunDir dir;
    QVERIFY(dir.put(packFolder(kPack) + "pei.p",
                    g(u"[设定]\r\n数量=3\r\n1=主角\r\n2=天气\r\n主角=\\cause\\@01人-@.m\r\n天气=\\and\\&天-&.m\r\n"
                      "[文件名]\r\n主角=@01人-@\r\n天气=&天-&\r\n[备份]\r\n主角=\\bak\\人.m\r\n天气=\\bak\\天.m\r\n"
                      "[类型]\r\n主角=1\r\n天气=2\r\n")));
    // The table announces three entries but names two, so the third comes back as an empty name
    // instead of being dropped.
    QCOMPARE(settingNames(dir.runDir(), kPack), (QList<Gbk>{g(u"主角"), g(u"天气"), Gbk()}));
    const Setting s = setting(dir.runDir(), kPack, g(u"主角"));
    // The path in the table starts at the pack folder; its leading separator is dropped when the
    // two are joined.
    QCOMPARE(s.target, packFolder(kPack) + g(u"cause\\@01人-@.m"));
    QCOMPARE(s.section, g(u"@01人-@"));
    QCOMPARE(s.type, SettingType::Text);
    QCOMPARE(setting(dir.runDir(), kPack, g(u"天气")).type, SettingType::Choice);

    // Five values edited down to two: keys 3 to 5 stay, picks see two.
    QVERIFY(saveList(dir.runDir(), s.target, s.section, "a\r\nb\r\nc\r\nd\r\ne"));
    QVERIFY(saveList(dir.runDir(), s.target, s.section, "x\r\ny\r\n"));
    QCOMPARE(listValues(dir.runDir(), s.target, s.section), (QList<Gbk>{"x", "y"}));
    QVERIFY(dir.get(s.target).contains("5=e"));
    QSet<Gbk> drawn;
    // With 100 draws from two values, missing one of them is practically impossible, while drawing
    // c, d or e would show that keys beyond the count are read.
    for (int i = 0; i < 100; ++i)
        drawn.insert(listPick(dir.runDir(), causeFolder(kPack), s.section));
    QCOMPARE(drawn, (QSet<Gbk>{"x", "y"}));
    // An empty line in the middle is a value of its own, but the line break at the end adds none,
    // so three values are kept.
    QVERIFY(saveList(dir.runDir(), s.target, s.section, "a\r\n\r\nc\r\n"));
    QCOMPARE(listValues(dir.runDir(), s.target, s.section), (QList<Gbk>{"a", "", "c"}));
    QVERIFY(saveList(dir.runDir(), s.target, s.section, {}));
    QVERIFY(listValues(dir.runDir(), s.target, s.section).isEmpty());
    QVERIFY(dir.get(s.target).contains("s=0"));
    // A pack without a table.
    QVERIFY(settingNames(dir.runDir(), "none").isEmpty());
}

void TestGenerator::settingsPathsStayInPack_data()
{
    QTest::addColumn<Gbk>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("nominal: list of the pack") << Gbk("\\and\\a.m") << false;
    QTest::newRow("nominal: forward slashes") << Gbk("/bak/a.m") << false;
    QTest::newRow("robustness: parent folder") << Gbk("\\..\\..\\..\\配置.ini") << true;
    QTest::newRow("robustness: parent with slashes") << Gbk("/../other/x.m") << true;
    QTest::newRow("robustness: hidden in the middle") << Gbk("\\and\\..\\..\\x.m") << true;
    QTest::newRow("edge: empty") << Gbk() << true;
    QTest::newRow("edge: only separators") << Gbk("\\\\") << true;
}

// The same value is entered as the list path and as the backup path, so target and defaults must
// be refused or accepted together.
void TestGenerator::settingsPathsStayInPack()
{
    QFETCH(Gbk, value);
    QFETCH(bool, refused);
    TestRunDir dir;
    QVERIFY(dir.put(packFolder(kPack) + "pei.p", g(u"[设定]\r\n数量=1\r\n1=n\r\nn=") + value +
                                                    g(u"\r\n[文件名]\r\nn=s\r\n[备份]\r\nn=") + value + "\r\n"));
    // The list of another pack, which the row "/../other/x.m" points to. It is compared afterwards
    // to show that saving through a refused setting left it untouched.
    QVERIFY(dir.put("\\moban\\m\\other\\x.m", "[s]\r\ns=1\r\n1=secret\r\n"));
    const Setting s = setting(dir.runDir(), kPack, "n");
    QCOMPARE(s.target.isEmpty(), refused);
    QCOMPARE(s.defaults.isEmpty(), refused);
    if (refused) {
        QVERIFY(listValues(dir.runDir(), s.target, s.section).isEmpty());
        // A refused setting has an empty target, and saveList() must report failure for it instead
        // of writing somewhere.
        QVERIFY(!saveList(dir.runDir(), s.target, s.section, "x"));
        QCOMPARE(dir.get("\\moban\\m\\other\\x.m"), QByteArray("[s]\r\ns=1\r\n1=secret\r\n"));
    } else {
        QVERIFY(saveList(dir.runDir(), s.target, s.section, "v"));
        QVERIFY(s.target.startsWith(kPacksFolder + kPack));
    }
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
