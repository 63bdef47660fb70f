// Transmitter records: byte properties, markers, tests, comparison and texts of one record.
// The element's table operations (analysis, allocation, update, strategies) are in
// ElementLinkTable.cpp.
#include "model/LinkRecord.h"

#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <QStringList>

namespace {

// Size of the part of an image that may be read or written: inside both the memory's
// length and its array.
int32_t ImageSize(const TZRF8Mem *mem) { return mem ? mem->Usable() : 0; }

// Reads one byte, or gives -1 when there is no memory or the address lies outside the usable
// image. Since a stored byte is 0 to 255, callers can tell a missing byte from a stored zero.
int32_t ImageByte(const TZRF8Mem *mem, int32_t addr)
{
    if (!mem || addr < 0 || addr >= ImageSize(mem))
        return -1;
    return mem->Mem[size_t(addr)];
}

// A write outside the usable image is dropped without notice, so a record at the end of the memory
// cannot grow the array or write past it.
void ImagePut(TZRF8Mem *mem, int32_t addr, uint8_t v)
{
    if (mem && addr >= 0 && addr < ImageSize(mem))
        mem->Mem[size_t(addr)] = v;
}

// v & (v - 1) clears the lowest set bit, so the result is zero just for powers of two. Zero itself
// is ruled out by the first test.
bool IsSingleBit(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Counts the shifts until 1 is left: 0x10 gives 4. For a mask with several bits this is the
// highest one, so callers test IsSingleBit first.
int32_t BitIndex(int32_t v)
{
    int32_t n = 0;
    while (v > 1) {
        v >>= 1;
        ++n;
    }
    return n;
}

} // namespace

// Resets the record's own fields only. The neighbours' links and the memory bytes are not touched,
// so a record still in a list has to be unlinked before this call.
void TZRF8TxRec::Init()
{
    Dalsi = nullptr;
    Predchozi = nullptr;
    Prvek = nullptr;
    TxMem = nullptr;
    Adresa = 0;
    Delka = 0;
    State = TXREC_FREE;
    InDevice = -1;
}

// A non-null result promises only that the first byte is inside the image. The record may still
// run past the end, which is why ByteAt and PutByte check each address again.
const uint8_t *TZRF8TxRec::Data() const
{
    if (!TxMem || Adresa < 0 || Adresa >= ImageSize(TxMem))
        return nullptr;
    return TxMem->Mem.data() + Adresa;
}

// The index is not compared with Delka, so a large one reads on into whatever follows the record,
// up to the end of the image. GetRecData is the accessor bounded by the record's length.
int32_t TZRF8TxRec::ByteAt(int32_t i) const
{
    if (!Data() || i < 0)
        return -1;
    return ImageByte(TxMem, Adresa + i);
}

// Changes the memory image only; State and InDevice keep their values, so a changed record is not
// marked as edited here.
void TZRF8TxRec::PutByte(int32_t i, uint8_t v)
{
    if (Data() && i >= 0)
        ImagePut(TxMem, Adresa + i, v);
}

// Folds the "no such byte" result -1 into 0. Without it the sign bits would flood every value put
// together with shifts and ORs.
static inline int32_t Or0(int32_t b) { return b < 0 ? 0 : b; }

// The ID is stored high byte first: bytes 12 34 56 (hex) give 0x123456. A record without data
// gives 0.
int32_t TZRF8TxRec::GetID() const
{
    if (!Data())
        return 0;
    return (Or0(ByteAt(0)) << 16) | (Or0(ByteAt(1)) << 8) | Or0(ByteAt(2));
}

// Only the low 24 bits are stored; anything above them is lost.
void TZRF8TxRec::SetID(int32_t id)
{
    PutByte(0, uint8_t(id >> 16));
    PutByte(1, uint8_t(id >> 8));
    PutByte(2, uint8_t(id));
}

int32_t TZRF8TxRec::GetIDwithFC() const { return ConvertVirtualIDtoFull(GetID()); }

int32_t TZRF8TxRec::GetFlags() const { return Or0(ByteAt(3)); }

void TZRF8TxRec::SetFlags(int32_t flags) { PutByte(3, uint8_t(flags)); }

// Reads the flags byte, changes the masked bit and writes the byte back, so the other flags and
// the message type in the low four bits survive.
static void SetBit(TZRF8TxRec &r, int32_t mask, bool v)
{
    const int32_t f = r.GetFlags();
    r.SetFlags(v ? (f | mask) : (f & ~mask));
}

bool TZRF8TxRec::GetEnabled() const { return (GetFlags() & 0x80) != 0; }
void TZRF8TxRec::SetEnabled(bool v) { SetBit(*this, 0x80, v); }
bool TZRF8TxRec::GetLocked() const { return (GetFlags() & 0x40) != 0; }
void TZRF8TxRec::SetLocked(bool v) { SetBit(*this, 0x40, v); }
bool TZRF8TxRec::GetSecurity() const { return (GetFlags() & 0x20) != 0; }
void TZRF8TxRec::SetSecurity(bool v) { SetBit(*this, 0x20, v); }
bool TZRF8TxRec::GetAck() const { return (GetFlags() & 0x10) != 0; }
void TZRF8TxRec::SetAck(bool v) { SetBit(*this, 0x10, v); }

// Without data the result is -1, because the 0 that GetFlags returns in that case would pass for
// message type 0.
int32_t TZRF8TxRec::GetMsgType() const
{
    if (!Data())
        return -1;
    return GetFlags() & 0x0F;
}

void TZRF8TxRec::SetMsgType(int32_t t) { SetFlags((GetFlags() & 0xF0) | (t & 0x0F)); }

// Packs the message type above bytes 4 to 6: type 1 with bytes 0A 20 03 (hex) gives 0x010A2003.
// Two values are therefore equal only if the types agree too.
int32_t TZRF8TxRec::GetMaskAndConvert() const
{
    if (!Data())
        return 0;
    return (GetMsgType() << 24) | (Or0(ByteAt(4)) << 16) | (Or0(ByteAt(5)) << 8) | Or0(ByteAt(6));
}

// Not the full inverse of the getter: the message type in bits 24 to 27 is ignored, so SetMsgType
// has to be called separately when a value is copied to another record.
void TZRF8TxRec::SetMaskAndConvert(int32_t v)
{
    PutByte(4, uint8_t(v >> 16));
    PutByte(5, uint8_t(v >> 8));
    PutByte(6, uint8_t(v));
}

// Message type 0x0F yields 512 whatever byte 8 holds. That lies beyond the range of a byte, so it
// cannot be confused with a stored function number.
int32_t TZRF8TxRec::GetFnc() const
{
    if (!Data())
        return -1;
    if (GetMsgType() == 0x0F)
        return 512;
    return Or0(ByteAt(8));
}

void TZRF8TxRec::SetFnc(int32_t f) { PutByte(8, uint8_t(f)); }

// Byte 7 is a bit mask of objects. The result is -2 without data, -1 for an empty mask, 0 to 7 for
// a single bit, and the mask plus 256 for several bits: 0x05 gives 261.
int32_t TZRF8TxRec::GetObjIndex() const
{
    if (!Data())
        return -2;
    const int32_t v = Or0(ByteAt(7));
    if (v == 0)
        return -1;
    if (IsSingleBit(v))
        return BitIndex(v);
    return v + 256;
}

// Takes what GetObjIndex returns: 261 is cut to its low byte and restores the mask 0x05. Values
// above 7 are written as a raw mask, not as an object number, so 8 sets the bit of object 3.
// Values below -1 write nothing.
void TZRF8TxRec::SetObjIndex(int32_t index)
{
    if (index == -1)
        PutByte(7, 0);
    else if (index >= 0 && index <= 7)
        PutByte(7, uint8_t(1u << index));
    else if (index > 7)
        PutByte(7, uint8_t(index));
}

int32_t TZRF8TxRec::NextAddres() const
{
    // Short lengths take whole 16-byte steps: 17 moves on by 32. A length of 0 still moves on by
    // 16, so a walk along the table cannot stand still.
    if (Delka <= 16)
        return Adresa + 16;
    if (Delka <= 32)
        return Adresa + 32;
    if (Delka <= 48)
        return Adresa + 48;
    return Adresa + ((Delka + 1) / 16) * 16;
}

int32_t TZRF8TxRec::GetRecData(int32_t aByteIndex, int32_t ResultMask) const
{
    if (aByteIndex < 0 || aByteIndex >= Delka)
        return 0;
    return Or0(ByteAt(aByteIndex)) & ResultMask;
}

void TZRF8TxRec::SetRecData(int32_t aByteIndex, int32_t aValue)
{
    if (aByteIndex >= 0 && aByteIndex < Delka)
        PutByte(aByteIndex, uint8_t(aValue));
}

// Limited by the slot size rather than by Delka; bytes from TXREC_SLOT on count as zero. Bytes 01
// 02 03 04 give 0x04030201 as little endian and 0x01020304 otherwise. The mask is applied last, to
// the assembled value.
uint32_t TZRF8TxRec::GetRecDataLongWord(int32_t aFirstByteIndex, bool LittleEndian, uint32_t ResultMask) const
{
    if (aFirstByteIndex < 0 || aFirstByteIndex > 252)
        return 0;
    uint32_t v = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t i = aFirstByteIndex + k;
        const uint32_t b = i < TXREC_SLOT ? uint32_t(Or0(ByteAt(i))) : 0u;
        if (LittleEndian)
            v |= b << (8 * k);
        else
            v = (v << 8) | b;
    }
    return v & ResultMask;
}

