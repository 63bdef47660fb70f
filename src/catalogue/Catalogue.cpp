/*
 * Keeps the list of known device types and finds the entry that fits a device's ID and version
 * word. FillInitElements empties the list, runs the built-in filler, reads up to two catalogue
 * files and ends with the after-fill hook. An entry is usually parsed from a comma-separated text
 * and joins the list through AddToArray, which also records its ID rule in a compact table.
 * SearchInitFull scans that table rather than the list, so both must change together. Names,
 * built-in rows and device objects come from hooks and a factory that have to be set before they
 * are needed.
 */
#include "catalogue/Catalogue.h"

#include "base/DateTime.h"
#include "base/LogCategories.h"

#include "base/OwnedChain.h"

#include <algorithm>
#include <vector>

namespace {

// The head of the chain, handed to the chain object in entries(). Walks along Dalsi start here
// directly, and null means an empty list.
TZRF8InitElement *gFirstEntry = nullptr;

// The catalogue's entries, owned; made at first use, so an entry added by another unit's start-up
// code finds it.
TOwnedChain<TZRF8InitElement> &entries()
{
    static TOwnedChain<TZRF8InitElement> chain(gFirstEntry);
    return chain;
}

// The catalogue's ID rules in list order, side by side: a lookup tests every entry, and reading
// the rules from one compact table instead of from each entry in turn costs a tenth as much.
// Kept in step with the list by every change of it (and of an entry's rule), so a lookup only
// reads.
struct TIdRule {
    // An ID fits when (ID & mask) == bits. With mask 0xFF8000 and bits 0xA18000 the ID 0xA18123
    // fits and 0xA10123 does not. A bit set in bits but not in mask makes the rule match nothing.
    int32_t mask;
    int32_t bits;
    // Not owned: the row has to leave the table before its entry is destroyed.
    TZRF8InitElement *entry;
};
std::vector<TIdRule> gIdRules;

// An entry that has no row yet changes nothing, so this may be called while an entry is still
// being built outside the list.
void ruleChanged(TZRF8InitElement *e)
{
    for (TIdRule &r : gIdRules)
        if (r.entry == e) {
            r.mask = e->IDMask;
            r.bits = e->IDbits;
        }
}

// Pads with zeros to the given width but never shortens: a value that needs more digits keeps them
// all, so callers mask or shift first where the width matters.
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Splits an entry text into its fields: quoted fields keep their commas (the character after
// the closing quote is skipped), from the 12th field on a field beginning with ";" takes the
// whole rest of the text as init data.
struct TEntryFields {
    QStringList fields; // fields 1..11 (fewer when the text is shorter)
    QString initData;
};

// For example, a,"b,c",d gives the fields a then b,c then d. A text that ends early just yields
// fewer fields, and the reader of the result has to supply defaults for the rest.
TEntryFields SplitEntry(const QString &text)
{
    TEntryFields r;
    const int len = int(text.size());
    int pos = 0;
    int index = 0; // 0-based field number
    while (pos < len) {
        if (text[pos] == QLatin1Char('"')) {
            const int q = int(text.indexOf(QLatin1Char('"'), pos + 1));
            if (q < 0) {
                // Without a closing quote the rest of the text becomes this field and the split
                // ends, so nothing after it is read as init data.
                if (index < 11)
                    r.fields << text.mid(pos + 1);
                break;
            }
            if (index < 11)
                r.fields << text.mid(pos + 1, q - pos - 1);
            pos = q + 2;
        } else if (index >= 11 && text[pos] == QLatin1Char(';')) {
            r.initData = text.mid(pos);
            break;
        } else {
            const int c = int(text.indexOf(QLatin1Char(','), pos));
            if (c < 0) {
                if (index < 11)
                    r.fields << text.mid(pos);
                break;
            }
            // Fields past the 11th that do not begin the init data are stepped over, not stored.
            if (index < 11)
                r.fields << text.mid(pos, c - pos);
            pos = c + 1;
        }
        ++index;
    }
    return r;
}

// The three entry slots that hold a "best" candidate: a minimal entry made for a known block
// never displaces a full entry of the same rank, so what a device becomes does not depend on
// which devices were met before.
void PutSlot(TZRF8InitElement *&slot, TZRF8InitElement *e)
{
    // Among entries of equal standing the later one in the list wins. Thus an entry from a
    // catalogue file, added after the built-in rows, takes precedence over a built-in one of the
    // same rank.
    if (!slot || !e->IsFallback() || slot->IsFallback())
        slot = e;
}

// Hooks filled through the setters further down. An unset one is skipped or gives an empty result,
// as each is tested before it is called.
TZRF8InitElement::TBuiltInFiller gBuiltInFiller;
TZRF8InitElement::TFallbackRowFinder gFallbackRowFinder;
TZRF8InitElement::TTypeNameMaker gTypeNameMaker;
TZRF8InitElement::TAfterFill gAfterFill;
// Not owned; it must stay alive as long as elements are created through this class.
TElementFactory *gElementFactory = nullptr;

} // namespace

// Accepts "$" with one to eight hex digits, or a decimal number with an optional sign, from
// -2147483648 to 4294967295. On failure value stays untouched, which lets callers choose their own
// default. Blanks or other stray characters make the whole text fail.
bool CatalogueStrToInt(const QString &s, uint32_t &value)
{
    if (s.isEmpty())
        return false;
    if (s[0] == QLatin1Char('$')) {
        if (s.size() < 2 || s.size() > 9)
            return false;
        uint32_t v = 0;
        for (int i = 1; i < s.size(); ++i) {
            const int d = HexDigit(s[i]);
            if (d < 0)
                return false;
            v = (v << 4) | uint32_t(d);
        }
        value = v;
        return true;
    }
    int i = 0;
    bool negative = false;
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) {
        negative = s[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= s.size())
        return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
        // Tested at every digit, so that a very long number is rejected before the 64-bit sum can
        // overflow.
        if (v > int64_t(0xFFFFFFFF))
            return false;
    }
    if (negative) {
        if (v > int64_t(0x80000000))
            return false;
        v = -v;
    }
    // A negative number is passed on as its 32-bit two's complement pattern: "-1" becomes
    // 0xFFFFFFFF.
    value = uint32_t(v);
    return true;
}

