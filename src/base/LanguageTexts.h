// Language texts. Every caption and message is an element of the current language document,
// found by a slash path at any depth ("Messages/NoConnect" is the first element NoConnect whose
// parent is Messages). A text may point to another path ("@@@Other/Path", or "@@@.Name" for a
// sibling of the path that led to it). Missing texts show as "???", unreadable ones as "!!!",
// empty translations with a recorded source text as "???(" + source + ")".
//
// Paths are program constants joined with hex numbers or keys, but texts of the language file
// (aliases) and callers' keys are also looked up: before anything reaches the XPath engine it
// must be a plain path of names (letters, digits, "_", "-" inside a name) separated by single
// "/". Anything else is treated as a missing text.
//
// User-interface thread only: the current document and the shared cache are not locked.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <vector>

// Marker results of a lookup.
inline constexpr const char *LNG_MISSING = "???";
inline constexpr const char *LNG_ERROR = "!!!";
inline constexpr const char *LNG_ALIAS = "@@@";

// The current language document (nullptr when none is loaded). Setting replaces and frees the
// previous one.
const pugi::xml_document *lngSoubor();
void LngSetDocument(std::unique_ptr<pugi::xml_document> doc);

// True when the path may be handed to the XPath engine (see the head of this file).
bool LngIsSafePath(const QString &path);

// doc == nullptr: the current language document.
QString LngGetText(const pugi::xml_document *doc, const QString &path);
QString LngGetText(const QString &path);
// The second path's text when the first gives exactly "???" or "!!!".
QString LngGetTextAlt(const pugi::xml_document *doc, const QString &path, const QString &path2);
// The default when the path gives exactly "???" or "!!!"; "" and "???(…)" stay.
QString LngGetTextDef(const pugi::xml_document *doc, const QString &path, const QString &def);
// Every occurrence of a non-empty placeholder replaced by the value (left to right, the inserted
// text is not searched again).
QString LngGetTextRepl(const pugi::xml_document *doc, const QString &path, const QString &placeholder,
                       const QString &value);

// The forms the rest of the program calls.
QString LngText(const QString &path);
QString LngText(const pugi::xml_document *doc, const QString &path);
QString LngTextAlt(const QString &path, const QString &path2);
QString LngTextAlt(const pugi::xml_document *doc, const QString &path, const QString &path2);
QString LngTextDef(const QString &path, const QString &def);
QString LngTextDef(const pugi::xml_document *doc, const QString &path, const QString &def);

// "Base/Config/Channel" (default "Kanal"), a blank and index + 1.
QString LngChannelName(int index);
// "-" for minutes <= 0, else the number, a blank and the unit (abbreviated, or the plural form
// for 1, 2-4 and 5 and more).
QString LngMinutesStr(int minutes, bool pluralForms);

// The first element the XPath expression selects relative to the node; an empty node when the
// node is empty, nothing matches or the expression is not valid. Expressions are program
// constants; XmlSelectChild and XmlForceNode check their names first.
pugi::xml_node XmlSelectNode(const pugi::xml_node &node, const QString &xpath);
// "//" + parent + "/" + name, or "//" + parent when both are the same.
pugi::xml_node XmlSelectChild(const pugi::xml_node &node, const QString &name, const QString &parent);
// "//" + parent + "/" + path, with the missing elements of the path created below the deepest
// one that exists (or below the node itself when none does).
pugi::xml_node XmlForceNode(const pugi::xml_node &node, const QString &path, const QString &parent);

// A small cache of texts by numeric ID (the tree's type texts), kept sorted by ID so that
// most misses are answered by the ID range alone.
struct TLngRec {
    uint32_t TextID = 0; // 0: empty record
    QString Text;
};

class TLngCache {
public:
    // nTotalItemsCount records (100 when negative).
    explicit TLngCache(int nTotalItemsCount);
    ~TLngCache();
    TLngCache(const TLngCache &) = delete;
    TLngCache &operator=(const TLngCache &) = delete;

    void Clear();
    // The record's index, or -1 (ID 0, or a new ID while the cache is full).
    int AddText(uint32_t aTextID, const QString &nText);
    // result := nText, then AddText.
    int AddTextStr(uint32_t aTextID, const QString &nText, QString &result);
    // result := LngGetTextDef(nullptr, Cesta, DefText), then AddText.
    int AddFromLngDef(uint32_t aTextID, const QString &Cesta, QString &result, const QString &DefText);
    // Note the sense: true when the ID is NOT in the cache (nText is then emptied); false with
    // its text when it is. New code calls Find.
    bool TryGetText(uint32_t aTextID, QString &nText) const;
    // True with the text when the ID is in the cache.
    bool Find(uint32_t aTextID, QString &text) const;
    // The text, or "" when the ID is not in the cache.
    void GetText(uint32_t aTextID, QString &result) const;
    QString GetText(uint32_t aTextID) const;
    QString GetTextByIndex(int aIndex) const;

    const std::vector<TLngRec> &Items() const { return Items_; }
    uint32_t itCount() const { return itCount_; }
    uint32_t itUsed() const { return itUsed_; }
    uint32_t itMinID() const { return itMinID_; }
    uint32_t itMaxID() const { return itMaxID_; }

private:
    std::vector<TLngRec> Items_;
    uint32_t itCount_ = 0;
    uint32_t itUsed_ = 0;
    uint32_t itMinID_ = 0x7FFFFFFF;
    uint32_t itMaxID_ = 0;
};

// The program's one text cache (500 records); the owner clears it when the language changes.
TLngCache &LngTextCache();
