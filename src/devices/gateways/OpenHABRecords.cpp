/*
 * Converts openHAB item and sitemap records to and from tab-separated lines and keeps the sitemap
 * tree in order. An item has two forms: an OHI line stores its fields one by one, and an OHILINE
 * line holds the finished openHAB item text, which is checked before writing and can be parsed
 * back. A sitemap node is stored as an OHSM line. TOpenHABSiteMap holds its nodes in one flat
 * list, parents before their children, where Level gives the depth and Index the order among
 * siblings; adding and moving go through Place, and Renumber keeps sibling indexes in step.
 */
#include "devices/gateways/OpenHABRecords.h"

#include "devices/gateways/RPIGateTsv.h"
#include <QStringList>

#include <QStringList>

using namespace RPIGateTsv;

namespace {

const QString kOHI = QStringLiteral("OHI");
const QString kOHILINE = QStringLiteral("OHILINE");
const QString kOHSM = QStringLiteral("OHSM");

// Accepts ASCII letters, digits and underscores with no leading digit: "_1" passes, "1st" and the
// empty string do not. The limit of 128 is needed because isLetterOrNumber also accepts accented
// and other Unicode letters.
bool IsIdentifier(const QString &s)
{
    if (s.isEmpty() || s.front().isDigit())
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

// Comma-separated group names, blanks around them allowed.
bool IsGroupList(const QString &s)
{
    if (s.trimmed().isEmpty())
        return true;
    // split keeps empty parts and IsIdentifier refuses them, so "a, b" passes while "a,,b" and
    // "a," do not.
    const QStringList parts = s.split(QLatin1Char(','));
    for (const QString &p : parts)
        if (!IsIdentifier(p.trimmed()))
            return false;
    return true;
}

// A label goes between double quotes: a quote or backslash in it is escaped.
QString Quoted(const QString &text)
{
    QString t = CleanField(text);
    // Backslashes must be doubled before quotes are escaped; in the other order the backslash
    // added for a quote would be doubled too. The text a"b becomes "a\"b" with its outer quotes.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// A binding text stands between braces: it may hold quoted strings but no brace, and its quotes
// must pair up, or the rest of the line would be read as part of it.
bool IsBindingText(const QString &s)
{
    if (s.contains(QLatin1Char('{')) || s.contains(QLatin1Char('}')))
        return false;
    bool inQuote = false;
    for (int i = 0; i < s.size(); ++i) {
        // Inside quotes a backslash hides the next character, so an escaped quote does not end the
        // string: x="a\"b" counts as paired. Outside quotes a backslash has no special meaning.
        if (s[i] == QLatin1Char('\\') && inQuote) {
            ++i;
            continue;
        }
        if (s[i] == QLatin1Char('"'))
            inQuote = !inQuote;
    }
    return !inQuote;
}

// A disabled item is written between "/*" and "*/": a "*/" inside would end the comment early.
bool EndsComment(const QString &s) { return s.contains(QLatin1String("*/")); }

// Any non-zero number counts as true, unlike the enabled field of an OHI line, which accepts just
// 0 and 1.
bool BoolField(const QString &line, int32_t n, bool def) { return TsvGetIntField(line, n, def ? 1 : 0) != 0; }

} // namespace

// ---- TOPENHABITEM ----

const std::vector<QString> &TOPENHABITEM::ItemTypes()
{
    static const std::vector<QString> types = {
        QStringLiteral("Number"),   QStringLiteral("String"),        QStringLiteral("Switch"),
        QStringLiteral("Dimmer"),   QStringLiteral("Rollershutter"), QStringLiteral("Contact"),
        QStringLiteral("Group"),    QStringLiteral("Call"),          QStringLiteral("Color"),
        QStringLiteral("DateTime"), QStringLiteral("Location")};
    return types;
}

// Clears the texts but leaves Enabled and the two PIDs. DecodeTSVLine starts with it, so after a
// refused line the old texts are gone while those three still hold their earlier values.
void TOPENHABITEM::Init()
{
    ItemType.clear();
    Name.clear();
    Text.clear();
    Icon.clear();
    Groups.clear();
    Actions.clear();
}

// The PIDs are kept as 16 bits, so a larger number wraps: 65537 is stored as 1.
void TOPENHABITEM::Config(bool nEnabled, int32_t nPIDRD, int32_t nPIDWR, const QString &nItemType, const QString &nName,
                          const QString &nText, const QString &nIcon, const QString &nGroups, const QString &nActions)
{
    Enabled = nEnabled;
    PIDRD = uint16_t(nPIDRD);
    PIDWR = uint16_t(nPIDWR);
    ItemType = nItemType;
    Name = nName;
    Text = nText;
    Icon = nIcon;
    Groups = nGroups;
    Actions = nActions;
}

// The name "*" asks for one made from the PIDs: reading 12 and writing 13 gives PID12RW, reading
// alone PID12R, writing alone PID13W. With both at zero it is the item type followed by x. With
// two PIDs the reading one supplies the number.
QString TOPENHABITEM::EffectiveName() const
{
    if (Name != QLatin1String("*"))
        return Name;
    if (PIDRD && PIDWR)
        return QStringLiteral("PID%1RW").arg(PIDRD);
    if (PIDRD)
        return QStringLiteral("PID%1R").arg(PIDRD);
    if (PIDWR)
        return QStringLiteral("PID%1W").arg(PIDWR);
    return ItemType + QLatin1Char('x');
}

// Returns the first problem found, in the order name, text, groups, actions. An empty name passes,
// because the item is then written as a comment. "*" passes as a name or as actions since both are
// replaced by generated text.
TOPENHABITEM::TCheck TOPENHABITEM::CheckTexts() const
{
    if (!Name.isEmpty() && Name != QLatin1String("*") && !IsIdentifier(Name))
        return ohiBadName;
    if (EndsComment(Text))
        return ohiBadText;
    if (!IsGroupList(Groups))
        return ohiBadGroups;
    if (Actions != QLatin1String("*") && (!IsBindingText(Actions) || EndsComment(Actions)))
        return ohiBadActions;
    return ohiOK;
}

// Builds one line of the requested kind. OHI stores the raw fields, with "*" kept as it is, so the
// automatic name and actions survive a round trip. For OHILINE the result is -1 on success as well
// as for an unknown kind, so a caller tells them apart by the line, which is empty for the latter;
// -2 means CheckTexts refused the item.
int32_t TOPENHABITEM::EncodeTSVLine(QString &line, const QString &kind) const
{
    if (kind == kOHI) {
        TsvInit(line, kOHI);
        TsvSetField(line, 1, Enabled ? QStringLiteral("1") : QStringLiteral("0"));
        TsvSetIntField(line, 2, PIDRD);
        TsvSetIntField(line, 3, PIDWR);
        TsvSetField(line, 4, ItemType);
        TsvSetField(line, 5, Name);
        TsvSetField(line, 6, Text);
        TsvSetField(line, 7, Icon);
        TsvSetField(line, 8, Groups);
        return TsvSetField(line, 9, Actions) + 1;
    }
    line.clear();
    if (kind != kOHILINE)
        return -1;
    // The check also covers disabled items, because a stray comment end in their text would cut
    // their comment short. The line has already been cleared, so a refused item leaves no old
    // content behind.
    if (CheckTexts() != ohiOK)
        return -2;
    const QString name = EffectiveName();
    QString d = CleanField(ItemType) + QStringLiteral("  ") + CleanField(name);
    if (!Text.isEmpty())
        d += QStringLiteral("       ") + Quoted(Text);
    if (!Icon.isEmpty())
        d += QStringLiteral("  <") + CleanField(Icon) + QLatin1Char('>');
    if (!Groups.isEmpty())
        d += QStringLiteral("  (") + CleanField(Groups) + QLatin1Char(')');
    // Actions of "*" are replaced by exec bindings made from the PIDs. A reading PID gives the
    // inbound part; a writing PID adds an ON and an OFF command, but for the Switch type alone. If
    // neither applies, b stays empty and no braces are written.
    if (Actions == QLatin1String("*")) {
        QString b;
        if (PIDRD)
            b = QStringLiteral("<[/etc/kelvado/zocmd@@-bRrP@@%1:10000:]").arg(PIDRD);
        if (PIDWR && ItemType == QLatin1String("Switch")) {
            b += QStringLiteral(", >[ON:/etc/kelvado/zocmd@@-bWwP@@%1@@-V@@1:10000:]").arg(PIDWR);
            b += QStringLiteral(", >[OFF:/etc/kelvado/zocmd@@-bWwP@@%1@@-V@@0:10000:]").arg(PIDWR);
        }
        if (!b.isEmpty())
            d += QStringLiteral("  {exec=\"") + b + QStringLiteral("\"}");
    } else if (!Actions.isEmpty()) {
        d += QStringLiteral("  {") + CleanField(Actions) + QLatin1Char('}');
    }
    // An item that is disabled or lacks a type or name is still written, but inside a comment, so
    // its position and text stay in the output.
    if (Enabled && !ItemType.isEmpty() && !Name.isEmpty())
        line = kOHILINE + kTab + d;
    else
        line = kOHILINE + kTab + QStringLiteral("/*") + d + QStringLiteral("*/");
    return -1;
}

// Reads either form back. An OHI line returns its reading PID, where 0 is a valid result, and an
// OHILINE returns the number of parts found; -1 means an unknown kind or a bad enabled flag.
// Decoding an OHILINE gives the generated name and bindings as plain text, not the "*" they came
// from.
int32_t TOPENHABITEM::DecodeTSVLine(const QString &line)
{
    Init();
    const QString kind = TsvGetField(line, 0, QString());
    if (kind == kOHI) {
        const int64_t en = TsvGetIntField(line, 1, -1);
        // The default of -1 makes a missing flag fail the same test as a wrong one.
        if (en != 0 && en != 1)
            return -1;
        Enabled = en == 1;
        PIDRD = uint16_t(TsvGetIntField(line, 2, 0));
        PIDWR = uint16_t(TsvGetIntField(line, 3, 0));
        ItemType = TsvGetField(line, 4, QStringLiteral("//"));
        Name = TsvGetField(line, 5, QString());
        Text = TsvGetField(line, 6, QString());
        Icon = TsvGetField(line, 7, QString());
        Groups = TsvGetField(line, 8, QString());
        Actions = TsvGetField(line, 9, QString());
        return PIDRD;
    }
    if (kind != kOHILINE)
        return -1;
    // The item text has no fields for the PIDs, so they are reset instead of keeping those of an
    // earlier record.
    PIDRD = PIDWR = 0;
    // Skips the kind and the tab after it, 8 characters in all.
    QString d = line.mid(kOHILINE.size() + 1);
    Enabled = true;
    if (d.startsWith(QLatin1String("/*"))) {
        Enabled = false;
        d = d.mid(2);
        d.chop(2);
    } else if (d.startsWith(QLatin1String("//"))) {
        Enabled = false;
        d = d.mid(2);
    }
    int32_t parts = 0;
    bool quoteSeen = false;
    // The text up to the closing character, from the character after position i.
    auto until = [&](qsizetype &i, QChar close) {
        // Takes the text up to the first closing character and moves i past it. If there is none,
        // the length of -1 makes mid return the rest and the scan ends. Stopping at the first one
        // is why IsBindingText refuses braces inside a binding.
        const qsizetype end = d.indexOf(close, i + 1);
        const QString t = d.mid(i + 1, end < 0 ? -1 : end - i - 1);
        i = end < 0 ? d.size() : end + 1;
        ++parts;
        return t;
    };
    qsizetype i = 0;
    while (i < d.size()) {
        const QChar c = d[i];
        if (c == QLatin1Char(' ') || c == kTab) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            QString t;
            // Reverses the escaping done by Quoted: a backslash is dropped and the character after
            // it taken as it is, so an escaped quote does not end the label.
            for (++i; i < d.size() && d[i] != QLatin1Char('"'); ++i) {
                if (d[i] == QLatin1Char('\\') && i + 1 < d.size())
                    ++i;
                t += d[i];
            }
            ++i;
            Text = t;
            quoteSeen = true;
            ++parts;
        } else if (c == QLatin1Char('<')) {
            Icon = until(i, QLatin1Char('>'));
        } else if (c == QLatin1Char('(')) {
            Groups = until(i, QLatin1Char(')'));
        } else if (c == QLatin1Char('{')) {
            Actions = until(i, QLatin1Char('}'));
        } else if (!quoteSeen && c.isPrint()) {
            // A bare word ends at a blank or at the opening character of another part, so
            // Lamp"Hall" splits correctly. The first word is the type and the second the name;
            // further ones are counted but not kept. Once a label has been read, bare characters
            // are skipped.
            qsizetype j = i;
            while (j < d.size() && d[j] != QLatin1Char(' ') && d[j] != kTab && d[j] != QLatin1Char('"') &&
                   d[j] != QLatin1Char('<') && d[j] != QLatin1Char('(') && d[j] != QLatin1Char('{'))
                ++j;
            const QString word = d.mid(i, j - i);
            i = j;
            if (ItemType.isEmpty())
                ItemType = word;
            else if (Name.isEmpty())
                Name = word;
            ++parts;
        } else {
            ++i;
        }
    }
    // For Switch  Lamp  "Hall"  <light> the result is 4.
    return parts;
}

// ---- TOPENHABSITEMAP ----

void TOPENHABSITEMAP::ClearConfig() { SetConfig(false, {}, {}, {}, {}, {}, {}, {}, {}); }

// Level and Index are not touched, so clearing or changing a node's settings leaves its place in
// the tree alone.
void TOPENHABSITEMAP::SetConfig(bool nEnabled, const QString &nItemType, const QString &nItemName,
                                const QString &nLabelText, const QString &nIcon, const QString &nVisibility,
                                const QString &nLabelColor, const QString &nValueColor, const QString &nExtConfig)
{
    Enabled = nEnabled;
    ItemType = nItemType;
    ItemName = nItemName;
    LabelText = nLabelText;
    Icon = nIcon;
    Visibility = nVisibility;
    LabelColor = nLabelColor;
    ValueColor = nValueColor;
    ExtConfig = nExtConfig;
}

// The field order must match DecodeTSVLine: place first, then the enabled flag, then the texts in
// the order SetConfig takes them.
int32_t TOPENHABSITEMAP::EncodeTSVLine(QString &line, const QString &kind) const
{
    if (kind != kOHSM) {
        line.clear();
        return -1;
    }
    TsvInit(line, kOHSM);
    TsvSetIntField(line, 1, Level);
    TsvSetIntField(line, 2, Index);
    TsvSetField(line, 3, Enabled ? QStringLiteral("1") : QStringLiteral("0"));
    TsvSetField(line, 4, ItemType);
    TsvSetField(line, 5, ItemName);
    TsvSetField(line, 6, LabelText);
    TsvSetField(line, 7, Icon);
    TsvSetField(line, 8, Visibility);
    TsvSetField(line, 9, LabelColor);
    TsvSetField(line, 10, ValueColor);
    return TsvSetField(line, 11, ExtConfig) + 1;
}

// The result combines depth and order: level 2 with index 3 gives 2003. A line of another kind
// returns -1 and leaves the node unchanged.
int32_t TOPENHABSITEMAP::DecodeTSVLine(const QString &line)
{
    if (TsvGetField(line, 0, QString()) != kOHSM)
        return -1;
    Level = int32_t(TsvGetIntField(line, 1, 0));
    Index = int32_t(TsvGetIntField(line, 2, 0));
    SetConfig(BoolField(line, 3, false), TsvGetField(line, 4, {}), TsvGetField(line, 5, {}), TsvGetField(line, 6, {}),
              TsvGetField(line, 7, {}), TsvGetField(line, 8, {}), TsvGetField(line, 9, {}), TsvGetField(line, 10, {}),
              TsvGetField(line, 11, {}));
    return Level * 1000 + Index;
}

// ---- TOpenHABSiteMap ----

TOpenHABSiteMap::TOpenHABSiteMap()
{
    auto root = std::make_unique<TOPENHABSITEMAP>();
    root->ItemType = QStringLiteral("sitemap");
    root->ItemName = QStringLiteral("kelvado");
    nodes_.push_back(std::move(root));
}

TOPENHABSITEMAP *TOpenHABSiteMap::At(int32_t pos) const
{
    return pos >= 0 && pos < Count() ? nodes_[size_t(pos)].get() : nullptr;
}

// Compares pointers, so an unknown or already removed node gives -1 without being read. Positions
// shift with each insertion or removal and must be looked up again afterwards.
int32_t TOpenHABSiteMap::GetArrayPos(const TOPENHABSITEMAP *node) const
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].get() == node)
            return int32_t(i);
    return -1;
}