// ---------------------------------------------------------------- entry

TZRF8InitElement::TZRF8InitElement(TElementClassType nElementClassType, int32_t nIDMask, int32_t nIDbits,
                                   uint32_t nTempVarVerBuild, const QString &nTypeName)
{
    ElementClassType = nElementClassType;
    IDMask = nIDMask;
    IDbits = nIDbits;
    // The word carries the template in its top byte and variant, version and build below it.
    // 0x02030105 gives template 2, VarVerBuild 0x030105 and the accepted range 0x030000 to
    // 0x03FFFF, which is the whole variant.
    VarVerBuild = nTempVarVerBuild & 0xFFFFFF;
    Template = uint8_t(nTempVarVerBuild >> 24);
    minVarVerBuild = nTempVarVerBuild & 0xFF0000;
    maxVarVerBuild = (nTempVarVerBuild & 0xFF0000) | 0xFFFF;
    TypeName = nTypeName;
    IDNum = 0;
    ObjNum = 0;
    CMDIMode = cmdiTxOnly;
}

// Replaces the whole content of the entry. Every member is reset first, so nothing of an earlier
// text survives when the new one is shorter. A number that does not parse falls back to a default
// instead of failing the entry.
void TZRF8InitElement::ParseEntryText(const QString &nCreateStr)
{
    ElementClassType = ectUnknown;
    IDMask = IDbits = 0;
    VarVerBuild = 0;
    Template = 0;
    minVarVerBuild = maxVarVerBuild = 0;
    AncestorID = 0;
    AncestorTempVarVerBuild = 0;
    TypeName.clear();
    Description.clear();
    Image.clear();
    VirtualAvailable = 0;
    IDNum = IDStep = ObjNum = 0;
    CMDIMode = -1;
    InitDataStr.clear();

    const TEntryFields f = SplitEntry(nCreateStr);
    auto field = [&](int n) { return n - 1 < f.fields.size() ? f.fields[n - 1] : QString(); };
    uint32_t v = 0;
    ElementClassType = StrToElementClassType(field(1));
    IDMask = CatalogueStrToInt(field(2), v) ? int32_t(v) : 0xFF0000;
    IDbits = CatalogueStrToInt(field(3), v) ? int32_t(v) : 0;
    if (!CatalogueStrToInt(field(4), v))
        v = 0;
    VarVerBuild = v & 0xFFFFFF;
    Template = uint8_t(v >> 24);
    // A limit that is not a number, such as "x", opens the range to that end of the variant:
    // VarVerBuild 0x030105 then accepts 0x030000 to 0x03FFFF.
    minVarVerBuild = CatalogueStrToInt(field(5), v) ? v : (VarVerBuild & 0xFF0000);
    maxVarVerBuild = CatalogueStrToInt(field(6), v) ? v : (VarVerBuild | 0xFFFF);
    if (!CatalogueStrToInt(field(7), v))
        v = 0;
    // Four bytes in one number: $01040200 means CMDIMode 1, IDNum 4, ObjNum 2 and IDStep 0.
    CMDIMode = int32_t(v >> 24);
    IDNum = uint8_t(v >> 16);
    ObjNum = uint8_t(v >> 8);
    IDStep = uint8_t(v);
    const QString anc = field(8);
    const int slash = int(anc.indexOf(QLatin1Char('/')));
    // The slash must come after at least seven characters, "$" and six hex digits as GetCodeStr
    // writes them. Anything else, such as "-", leaves the entry without an ancestor.
    if (slash >= 7) {
        AncestorID = CatalogueStrToInt(anc.left(slash), v) ? int32_t(v) : 0;
        AncestorTempVarVerBuild = CatalogueStrToInt(anc.mid(slash + 1, 9), v) ? v : 0;
    }
    TypeName = field(9);
    Description = field(10);
    Image = field(11);
    InitDataStr = f.initData;
    // The entry may already be in the list, and its row in the rule table must then follow the new
    // mask and bits.
    RuleChanged();
}