// Index 0 asks for the sole object and fails when the mask has several bits; 1 and up count the
// set bits from the lowest. With mask 0x0A, index 1 is object 1, index 2 is object 3, and index 0
// gives null.
TZRF8Object *TZRF8TxRec::GetObject(int32_t aIndex) const
{
    if (!Prvek || !Data() || aIndex < 0)
        return nullptr;
    const int32_t mask = Or0(ByteAt(7));
    int32_t objIndex = -1;
    if (aIndex == 0) {
        if (IsSingleBit(mask))
            objIndex = BitIndex(mask);
    } else {
        int32_t seen = 0;
        for (int32_t n = 0; n < 8; ++n) {
            if (mask & (1 << n)) {
                if (++seen == aIndex) {
                    objIndex = n;
                    break;
                }
            }
        }
    }
    if (objIndex < 0)
        return nullptr;
    return Prvek->ObjectOfIndex(objIndex);
}

int32_t TZRF8TxRec::GetObjectType(int32_t aIndex) const
{
    TZRF8Object *obj = GetObject(aIndex);
    if (!obj || !Prvek)
        return 0;
    return Prvek->DejTyp(obj, true);
}

int32_t TZRF8TxRec::GetOutputDeviceID() const { return Prvek ? Prvek->ID : 0; }

