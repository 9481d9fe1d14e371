// The services the workbench hands out between subsystems.
#include "common/ui/seams/importbox.h"
#include "common/ui/seams/searchboxes.h"
#include "scripteddialogs.h"
#include "testrundir.h"
#include "testworkbench.h"

#include <QTest>

#include <memory>

using namespace wensi;

namespace {

// One provider offering two services, as a panel may.
class Boxes : public QObject, public SearchBoxes, public ImportBox
{
public:
    // The two interfaces answer with different words, so a test can tell which of them a lookup
    // returned.
    Gbk searchText() const override { return "search"; }
    void setSearchText(const Gbk &) override {}
    Gbk text() const override { return "import"; }
    void setText(const Gbk &) override {}
    void importFields() override {}
};

// The order of the members matters: the workbench is built from the two before it, so they must be
// declared first. They also outlive it, as members are destroyed in reverse order.
struct Bench
{
    test::TestRunDir dir;
    test::ScriptedDialogs dialogs;
    test::TestWorkbench workbench{dir.runDir(), dialogs};
};

} // namespace

class TestServices : public QObject
{
    Q_OBJECT
private slots:
    void offeredWithdrawnAndReplaced();
    void destroyedProviderIsGone();
};

void TestServices::offeredWithdrawnAndReplaced()
{
    Bench b;
    QCOMPARE(b.workbench.service<SearchBoxes>(), nullptr);
    Boxes first;
    b.workbench.provide<SearchBoxes>(&first);
    // The cast selects the SearchBoxes part of the object, which is what the lookup returns, and
    // gives both sides the same pointer type.
    QCOMPARE(b.workbench.service<SearchBoxes>(), static_cast<SearchBoxes *>(&first));
    // Each interface is its own service, even from the same object.
    QCOMPARE(b.workbench.service<ImportBox>(), nullptr);
    b.workbench.provide<ImportBox>(&first);
    QCOMPARE(b.workbench.service<ImportBox>()->text(), QByteArray("import"));
    QCOMPARE(b.workbench.service<SearchBoxes>()->searchText(), QByteArray("search"));

    Boxes second;
    b.workbench.provide<SearchBoxes>(&second);
    // A second provider replaces the first without a withdrawal in between.
    QCOMPARE(b.workbench.service<SearchBoxes>(), static_cast<SearchBoxes *>(&second));
    // Withdrawing leaves the service empty and does not bring the first provider back. ImportBox,
    // still offered by that provider, is unaffected.
    b.workbench.provide<SearchBoxes>(nullptr);
    QCOMPARE(b.workbench.service<SearchBoxes>(), nullptr);
    QCOMPARE(b.workbench.service<ImportBox>(), static_cast<ImportBox *>(&first));
}

void TestServices::destroyedProviderIsGone()
{
    Bench b;
    auto boxes = std::make_unique<Boxes>();
    b.workbench.provide<SearchBoxes>(boxes.get());
    QVERIFY(b.workbench.service<SearchBoxes>());
    // Nothing is withdrawn beforehand, so the workbench itself has to notice that the provider is
    // gone and must not return a dangling pointer.
    boxes.reset();
    QCOMPARE(b.workbench.service<SearchBoxes>(), nullptr);
}

QTEST_MAIN(TestServices)
#include "tst_workbench.moc"
