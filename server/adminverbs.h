#pragma once

#include <QDir>
#include <QStringList>
#include <QTextStream>

namespace wensi::server {

class Library;

// The admin verbs of wensibao-server, one per call: args are the words after
// the program's options ("account", "add", "张三"), UTF-8 from the terminal,
// stored as GBK. Relative paths are taken from base. Returns the exit
// status: 0 done, 1 failed, 2 bad usage.
int runAdminVerb(Library &library, const QStringList &args, QTextStream &out, QTextStream &err, const QDir &base);

// The verbs and their arguments, for --help.
QString adminUsage();

// Splits a line of a script into words: blanks separate them, double quotes
// keep blanks inside one word.
QStringList scriptWords(const QString &line);

} // namespace wensi::server
