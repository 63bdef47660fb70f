/*
 * Keeps lists of coded entries in ascending order and builds a keyed store with a one-entry search
 * cache on top. The static list functions rely on the order to stop a search early, and SetValue
 * maintains it with one entry per code. The store's changing methods reset the cache before they
 * touch the list, because the remembered entry may be freed. An entry's text can itself hold a
 * separated list, which the SubText functions take apart and rebuild as plain strings.
 */
#include "model/SubChannel.h"

#include <QStringList>

#include <memory>
#include <vector>

// ---- Sorted entry lists ----

int32_t TZRF8SubChannel::Clear(TZRF8SubChannelList &list)
{
    list.Clear();
    return 1;
}

int32_t TZRF8SubChannel::Delete(TZRF8SubChannelList &list, int32_t aCode)
{
    // The order allows the walk to end at the first larger code. Returning right after the erase
    // matters, as e is then freed and its Dalsi must not be read.
    for (TZRF8SubChannel *e = list.First(); e && e->Code <= aCode; e = e->Dalsi) {
        if (e->Code == aCode) {
            list.Erase(e);
            return 1;
        }
    }
    return 0;
}

void TZRF8SubChannel::DeleteRange(TZRF8SubChannelList &list, int32_t aMinCode, int32_t aMaxCode)
{
    TZRF8SubChannel *e = list.First();
    while (e) {
        if (e->Code >= aMinCode && e->Code <= aMaxCode)
            e = list.Erase(e);
        else
            e = e->Dalsi;
    }
}

int32_t TZRF8SubChannel::SetValue(TZRF8SubChannelList &list, int32_t aCode, const QString &aPopis, int32_t aObjType)
{
    TZRF8SubChannel *prev = nullptr;
    TZRF8SubChannel *e = list.First();
    // Stops at the first code not below aCode, which is either the entry to change or the place to
    // insert; prev stays null when that place is the front.
    while (e && e->Code < aCode) {
        prev = e;
        e = e->Dalsi;
    }
    if (e && e->Code == aCode) {
        e->ObjType = aObjType;
        e->Popis = aPopis;
        return 0;
    }
    auto made = std::make_unique<TZRF8SubChannel>();
    made->Code = aCode;
    made->ObjType = aObjType;
    made->Popis = aPopis;
    list.InsertAfter(prev, std::move(made));
    return 1;
}

TZRF8SubChannel *TZRF8SubChannel::Find(TZRF8SubChannel *FirstSubCh, int32_t searchCode)
{
    for (TZRF8SubChannel *e = FirstSubCh; e; e = e->Dalsi) {
        if (e->Code == searchCode)
            return e;
        if (e->Code > searchCode)
            break;
    }
    return nullptr;
}

int32_t TZRF8SubChannel::ReplaceAll(TZRF8SubChannelList &list, const TZRF8SubChannel *FirstSource)
{
    // Copying a list onto itself, or an empty one onto an empty one, changes nothing.
    if (FirstSource == list.First())
        return int32_t(list.Size());
    // Copied before the list is cleared: the source may lie inside it.
    std::vector<std::unique_ptr<TZRF8SubChannel>> copies;
    for (const TZRF8SubChannel *s = FirstSource; s; s = s->Dalsi) {
        auto e = std::make_unique<TZRF8SubChannel>();
        e->Code = s->Code;
        e->ObjType = s->ObjType;
        e->Popis = s->Popis;
        copies.push_back(std::move(e));
    }
    list.Clear();
    TZRF8SubChannel *tail = nullptr;
    // Appending at the tail keeps the source's order without comparing codes, so the source must
    // already be sorted.
    for (auto &e : copies)
        tail = list.InsertAfter(tail, std::move(e));
    return int32_t(copies.size());
}

void TZRF8SubChannel::ChangeCode(TZRF8SubChannelList &list, int32_t lastCode, int32_t newCode)
{
    const TZRF8SubChannel *e = Find(list.First(), lastCode);
    if (!e || lastCode == newCode)
        return;
    // Text and type are copied first because Delete frees the entry. If newCode already exists,
    // SetValue overwrites that entry and the list becomes one shorter.
    const QString text = e->Popis;
    const int32_t type = e->ObjType;
    Delete(list, lastCode);
    SetValue(list, newCode, text, type);
}

