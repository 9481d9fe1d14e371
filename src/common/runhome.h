#pragma once

#include <QString>
#include <QStringList>

namespace wensi::runhome {

// Where the program keeps its data when it starts.
//
// A program laid out beside its data tree (the build's bin/ folder, the
// folder tools/run.sh installs into) runs from its own folder. An installed
// program (/usr/bin/wensibao) is not inside a run directory: it runs from
// WENSIBAO_HOME, or ~/wensibao/ without it, and lays the bundled tree that
// is installed with it out there first.
struct Place
{
    QString root; // the run directory
    QString seed; // the bundled tree to lay out below root; empty for none
};

// programDir is the program's folder and seedDir the bundled tree installed
// with it. The program's folder is a run directory when it holds "配置.ini"
// or when no tree is installed at seedDir. An empty envHome counts as unset.
Place choose(const QString &programDir, const QString &seedDir, const QString &envHome, const QString &userHome);

// choose() for this process: the program's folder, seedFromProgram taken
// relative to it, WENSIBAO_HOME and the user's home folder.
Place ofThisProgram(const QString &seedFromProgram);

struct LayOutReport
{
    QStringList added;  // paths relative to the root, files and folders
    QStringList failed; // what could not be made; the start goes on without it
};

// Lays the seed tree out below root: every folder and file of the seed that
// is missing below root is made, root included; a path that exists, as a
// file, a folder or a link, is never written, so the author's own files and
// changes survive every start and every new version. Each file is written
// atomically, so an interrupted start leaves no half file that a later
// start would take for the author's.
LayOutReport layOut(const QString &seed, const QString &root);

// What a program does first: ofThisProgram(), laid out when installed.
// Returns the run directory; failed receives the full paths that could not
// be made.
QString prepareThisProgram(const QString &seedFromProgram, QStringList *failed);

} // namespace wensi::runhome