// Returns the output number plus one, so that 0 can mean "not linked": mask 0x05 and output 2 give
// 3. Message type 0x0F holds one output number in byte 5 instead of a mask, and so can name
// outputs above 7.
int32_t TZRF8TxRec::CheckOutIndex(int32_t aOutIndex) const
{
    if (!Prvek || !Data() || aOutIndex < 0 || aOutIndex >= Prvek->ObjNum)
        return 0;
    bool hit;
    if (GetMsgType() == 0x0F)
        hit = (Or0(ByteAt(5)) & 0x7F) == aOutIndex;
    else
        hit = aOutIndex < 8 && (Or0(ByteAt(7)) & (1 << aOutIndex)) != 0;
    return hit ? aOutIndex + 1 : 0;
}

// Filters the record by the bits of aMode. The result is -1 when it is refused, 256 to 258 for
// special functions the mode asks for, and otherwise what CheckOutIndex gives: output plus one, or
// 0 for a record that passes without matching the output.
int32_t TZRF8TxRec::CheckParam(int32_t aSensID, int32_t aOutIndex, int32_t aMode) const
{
    // The state number selects a bit of aMode. Its range is tested first because a shift by a
    // negative or too large count is undefined.
    if (!Data() || State < 0 || State > 30 || (aMode & (1 << State)) == 0)
        return -1;
    if ((aMode & 0x400) && !GetEnabled())
        return -1;
    // Without this bit the output is made invalid, so CheckOutIndex later answers 0 instead of a
    // match.
    if (!(aMode & 0x200))
        aOutIndex = -1;
    // An object pair counts as a plain link here.
    const int32_t fnc = GetMsgType() == 0x0F ? 0 : Or0(ByteAt(8));
    if ((aMode & 0x100) && aSensID > 0) {
        const int32_t id = GetID();
        bool match = id == aSensID;
        if (!match && fnc == 1) {
            // A repeater record answers for a block of IDs: the low bits its mask leaves out.
            const int32_t x = id ^ aSensID;
            const int32_t idMask = Or0(ByteAt(15));
            // The block spans at most eight IDs. With record ID 0x1230 and sensor 0x1235 the
            // difference is 5: mask 0xF8 accepts it, 0xFE does not, as bit 2 must then agree. A
            // zero mask is refused, since it would accept all eight.
            match = (x & ~7) == 0 && idMask != 0 && (idMask & (x & 0xFF)) == 0;
        }
        if (!match)
            return -1;
    }
    const int32_t msgType = GetMsgType();
    // Bit 0x800 narrows the plain links to message types 0x0D and 0x0F and refuses functions 2 to
    // 4 and those above 15. Functions 5, 6 and 8 to 15 are not refused by it; without 0x2000 they
    // go on to the output test.
    switch (fnc) {
    case 1:
        return (aMode & 0x4000) ? 256 : 0;
    case 7:
        return (aMode & 0x1000) ? 257 : 0;
    case 5:
    case 6:
        if (aMode & 0x2000)
            return 258;
        break;
    case 0:
        if (msgType != 0x0D && msgType != 0x0F && (aMode & 0x800))
            return -1;
        break;
    default:
        if (fnc >= 8 && fnc <= 15) {
            if (aMode & 0x2000)
                return 258;
        } else if (aMode & 0x800) {
            return -1;
        }
        break;
    }
    return CheckOutIndex(aOutIndex);
}