// ---- The keyed store ----

TZRF8SubChannelCache::~TZRF8SubChannelCache() { Clear(); }

void TZRF8SubChannelCache::CacheReset()
{
    cacheSCh = nullptr;
    cacheLastSearchCode = -1;
}

TZRF8SubChannel *TZRF8SubChannelCache::CacheSearch(int32_t searchCode)
{
    if (!F)
        return nullptr;
    // A miss is remembered as well: a null cacheSCh with its code answers the same question again
    // without a walk. That is why even adding an entry must reset the cache.
    if (searchCode != cacheLastSearchCode) {
        cacheSCh = TZRF8SubChannel::Find(F, searchCode);
        cacheLastSearchCode = searchCode;
    }
    return cacheSCh;
}

void TZRF8SubChannelCache::Clear()
{
    CacheReset();
    TZRF8SubChannel::Clear(Entries);
}

int32_t TZRF8SubChannelCache::SetValue(int32_t aCode, int32_t aValue, const QString &aText)
{
    CacheReset();
    return TZRF8SubChannel::SetValue(Entries, aCode, aText, aValue);
}

int32_t TZRF8SubChannelCache::Delete(int32_t aCode)
{
    CacheReset();
    return TZRF8SubChannel::Delete(Entries, aCode);
}

void TZRF8SubChannelCache::DeleteRange(int32_t aMinCode, int32_t aMaxCode)
{
    CacheReset();
    TZRF8SubChannel::DeleteRange(Entries, aMinCode, aMaxCode);
}

void TZRF8SubChannelCache::ChangeCode(int32_t lastCode, int32_t newCode)
{
    CacheReset();
    TZRF8SubChannel::ChangeCode(Entries, lastCode, newCode);
}

int32_t TZRF8SubChannelCache::ReplaceAll(const TZRF8SubChannelCache &source)
{
    CacheReset();
    // Passing the store itself is harmless, since the list function returns early when both first
    // entries are the same.
    return TZRF8SubChannel::ReplaceAll(Entries, source.F);
}

TZRF8SubChannel *TZRF8SubChannelCache::Find(int32_t searchCode) { return CacheSearch(searchCode); }

bool TZRF8SubChannelCache::CodeExists(int32_t searchCode, bool clearCache)
{
    // Needed when the list was changed directly through Entries or F, which leaves the remembered
    // result outdated.
    if (clearCache)
        CacheReset();
    return CacheSearch(searchCode) != nullptr;
}

QString TZRF8SubChannelCache::GetText(int32_t searchCode)
{
    const TZRF8SubChannel *e = CacheSearch(searchCode);
    return e ? e->Popis : QString();
}

int32_t TZRF8SubChannelCache::GetValue(int32_t searchCode) { return GetValueDef(searchCode, 0); }

int32_t TZRF8SubChannelCache::GetValueDef(int32_t searchCode, int32_t defValue)
{
    const TZRF8SubChannel *e = CacheSearch(searchCode);
    return e ? e->ObjType : defValue;
}

// Walks the list every time and leaves the cache alone, which lets it work on a const store.
QString TZRF8SubChannelCache::GetTextNC(int32_t searchCode) const
{
    const TZRF8SubChannel *e = TZRF8SubChannel::Find(F, searchCode);
    return e ? e->Popis : QString();
}

int32_t TZRF8SubChannelCache::GetValueDefNC(int32_t searchCode, int32_t defValue) const
{
    const TZRF8SubChannel *e = TZRF8SubChannel::Find(F, searchCode);
    return e ? e->ObjType : defValue;
}

int32_t TZRF8SubChannelCache::GetTextItemCount(int32_t searchCode)
{
    return SubTextCount(GetText(searchCode), ListSep);
}

QString TZRF8SubChannelCache::GetTextItem(int32_t searchCode, int32_t nIndex, bool withSepChar)
{
    QString item;
    SubTextGet(GetText(searchCode), nIndex, item, ListSep, withSepChar);
    return item;
}

int32_t TZRF8SubChannelCache::GetTextItemIndex(int32_t searchCode, const QString &sPrefix, int32_t prevIndex)
{
    return SubTextSearchIndex(GetText(searchCode), sPrefix, ListSep, prevIndex);
}

