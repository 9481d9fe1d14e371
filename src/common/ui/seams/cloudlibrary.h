#pragma once

#include "common/gbk.h"

#include <QString>

#include <functional>

class QObject;

namespace wensi {

// The lookups of the cloud library that land in other panels' boxes,
// offered by the cloud client. The caller tests the sign-in (CloudAccount)
// first.
class CloudLibrary
{
public:
    virtual ~CloudLibrary() = default;

    // The shared annotation of caption: the text of each matching line of
    // the server's annotation list, lines joined by "\r\n"; empty when there
    // is none or no connection.
    virtual Gbk annotationFor(const Gbk &caption) = 0;

    // Starts the download of the swap pack name; the author types on
    // meanwhile. When it has come, show gets it deciphered as the table box
    // shows it ("无查询数据" when the library has no such pack), unless
    // context is gone by then. A download that fails says so in a message
    // of its own and never calls show; a second request for a pack still on
    // its way is ignored.
    virtual void fetchSwapPack(const Gbk &name, QObject *context, std::function<void(const Gbk &table)> show) = 0;
};

// The swap page 对换, offered by the swap tables: the launcher names a pack
// in 云对换词名框 and fetches it as the page's 导入 does.
class SwapPage
{
public:
    virtual ~SwapPage() = default;

    virtual void fetchPack(const QString &name) = 0;
    // Puts name into 云对换词名框 without fetching (a pack chosen in the
    // account's list).
    virtual void setPackName(const QString &name) = 0;
};

} // namespace wensi
