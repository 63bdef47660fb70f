// Sub-channels of a channel and the keyed store of a device's extra values (CfgPlus). Both are
// singly linked lists of TZRF8SubChannel entries sorted by an integer code, each owned by a chain
// (TZRF8SubChannelList) that keeps the first-entry pointer the code walks from.
#pragma once

#include "base/OwnedChain.h"
#include "model/TreeItem.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TZRF8SubChannel;
using TZRF8SubChannelList = TOwnedChain<TZRF8SubChannel>;

class TZRF8SubChannel : public TEIOClass {
public:
    TZRF8SubChannel *Dalsi = nullptr;
    int32_t Code = 0;    // sub-channel number, or a store code (negative)
    int32_t ObjType = 0; // sub-channel type; in the store the entry's value
    QString Popis;       // description; in the store the entry's text

    TZRF8SubChannel() = default;

    // Operations on a list; the list owns its entries, so a removed entry is freed.
    static int32_t Clear(TZRF8SubChannelList &list);
    static int32_t Delete(TZRF8SubChannelList &list, int32_t aCode);
    static void DeleteRange(TZRF8SubChannelList &list, int32_t aMinCode, int32_t aMaxCode);
    // 0 when an existing entry was changed, 1 when a new one was inserted.
    static int32_t SetValue(TZRF8SubChannelList &list, int32_t aCode, const QString &aPopis, int32_t aObjType);
    // Walks the list from its first entry (not owned).
    static TZRF8SubChannel *Find(TZRF8SubChannel *FirstSubCh, int32_t searchCode);
    // Makes the list a copy of the entries from FirstSource on; the entry count.
    static int32_t ReplaceAll(TZRF8SubChannelList &list, const TZRF8SubChannel *FirstSource);
    static void ChangeCode(TZRF8SubChannelList &list, int32_t lastCode, int32_t newCode);
};

// Store codes of CfgPlus.
namespace CfgPlusCode {
constexpr int32_t RealDevice = -2;          // value: real ID of a virtual device; text: its name
constexpr int32_t CopySources = -3;         // list text of copy-source link prefixes
constexpr int32_t CopyTemplates = -4;       // list text of template codes (below -39)
constexpr int32_t Removed6 = -6;            // dropped when a configuration is taken over
constexpr int32_t CMDIError = -8;           // value: command-interface state; text: error detail
constexpr int32_t CollectionDevice = -9;    // collection ID of the whole device
constexpr int32_t CollectionChannel0 = -10; // -10 - k: collection ID of channel k (0-7)
constexpr int32_t GatewayData0 = -10;       // gateway kinds: the same code holds gateway data
constexpr int32_t TemplateTextsBelow = -39;
constexpr int32_t DaliBallast0 = -100; // -100 - i: DALI ballast i
} // namespace CfgPlusCode

class TZRF8SubChannelCache {
public:
    static constexpr QChar ListSep = QChar(';');

    TZRF8SubChannel *cacheSCh = nullptr;
    int32_t cacheLastSearchCode = -1;
    TZRF8SubChannel *F = nullptr; // the first entry, kept by Entries
    TZRF8SubChannelList Entries{F};

    TZRF8SubChannelCache() = default;
    ~TZRF8SubChannelCache();
    TZRF8SubChannelCache(const TZRF8SubChannelCache &) = delete;
    TZRF8SubChannelCache &operator=(const TZRF8SubChannelCache &) = delete;

    void Clear();
    int32_t SetValue(int32_t aCode, int32_t aValue, const QString &aText);
    int32_t Delete(int32_t aCode);
    void DeleteRange(int32_t aMinCode, int32_t aMaxCode);
    void ChangeCode(int32_t lastCode, int32_t newCode);
    // Replaces the whole store by a copy of another one.
    int32_t ReplaceAll(const TZRF8SubChannelCache &source);

    TZRF8SubChannel *Find(int32_t searchCode);
    bool CodeExists(int32_t searchCode, bool clearCache = false);
    QString GetText(int32_t searchCode);
    int32_t GetValue(int32_t searchCode);
    int32_t GetValueDef(int32_t searchCode, int32_t defValue);
    QString GetTextNC(int32_t searchCode) const;
    int32_t GetValueDefNC(int32_t searchCode, int32_t defValue) const;
    int32_t GetTextItemCount(int32_t searchCode);
    QString GetTextItem(int32_t searchCode, int32_t nIndex, bool withSepChar = false);
    int32_t GetTextItemIndex(int32_t searchCode, const QString &sPrefix, int32_t prevIndex);
    int32_t SetTextItem(int32_t searchCode, const QString &sSubText, int32_t nIndex);

    void CacheReset();
    TZRF8SubChannel *CacheSearch(int32_t searchCode);

    // List texts: sep, item, sep, item, sep ...
    static int32_t SubTextCount(const QString &text, QChar c);
    static bool SubTextGet(const QString &text, int32_t index, QString &item, QChar c, bool withSep);
    static int32_t SubTextSearchIndex(const QString &text, const QString &prefix, QChar c, int32_t prevIndex);
    static void SubTextSet(const QString &text, const QString &sub, QString &result, QChar c, int32_t index);
};