std::unique_ptr<TZRF8InitElement> TZRF8InitElement::CreateByStr(const QString &nCreateStr)
{
    auto e = std::make_unique<TZRF8InitElement>();
    e->ParseEntryText(nCreateStr);
    // Comes after the parsing because the automatic value is derived from the ID mask and bits.
    // The entry returned is not in the list yet and belongs to the caller.
    e->SetVA(-1);
    return e;
}

TZRF8InitElement *TZRF8InitElement::AddToArray(std::unique_ptr<TZRF8InitElement> entry)
{
    if (!entry)
        return nullptr;
    // The row is filled before the entry is moved away, as the unique pointer is empty afterwards.
    // The pointer returned to the caller is only borrowed from the list.
    gIdRules.push_back({entry->IDMask, entry->IDbits, entry.get()});
    return entries().Append(std::move(entry));
}

void TZRF8InitElement::RuleChanged() { ruleChanged(this); }

std::unique_ptr<TZRF8InitElement> TZRF8InitElement::RemoveFromArray()
{
    // The row goes first, so a lookup can no longer return an entry that now belongs to the
    // caller.
    gIdRules.erase(
        std::remove_if(gIdRules.begin(), gIdRules.end(), [this](const TIdRule &r) { return r.entry == this; }),
        gIdRules.end());
    return entries().Take(this);
}

bool TZRF8InitElement::IsInArray() const { return entries().Holds(this); }

// Appends one item in the form OC<index in hex>=<config>; to the init data. The first item on an
// empty text gives ;OC0=123456; and the leading semicolon is what SplitEntry needs to recognise
// init data.
void TZRF8InitElement::AddObj(int32_t nSOI, const QString &sConfig)
{
    const QString item = QStringLiteral("OC") + QString::number(uint32_t(nSOI), 16).toUpper() + QLatin1Char('=') +
                         sConfig + QLatin1Char(';');
    if (InitDataStr.isEmpty())
        InitDataStr = QLatin1Char(';') + item;
    else if (InitDataStr.endsWith(QLatin1Char(';')))
        InitDataStr += item;
    else
        InitDataStr += QLatin1Char(';') + item;
    // ObjNum only grows and stops at 255, the most its byte can hold. A negative index is written
    // to the text but does not count as an object.
    if (nSOI >= 0 && ObjNum < nSOI + 1)
        ObjNum = uint8_t(std::min(nSOI + 1, 255));
}

void TZRF8InitElement::AddObjCfg4(int32_t nSOI, uint32_t nConfig)
{
    // A zero low byte is dropped to keep the text short: 0x12345600 is written as 123456, while
    // 0x12345601 keeps all eight digits.
    if ((nConfig & 0xFF) != 0)
        AddObj(nSOI, Hex(nConfig, 8));
    else
        AddObj(nSOI, Hex(nConfig >> 8, 6));
}

void TZRF8InitElement::GenerateTxInit(uint32_t nCh0Cfg, uint32_t nCh1Cfg, uint32_t nCh2Cfg, uint32_t nCh3Cfg)
{
    const uint32_t words[4] = {nCh0Cfg, nCh1Cfg, nCh2Cfg, nCh3Cfg};
    int n = 0;
    // The first zero word ends the list, so a configuration after a gap is not taken.
    while (n < 4 && words[n] != 0) {
        AddObjCfg4(n, words[n]);
        ++n;
    }
    IDNum = uint8_t(n);
    if (n > 0) {
        // The name memory: one 32-byte label per object plus the device's own, all zero. Its
        // state is "read" (S3): the labels of a transmitter exist only in the project.
        const uint32_t s = uint32_t(ObjNum) * 32 + 35;
        // The size s rounded down to a multiple of 8. With four objects s is 4 * 32 + 35 = 163
        // (A3) and z is 160 (A0), which gives DM3S3$A3=..A000;
        const uint32_t z = s & 0xF8;
        InitDataStr += QStringLiteral("DM3S3$") + Hex(s, 2) + QStringLiteral("=..") + Hex(z, 2) + QStringLiteral("00;");
    }
}

