// Functions a device may carry beside its channels: the repeater (retranslation) object and
// its texts, the ATSO setting, the local-function (LFB) objects, the extra values kept in the
// CfgPlus store (copy sources and templates), and the queue of object commands that the
// command engine sends (single commands and the multi-object command cache).
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/ElementClass.h"

// While this is false, GetPopupCmdForObj offers no command.
bool TransceiverLinkOpen = false;

namespace {

constexpr uint32_t kCapRetr = 0x200;
constexpr uint32_t kCapObjCmd = 0x1000000;
constexpr uint32_t kCapATSO = 0x4000;
constexpr uint32_t kCapDefaultLFB = 0x810100;
constexpr int32_t kLFBFamily = 0x040000;
// The two defaults differ only in bit 23, the flag ATSOConfig treats as enabled.
constexpr int32_t kATSOEnabledDefault = 0xB8FFF8;
constexpr int32_t kATSODisabledDefault = 0x38FFF8;

QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QChar('0')).toUpper(); }

// Data-byte count of an object command byte: low three bits from 0xC0 on, else low six.
int32_t cmdDataCount(uint8_t c) { return c >= 0xC0 ? (c & 7) : (c & 0x3F); }

// Hex byte pairs from the start of a text, up to the first pair that is not hex.
TBytes hexPairs(const QString &s)
{
    TBytes out;
    // An odd last digit is dropped: "0A1" gives the single byte 0A.
    for (int32_t i = 0; i + 1 < s.size(); i += 2) {
        bool ok = false;
        const uint32_t b = s.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            break;
        out.push_back(uint8_t(b));
    }
    return out;
}

