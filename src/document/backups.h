#pragma once

#include "common/gbk.h"
#include "common/rundir.h"

#include <QList>

// Rotating backups: each run of the program writes every state of the text
// to numbered files in one of ten folders "\db\bei\0\" to "\db\bei\9\", the
// next folder at each start, so the copies of the last ten runs survive.
namespace wensi::document {

class Backups
{
public:
    static constexpr int kFolders = 10;

    explicit Backups(RunDir runDir);

    // Moves on to the next folder: "目录" of section "自动备份" in
    // "\db\bei\pei.ini" plus one, "9" wrapping to "0"; a missing value or one
    // that is no number from 0 to 9 counts as 0. Stores the new number,
    // makes sure its folder exists and starts the counter at 0.
    int advanceRotation();

    // How much backing up may write, from the keys "限速" (kilobytes a
    // second, 5120 when missing) and "上限" (megabytes of one run's
    // backups, 2048 when missing) of the same section; a value that is no
    // positive whole number counts as missing.
    struct Limits
    {
        qint64 bytesPerSecond;
        qint64 folderCap;
    };
    Limits limits() const;

    int folder() const { return m_folder; }
    qsizetype counter() const { return m_counter; }

    // The path of the next backup, "<folder>\<counter>.txt", and counts on:
    // a number is used up whether its file gets written or not.
    QString take();
    // Writes the text as the next backup (take, then writeFile).
    bool write(const Gbk &text);
    // Writes one backup file: beside it and renamed into place, so that the
    // copy of the run ten starts ago is replaced in one step, but never
    // synced: this happens after every change of the text, and the copy
    // before it is still there should this one be lost.
    static bool writeFile(const QString &path, const Gbk &text);
    // The same for a text in pieces, written one after the other.
    static bool writeFile(const QString &path, const QList<Gbk> &pieces);

    // "N-K" as shown after the latest backup.
    Gbk latestLabel() const;

    // The backup names of one folder (file names without ".txt").
    QList<Gbk> list(int folder) const;
    // The content of a backup; empty when it has disappeared.
    Gbk read(int folder, const Gbk &name) const;
    // Deletes the folder with all its files and creates it again empty.
    bool reset(int folder) const;

    QString folderPath(int folder) const;

private:
    RunDir m_runDir;
    int m_folder = 0;
    qsizetype m_counter = 0;
};

} // namespace wensi::document