// With -1 the value is derived from the ID rule; another value is stored with bit 0 set, and a
// negative one becomes 0. The derived values are odd as well, so a stored value is either 0 or
// odd.
uint32_t TZRF8InitElement::SetVA(int64_t nVirtualAvailable)
{
    int64_t v;
    if (nVirtualAvailable == -1) {
        // Bit 15 decides: outside the mask gives 0xFFFF, fixed to one 0x8001, fixed to zero
        // 0x7FFF.
        if ((IDMask & 0x8000) == 0)
            v = 0xFFFF;
        else
            v = (IDbits & 0x8000) ? 0x8001 : 0x7FFF;
        const int top = int((uint32_t(IDMask & IDbits & 0xFFF000) >> 16) & 0xFF);
        const int hi = top & 0xF8;
        const int lo = top & 0x07;
        // Overrides the choice above for certain top ID bytes. 0xA2 splits into 0xA0 and 2 and
        // gets 33, but 0xA5 splits into 0xA0 and 5 and keeps the value from bit 15.
        if (lo <= 3 && (hi == 0xA0 || hi == 0xA8 || hi == 0xB0 || hi == 0xB8 || hi == 0xF0 || hi == 0xF8))
            v = 33;
    } else {
        v = nVirtualAvailable | 1;
    }
    if (v < 0)
        v = 0;
    VirtualAvailable = uint32_t(v);
    return VirtualAvailable;
}

// An explicit step wins; otherwise it is IDNum rounded up to a power of two, so 5 IDs give a step
// of 8.
uint8_t TZRF8InitElement::GetIDStep() const
{
    if (IDStep != 0)
        return IDStep;
    // Counts above 128 must not reach the loop: doubling 128 in a byte gives 0, and the loop would
    // never end.
    if (IDNum <= 1 || IDNum > 128)
        return 1;
    uint8_t step = 2;
    while (step < IDNum)
        step = uint8_t(step * 2);
    return step;
}

// An empty name or "*" is composed by the type-name hook, a leading blank marks a name to be used
// literally without that blank, and the rest goes through the language lookup.
QString TZRF8InitElement::GetTypeNameStr() const
{
    if (TypeName.isEmpty() || TypeName == QLatin1String("*"))
        return gTypeNameMaker ? gTypeNameMaker(true, IDMask & IDbits, IDMask & 0xFF0F,
                                               GetVariant() != 0 ? int32_t(VarVerBuild) : -1, QString())
                              : QString();
    if (TypeName.startsWith(QLatin1Char(' ')))
        return TypeName.mid(1, 200);
    return TypeNameFromLanguage(TypeName);
}

// Returns 1 for a match and 255 for none. Text from an "=" on is ignored unless the "=" is the
// first character.
int32_t TZRF8InitElement::CheckFilterStr(const QString &sFilter) const
{
    if (sFilter.isEmpty())
        return 1;
    QString f = sFilter;
    const int eq = int(f.indexOf(QLatin1Char('=')));
    if (eq >= 1)
        f.truncate(eq);
    if (f.startsWith(QLatin1Char('#')) || f.startsWith(QLatin1Char(' '))) {
        // An ID prefix: up to six hex digits, the top nibbles of the ID.
        int n = 0;
        uint32_t digits = 0;
        while (n < 6 && 1 + n < f.size()) {
            const int d = HexDigit(f[1 + n]);
            if (d < 0)
                break;
            digits = (digits << 4) | uint32_t(d);
            ++n;
        }
        // The digits are moved to the top of the 24-bit ID: "#A1" gives v = 0xA10000 and m =
        // 0xFF0000. Without digits both are 0, so a lone "#" matches every entry.
        const uint32_t v = n == 0 ? 0 : digits << (4 * (6 - n));
        const uint32_t m = n == 0 ? 0 : (0xFFFFFFu << (4 * (6 - n))) & 0xFFFFFF;
        const uint32_t mask = uint32_t(IDMask);
        // Only bits the entry's own mask fixes are compared, so an entry with mask 0xFF8000 is not
        // rejected for a digit that lies below bit 15.
        return (v & mask) == (m & uint32_t(IDbits) & mask) ? 1 : 255;
    }
    const QString want = f.toLower();
    QString name = GetTypeNameStr().toLower();
    // The letters must occur in the name in this order, but not side by side: "rl8" finds "Relay
    // 8". Cutting the name after each hit keeps the order.
    for (QChar c : want) {
        if (c == QLatin1Char(' '))
            continue;
        const int at = int(name.indexOf(c));
        if (at < 0)
            return 255;
        name = name.mid(at + 1);
    }
    return 1;
}