// Returns the position just after the node's last descendant. With levels 0, 1, 2, 2, 1 the
// subtree at position 1 ends at 4. It depends on descendants standing directly behind their
// ancestor, and pos must be valid.
int32_t TOpenHABSiteMap::SubtreeEnd(int32_t pos) const
{
    int32_t end = pos + 1;
    while (end < Count() && nodes_[size_t(end)]->Level > nodes_[size_t(pos)]->Level)
        ++end;
    return end;
}

// The parent is the nearest earlier node with a smaller level. The root, and a node not in the
// list, give null.
TOPENHABSITEMAP *TOpenHABSiteMap::Parent(const TOPENHABSITEMAP *node) const
{
    const int32_t pos = GetArrayPos(node);
    for (int32_t i = pos - 1; i >= 0; --i)
        if (nodes_[size_t(i)]->Level < node->Level)
            return nodes_[size_t(i)].get();
    return nullptr;
}

// Adds delta to the index of every child of the parent whose index is at least fromIndex.
void TOpenHABSiteMap::Renumber(int32_t parentPos, int32_t fromIndex, int32_t delta)
{
    // Deeper descendants lie in the same range but number their own siblings, so the level test
    // leaves them out.
    const int32_t childLevel = nodes_[size_t(parentPos)]->Level + 1;
    const int32_t end = SubtreeEnd(parentPos);
    for (int32_t i = parentPos + 1; i < end; ++i) {
        TOPENHABSITEMAP &n = *nodes_[size_t(i)];
        if (n.Level == childLevel && n.Index >= fromIndex)
            n.Index += delta;
    }
}