int32_t TZRF8SubChannelCache::SetTextItem(int32_t searchCode, const QString &sSubText, int32_t nIndex)
{
    QString result;
    SubTextSet(GetText(searchCode), sSubText, result, ListSep, nIndex);
    const int32_t count = SubTextCount(result, ListSep);
    // The entry's value becomes the item count, replacing whatever value it had; a missing entry
    // is created. The count is taken from the finished text because a separator inside sSubText
    // yields additional items.
    SetValue(searchCode, count, result);
    return nIndex < 0 ? count - 1 : nIndex;
}

// ---- List texts ----

namespace {
// Complete items of a list text, and what follows the last separator.
bool splitList(const QString &text, QChar c, QStringList &items, QString &tail)
{
    items.clear();
    tail.clear();
    // A text that does not begin with the separator is no list at all, which callers can tell from
    // a list without items by the false result.
    if (text.isEmpty() || text[0] != c)
        return false;
    const qsizetype last = text.lastIndexOf(c);
    // For ";a;b;x" the last separator is at 4, so the middle "a;b" splits into two items and "x"
    // becomes the tail.
    items = text.mid(1, last - 1).split(c);
    // With a single separator the length above is -1, which mid takes as the whole rest; that rest
    // is the tail and not an item.
    if (last == 0)
        items.clear();
    tail = text.mid(last + 1);
    return true;
}
} // namespace

int32_t TZRF8SubChannelCache::SubTextCount(const QString &text, QChar c)
{
    if (text.isEmpty() || text[0] != c)
        return 0;
    // Each item ends with a separator and one more opens the list, so ";a;b;" has 3 separators and
    // 2 items. Text after the last separator is not counted.
    return int32_t(text.count(c)) - 1;
}

bool TZRF8SubChannelCache::SubTextGet(const QString &text, int32_t index, QString &item, QChar c, bool withSep)
{
    item.clear();
    QStringList items;
    QString tail;
    // On failure item stays empty, so GetTextItem returns an empty text for a bad index as well as
    // for an empty item.
    if (index < 0 || !splitList(text, c, items, tail) || index >= items.size())
        return false;
    item = withSep ? QString(c) + items[index] + c : items[index];
    return true;
}

int32_t TZRF8SubChannelCache::SubTextSearchIndex(const QString &text, const QString &prefix, QChar c, int32_t prevIndex)
{
    QStringList items;
    QString tail;
    if (!splitList(text, c, items, tail))
        return -1;
    // A prefix that starts with the separator is compared with the separator put before each item,
    // so ";ab" and "ab" find the same items.
    const bool withSep = !prefix.isEmpty() && prefix[0] == c;
    // Starts after prevIndex, so passing the last result finds the next match and -1 begins at the
    // first item: in ";ab;cd;abc;" the prefix "ab" gives 0, then 2.
    for (int32_t i = std::max(prevIndex + 1, 0); i < items.size(); ++i) {
        const QString candidate = withSep ? QString(c) + items[i] : items[i];
        if (candidate.startsWith(prefix))
            return i;
    }
    return -1;
}

void TZRF8SubChannelCache::SubTextSet(const QString &text, const QString &sub, QString &result, QChar c, int32_t index)
{
    QString s = sub;
    // One separator is dropped at each end, so an item fetched with its separators can be stored
    // back unchanged.
    if (s.startsWith(c))
        s.remove(0, 1);
    if (s.endsWith(c))
        s.chop(1);
    QStringList items;
    QString tail;
    // Text that is no list is discarded, and a new list is started in its place.
    if (!splitList(text, c, items, tail)) {
        items.clear();
        tail.clear();
    }
    // The text after the last separator survives the rebuild, but only its first 100 characters.
    tail = tail.left(100);
    if (index < 0) {
        items.append(s);
    } else {
        // Gaps are filled with empty items: setting index 3 of ";a;" to "d" gives ";a;;;d;".
        while (items.size() <= index)
            items.append(QString());
        items[index] = s;
    }
    // Both inputs have been copied by now, so result may be the same string as text or sub.
    result = QString(c);
    for (const QString &it : items)
        result += it + c;
    result += tail;
}