// A negative argument means "do not test", or for mask and bits "use the entry's own".
bool TZRF8InitElement::CheckVariant(int32_t aVar, int32_t aTemplate, int32_t nIDMask, int32_t nIDbits) const
{
    const int32_t mask = nIDMask < 0 ? IDMask : nIDMask;
    const int32_t bits = nIDbits < 0 ? IDbits : nIDbits;
    // Only bits fixed by both masks can conflict. Mask 0xFF0000 with bits 0xA10000 still fits an
    // entry of 0xFF8000 and 0xA18000, since they differ only in bit 15.
    if ((mask & (bits ^ IDbits) & IDMask) != 0)
        return false;
    if (aTemplate >= 0 && aTemplate != Template)
        return false;
    if (aVar >= 0 && aVar != GetVariant())
        return false;
    return true;
}

void TZRF8InitElement::SetInitData(uint8_t nIDNum, uint8_t nObjNum, int32_t nCMDIMode, const QString &nInitDataStr)
{
    IDNum = nIDNum;
    ObjNum = nObjNum;
    CMDIMode = nCMDIMode;
    InitDataStr = nInitDataStr;
}

void TZRF8InitElement::SetVarVerBuildRange(uint32_t nMin, uint32_t nMax)
{
    minVarVerBuild = nMin;
    maxVarVerBuild = nMax;
}

void TZRF8InitElement::SetVirtualStr(const QString &nTypeName, const QString &nDescription, const QString &nImage)
{
    // An empty argument keeps the present text, so this method cannot clear one.
    if (!nTypeName.isEmpty())
        TypeName = nTypeName;
    if (!nDescription.isEmpty())
        Description = nDescription;
    if (!nImage.isEmpty())
        Image = nImage;
}

// Expands the markers in the prefix, then writes the fields in the order in which ParseEntryText
// reads them. A change to either side has to be made in both.
QString TZRF8InitElement::GetCodeStr(const QString &sPrefix, bool useCreateByStr) const
{
    QString s = sPrefix;
    // Replaces only the first occurrence of a marker and keeps at most 200 characters after it.
    // The value is a function, so a name or date is worked out only when its marker is present.
    auto macro = [&s](const char *m, const std::function<QString()> &value) {
        const int p = int(s.indexOf(QLatin1String(m)));
        if (p >= 0)
            s = s.left(p) + value() + s.mid(p + 2, 200);
    };
    macro("%D", [] {
        int y = 0, m = 0, d = 0;
        DecodeDate(Now(), y, m, d);
        return QStringLiteral("%1.%2.%3")
            .arg(d, 2, 10, QLatin1Char('0'))
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(y, 4, 10, QLatin1Char('0'));
    });
    macro("%T", [this] { return GetTypeNameStr(); });
    macro("%P", [this] { return Template ? QStringLiteral("Preset") + QString::number(Template) : QString(); });
    macro("%F", [this] {
        return QStringLiteral(" FW") + Hex((VarVerBuild >> 8) & 0xFF, 2) + QLatin1Char(',') +
               Hex(VarVerBuild & 0xFF, 2);
    });
    if (useCreateByStr)
        s += QStringLiteral(" CreateByStr('");
    s += ElementClassTypeToStr(ElementClassType, false);
    s += QStringLiteral(",$") + Hex(uint32_t(IDMask), 6);
    s += QStringLiteral(",$") + Hex(uint32_t(IDbits), 6);
    s += QStringLiteral(",$") + Hex(Template, 2) + Hex(VarVerBuild, 6);
    s += QStringLiteral(",$") + Hex(minVarVerBuild, 6);
    s += QStringLiteral(",$") + Hex(maxVarVerBuild, 6);
    s += QStringLiteral(",$") + Hex(uint32_t(CMDIMode) & 0xFF, 2) + Hex(IDNum, 2) + Hex(ObjNum, 2) + Hex(IDStep, 2);
    if (AncestorID <= 0)
        s += QLatin1Char(',');
    else
        s += QStringLiteral(",$") + Hex(uint32_t(AncestorID), 6) + QStringLiteral("/$") +
             Hex(AncestorTempVarVerBuild, 8);
    s += QLatin1Char(',') + TypeName;
    s += QStringLiteral(",\"") + Description + QLatin1Char('"');
    s += QLatin1Char(',') + Image;
    if (!InitDataStr.isEmpty()) {
        s += QLatin1Char(',');
        int64_t counter = s.size();
        for (int pos = 0; pos < InitDataStr.size(); pos += 230) {
            const QString piece = InitDataStr.mid(pos, 230);
            // Long init data is cut into pieces of 230 characters, and a new line starts once the
            // count reaches 936. After 150 characters of text, four pieces bring the count to
            // 1070, so the fifth opens the next line, where counting restarts at 16.
            if (counter >= 936) {
                s += QStringLiteral("' \r\n") + QString(16, QLatin1Char(' ')) + QStringLiteral("+'");
                counter = 16;
            } else {
                s += QStringLiteral("'+'");
            }
            s += piece;
            counter += piece.size();
        }
    }
    if (useCreateByStr)
        s += QStringLiteral("',True);");
    return s;
}

