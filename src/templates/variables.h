#pragma once

#include "common/gbk.h"
#include "common/rundir.h"
#include "replaceinorder.h"

#include <QList>

#include <memory>

// The variable steps of a generation run: numbered variables with their
// references, the counter, the computed expressions, the dependent words and
// the substitution words, and the closing clean-up. Each step finds its tags
// in a snapshot of the working text and replaces, one after another, the
// first occurrence still present in the working text.
namespace wensi::templates {

class RunFiles;

// Where a run shows what its current step found and drew: the hidden
// working lists 执行变量列表框 (tags) and 执行因果变量列表框 (values).
class WorkingLists
{
public:
    virtual ~WorkingLists() = default;
    virtual void listTags(const QList<Gbk> &tags) = 0;
    virtual void clearValues() = 0;
    virtual void appendValue(const Gbk &value) = 0;
};

// Every stretch of text that begins with open and ends with the first close
// after it, from left to right without overlap, on whole characters; an
// opener with no closer after it opens nothing. Line breaks may lie inside.
QList<Gbk> findDelimited(const Gbk &text, const Gbk &open, const Gbk &close);

// Occurrences of needle in text, from left to right without overlap, on
// whole characters.
qsizetype occurrences(const Gbk &text, const Gbk &needle);

// The words of a word list of the cause folder ("@0因变-@", "@0代变-@"):
// keys 1 to s in order, empty words skipped.
QList<Gbk> wordList(const RunDir &runDir, const Gbk &causeFolder, const Gbk &list);
QList<Gbk> wordList(RunFiles &files, const Gbk &causeFolder, const Gbk &list);

// c plus step as the counter does it: texts that are not numbers count as
// 0, a whole result is written without a decimal point.
Gbk addToCounter(const Gbk &c, const Gbk &step);

inline const Gbk kIncrementTag = QByteArrayLiteral("@00\xd4\xf6-@");         // @00增-@
inline const Gbk kDependentList = QByteArrayLiteral("@0\xd2\xf2\xb1\xe4-@");  // @0因变-@
inline const Gbk kSubstituteList = QByteArrayLiteral("@0\xb4\xfa\xb1\xe4-@"); // @0代变-@
inline const Gbk kComputedOpen = QByteArrayLiteral("@\xca\xfd");             // @数

class VariableSteps
{
public:
    // files: those of the run; pack: the current pack; maxSize: the longest
    // working text a step may make (a replacement beyond it is not made).
    VariableSteps(RunFiles &files, const Gbk &pack, WorkingLists *lists, qsizetype maxSize);
    ~VariableSteps();

    // Variable step NN (1..25). snapshot is the text the tags are found in
    // (the template itself for step 01); all: every occurrence (同序, step
    // 01 only).
    void variable(int nn, Gbk &w, const Gbk &snapshot, bool all);
    void increment(Gbk &w);
    void computed(Gbk &w);
    void dependent(Gbk &w);
    // Returns its snapshot, which the closing clean-up reads.
    Gbk substitution(Gbk &w);
    static void closingCleanUp(Gbk &w, const Gbk &snapshot);

    // Whether a replacement was left out because the text would have grown
    // beyond maxSize.
    bool stopped() const { return m_stopped; }

private:
    Gbk pick(const Gbk &folder, const Gbk &name) const;
    void replace(Gbk &w, const Gbk &needle, const Gbk &value, bool all = false);
    // Makes the replacements one after another, in one pass where that
    // gives the same text.
    void replaceInOrder(Gbk &w, const Gbk &open, const QList<FirstReplacement> &replacements);
    // Every occurrence of each needle at once (同序), one needle after
    // another; in one pass where that gives the same text.
    void replaceEvery(Gbk &w, const Gbk &open, const QList<FirstReplacement> &replacements);
    void listTags(const QList<Gbk> &tags) const;
    void clearValues() const;
    void appendValue(const Gbk &value) const;

    RunFiles &m_files;
    const Gbk m_cause;
    const Gbk m_results;
    WorkingLists *m_lists;
    const qsizetype m_maxSize;
    bool m_stopped = false;
};

} // namespace wensi::templates