// A missing sensor becomes ID 0, which switches the ID test off; a missing output becomes -1,
// which matches no output.
int32_t TZRF8TxRec::CheckParamObj(const TZRF8Object *aSensObj, const TZRF8Object *aOutObj, int32_t aMode) const
{
    return CheckParam(aSensObj ? aSensObj->ID : 0, aOutObj ? aOutObj->Index : -1, aMode);
}

// A negative aOutIndex lists all linked outputs. An empty string means the function (1 or 7) has
// no outputs to name, while "-" means none was found.
QString TZRF8TxRec::GetOutputsName(int32_t aOutIndex, bool useTreeCacheText) const
{
    const int32_t fnc = GetFnc();
    if (fnc == 1 || fnc == 7)
        return QString();
    QStringList names;
    if (Prvek) {
        for (int32_t n = 0; n < Prvek->ObjNum; ++n) {
            if (aOutIndex >= 0 && n != aOutIndex)
                continue;
            if (CheckOutIndex(n) == 0)
                continue;
            TZRF8Object *obj = Prvek->ObjectOfIndex(n);
            if (!obj)
                continue;
            QString name;
            if (useTreeCacheText) {
                int32_t image = 0;
                obj->TreeCacheGenText(image, name);
            } else {
                name = obj->Nazev(true);
            }
            if (!obj->IsObjConfigSet(0x80, 0x80))
                name = "(" + name + ")";
            names << name;
        }
    }
    if (names.isEmpty())
        return QStringLiteral("-");
    return names.join(QStringLiteral(", "));
}