// ---------------------------------------------------------------- the catalogue

TZRF8InitElement *TZRF8InitElement::FirstInitElement() { return gFirstEntry; }

// Walks the whole list, so the cost grows with its length; null when the list is empty.
TZRF8InitElement *TZRF8InitElement::LastInitElement()
{
    TZRF8InitElement *p = gFirstEntry;
    while (p && p->Dalsi)
        p = p->Dalsi;
    return p;
}

int32_t TZRF8InitElement::InitElementCount() { return int32_t(entries().Size()); }

void TZRF8InitElement::ClearInitElements()
{
    // The rules are dropped first, so no row is left pointing at an entry the chain has given up.
    gIdRules.clear();
    entries().Clear();
}

namespace {
// Where the entry text of a catalogue-file line starts and stops; false when a marker is missing.
bool entryTextOfLine(const QString &line, int &textStart, int &stop)
{
    static const QString kStart = QStringLiteral("} CreateByStr('");
    const int start = int(line.indexOf(kStart));
    if (start < 0 || !line.contains(QLatin1String(");")))
        return false;
    textStart = start + int(kStart.size());
    // The text ends at the first "'," after the start, so that pair cannot occur inside an entry
    // text.
    stop = int(line.indexOf(QLatin1String("',"), textStart));
    return stop >= 0;
}
} // namespace

// Does not look at the flag after the text, unlike AddByLine, and leaves the new entry outside the
// list in the caller's hands.
std::unique_ptr<TZRF8InitElement> TZRF8InitElement::CreateByLine(const QString &nRdLine)
{
    int textStart = 0, stop = 0;
    if (!entryTextOfLine(nRdLine, textStart, stop))
        return nullptr;
    return CreateByStr(nRdLine.mid(textStart, stop - textStart));
}

TZRF8InitElement *TZRF8InitElement::AddByLine(const QString &nRdLine)
{
    static const QString kEnd = QStringLiteral("',true);");
    int textStart = 0, stop = 0;
    // Only a line whose text is followed directly by the true flag adds an entry; others give null
    // and leave the list unchanged.
    if (!entryTextOfLine(nRdLine, textStart, stop) || nRdLine.mid(stop, kEnd.size()) != kEnd)
        return nullptr;
    return AddToArray(CreateByStr(nRdLine.mid(textStart, stop - textStart)));
}

int32_t TZRF8InitElement::FillInitElementsFromLines(const QStringList &lines)
{
    int32_t added = 0;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("} CreateByStr('")) || !line.contains(QLatin1String("',true);")))
            continue;
        if (AddByLine(line))
            ++added;
    }
    return added;
}

TZRF8InitElement *TZRF8InitElement::AddTxToArray(TElementClassType nElementClassType, int32_t nIDMask, int32_t nIDbits,
                                                 uint32_t nTempVarVerBuild, uint32_t nCh0Cfg, uint32_t nCh1Cfg,
                                                 uint32_t nCh2Cfg, uint32_t nCh3Cfg, const QString &nTypeName)
{
    auto e = std::make_unique<TZRF8InitElement>(nElementClassType, nIDMask, nIDbits, nTempVarVerBuild, nTypeName);
    e->GenerateTxInit(nCh0Cfg, nCh1Cfg, nCh2Cfg, nCh3Cfg);
    e->SetVA(-1);
    return AddToArray(std::move(e));
}

