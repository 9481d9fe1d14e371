#pragma once

#include "common/files.h"
#include "common/gbk.h"
#include "common/lineends.h"
#include "common/rundir.h"
#include "common/textencoding.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The document being written: where a save goes, what the window title and
// the name label show, and the reading and writing of chapter files.
namespace wensi::document {

enum class SaveMode { File, Works };

struct State
{
    QString path;      // file-system path a save writes in file mode
    QString name;      // file name a save writes in works mode
    SaveMode mode = SaveMode::File;
    bool changedSinceLoad = false;
    // The line end a save writes after each paragraph: the most frequent one
    // of the loaded file, "\r\n" for a new document.
    lineends::Style lineEnd = lineends::Style::CrLf;
    // The encoding the file came in (GBK for a new document); a save writes
    // the text back in it, with its byte-order mark or none.
    encoding::Encoding encoding;
    // The file the text was last loaded from or written to. A Save to any
    // other file that holds a different text first keeps that text (see
    // keepEarlierText).
    QString ownFile;
    // Works mode, a chapter opened from a work: the file it was loaded from
    // and the work's name. A Save writes the chapter back there, whichever
    // work is activated since. Empty for a new text, which a Save writes
    // into the activated work's folder under the name.
    QString chapterFile;
    Gbk chapterWork;
};

// The temporary text file every start and every New in file mode write to.
QString temporaryTextPath(const RunDir &runDir);
State initialState(const RunDir &runDir);

// Window titles: the form's own, after New, and after a load or a save
// (" 澄川文思宝_专业版： " followed by what was loaded or saved).
QString formTitle();
QString titleAfterNew();
QString titleAfterLoadOrSave(const QString &shown);

// The file name of a path: what follows the last "/" or "\".
QString fileName(const QString &path);

// The name label: the file name without its last four bytes (its ".txt"),
// cut back to the last whole character; four bytes or fewer show nothing.
QString nameLabel(const QString &fileName);

// A dropped file is opened when the last three bytes of its path are "txt"
// (so "TXT" is not) and is a picture when they are "jpg" or "JPG".
bool isDroppedText(const QString &path);
bool isDroppedPicture(const QString &path);

// Where Save writes: the document path in file mode; in works mode the
// active work folder (a GBK path ending in a separator) and the name, or
// nothing when there is no active work folder.
QString saveTarget(const State &state, const Gbk &worksFolder);
// Before a Save replaces a file that holds a text other than the one being
// saved, that text is kept beside it under a time-stamped name
// ("临时文本_20260314-101502.txt"). Returns that path, an empty text when
// nothing needed keeping (no file, or the same content), or nothing when the
// earlier text could not be kept: the Save must not go on then.
std::optional<QString> keepEarlierText(const QString &target, const QByteArray &content, const QDateTime &now);
// The status bar's word after keepEarlierText moved a text aside.
QString keptEarlierMessage(const QString &keptPath);
// What the status bar says after the answer 是 to the save question saved
// the text: the operation that asked was not carried out.
QString savedByQuestionMessage();

// What the title shows after a successful Save.
QString savedTitle(const State &state);

// The whole file, byte for byte, when it is a regular file no larger than
// any chapter (a link to a device, a pipe or a folder is refused unread).
ReadResult readText(const QString &path);
// The message shown when a file cannot be loaded: "打开文件失败！", and for a
// file that is no regular file or is too large, a second line saying why.
QString openFailedMessage(ReadError error);

// What the status bar says after a file in UTF-8 or UTF-16 was read
// ("已按 UTF-8 读入"); a GBK file is read as always and says nothing.
QString encodingReadMessage(encoding::Encoding encoding);
bool isEncodingReadMessage(const QString &text);

// The bytes a save writes for the editor's raw text (paragraph ends U+2029):
// those of lineends::fromEditor(rawText, style, encoding). A chapter in
// UTF-8 goes there in one pass over the text, line ends and escaped bytes
// written as it goes, unless the text holds a character that only the way
// through the GB18030 bytes writes right.
QByteArray fileBytes(QStringView rawText, lineends::Style style, encoding::Encoding encoding);

// Writes the text atomically: an interrupted or failed write leaves the
// previous content whole. An existing file in a folder where no new file can
// be made is written in place instead (see writeFileAtomically). False when
// the file could not be written.
bool writeText(const QString &path, const Gbk &text);
// The message shown when a Save cannot write its file.
QString saveFailedMessage(const QString &target);

} // namespace wensi::document
