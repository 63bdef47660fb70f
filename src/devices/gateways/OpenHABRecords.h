// The home-automation server's item and sitemap records of the single-board gateway: an item a
// PID of the gateway may own (or a free item of its window), a node of the sitemap skeleton, their
// TAB lines ("OHI", "OHSM") and the item's definition line for the server's items file.
//
// The definition line puts the item's name, label, groups and binding text into a syntax of
// quotes, brackets and braces: CheckTexts tells which of them would break that syntax, and an item
// that fails it gets no definition line at all (the window refuses to make such an item).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TOPENHABITEM {
public:
    // Which text breaks the definition line (ohiOK when none).
    enum TCheck { ohiOK, ohiBadName, ohiBadText, ohiBadGroups, ohiBadActions };

    bool Enabled = false;
    uint16_t PIDRD = 0; // PID read by the item, 0 none
    uint16_t PIDWR = 0; // PID written by the item, 0 none
    QString ItemType;   // "Number", "String", "Switch", "Dimmer", ...
    QString Name;       // "*": a name made from the PIDs
    QString Text;       // label with format, "Teplota [%.1f °C]"
    QString Icon;
    QString Groups;  // group names separated by commas
    QString Actions; // binding text; "*": the exec binding made from the PIDs

    void Init();
    void Config(bool nEnabled, int32_t nPIDRD, int32_t nPIDWR, const QString &nItemType, const QString &nName,
                const QString &nText, const QString &nIcon, const QString &nGroups, const QString &nActions);

    // The item's name as the definition line writes it ("PID10005R" for "*" and a read PID).
    QString EffectiveName() const;
    TCheck CheckTexts() const;
    // Kind "OHI": the TAB line, returns its field count. Kind "OHILINE": "OHILINE" + TAB + the
    // definition line (commented out when disabled or without type or name), returns -1; an item
    // failing CheckTexts gives an empty line and -2. Any other kind: empty line, -1.
    int32_t EncodeTSVLine(QString &line, const QString &kind) const;
    // "OHI" lines: PIDRD, or -1 when field 1 is neither 0 nor 1. "OHILINE" lines: the number of
    // parts read. Any other kind: -1.
    int32_t DecodeTSVLine(const QString &line);

    // The item types offered, in the order of the window's lists.
    static const std::vector<QString> &ItemTypes();
};

// One node of the sitemap, kept by TOpenHABSiteMap in tree order (each node followed by its
// descendants).
class TOPENHABSITEMAP {
public:
    int32_t Level = 0; // depth; the root 0
    int32_t Index = 0; // position among its siblings, from 1
    bool Enabled = false;
    QString ItemType, ItemName, LabelText, Icon, Visibility, LabelColor, ValueColor, ExtConfig;

    void ClearConfig();
    void SetConfig(bool nEnabled, const QString &nItemType, const QString &nItemName, const QString &nLabelText,
                   const QString &nIcon, const QString &nVisibility, const QString &nLabelColor,
                   const QString &nValueColor, const QString &nExtConfig);
    int32_t EncodeTSVLine(QString &line, const QString &kind) const;
    // Level × 1000 + index, or -1 for another kind.
    int32_t DecodeTSVLine(const QString &line);
};

// The sitemap: a root of type "sitemap" named "kelvado" and its nodes in tree order.
class TOpenHABSiteMap {
public:
    TOpenHABSiteMap();

    TOPENHABSITEMAP *GetFirstElement() const { return nodes_.front().get(); }
    int32_t Count() const { return int32_t(nodes_.size()); }
    TOPENHABSITEMAP *At(int32_t pos) const;
    // 0-based position in the list, -1 when the node is not in it.
    int32_t GetArrayPos(const TOPENHABSITEMAP *node) const;
    TOPENHABSITEMAP *Parent(const TOPENHABSITEMAP *node) const;

    // A new empty node placed under the parent by Move.
    TOPENHABSITEMAP *AddNewElement(TOPENHABSITEMAP *parent, int32_t nIndex);
    // Moves the node with its subtree under the parent: nIndex < 0 as its last child, 0 as the next
    // sibling of the parent node, > 0 before the first child with that index or greater. The new
    // list position; 0 for the root while nodes follow it; -1 without parent, for a parent inside
    // the node's own subtree, or for a node of another sitemap.
    int32_t Move(TOPENHABSITEMAP *node, TOPENHABSITEMAP *parent, int32_t nIndex);
    // Removes the node with its subtree (never the root); false when not done.
    bool Delete(TOPENHABSITEMAP *node);

private:
    int32_t SubtreeEnd(int32_t pos) const;
    // Links a taken-out subtree under the parent; its new list position.
    int32_t Place(std::vector<std::unique_ptr<TOPENHABSITEMAP>> &sub, TOPENHABSITEMAP *parent, int32_t nIndex);
    void Renumber(int32_t parentPos, int32_t fromIndex, int32_t delta);

    std::vector<std::unique_ptr<TOPENHABSITEMAP>> nodes_;
};
