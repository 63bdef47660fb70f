// Names and places of a device and its channels in the object-name memory (memory 3), the
// names the element gives by label ID when no user name exists (type names, object-type names,
// info texts, default channel names) and window captions built from them.
//
// A label is 32 bytes: a header byte (0x20 place bytes follow, 0x02 a code-page marker
// follows), seven optional place bytes, an optional marker (1 UTF-8, 226-234 code page
// marker + 1024) and the name up to the label's end, ended early by 0x00 or 0xFF.
//
// A name is only ever cut between characters: the device shows the stored bytes as they are,
// and half a UTF-8 sequence at the end would show as garbage there and in every later read.
#include "model/ElementNames.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kLabelSize = 32;
constexpr uint8_t kHdrPlace = 0x20;
constexpr uint8_t kHdrMarker = 0x02;
constexpr uint8_t kMarkerUtf8 = 1;
constexpr int32_t kMarkerCodePageBase = 1024; // marker 226-234 = code page 1250-1258

// Keeps only the low byte, as two upper-case digits: 0x0B gives "0B" and 0x1B9 gives "B9". Callers
// that pass id >> 16 therefore drop whatever lies above the low 24 bits of the ID.
QString hex2(uint32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QChar('0')).toUpper(); }

int32_t labelStart(int32_t LabelID) { return kLabelSize + kLabelSize * LabelID; } // -1 gives 0

bool isUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the longest prefix of the UTF-8 bytes [0, len) that ends on a character
// boundary.
int32_t utf8BoundaryBefore(const uint8_t *bytes, int32_t len)
{
    if (len <= 0)
        return 0;
    // Steps back to the lead byte of the last character and tests whether all its bytes fit. For
    // C3 A9 cut at length 1, lead is 0 and need is 2, so the result is 0; at length 2 nothing is
    // dropped. Only the last character is tested; those before it are taken as whole.
    int32_t lead = len - 1;
    while (lead > 0 && isUtf8Continuation(bytes[lead]))
        --lead;
    const uint8_t b = bytes[lead];
    int32_t need = 1;
    if (b >= 0xF0)
        need = 4;
    else if (b >= 0xE0)
        need = 3;
    else if (b >= 0xC0)
        need = 2;
    return (lead + need <= len) ? len : lead;
}

// p points at the first of the seven place bytes, just after the header. Two bytes are packed:
// 0x85 in p[2] means room 5 with the cabinet flag, 0x31 in p[3] means column 3, row 1. The user
// group is stored low byte first. Enabled and Channel are left to the caller. NastavUmisteni
// writes the same layout, so the two must change together.
void decodePlace(const uint8_t *p, TZRF8Place &place)
{
    place.Section = p[0];
    place.Floor = p[1];
    place.Room = p[2] & 0x7F;
    place.Cabinet = (p[2] & 0x80) != 0;
    place.Col = p[3] >> 4;
    place.Row = p[3] & 0x0F;
    place.DefGroup = p[4];
    place.UserGroup = uint16_t(p[5] | (p[6] << 8));
}