// Shortens the text from DejSnimac, laid out as "A -> B (C)": without parameters it becomes "A ->
// B", without the sensor state "B (C)". A text without the arrow is returned whole.
QString TZRF8TxRec::GetFunctionName(TZRF8Object *aSensObj, bool withSensState, bool withParam) const
{
    if (!Prvek)
        return QStringLiteral("!");
    QString text;
    if (Prvek->DejSnimac(const_cast<TZRF8TxRec *>(this), aSensObj, nullptr, text) < 0)
        return QStringLiteral("!");
    const QString arrow = QStringLiteral(" -> ");
    const qsizetype arrowPos = text.indexOf(arrow);
    if (!withParam && arrowPos >= 0) {
        // The search starts behind the arrow, so a bracket in the sensor part is kept. This cut
        // has to come before the one at the front, which would make arrowPos stale.
        const qsizetype paren = text.indexOf(QStringLiteral(" ("), arrowPos + arrow.size());
        if (paren >= 0)
            text.truncate(paren);
    }
    if (!withSensState && arrowPos >= 0)
        text.remove(0, arrowPos + arrow.size());
    return text;
}

// The result is a sum: picture 6 to 9, plus 1032 when disabled, plus 0x10000 for TXREC_READ or
// 0x20000 for other states, plus 0x3000000 when locked. An enabled, unlocked plain link in state
// READ gives 0x10006. The background follows a priority: free or deleted, then disabled, then the
// warnings, which are set only while it is still 0.
int32_t TZRF8TxRec::GetFcnImageIndex(int32_t &BackgroundColor) const
{
    BackgroundColor = 0;
    const bool enabled = GetEnabled();
    if (State == TXREC_FREE || State == TXREC_DELE)
        BackgroundColor = 0xC0C0FF;
    else if (!enabled)
        BackgroundColor = 0xC0C0C0;

    const int32_t fnc = GetFnc();
    int32_t image;
    if (fnc == 1) {
        image = 8;
        // A repeater record that takes the receiver's own repeater setting while that
        // setting is not active (bits 22-23 = 01) does not repeat anything.
        if (BackgroundColor == 0 && GetRecData(9, 0xC3) == 0x42 && GetRecData(10, 0xFF) == 0 &&
            GetRecData(11, 0xFF) == 0 && Prvek && ((Prvek->GetRetrID(false, -1) >> 22) & 3) != 1)
            BackgroundColor = 0xA0B0FF;
    } else if (fnc >= 5 && fnc <= 15) {
        image = 9;
    } else if (GetMsgType() == 0x0D) {
        image = 7;
        if (BackgroundColor == 0 && !GetAck())
            BackgroundColor = 0xA0B0FF;
    } else {
        image = 6;
    }
    if (!enabled)
        image += 1032;
    image += State == TXREC_READ ? 0x10000 : 0x20000;
    if (GetLocked())
        image += 0x3000000;
    return image;
}

int32_t TZRF8TxRec::CompareRec(const TZRF8TxRec *CompRec, int32_t /*ResultMask*/) const
{
    // All sixteen "failed" bits are set here. Real comparisons use fourteen tests, so even a total
    // mismatch differs from this value.
    if (!CompRec)
        return -0x10000;
    uint32_t r = 0;
    // Each test leaves one bit: in the low half when it holds, or the same bit 16 places higher
    // when it does not. Records with different acknowledge flags thus carry 0x100000 instead of
    // 0x10.
    auto test = [&r](bool holds, uint32_t bit) { r |= holds ? bit : (bit << 16); };
    const bool sameMsg = GetMsgType() == CompRec->GetMsgType();
    const bool sameID = GetID() == CompRec->GetID();
    const int32_t mt = GetMsgType();
    auto bytes = [](const TZRF8TxRec *t, int32_t from, int32_t to) {
        QByteArray b;
        for (int32_t i = from; i <= to; ++i)
            b.append(char(Or0(t->ByteAt(i))));
        return b;
    };
    // Unlike the equality tests below, this one holds when the top ID bytes differ.
    test(((GetIDwithFC() >> 16) & 0xFF) != ((CompRec->GetIDwithFC() >> 16) & 0xFF), 0x0001);
    test(sameID, 0x0002);
    test(sameMsg, 0x0004);
    bool target = sameMsg && sameID;
    // For these message types the same sensor and type are not enough; bytes 5 and 6 must agree as
    // well.
    if (target && (mt == 1 || mt == 3 || mt == 7))
        target = bytes(this, 5, 6) == bytes(CompRec, 5, 6);
    test(target, 0x0008);
    test(GetAck() == CompRec->GetAck(), 0x0010);
    test(GetSecurity() == CompRec->GetSecurity(), 0x0020);
    test(GetLocked() == CompRec->GetLocked(), 0x0040);
    test(GetEnabled() == CompRec->GetEnabled(), 0x0080);
    test(sameMsg && ((GetMaskAndConvert() >> 16) & 0x0F) == ((CompRec->GetMaskAndConvert() >> 16) & 0x0F), 0x0100);
    test(sameMsg && GetMaskAndConvert() == CompRec->GetMaskAndConvert(), 0x0200);
    const int32_t m1 = Or0(ByteAt(7)), m2 = Or0(CompRec->ByteAt(7));
    test(m1 == m2, 0x0400);
    // Two empty masks pass the equality test above but fail this one, as they share no object.
    test((m1 & m2) != 0, 0x0800);
    test(GetFnc() == CompRec->GetFnc(), 0x1000);
    test(bytes(this, 9, 15) == bytes(CompRec, 9, 15), 0x2000);
    return int32_t(r);
}