// Builds the seven-byte configuration of an object made up here, the word going in high byte
// first. Both states are set to Read so that the object counts as already loaded.
void setConfig7(TZRF8Object *o, uint8_t b0, uint8_t b1, uint8_t b2, uint32_t word)
{
    o->MemConfig = {b0, b1, b2, uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
    o->MemConfigState = MemState::Read;
    o->MemStateState = MemState::Read;
}

// Walks the layout CmdForObject builds: a header byte, a command byte, then as many data bytes as
// the command byte announces. The bytes 83 C2 01 02 become "+83/C2,01,02 ", or "83C20102" as plain
// hex. A cache cut short simply ends the text at its last byte.
QString cacheText(const TBytes &cache, bool onlyHex)
{
    QString s;
    size_t i = 0;
    while (i < cache.size()) {
        const uint8_t header = cache[i++];
        if (!onlyHex)
            s += (header & 0x80) ? QLatin1Char('+') : QLatin1Char('!');
        s += hex2(header);
        if (i >= cache.size())
            break;
        const uint8_t c = cache[i++];
        if (!onlyHex)
            s += QLatin1Char('/');
        s += hex2(c);
        for (int32_t n = cmdDataCount(c); n > 0 && i < cache.size(); --n) {
            if (!onlyHex)
                s += QLatin1Char(',');
            s += hex2(cache[i++]);
        }
        if (!onlyHex)
            s += QLatin1Char(' ');
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Retranslation

QString TZRF8Element::RetrConfigToStr(int32_t value, bool flag)
{
    // Text results only if bits 22-23 hold 01 and the low 16 bits are not all zero. For 0x400128,
    // bits 5-15 give 9 and bits 3-4 give mode 1, so the plain form is "9/2". Mode 3 shows as 0 in
    // the plain form and as "-" in the worded one.
    const uint32_t v = uint32_t(value);
    if (((v >> 22) & 3) != 1 || (v & 0xFFFF) == 0)
        return QString();
    const uint32_t mode = (v >> 3) & 3;
    QString s = QString::number((v >> 5) & 0x7FF) + QLatin1Char('/');
    if (flag)
        s += mode < 3 ? LngText(QStringLiteral("RetrSens/Retr") + QString::number(mode + 1)) : QStringLiteral("-");
    else
        s += QString::number((mode + 1) & 3);
    return s;
}

QString TZRF8Element::RetrConfigGetString() const
{
    const int32_t r = GetRetrID(false, -1);
    return ((uint32_t(r) >> 22) & 3) == 1 ? RetrConfigToStr(r, true) : QString();
}

TZRF8Object *TZRF8Element::GetRetrObject(bool onlyActive, bool)
{
    // Finds the virtual object of type 15 or creates it, then rebuilds its configuration from the
    // current ID on every call, so it never lags behind the device. With onlyActive and an
    // inactive ID nothing is created and null is returned, but an object already present still
    // gets its second configuration byte cleared from 0x80 to 0.
    if (!(FWAbleFnc & kCapRetr))
        return nullptr;
    const int32_t r = GetRetrID(false, -1);
    const bool active = (uint32_t(r) & 0x400000) != 0;
    TZRF8Object *o = VirtObjects;
    TZRF8Object *last = nullptr;
    for (; o && o->ObjType != 15; o = o->Dalsi)
        last = o;
    if (!o && (!onlyActive || active)) {
        while (last && last->Dalsi)
            last = last->Dalsi;
        o = VirtObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(this, 128));
    }
    if (o) {
        o->Index = 128;
        o->ObjType = 15;
        setConfig7(o, 15, (!active && onlyActive) ? 0 : 0x80, 0, uint32_t(r));
        TreeCacheUpdate(-1);
    }
    return (!active && onlyActive) ? nullptr : o;
}

// ---------------------------------------------------------------------------------------
// ATSO

int32_t TZRF8Element::ATSOConfig(int32_t aSetMode, int32_t nATSOval)
{
    // The setting is a 24-bit value in bytes 32 to 34 of the base memory, high byte first, with
    // bit 23 as the enabled flag. Both the declared length and the real image size are checked
    // because the bytes are indexed directly. A device without the function gets -1.
    if (!(FWAbleFnc & kCapATSO) || !(FWAbleSetup & 0x40) || MemBase.Length <= 34 || MemBase.Mem.size() <= 34)
        return -1;
    TBytes &b = MemBase.Mem;
    const int32_t r = (b[32] << 16) | (b[33] << 8) | b[34];
    const bool enabled = r >= 0x800000;
    // Mode 0 only reads. For the two TRVZ classes a disabled setting is reported as -1 instead of
    // its value.
    if (aSetMode == 0) {
        if (!enabled && (ElementClassType == ectTRVZ || ElementClassType == ectTRVZ2))
            return -1;
        return r;
    }
    int32_t mode = aSetMode;
    // Mode 3 flips the flag and keeps the other bits: 0xB8FFF8 becomes 0x38FFF8.
    if (mode == 3)
        mode = enabled ? -1 : 1;
    int32_t v = r;
    switch (mode) {
    // Mode 4 also flips the flag but replaces the remaining bits, with nATSOval or, when that is
    // negative, with the default for the new side.
    case 4:
        if (!enabled)
            v = nATSOval < 0 ? kATSOEnabledDefault : (nATSOval | 0x800000);
        else
            v = nATSOval < 0 ? kATSODisabledDefault : (nATSOval & ~0x800000);
        break;
    case 1:
        v = r | 0x800000;
        break;
    case -1:
        v = r & ~0x800000;
        break;
    // Mode 2 stores the given value whole, so bit 23 of nATSOval decides whether the setting ends
    // up enabled.
    case 2:
        v = nATSOval < 0 ? kATSOEnabledDefault : nATSOval;
        break;
    case -2:
        v = kATSODisabledDefault;
        break;
    default:
        break;
    }
    v &= 0xFFFFFF;
    // An unchanged value leaves the memory state alone, so no needless write is marked.
    if (v != r) {
        b[32] = uint8_t(v >> 16);
        b[33] = uint8_t(v >> 8);
        b[34] = uint8_t(v);
        MemBase.State = MemState::Changed;
    }
    ZmenaZobrazeni = true;
    return v;
}

bool TZRF8Element::ATSOEnabled()
{
    const int32_t v = ATSOConfig(0, -1);
    // The sign test matters: the -1 of a failed read has bit 23 set as well.
    return v > 0 && (v & 0x800000);
}

// ---------------------------------------------------------------------------------------
// LFB objects

TZRF8Object *TZRF8Element::AddLFBObject(int32_t nLFBID, int32_t nObjType, uint32_t nMaC)
{
    // Keeps the list in ascending ID order, which GetLFBObject needs to find the next object.
    // Number 5 gives ID 0x040005 and index -1005. If the ID exists, that object is reused and its
    // type and configuration are overwritten.
    const int32_t n = nLFBID & 0xFFFF;
    const int32_t id = kLFBFamily | n;
    TZRF8Object *prev = nullptr;
    TZRF8Object *o = LFBObjects;
    while (o && o->ID < id) {
        prev = o;
        o = o->Dalsi;
    }
    if (!o || o->ID != id) {
        o = LFBObjectChain.InsertAfter(prev, std::make_unique<TZRF8Object>(this, -1000 - (n & 0x7FFF)));
    }
    o->ID = id;
    // The negative index keeps these objects apart from the channels; CmdForObject refuses it.
    o->Index = -1000 - (n & 0x7FFF);
    o->ObjType = nObjType;
    // The top nibble of the word is masked off in the third byte but stays in the word itself:
    // 0x8008FFFF gives FF D0 00 80 08 FF FF.
    setConfig7(o, 0xFF, 0xD0, uint8_t((nMaC >> 24) & 0x0F), nMaC);
    TreeCacheUpdate(-1);
    return o;
}

TZRF8Object *TZRF8Element::GetLFBObject(int32_t LFBID, bool searchNext)
{
    // The default object is created on demand, only when the request could land on it: an exact
    // query for its ID, or a search starting below it.
    if (IsFWParam(kCapDefaultLFB) && ((searchNext && LFBID < kLFBFamily) || (!searchNext && LFBID == kLFBFamily))) {
        bool missing = true;
        for (TZRF8Object *o = LFBObjects; o && missing; o = o->Dalsi)
            missing = o->ID != kLFBFamily;
        if (missing)
            AddLFBObject(kLFBFamily, 97, 0x8008FFFF);
    }
    // To visit all objects, start below the family value and pass each returned ID back in until
    // null comes. The ascending order makes the first larger ID the next one.
    for (TZRF8Object *o = LFBObjects; o; o = o->Dalsi)
        if (searchNext ? o->ID > LFBID : o->ID == LFBID)
            return o;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Copy sources and templates in the CfgPlus store

int32_t TZRF8Element::COPYSourceCount() { return CfgPlus->GetTextItemCount(CfgPlusCode::CopySources); }

QString TZRF8Element::COPYSourceLink(int32_t index) { return CfgPlus->GetTextItem(CfgPlusCode::CopySources, index); }

int32_t TZRF8Element::COPYCheckSourceID(const QString &sourceLinkPrefix)
{
    // An empty prefix is refused because startsWith would accept it for any link. A stored value
    // below 1 means the sources are not consulted at all.
    if (sourceLinkPrefix.isEmpty() || CfgPlus->GetValueDef(CfgPlusCode::CopySources, 0) < 1)
        return -1;
    const int32_t count = COPYSourceCount();
    for (int32_t i = 0; i < count; ++i)
        if (COPYSourceLink(i).startsWith(sourceLinkPrefix))
            return i;
    return -1;
}

int32_t TZRF8Element::COPYTemplateCount() { return CfgPlus->GetTextItemCount(CfgPlusCode::CopyTemplates); }

int32_t TZRF8Element::COPYTemplateCode(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= COPYTemplateCount())
        return -1;
    bool ok = false;
    const int32_t code = CfgPlus->GetTextItem(CfgPlusCode::CopyTemplates, nIndex).trimmed().toInt(&ok, 10);
    return ok ? code : -1;
}

QString TZRF8Element::COPYTemplateStr(int32_t nIndex)
{
    // The template item holds only a code; the text itself is stored under that code. Codes from
    // TemplateTextsBelow upward yield an empty string.
    const int32_t code = COPYTemplateCode(nIndex);
    return code < CfgPlusCode::TemplateTextsBelow ? CfgPlus->GetText(code) : QString();
}

// ---------------------------------------------------------------------------------------
// Object commands (slot 31) and the tree's popup command (slot 14)

int32_t TZRF8Element::CmdForObject(int32_t aObjIndex, const QString &sCmd, int32_t aType)
{
    // Nothing is transmitted here: a command is put in the shared cache or on its object, and
    // marking it ToWrite hands it on. Zero means accepted, a negative number names the reason for
    // refusal.
    if (aObjIndex < 0 || aObjIndex >= ObjNum)
        return -1;
    const bool cap = (FWAbleFnc & kCapObjCmd) != 0;
    // Clear, first and set drop the old cache before sCmd is parsed, so a cfoMULTIfirst refused
    // with -2 has still emptied it.
    if (aType == cfoMULTIclear || aType == cfoMULTIfirst || aType == cfoMULTIset) {
        ObjMultiState = MemState::None;
        ObjMultiCmdCache.clear();
        ObjMultiReplyCache.clear();
        ObjMultiSessionAddr = 0;
        if (aType == cfoMULTIclear)
            return 0;
    }
    TBytes cmd;
    if (aType != cfoMULTIset && aType != cfoMULTItx) {
        const TBytes pairs = hexPairs(sCmd);
        if (pairs.empty())
            return -2;
        // The first byte fixes the length. "C20102FF" is cut to C2 01 02, while "C201" lacks a
        // data byte and is refused.
        const int32_t n = cmdDataCount(pairs[0]);
        if (int32_t(pairs.size()) < 1 + n)
            return -2;
        cmd.assign(pairs.begin(), pairs.begin() + 1 + n);
    }
    int32_t type = aType;
    if (type == cfoMULTIfirst || type == cfoMULTIadd || type == cfoMULTIaddTX) {
        if (cap) {
            // Bit 7 marks the header of a command entry, so object 3 is stored as 83.
            ObjMultiCmdCache.push_back(uint8_t(aObjIndex | 0x80));
            ObjMultiCmdCache.insert(ObjMultiCmdCache.end(), cmd.begin(), cmd.end());
            // Changed means collected but not yet due; the cache becomes due only when a sending
            // type turns it into ToWrite. The old reply is dropped since it no longer belongs to
            // these commands.
            ObjMultiState = MemState::Changed;
            ObjMultiSessionAddr = 0;
            ObjMultiReplyCache.clear();
            if (type != cfoMULTIaddTX)
                return 0;
        } else {
            // A device without the multi-command ability gets the command at once as a single one,
            // so callers need not tell the two kinds apart.
            type = cfoSINGLEtx;
        }
    }
    if (type == cfoMULTIset) {
        if (!cap)
            return -6;
        // Here sCmd is a complete cache with its header bytes, the form GetCmdForObjectString
        // gives for the commands as plain hex.
        ObjMultiCmdCache = hexPairs(sCmd);
        ObjMultiState = MemState::Changed;
        ObjMultiSessionAddr = 0;
        ObjMultiReplyCache.clear();
        return 0;
    }
    if (type == cfoMULTIaddTX || type == cfoMULTItx) {
        // Two bytes, a header and a command without data, are the shortest cache that can be sent.
        if (!cap || ObjMultiState < MemState::Changed || ObjMultiCmdCache.size() < 2)
            return -4;
        ObjMultiState = MemState::ToWrite;
        DeviceWork::Left();
        return 0;
    }
    if (type == cfoSINGLEtx) {
        TZRF8Object *o = ObjectOfIndex(aObjIndex);
        if (!o)
            return -5;
        // The object holds one pending command, so a second call before sending replaces the
        // first.
        o->CMD = cmd;
        o->MemStateState = MemState::ToWrite;
        DeviceWork::Left();
        return 0;
    }
    // Reached only by a type none of the branches above handles; nothing has been queued.
    return 246;
}

QString TZRF8Element::GetCmdForObjectString(bool OnlyHEX, bool ShowCmd, bool ShowReply) const
{
    if (!(FWAbleFnc & kCapObjCmd))
        return QString();
    QString s;
    // Plain hex leaves out the state and the labels, so the result holds nothing but cache bytes.
    if (!OnlyHEX)
        s = MemStateString(ObjMultiState) + QLatin1Char(' ');
    if (ShowCmd) {
        if (!OnlyHEX && !ObjMultiCmdCache.empty())
            s += QStringLiteral("CMD=");
        s += cacheText(ObjMultiCmdCache, OnlyHEX);
    }
    if (ShowReply) {
        if (!OnlyHEX && !ObjMultiReplyCache.empty())
            s += QStringLiteral("RES=");
        s += cacheText(ObjMultiReplyCache, OnlyHEX);
    }
    return s;
}

int32_t TZRF8Element::GetPopupCmdForObj(TZRF8PopupObjCmd *poc, TZRF8Object *selObject)
{
    if (!TransceiverLinkOpen || !selObject || !poc || !IsDbgFcnEnabled())
        return -1;
    // "00" is a complete command for CmdForObject: its low six bits announce no data bytes.
    return poc->AddCmd(QStringLiteral("Get object state"), QStringLiteral("00"), selObject);
}