// An index of 0 means the new node goes right after the given node as its sibling; a positive
// index places it among the given node's children, and a negative one appends it there. The root
// can have no sibling, so asking for one returns null. The list owns the new node, and the
// returned pointer is for filling it in.
TOPENHABSITEMAP *TOpenHABSiteMap::AddNewElement(TOPENHABSITEMAP *parent, int32_t nIndex)
{
    if (nIndex == 0 && parent) {
        nIndex = parent->Index + 1;
        parent = Parent(parent);
    }
    if (!parent || GetArrayPos(parent) < 0)
        return nullptr;
    std::vector<std::unique_ptr<TOPENHABSITEMAP>> sub;
    sub.push_back(std::make_unique<TOPENHABSITEMAP>());
    TOPENHABSITEMAP *n = sub.front().get();
    Place(sub, parent, nIndex);
    return n;
}

// Inserts a detached subtree under parent and returns the position of its first node. sub must not
// be empty, its first node must be the subtree's top, and parent must be in the list. The nodes
// themselves do not move in memory, so pointers to them stay valid, while sub is left with empty
// pointers.
int32_t TOpenHABSiteMap::Place(std::vector<std::unique_ptr<TOPENHABSITEMAP>> &sub, TOPENHABSITEMAP *parent,
                               int32_t nIndex)
{
    const int32_t pPos = GetArrayPos(parent);
    const int32_t childLevel = parent->Level + 1;
    const int32_t pEnd = SubtreeEnd(pPos);
    int32_t insertAt = pEnd;
    // Without a requested index the subtree goes behind the last child and gets that child's index
    // plus one, or 1 when there are no children.
    int32_t index = 1;
    for (int32_t i = pPos + 1; i < pEnd; ++i)
        if (nodes_[size_t(i)]->Level == childLevel)
            index = nodes_[size_t(i)]->Index + 1;
    // The subtree goes in front of the first child whose index is at least nIndex, and that child
    // and the later ones move up by one. With children 1, 2, 3 and nIndex 2, the old 2 and 3
    // become 3 and 4. Renumbering comes before the insertion so that the new node is not shifted
    // as well.
    if (nIndex > 0) {
        index = nIndex;
        for (int32_t i = pPos + 1; i < pEnd; ++i)
            if (nodes_[size_t(i)]->Level == childLevel && nodes_[size_t(i)]->Index >= nIndex) {
                insertAt = i;
                break;
            }
        Renumber(pPos, index, +1);
    }
    // The same shift for the whole subtree keeps its inner structure: levels 3 and 4 moved under a
    // parent of level 1 become 2 and 3.
    const int32_t shift = childLevel - sub.front()->Level;
    for (auto &n : sub)
        n->Level += shift;
    sub.front()->Index = index;
    for (size_t k = 0; k < sub.size(); ++k)
        nodes_.insert(nodes_.begin() + insertAt + int32_t(k), std::move(sub[k]));
    return insertAt;
}