// Condenses a record's bytes into one number: byte 3 low, byte 8 high, so 0x85 and 0x02 give
// 0x0285. Blank slots, with four leading zeros or three leading 0xFF, and addresses outside the
// image give -1. A first byte of 0x01 gives 0 whatever the others hold.
int32_t TZRF8TxRec::CreateInDeviceValue(const TZRF8Mem *aData, int32_t aAddress)
{
    const int32_t b0 = ImageByte(aData, aAddress);
    if (b0 < 0)
        return -1;
    const int32_t b1 = Or0(ImageByte(aData, aAddress + 1));
    const int32_t b2 = Or0(ImageByte(aData, aAddress + 2));
    const int32_t b3 = Or0(ImageByte(aData, aAddress + 3));
    if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == 0)
        return -1;
    if (b0 == 0xFF && b1 == 0xFF && b2 == 0xFF)
        return -1;
    if (b0 == 0x01)
        return 0;
    return b3 + 256 * Or0(ImageByte(aData, aAddress + 8));
}

// Puts back just bytes 3 and 8, the two that CreateInDeviceValue packs; the ID and the remaining
// bytes are left alone. Negative values stand for "nothing known" and write nothing.
void TZRF8TxRec::RestoreInDeviceValue(TZRF8Mem *aData, int32_t aAddress, int32_t nInDevice)
{
    if (nInDevice < 0)
        return;
    ImagePut(aData, aAddress + 3, uint8_t(nInDevice));
    ImagePut(aData, aAddress + 8, uint8_t(nInDevice >> 8));
}

// -2 asks for the value to be worked out from the current memory bytes, so it must be called
// before they are edited if the earlier content is wanted. -1 is stored as it is; lower values are
// ignored.
void TZRF8TxRec::SetInDevice(int32_t nInDevice)
{
    if (nInDevice == -2)
        InDevice = CreateInDeviceValue(TxMem, Adresa);
    else if (nInDevice > -2)
        InDevice = nInDevice;
}

// FREE, READ and any unknown state share the default 0x08.
int32_t TZRF8TxRec::GetStateAsMemState() const
{
    switch (State) {
    case TXREC_DELE:
    case TXREC_NEWx:
    case TXREC_EDIT:
        return 0x10;
    case TXREC_TOWR:
    case TXREC_TOER:
        return 0x20;
    default:
        return 0x08;
    }
}

QString TZRF8TxRec::StateText(int32_t aState)
{
    // The state number is the index, so this order must follow the numeric values of the TXREC
    // constants, and a new state needs both a text and a wider range test below.
    static const char *const texts[] = {"[FREE]", "[DELE]", "[NEWx]", "[READ]", "[EDIT]", "[TOWR]", "[TOER]"};
    if (aState < 0 || aState > 6)
        return QStringLiteral("[?]");
    return QString::fromLatin1(texts[aState]);
}
