#pragma once

#include "common/gbk.h"

namespace wensi {

// The lookups of the cloud library that land in other panels' boxes,
// offered by the cloud client. Each asks the server at once and returns
// when the reply is in (the window keeps repainting meanwhile). The caller
// tests the sign-in (CloudAccount) first.
class CloudLibrary
{
public:
    virtual ~CloudLibrary() = default;

    // The shared annotation of caption: the text of each matching line of
    // the server's annotation list, lines joined by "\r\n"; empty when there
    // is none or no connection.
    virtual Gbk annotationFor(const Gbk &caption) = 0;

    // The swap pack name, deciphered, as the table box shows it: "无查询数据"
    // when the library has no such pack, empty without a connection.
    virtual Gbk swapPack(const Gbk &name) = 0;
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
