/*
 * Checks the functions that build request addresses and read replies, by feeding them GBK byte
 * strings and comparing the results byte for byte; no server takes part. Slots ending in _data
 * fill a table, and Qt Test then runs the slot of the same base name once per row, fetching the
 * columns by name. The address rows call the builders while the table is filled, so requests()
 * only compares. The slots without a table check their function directly, and no state passes
 * between slots.
 */
#include "cloud/continuation.h"
#include "cloud/protocol.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace wensi;
using namespace wensi::cloud;

namespace {
// Ends in a slash because the builders append the script or folder name directly.
const QByteArray kBase = "http://h/wensi_user/";
}

class TestProtocol : public QObject
{
    Q_OBJECT
private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("expected");
        // 王小明 = cd f5 d0 a1 c3 f7: Q is its first four bytes.
        QTest::newRow("record") << recordQueryUrl(kBase, "\xcd\xf5\xd0\xa1\xc3\xf7", "sn")
                                << QByteArray("http://h/wensi_user/id_qu_end.php?qu=\xcd\xf5\xd0\xa1&id=\xcd\xf5\xd0\xa1\xc3\xf7_sn&lei=cc");
        // Two bytes are fewer than the four that qu takes, so the name goes in whole and nothing
        // is padded.
        QTest::newRow("short name whole") << recordQueryUrl(kBase, "ab", "sn")
                                          << QByteArray("http://h/wensi_user/id_qu_end.php?qu=ab&id=ab_sn&lei=cc");
        // The cut comes before the suffix: "alice" becomes "alic" and then "alic_xu", while id
        // keeps the whole name.
        QTest::newRow("account list") << accountListUrl(kBase, "alice", "xu")
                                      << QByteArray("http://h/wensi_user/id_qu.php?qu=alic_xu&id=alice_xu&lei=cc");
        // With no account only the suffix is left, in both qu and id; the address is still well
        // formed.
        QTest::newRow("signed out list") << accountListUrl(kBase, "", "zi")
                                         << QByteArray("http://h/wensi_user/id_qu.php?qu=_zi&id=_zi&lei=cc");
        // The series number goes into qu alone, and id carries the bare type.
        QTest::newRow("catalogue") << catalogueUrl(kBase, "mo", "2")
                                   << QByteArray("http://h/wensi_user/id_qu.php?qu=mo_2&id=mo&lei=cc_biao");
        // 他们 = cb fb c3 c7
        QTest::newRow("annotation") << annotationUrl(kBase, "\xcb\xfb\xc3\xc7")
                                    << QByteArray("http://h/wensi_user/id_qu.php?qu=ta&id=tamen&lei=cc_shi");
        QTest::newRow("field pack") << fieldPackUrl(kBase, "zi001") << QByteArray("http://h/wensi_user/cc_data_zi/quan/zi001.txt");
        QTest::newRow("swap pack") << swapPackUrl(kBase, "hu001") << QByteArray("http://h/wensi_user/cc_data_hu/quan/hu001.txt");
        // A continuation pack is a folder: "-.txt" is its index and the other files lie beside it,
        // unlike the single text file of a field or swap pack.
        QTest::newRow("index") << continuationIndexUrl(kBase, "xu001") << QByteArray("http://h/wensi_user/cc_data_xu/quan/xu001/-.txt");
        QTest::newRow("pack file") << continuationFileUrl(kBase, "xu001", "ta")
                                   << QByteArray("http://h/wensi_user/cc_data_xu/quan/xu001/ta.txt");
        // Template packs are archives and lie directly in the type's folder, without the "quan"
        // level.
        QTest::newRow("template") << templatePackUrl(kBase, "mo001") << QByteArray("http://h/wensi_user/cc_data_mo/mo001.zip");
    }
    void requests()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, expected);
        QCOMPARE(url, expected);
    }

    // Only the first byte decides. A space before the tag or a "<" further on leaves the reply as
    // data, and an empty reply is no error page either.
    void errorReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("error");
        QTest::newRow("page") << QByteArray("<html>") << true;
        QTest::newRow("bare <") << QByteArray("<") << true;
        QTest::newRow("space first") << QByteArray(" <html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("data") << QByteArray("abc<") << false;
    }
    void errorReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, error);
        QCOMPARE(isErrorReply(reply), error);
    }

    void password_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("right");
        const QByteArray secret = "\xc3\xdc\xc2\xeb" "x1"; // 密码x1
        // The digest is taken over the GBK bytes of the password and written as lower-case hex,
        // which is what the stored record must equal exactly.
        const QByteArray digest = QCryptographicHash::hash(secret, QCryptographicHash::Md5).toHex();
        QTest::newRow("right") << digest << secret << true;
        QTest::newRow("wrong") << digest << QByteArray("x1") << false;
        QTest::newRow("capital hex") << digest.toUpper() << secret << false;
        // The record is not trimmed before comparing, so a line end after the 32 digits is enough
        // to fail.
        QTest::newRow("trailing line end") << digest + "\r\n" << secret << false;
        QTest::newRow("empty password, digest of nothing")
            << QByteArray("d41d8cd98f00b204e9800998ecf8427e") << QByteArray() << true;
        // An empty record stands for no account and must not match, even though the password is
        // empty too.
        QTest::newRow("empty password, empty record") << QByteArray() << QByteArray() << false;
        QTest::newRow("error page") << QByteArray("<html>") << secret << false;
    }
    void password()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, password);
        QFETCH(bool, right);
        QCOMPARE(passwordMatches(stored, password), right);
    }

    void accountLists()
    {
        // The name is the field between the first and second "::", or up to the line end when
        // there is no second. The line without "::" and the one with an empty name add nothing. A
        // name such as "zi\.." comes through unchanged; judging names is the work of isSingleName.
        QCOMPARE(accountPackNames("1::zi001::x\r\nnothing\r\n2::zi\\..\r\n::\r\n"),
                 (QList<Gbk>{"zi001", "zi\\.."}));
        QVERIFY(accountPackNames("<html>::a::b").isEmpty());
        QVERIFY(accountPackNames("").isEmpty());
    }

    void catalogue()
    {
        // Four characters of numbering are dropped from each line. "ab" is shorter than that and
        // still gives an empty entry, so list positions keep matching the lines; the final line
        // end adds none.
        QCOMPARE(catalogueEntries("0001zi001 first\r\n0002zi002\r\nab\r\n"), (QList<Gbk>{"zi001 first", "zi002", ""}));
        QVERIFY(catalogueEntries("<!DOCTYPE").isEmpty());
        QCOMPARE(packCode("zi001 \xd7\xd6\xb6\xce"), Gbk("zi001"));
    }

    void annotations()
    {
        // 他们 = cb fb c3 c7; 他 = cb fb
        const Gbk caption = "\xcb\xfb\xc3\xc7";
        const QByteArray reply = "tamen::\xcb\xfb\xc3\xc7::one\r\nta::\xcb\xfb::other\r\ntamen::\xcb\xfb\xc3\xc7::two::x";
        // Lines one and three carry the caption and are joined with a line end; the 他 line is left
        // out. The text runs to the end of its line, so the "::" inside "two::x" survives.
        QCOMPARE(annotationFrom(reply, caption), Gbk("one\r\ntwo::x"));
        QCOMPARE(annotationFrom("<p>\xcb\xfb\xc3\xc7</p>", caption), Gbk());
    }

    void singleNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << QByteArray("xu001") << true;
        QTest::newRow("chinese") << QByteArray("\xcb\xfb") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("dot dot") << QByteArray("..") << false;
        QTest::newRow("dot") << QByteArray(".") << false;
        QTest::newRow("slash") << QByteArray("../x") << false;
        QTest::newRow("backslash") << QByteArray("a\\b") << false;
        // The length is given because the string would otherwise end at the zero byte and become
        // the acceptable name "a".
        QTest::newRow("nul") << QByteArray("a\0b", 3) << false;
        QTest::newRow("dots inside") << QByteArray("a..b") << true;
    }
    void singleNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, ok);
        QCOMPARE(isSingleName(name), ok);
    }

    void continuationCleaning_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        // 他来了 = cb fb c0 b4 c1 cb
        QTest::newRow("key lines cleaned") << QByteArray("ta::\xcb\xfb\xc0\xb4\r\nni::x\r\ntalai::\xcb\xfb\xc1\xcb")
                                           << QByteArray("ta") << QByteArray("\xcb\xfb\xc0\xb4\r\n\xcb\xfb\xc1\xcb");
        // A taken line keeps its line end when another line follows in the file, even one that is
        // not taken.
        QTest::newRow("last taken line not last of file")
            << QByteArray("ta::A1\r\nni::B") << QByteArray("ta") << QByteArray("A1\r\n");
        // Lower-case letters go one by one: "Hello wOrld 2" leaves "H", "O" and "2" with their
        // spaces.
        QTest::newRow("letters inside text go, capitals stay")
            << QByteArray("ta::Hello wOrld 2") << QByteArray("ta") << QByteArray("H O 2");
        QTest::newRow("no match") << QByteArray("ni::x") << QByteArray("ta") << QByteArray();
        QTest::newRow("a trail byte that is a letter stays")
            << QByteArray("ta::\x81\x61") << QByteArray("ta") << QByteArray("\x81\x61");
    }
    void continuationCleaning()
    {
        // The key is matched as the start of a line, which is why "ta" also takes the "talai" line
        // in the first row.
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        QCOMPARE(continuationLines(content, key), expected);
    }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