void clearPlaceFields(TZRF8Place &place)
{
    place.Section = place.Floor = place.Room = 0;
    place.Cabinet = false;
    place.Col = place.Row = 0;
    place.DefGroup = 0;
    place.UserGroup = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Labels

int32_t TElementNames::ObjNameAnalyse(int32_t LabelID, int32_t &varLabelStartIndex) const
{
    // Gives the header byte, or -1 with a start index of -1 when there is no such label. Channel
    // 0's label begins at 32, so the index is 33, or 40 when place bytes are present. A marker, if
    // the header announces one, still sits at that index and the caller has to step over it.
    varLabelStartIndex = -1;
    if (LabelID < -1 || LabelID > int32_t(E.ObjNum) - 1)
        return -1;
    const int32_t start = labelStart(LabelID);
    // The whole label must fit both the declared length and the real buffer. The readers and
    // writers below index up to the label's end without another check and rely on this.
    const int32_t last = start + kLabelSize - 1;
    if (last >= E.MemOBJName.Length || last >= int32_t(E.MemOBJName.Mem.size()))
        return -1;
    const uint8_t header = E.MemOBJName.Mem[size_t(start)];
    varLabelStartIndex = start + ((header & kHdrPlace) ? 8 : 1);
    return header;
}

// A null return is ambiguous: it stands for the device itself (-1, with varPPlace set) as well as
// for an unknown channel (varPPlace null). Callers must test varPPlace to tell whether a place was
// found.
TZRF8Object *TElementNames::ObjNameGetPlacePointer(int32_t LabelID, TZRF8Place *&varPPlace)
{
    varPPlace = nullptr;
    if (LabelID == -1) {
        varPPlace = &E.Umisteni;
        return nullptr;
    }
    if (LabelID < 0)
        return nullptr;
    TZRF8Object *o = E.ObjectOfIndex(LabelID);
    if (o)
        varPPlace = &o->PlaceData;
    return o;
}

// ---------------------------------------------------------------------------------------
// Type names from the language file

QString TElementNames::NazevLngFC(bool, int32_t aBaseID, bool checkSubFC, bool checkVariant,
                                  const QString &aPostFix) const
{
    // An aBaseID of 0 or less means the element's own code. The key grows from the ID's bits:
    // 0x0B9000 gives "FCS/FC0B", then "8" because bit 15 is set, then "1" from bits 12-14 if
    // checkSubFC is on, so "FCS/FC0B81".
    const uint32_t id = uint32_t(aBaseID <= 0 ? E.GetFC(0xFFF000) : aBaseID);
    const QString fc = hex2(id >> 16);
    QString key = QStringLiteral("FCS/FC") + fc;
    if (id & 0x8000)
        key += QLatin1Char('8');
    if (checkSubFC)
        key += QString::number((id >> 12) & 7, 16).toUpper();
    QString text;
    // Variant 0 gets no lookup of its own here. Any other variant is tried first, for example with
    // "V02" added to the key, and the plain key is the fallback.
    const int32_t variant = E.MemBase.Mem.size() > 13 ? E.MemBase.Mem[13] : 0;
    if (checkVariant && variant != 0)
        text = LngTextDef(E.lngSoubor, key + QLatin1Char('V') + hex2(uint32_t(variant)) + aPostFix, QString());
    if (text.isEmpty())
        text = LngTextDef(E.lngSoubor, key + aPostFix, QString());
    // A family the language file does not name (its type comes from a catalogue file): the name
    // the device's catalogue entry gives.
    if (text.isEmpty() && aPostFix.isEmpty()) {
        const TBytes &base = E.MemBase.Mem;
        const uint32_t varVerBuild =
            base.size() > 15 ? (uint32_t(base[13]) << 16) | (uint32_t(base[14]) << 8) | base[15] : 0;
        text = CatalogueTypeName(ConvertVirtualIDtoFull(E.ID), varVerBuild);
    }
    // Only the name falls back to the code in brackets, such as "(0B)". With a postfix, as for the
    // info text, a missing entry leaves the result empty.
    if (text.isEmpty() && aPostFix.isEmpty())
        text = QLatin1Char('(') + fc + QLatin1Char(')');
    return text;
}

// Works from its arguments alone, so it can name a type for which no element exists. The ID is
// first made full and cut to 24 bits; aVarVerBuild carries the variant in bits 16-23, so 0x020105
// means variant 2.
QString TElementNames::NazevLngFCIdVar(int32_t Popis, int32_t aBaseID, int32_t aSubFCMask, int32_t aVarVerBuild,
                                       const QString &aPostFix)
{
    const uint32_t id = uint32_t(ConvertVirtualIDtoFull(aBaseID)) & 0xFFFFFF;
    const QString fc = hex2(id >> 16);
    QString key = QStringLiteral("FCS/FC") + fc;
    QString suffix;
    if (id & 0x8000)
        suffix += QLatin1Char('8');
    if (aSubFCMask > 0) {
        const uint32_t mask = uint32_t(aSubFCMask);
        uint32_t digit = 0;
        bool any = false;
        // The mask selects which digit extends the key, and bits 12-14 win over the low four. ID
        // 0x0B9234 with mask 0x7000 adds "1", with mask 0x000F it adds "4". A mask touching
        // neither range adds nothing.
        if (mask & 0x7000) {
            digit = ((mask & id) >> 12) & 7;
            any = true;
        } else if (mask & 0xF) {
            digit = mask & id & 0xF;
            any = true;
        }
        if (any)
            suffix += QString::number(digit, 16).toUpper();
    }
    key += suffix;
    const uint32_t variant = (uint32_t(aVarVerBuild) >> 16) & 0xFF;
    QString text;
    // A negative aVarVerBuild means no variant is given. Unlike in NazevLngFC, variant 0 is looked
    // up too, as "V00", before the plain key.
    if (aVarVerBuild >= 0)
        text = LngTextDef(nullptr, key + QLatin1Char('V') + hex2(variant) + aPostFix, QString());
    if (text.isEmpty())
        text = LngTextDef(nullptr, key + aPostFix, QString());
    // The bracketed substitute is made only for Popis equal to 1, so other callers can recognise
    // an unknown type by the empty result. With suffix "81" and variant 2 it reads "(0B81V2)";
    // here the variant is not padded.
    if (text.isEmpty() && aPostFix.isEmpty() && Popis == 1) {
        text = QLatin1Char('(') + fc + suffix;
        if (aVarVerBuild >= 0 && variant > 0)
            text += QLatin1Char('V') + QString::number(variant, 16).toUpper();
        text += QLatin1Char(')');
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// Names (slot 9) and writing them (slot 10)

QString TElementNames::Nazev(int32_t LabelID, bool Popis, bool PreEn, bool)
{
    // Numbers from -1000 down carry a value n = -LabelID - 1000. For -1010, n is 10: the key holds
    // it in hex as "LFB000A", while the substitute text appends it in decimal.
    if (LabelID <= -1000) {
        const int32_t n = -LabelID - 1000;
        const QString path = QStringLiteral("Base/SensLFB/LFB") +
                             QStringLiteral("%1").arg(n & 0xFFFF, 4, 16, QChar('0')).toUpper() +
                             QStringLiteral("/Name");
        return LngTextDef(E.lngSoubor, path,
                          LngText(E.lngSoubor, QStringLiteral("Base/SensLFB/LFBxxxx/Name")) + QString::number(n));
    }
    // Holds the device (-1) and the channels. Numbers from -2 to -999 also arrive here, are
    // refused by ObjNameAnalyse and give an empty name.
    if (LabelID <= 62) {
        QString name;
        int32_t start = -1;
        const int32_t header = E.ObjNameAnalyse(LabelID, start);
        if (header >= 0) {
            int32_t pos = start;
            const int32_t end = labelStart(LabelID) + kLabelSize;
            int32_t marker = 0;
            if ((header & kHdrMarker) && pos < end)
                marker = E.MemOBJName.Mem[size_t(pos++)];
            const int32_t from = pos;
            for (; pos < end; ++pos) {
                const uint8_t b = E.MemOBJName.Mem[size_t(pos)];
                if (b == 0x00 || b == 0xFF)
                    break;
            }
            // The label's bytes as they lie in the memory, not copied.
            const QByteArray bytes =
                QByteArray::fromRawData(reinterpret_cast<const char *>(E.MemOBJName.Mem.data()) + from, pos - from);
            // Any marker outside the known values is decoded like a label without one. The marker
            // byte itself has been skipped already, so it never shows up in the name.
            if (marker == kMarkerUtf8)
                name = QString::fromUtf8(bytes);
            else if (marker >= 226 && marker <= 234)
                name = AnsiToStr(bytes, marker + kMarkerCodePageBase);
            else
                name = AnsiToStr(bytes);
        }
        // With Popis off, an empty result tells the caller that no name is stored. With it on, the
        // device is shown by its ID and channel 0 as number 1.
        if (name.isEmpty() && Popis) {
            if (LabelID == -1)
                name = IDToHexStr(E.ID);
            else if (LabelID >= 0 && LabelID < E.ObjNum)
                name = LngTextDef(E.lngSoubor, QStringLiteral("Base/Config/Channel"), QStringLiteral("Kanal")) +
                       QLatin1Char(' ') + QString::number(LabelID + 1);
        }
        if (PreEn && LabelID >= 0)
            name = E.Nazev(-1, Popis) + QStringLiteral(" - ") + name;
        return name;
    }
    // Fills key with the channel's type as two hex digits, without bit 7. False means there is no
    // such channel, and both callers then return an empty text without using key.
    auto objTypeKey = [this](int32_t index, QString &key) {
        TZRF8Object *o = E.ObjectOfIndex(index);
        if (!o)
            return false;
        key = hex2(uint32_t(E.DejTyp(o, true)) & 0x7F);
        return true;
    };
    QString key;
    if (LabelID == 63)
        return E.NazevLngFC(Popis, -1, false, true, QString());
    if (LabelID >= 64 && LabelID <= 71)
        return objTypeKey(LabelID - 64, key) ? LngTextDef(E.lngSoubor, QStringLiteral("OBJTypes/OBJType") + key, key)
                                             : QString();
    if (LabelID == 255)
        return E.NazevLngFC(Popis, -1, false, true, QStringLiteral("info"));
    if (LabelID >= 256 && LabelID <= 263)
        return objTypeKey(LabelID - 256, key)
                   ? LngTextDef(E.lngSoubor, QStringLiteral("OBJTypes/OBJType") + key + QStringLiteral("info"),
                                QString())
                   : QString();
    return QString();
}

// Writes the name into the label and keeps its place bytes. Returns the index just past the label,
// or -1 when the label does not exist and nothing was written. An empty name clears the text and
// the marker flag.
int32_t TElementNames::NastavNazev(int32_t LabelID, const QString &InNazev)
{
    int32_t start = -1;
    const int32_t header = E.ObjNameAnalyse(LabelID, start);
    if (header < 0)
        return -1;
    const int32_t labelBegin = labelStart(LabelID);
    const int32_t end = labelBegin + kLabelSize;

    // The first of the code pages 1250-1257 that holds the name unchanged, else UTF-8.
    int32_t marker = 0;
    QByteArray encoded;
    if (!InNazev.isEmpty()) {
        // The round trip is the test: a character the code page lacks does not come back the same,
        // so the next page is tried. Page 1250 is stored as marker 226, 1257 as 233.
        for (int32_t cp = 1250; cp <= 1257 && marker == 0; ++cp) {
            const QByteArray b = StrToAnsi(InNazev, cp);
            if (AnsiToStr(b, cp) == InNazev) {
                marker = cp - kMarkerCodePageBase;
                encoded = b;
            }
        }
        if (marker == 0) {
            marker = kMarkerUtf8;
            encoded = InNazev.toUtf8();
        }
        // Where 1250 is already the default code page the marker is left out, which gives the text
        // one more byte.
        if (marker == 1250 - kMarkerCodePageBase && AnsiCodePage() == 1250)
            marker = 0;
    }

    uint8_t *mem = E.MemOBJName.Mem.data();
    int32_t pos = start;
    if (marker != 0) {
        mem[labelBegin] = uint8_t(header | kHdrMarker);
        mem[pos++] = uint8_t(marker);
    } else {
        mem[labelBegin] = uint8_t(header & ~kHdrMarker);
    }
    // A label offers 31 text bytes, less 7 for a place and 1 for a marker, so 23 with both. Longer
    // names are cut; the code pages tried above use one byte per character, so only UTF-8 needs
    // the boundary check.
    int32_t count = std::min<int32_t>(int32_t(encoded.size()), end - pos);
    if (marker == kMarkerUtf8)
        count = utf8BoundaryBefore(reinterpret_cast<const uint8_t *>(encoded.constData()), count);
    std::copy_n(encoded.constData(), count, mem + pos);
    // Zeroing the rest ends the text for the reader and removes the tail of a longer old name.
    std::fill(mem + pos + count, mem + end, uint8_t(0));

    E.MemOBJName.State = E.IsTxOnly() ? MemState::Read : MemState::Changed;
    E.ZmenaZobrazeni = true;
    return end;
}

// ---------------------------------------------------------------------------------------
// Places (slots 11 and 12)

TZRF8Place *TElementNames::GetUmisteni(int32_t LabelID, bool DecodeData)
{
    TZRF8Place *place = nullptr;
    TZRF8Object *o = E.ObjNameGetPlacePointer(LabelID, place);
    if (!place)
        return nullptr;
    place->Channel = o != nullptr;
    if (!DecodeData)
        return place;
    int32_t start = -1;
    const int32_t header = E.ObjNameAnalyse(LabelID, start);
    if (header >= 0 && (header & kHdrPlace)) {
        place->Enabled = true;
        decodePlace(&E.MemOBJName.Mem[size_t(labelStart(LabelID) + 1)], *place);
        return place;
    }
    // Enabled false means the label has no place of its own. A channel then shows the device's
    // place, read from the memory and not from the held copy, so the order of decoding does not
    // matter. Without a device place the fields are zeroed.
    place->Enabled = false;
    int32_t devStart = -1;
    const int32_t devHeader = (LabelID >= 0) ? E.ObjNameAnalyse(-1, devStart) : -1;
    if (devHeader >= 0 && (devHeader & kHdrPlace))
        decodePlace(&E.MemOBJName.Mem[1], *place);
    else
        clearPlaceFields(*place);
    return place;
}

int32_t TElementNames::NastavUmisteni(int32_t LabelID, const TZRF8Place &InPlace)
{
    int32_t result = -1;
    int32_t start = -1;
    const int32_t header = E.ObjNameAnalyse(LabelID, start);
    if (header >= 0) {
        const int32_t b = labelStart(LabelID);
        uint8_t *label = E.MemOBJName.Mem.data() + b;
        if (InPlace.Enabled) {
            if (!(header & kHdrPlace)) {
                label[0] = uint8_t(header | kHdrPlace);
                // Makes room for the seven place bytes: the 24 bytes at 1-24 move to 8-31, and
                // what stood at 25-31 is lost. A marker moves along from 1 to 8, which is why it
                // is looked for there.
                std::memmove(label + 8, label + 1, 24);
                // The text now ends at the label's end: cut it back to a whole character.
                const bool utf8 = (header & kHdrMarker) && label[8] == kMarkerUtf8;
                if (utf8) {
                    int32_t textEnd = 9;
                    while (textEnd < kLabelSize && label[textEnd] != 0x00 && label[textEnd] != 0xFF)
                        ++textEnd;
                    const int32_t keep = utf8BoundaryBefore(label + 9, textEnd - 9);
                    std::fill(label + 9 + keep, label + textEnd, uint8_t(0));
                }
            }
            // Each value is cut to its field: a room of 130 (0x82) would be stored as 2, and only
            // the low four bits of column and row survive.
            label[1] = uint8_t(InPlace.Section);
            label[2] = uint8_t(InPlace.Floor);
            label[3] = uint8_t((InPlace.Room & 0x7F) | (InPlace.Cabinet ? 0x80 : 0));
            label[4] = uint8_t((InPlace.Col << 4) | (InPlace.Row & 0x0F));
            label[5] = InPlace.DefGroup;
            label[6] = uint8_t(InPlace.UserGroup & 0xFF);
            label[7] = uint8_t(InPlace.UserGroup >> 8);
            result = b + kLabelSize;
        } else if (header & kHdrPlace) {
            label[0] = uint8_t(header & ~kHdrPlace);
            // The reverse move closes the gap, and the seven bytes freed at the end must be zeroed
            // or the old text's tail would be read twice.
            std::memmove(label + 1, label + 8, 24);
            std::fill(label + 25, label + kLabelSize, uint8_t(0));
        }
        E.MemOBJName.State = E.IsTxOnly() ? MemState::Read : MemState::Changed;
        E.ZmenaZobrazeni = true;
    }
    // Brings the held places back in line with the memory. Channels without their own place take
    // the device's, so a change to the device has to be decoded again for each channel. InPlace
    // has been read completely by now, so it may be the held place itself.
    E.GetUmisteni(LabelID, true);
    if (LabelID == -1)
        for (TZRF8Object *o = E.Objects; o; o = o->Dalsi)
            E.GetUmisteni(o->Index, true);
    return result;
}

void TElementNames::UpdateUmisteni()
{
    // Names are read from the label memory whenever asked; only the places are held decoded.
    E.GetUmisteni(-1, true);
    for (int32_t i = 0; i < E.ObjNum; ++i)
        E.GetUmisteni(i, true);
}

// ---------------------------------------------------------------------------------------
// Window captions

QString TElementNames::GetFormCaption(const pugi::xml_document *nXmlDoc, const QString &nTextKey, bool bElementType,
                                      bool bElementName, bool bDevID, const QString &sSep)
{
    QString key = nTextKey;
    QString sep = sSep;
    // The "%cfg" key is a preset: it replaces the separator and all three switches the caller
    // passed.
    if (key == QStringLiteral("%cfg")) {
        key = QStringLiteral("Config/Setting");
        sep = QStringLiteral(" - ");
        bElementType = true;
        bElementName = false;
        bDevID = true;
    } else if (key.startsWith(QLatin1Char('%'))) {
        key = QStringLiteral(" ???") + key;
    }
    // The separator follows only a text that was found, so a caption without one starts directly
    // with the type or name.
    QString caption = key.isEmpty() ? QString() : LngGetText(nXmlDoc, key);
    if (!caption.isEmpty())
        caption += sep;
    if (bElementType)
        caption += E.Nazev(63, true);
    if (bElementName) {
        // The ID stands in for a missing name, and the caption may show the ID too: a device the
        // installer has not named is named by its kind instead, once.
        const QString name = E.Nazev(-1, false).trimmed();
        // The name is trimmed first, so one made only of blanks counts as missing. With both parts
        // the caption reads "type > name"; with the type already added, a missing name adds
        // nothing.
        if (!name.isEmpty())
            caption += (bElementType ? QStringLiteral(" > ") : QString()) + name;
        else if (!bElementType)
            caption += E.Nazev(63, true);
    }
    if (bDevID)
        caption += QStringLiteral(" (ID:") + IDToHexStr(E.ID & 0xFFFFFF) + QLatin1Char(')');
    return caption;
}