// Takes a node with its descendants to another place and returns its new position. -1 means the
// move was refused and the tree is unchanged; 0 is returned for the root, which stays put.
int32_t TOpenHABSiteMap::Move(TOPENHABSITEMAP *node, TOPENHABSITEMAP *parent, int32_t nIndex)
{
    const int32_t pos = GetArrayPos(node);
    if (pos < 0)
        return -1;
    if (pos == 0)
        return 0; // the root stays where it is
    if (nIndex == 0 && parent) {
        // As the next sibling of the given node.
        nIndex = parent->Index + 1;
        parent = Parent(parent);
    }
    if (!parent)
        return -1;
    const int32_t end = SubtreeEnd(pos);
    const int32_t parentPos = GetArrayPos(parent);
    // A node cannot go under itself or one of its own descendants, because the target would be
    // taken out of the list together with it.
    if (parentPos < 0 || (parentPos >= pos && parentPos < end))
        return -1;

    // Take the subtree out; the later siblings move up.
    TOPENHABSITEMAP *old = Parent(node);
    // The old parent and index are noted while the node is still in the list, since Parent
    // searches by position and Place overwrites the index.
    const int32_t oldIndex = node->Index;
    std::vector<std::unique_ptr<TOPENHABSITEMAP>> sub;
    for (int32_t i = pos; i < end; ++i)
        sub.push_back(std::move(nodes_[size_t(i)]));
    nodes_.erase(nodes_.begin() + pos, nodes_.begin() + end);
    // The old parent stands before the removed range, so it is still in the list and its closed
    // gap can be renumbered. This has to happen before Place adds nodes that could fall under the
    // same parent.
    Renumber(GetArrayPos(old), oldIndex + 1, -1);
    return Place(sub, parent, nIndex);
}

// Removes a node with its descendants and destroys them, so pointers to them become invalid. The
// root and unknown nodes are refused by the one test for pos <= 0.
bool TOpenHABSiteMap::Delete(TOPENHABSITEMAP *node)
{
    const int32_t pos = GetArrayPos(node);
    if (pos <= 0)
        return false;
    // Parent and index must be read before erase, which destroys the node. Afterwards the later
    // siblings move down by one: deleting 2 from 1, 2, 3 leaves 1, 2.
    TOPENHABSITEMAP *parent = Parent(node);
    const int32_t index = node->Index;
    nodes_.erase(nodes_.begin() + pos, nodes_.begin() + SubtreeEnd(pos));
    if (parent)
        Renumber(GetArrayPos(parent), index + 1, -1);
    return true;
}