// Only the low 24 bits of the ID are looked up. Null when no finder is set or the block is
// unknown.
std::unique_ptr<TZRF8InitElement> TZRF8InitElement::CreateByID(int32_t ID, uint32_t TempVarVerBuild)
{
    TZRF8FallbackRow row;
    if (!gFallbackRowFinder || !gFallbackRowFinder(ID & 0xFFFFFF, row))
        return nullptr;
    // Going through the entry text lets the normal parser apply its defaults: "x" for both limits
    // opens the whole variant, "-" means no ancestor, and "*" leaves the name to the type-name
    // hook.
    const QString text = ElementClassTypeToStr(row.ElementClassType, false) + QStringLiteral(",$") +
                         Hex(uint32_t(row.IDMask), 6) + QStringLiteral(",$") + Hex(uint32_t(row.IDbits), 6) +
                         QStringLiteral(",$") + Hex(TempVarVerBuild, 8) + QStringLiteral(",x,x,$") +
                         Hex(row.Counts, 8) + QStringLiteral(",-,*,\"?") + row.Designation + QLatin1Char('"');
    return CreateByStr(text);
}

TZRF8InitElement *TZRF8InitElement::AddByID(int32_t ID, uint32_t TempVarVerBuild)
{
    std::unique_ptr<TZRF8InitElement> made = CreateByID(ID, TempVarVerBuild);
    if (!made)
        return nullptr;
    // An ID that the row's own mask leaves out never finds the entry made for it by the lookup:
    // the entry already made for the same block and word is taken again, so the catalogue does
    // not grow by one entry at every lookup of such a device.
    const QString entry = made->GetEntryText();
    // The whole text is compared, version word included, so the same block with another word still
    // gets an entry of its own.
    for (TZRF8InitElement *p = gFirstEntry; p; p = p->Dalsi)
        if (p->IsFallback() && p->GetEntryText() == entry)
            return p;
    return AddToArray(std::move(made));
}

TZRF8InitElement *TZRF8InitElement::SearchInitFull(int32_t fullID, uint32_t tempVarVerBuild)
{
    const uint32_t w = tempVarVerBuild & 0xFFFFFF;
    const uint32_t t = tempVarVerBuild >> 24;
    TZRF8InitElement *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    // The scan never stops early, because a later entry may take over a slot or fill a better one.
    for (const TIdRule &r : gIdRules) {
        if ((fullID & r.mask) != r.bits)
            continue;
        TZRF8InitElement *p = r.entry;
        if (p->minVarVerBuild <= w && w <= p->maxVarVerBuild) {
            // Within the version range, b holds an entry of the same template, a one that also has
            // the same variant byte, and c one of template 0.
            if (p->Template == t) {
                PutSlot(b, p);
                if (((w >> 16) & 0xFF) == ((p->VarVerBuild >> 16) & 0xFF))
                    PutSlot(a, p);
            } else if (p->Template == 0) {
                PutSlot(c, p);
            }
        } else if (p->VarVerBuild < 0x10000 && p->minVarVerBuild <= (w & 0xFFFF) && (w & 0xFFFF) <= p->maxVarVerBuild) {
            if (p->Template == t)
                PutSlot(d, p);
            else if (p->Template == 0)
                PutSlot(e, p);
        }
    }
    // The best filled slot wins, from a down to e; null when nothing fitted.
    return a ? a : b ? b : c ? c : d ? d : e;
}

uint16_t TZRF8InitElement::GetTypeNameGroup(TElementClassType nElementClassType)
{
    switch (nElementClassType) {
    case ectButton4:
    case ectTk4x8:
    case ectUDavenRF:
    case ectTKBD:
        return 3;
    case ectTqM:
        return 7;
    case ectTR2:
    case ectTempRH:
    case ectTOJ:
    case ectTAnalog:
    case ectTCnt:
    case ectCO2TempRh:
    case ectTRnVEK:
        return 5;
    case ectTVZ:
        return 64;
    case ectRelay8:
    case ectRelayDesign:
    case ectRPulse:
    case ectRoll6:
    case ectRollDesign:
        return 24;
    case ectDimm1:
    case ectValve:
        return 40;
    case ectTRVZ:
    case ectTRVZ2:
    case ectVZHX:
        return 77;
    case ectPCB:
    case ectRPIGate:
    case ectTRJVBB:
        return 128;
    case ectTR2Acc:
        return 29;
    case ectTRData:
    case ectJVReg:
        return 13;
    // A class type without a case of its own gets 1, so a new type that belongs elsewhere has to
    // be added above.
    default:
        return 1;
    }
}

QString TZRF8InitElement::ElementClassTypeToStr(int32_t nECT, bool withPrefix)
{
    // The leading :: is needed: without it the call would find this member and recurse without
    // end.
    return ::ElementClassTypeToStr(nECT, withPrefix);
}

TElementClassType TZRF8InitElement::StrToElementClassType(const QString &aStr) { return ::StrToElementClassType(aStr); }

void TZRF8InitElement::SetBuiltInFiller(TBuiltInFiller filler) { gBuiltInFiller = std::move(filler); }
void TZRF8InitElement::SetFallbackRowFinder(TFallbackRowFinder finder) { gFallbackRowFinder = std::move(finder); }
void TZRF8InitElement::SetTypeNameMaker(TTypeNameMaker maker) { gTypeNameMaker = std::move(maker); }
void TZRF8InitElement::SetAfterFill(TAfterFill afterFill) { gAfterFill = std::move(afterFill); }

void TZRF8InitElement::SetElementFactory(TElementFactory *factory) { gElementFactory = factory; }
TElementFactory *TZRF8InitElement::ElementFactory() { return gElementFactory; }

std::unique_ptr<TZRF8Element> TZRF8InitElement::CreateElement(TZRF8InitParam &InitParam)
{
    // Like the other creating methods below, returns null while no factory is set, so callers have
    // to check the result.
    return gElementFactory ? gElementFactory->CreateElement(InitParam) : nullptr;
}

std::unique_ptr<TZRF8Element> TZRF8InitElement::CreateElementByInit(TElementClassType nECT,
                                                                    const TZRF8InitElement *nInit)
{
    return gElementFactory ? gElementFactory->CreateElementByInit(nECT, nInit) : nullptr;
}

std::unique_ptr<TZRF8Element> TZRF8InitElement::NewElement(int32_t nID, uint32_t nTempVarVerBuild)
{
    return gElementFactory ? gElementFactory->NewElement(nID, nTempVarVerBuild) : nullptr;
}

std::unique_ptr<TZRF8Element> TZRF8InitElement::NewElementFromSDR(int32_t nID, const TZRF8Message *AMsg)
{
    return gElementFactory ? gElementFactory->NewElementFromSDR(nID, AMsg) : nullptr;
}

std::unique_ptr<TZRF8Element> TZRF8InitElement::NewElementFromXml(int32_t nID, const pugi::xml_node &ElementNode,
                                                                  int32_t XmlDataFormat, int32_t *readResult)
{
    return gElementFactory ? gElementFactory->NewElementFromXml(nID, ElementNode, XmlDataFormat, readResult) : nullptr;
}

std::unique_ptr<TZRF8Element> TZRF8InitElement::NewElementVirtual(int32_t nID, uint32_t nTempVarVerBuild, int32_t nVI)
{
    return gElementFactory ? gElementFactory->NewElementVirtual(nID, nTempVarVerBuild, nVI) : nullptr;
}

void TZRF8InitElement::FillInitElements()
{
    ClearInitElements();
    if (gBuiltInFiller)
        gBuiltInFiller();
    // The order matters: built-in rows first, then file 0, then file 1, since the lookup prefers
    // the later of equal entries.
    for (int32_t index : {0, 1}) {
        const QString file = GetInitFileName(index, true);
        if (file.isEmpty())
            continue;
        const int32_t added = FillInitElementsFromFile(file);
        // An unreadable file is only logged; the entries gathered so far stay and the filling goes
        // on.
        if (added < 0)
            qCWarning(lcCatalogue).noquote() << "catalogue file" << file << "not readable";
        else
            qCDebug(lcCatalogue).noquote() << "catalogue file" << file << "added" << added << "entries";
    }
    // Runs last, so the hook sees the complete list.
    if (gAfterFill)
        gAfterFill();
}

TZRF8InitElement *TZRF8InitElement::SetInitParam(TZRF8InitParam &InitParam, int32_t nID, uint32_t nTempVarVerBuild,
                                                 bool autoSearch, bool autoCreate)
{
    // Everything from an earlier use of InitParam is reset first, including the element it held,
    // so a failed search leaves no stale result.
    InitParam.ID = nID;
    InitParam.TempVarVerBuild = nTempVarVerBuild;
    InitParam.ElementClassType = ectUnknown;
    InitParam.InitClass = nullptr;
    InitParam.Element.reset();
    TZRF8InitElement *found = nullptr;
    if (autoSearch)
        found = SearchInit(InitParam, true);
    // The class type was set to ectUnknown above and only the search can change it, so autoCreate
    // without autoSearch creates nothing.
    if (autoCreate && InitParam.ElementClassType != ectUnknown && gElementFactory)
        InitParam.Element = gElementFactory->CreateElement(InitParam);
    return found;
}
