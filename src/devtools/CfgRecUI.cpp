/*
 * Turns the list of configuration records into display entries with sizes, buttons and memory
 * totals, carries out the buttons' commands, and offers byte-level edits of single records.
 * SetCfgRec supplies the list and CfgRecInfoUpdate builds iCRI from it; a click goes from ClickTag
 * through VisibleEntry to CfgRecCommand, which rebuilds iCRI after a change. The entries keep
 * plain pointers to the records, so they must be rebuilt whenever records are removed elsewhere.
 * The CfgRecEdit functions change a record and mark it with Change, but do not refresh the
 * entries.
 */
#include "devtools/CfgRecUI.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Memory.h"

#include <algorithm>

namespace {

// Percent rounded up; 0 without a base, so an empty or fully defined memory divides nothing.
int32_t ceilPercent(int64_t part, int64_t whole)
{
    if (whole <= 0)
        return 0;
    // Adding whole - 1 before dividing rounds up: 3 of 200 is 1.5 % and gives (300 + 199) / 200 =
    // 2. The 64-bit arithmetic keeps the product from overflowing.
    return int32_t((part * 100 + whole - 1) / whole);
}

QString replaced(QString text, const QString &placeholder, const QString &value)
{
    return text.replace(placeholder, value);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TZRF8CfgRecInfo

void TZRF8CfgRecInfo::Init(int32_t index)
{
    *this = TZRF8CfgRecInfo();
    // The assignment above resets the whole entry, so the index has to be set after it.
    ArrayIndex = index;
}

// Only borrows the record. With null, the pointer is cleared and the other fields keep their
// values, which is why Init comes first.
void TZRF8CfgRecInfo::SetRecValuesByRec(TZRF8CfgRecord *rec)
{
    tempCfgRec = rec;
    if (!rec)
        return;
    // Packs the low 8 bits of the index above the type: index 2 and type 1 give 0x0201.
    RecTypeIndex = ((rec->Index & 0xFF) << 8) | rec->GetRecType();
    UsageB = rec->iRecLen;
    DataLen = rec->GetDataLen();
    IsLastRec = rec->GetNextSameTypeRec() == nullptr;
}

// Gives -1, meaning no percentage, for the Define and MemConsist records and when there is no user
// memory. Otherwise the share is rounded up: 31 of 200 bytes show as 16.
void TZRF8CfgRecInfo::ComputeUsagePerc(int32_t userSize)
{
    const int32_t t = RecType();
    UsagePerc =
        (t == CfgRecType::Define || t == CfgRecType::MemConsist || userSize <= 0) ? -1 : ceilPercent(UsageB, userSize);
}

void TZRF8CfgRecInfo::ResetBtnData()
{
    for (int b = 0; b < 3; ++b)
        SetBtnData(b + 1, criCmdNone, QString(), QString());
}

// Buttons are numbered from 1 to 3 and other numbers are ignored. The command decides the image,
// and for clean and delete also the hint when the caller passes an empty one.
void TZRF8CfgRecInfo::SetBtnData(int button, TZRF8CfgRecInfoCommand cmd, const QString &hint, const QString &caption)
{
    if (button < 1 || button > 3)
        return;
    const size_t i = size_t(button - 1);
    Cmd[i] = cmd;
    Caption[i] = caption;
    Hint[i] = hint;
    switch (cmd) {
    case criCmdAdd:
        ImageResStr[i] = QStringLiteral("BTN_ADD");
        break;
    case criCmdClean:
        ImageResStr[i] = QStringLiteral("BTN_CLEAN");
        if (hint.isEmpty())
            Hint[i] = LngText(QStringLiteral("Base/Config/CfgRec/BtnCleanHint"));
        break;
    case criCmdDel:
        ImageResStr[i] = QStringLiteral("BTN_CANCEL");
        if (hint.isEmpty())
            Hint[i] = LngText(QStringLiteral("Base/Config/CfgRec/BtnDeleteHint"));
        break;
    case criCmdEdit:
        ImageResStr[i] = QStringLiteral("BTN_SET");
        break;
    default:
        ImageResStr[i] = QStringLiteral("BTN_NOIMG");
        break;
    }
}

// ---------------------------------------------------------------------------------------
// TZRF8CfgRecUI

void TZRF8CfgRecUI::SetCfgRec(TZRF8CfgRecList *nCfgRec, TZRF8Element *nPrvek)
{
    // Neither pointer is owned. Entries and totals still describe the previous list until
    // CfgRecInfoUpdate runs. Without an element or its configuration memory the size is 0.
    CfgRec = nCfgRec;
    Prvek = nPrvek;
    const TZRF8Mem *mem = Prvek ? Prvek->GetMemP(MemID::Config) : nullptr;
    CfgMemSize = mem ? mem->Length : 0;
}

// A positive RqFreeBytes takes precedence; otherwise the size comes from seven bits of the mode,
// so at most 127 bytes.
int32_t TZRF8CfgRecUI::RqFreeSize() const
{
    if (RqFreeBytes > 0)
        return RqFreeBytes;
    return int32_t((iMode >> CfgRecMode::RqFreeSizeShift) & 0x7F);
}

// Works in two passes, because each entry's percentage needs the final CfgMemUserSize, which the
// Define records reduce. With 256 bytes, a Define of 20, a MemConsist of 4 and others of 60 and
// 40, the user size is 256 - 10 - 20 = 226, 100 are used and 256 - 124 = 132 are free. Returns the
// number of records, hidden ones included.
int32_t TZRF8CfgRecUI::CfgRecInfoUpdate(uint32_t aMode)
{
    iMode = aMode;
    iCRI.clear();
    CfgMemUserSize = CfgMemSize - 10;
    CfgMemUserUsed = 0;
    int32_t all = 0;
    if (CfgRec) {
        for (const TZRF8CfgRecord *r = CfgRec->First(); r; r = r->Dalsi()) {
            const int32_t t = r->GetRecType();
            all += r->iRecLen;
            // Define records shrink the user size and MemConsist records count in neither user
            // figure; both still reduce CfgMemUserFree through the sum of all lengths.
            if (t == CfgRecType::Define)
                CfgMemUserSize -= r->iRecLen;
            else if (t != CfgRecType::MemConsist)
                CfgMemUserUsed += r->iRecLen;
        }
    }
    CfgMemUserFree = CfgMemSize - all;
    int32_t tag = 0;
    int32_t j = 0;
    for (TZRF8CfgRecord *r = CfgRec ? CfgRec->First() : nullptr; r; r = r->Dalsi(), ++j) {
        TZRF8CfgRecInfo cri;
        cri.Init(j);
        cri.SetRecValuesByRec(r);
        setButtons(cri);
        const int32_t t = cri.RecType();
        cri.Visible = showAllRec || (t != CfgRecType::Define && t != CfgRecType::MemConsist);
        // Visible entries are numbered without gaps, while ArrayIndex counts all records. With a
        // hidden Define first, the next two records have ArrayIndex 1 and 2 but TagIndex 0 and 1.
        cri.TagIndex = cri.Visible ? tag++ : -1;
        cri.ComputeUsagePerc(CfgMemUserSize);
        iCRI.push_back(std::move(cri));
    }
    // Has to follow the totals, since the warning's percentage is taken from CfgMemUserSize.
    WarningUpdate();
    return j;
}

// Button 1 carries the record's caption and button 2 the clean or delete command where one is
// offered. Types 1, 2 and 6 get their own treatment only in light regulation mode; elsewhere they
// fall to the plain "type-index" caption.
void TZRF8CfgRecUI::setButtons(TZRF8CfgRecInfo &cri) const
{
    const int32_t t = cri.RecType();
    const QString index = QString::number(cri.RecIndex());
    if (t == CfgRecType::Define) {
        cri.SetBtnData(1, criCmdNone, QString(), QStringLiteral("DEVICE DEFINE"));
    } else if (t == 1 && LightRegulationMode()) {
        QString names = LngText(QStringLiteral("Regli/Config/Curve1N")) + QStringLiteral(" / ") +
                        LngText(QStringLiteral("Regli/Config/Curve1L"));
        // Each "1" in the joined text becomes the record's index, so one replacement serves both
        // curve names.
        names.replace(QLatin1Char('1'), index);
        const bool edit = (iMode & CfgRecMode::EditCrvEnabled) != 0;
        cri.SetBtnData(1, edit ? criCmdEdit : criCmdNone, QString(),
                       names + getDataLenStr(t, cri.DataLen, QStringLiteral(" ")));
        // Only an empty record that is the last of its type can be deleted. A last record with
        // data therefore takes two clicks: the first empties it, and the rebuilt entry then offers
        // deletion.
        const bool clean = !cri.IsLastRec || cri.DataLen > 0;
        cri.SetBtnData(2, clean ? criCmdClean : criCmdDel, QString(), QString());
    } else if ((t == 2 || t == 6) && LightRegulationMode()) {
        cri.SetBtnData(1, criCmdNone, QStringLiteral(" "),
                       LngText(QStringLiteral("Light/Config/LightCorr/TabName")) +
                           getDataLenStr(t, cri.DataLen, QStringLiteral(" ")));
        if (cri.IsLastRec)
            cri.SetBtnData(2, criCmdDel, QString(), QString());
    } else if (t == CfgRecType::MemConsist) {
        cri.SetBtnData(1, criCmdNone, QString(), QStringLiteral("MEM_CONSIST"));
    } else {
        cri.SetBtnData(1, criCmdNone, QString(), QString::number(t) + QLatin1Char('-') + index);
    }
}

// The result points into iCRI and is valid only until the next CfgRecInfoUpdate.
TZRF8CfgRecInfo *TZRF8CfgRecUI::VisibleEntry(int32_t tagIndex)
{
    for (TZRF8CfgRecInfo &cri : iCRI)
        if (cri.Visible && cri.TagIndex == tagIndex)
            return &cri;
    return nullptr;
}

int32_t TZRF8CfgRecUI::VisibleCount() const
{
    return int32_t(std::count_if(iCRI.begin(), iCRI.end(), [](const TZRF8CfgRecInfo &c) { return c.Visible; }));
}

int32_t TZRF8CfgRecUI::UsedPercent() const { return ceilPercent(CfgMemUserUsed, CfgMemUserSize); }

// The second line appears only when more than 2 bytes are left. With 100 of 226 bytes used, the
// text gives 45 % used and 55 % free, and a free size of 226 - 100 - 2 = 124 bytes.
QString TZRF8CfgRecUI::UsedMemText() const
{
    const int32_t percent = UsedPercent();
    QString text = replaced(LngText(QStringLiteral("Base/Config/CfgRec/UsedMemSize")), QStringLiteral("%p"),
                            QString::number(percent) + QStringLiteral(" %"));
    const int32_t free = CfgMemUserSize - CfgMemUserUsed - 2;
    if (free > 0) {
        QString line = LngText(QStringLiteral("Base/Config/CfgRec/FreeMemSize"));
        line.replace(QStringLiteral("%p"), QString::number(100 - percent) + QStringLiteral(" %"));
        line.replace(QStringLiteral("%r"), getDataLenStr(-1, free, QString()));
        text += QLatin1Char('\n') + line;
    }
    return text;
}

QString TZRF8CfgRecUI::UsedMemHint() const
{
    return QString::number(CfgMemUserUsed) + QLatin1Char('/') + QString::number(CfgMemUserSize) + QLatin1Char('/') +
           QString::number(CfgMemSize);
}

// Takes an index into iCRI, not a TagIndex. Returns true only if something changed, and in that
// case iCRI has been rebuilt and earlier pointers into it are invalid.
bool TZRF8CfgRecUI::CfgRecCommand(int32_t aCRIindex, TZRF8CfgRecInfoCommand nCmd)
{
    if (!CfgRec || aCRIindex < 0 || aCRIindex >= int32_t(iCRI.size()))
        return false;
    TZRF8CfgRecord *rec = iCRI[size_t(aCRIindex)].tempCfgRec;
    if (!rec)
        return false;
    bool done = false;
    switch (nCmd) {
    case criCmdClean:
        // Cleaning a record without data is not a change, so it neither marks the memory as
        // changed nor rebuilds the list.
        if (rec->GetDataLen() > 0) {
            rec->SetDataLen(0);
            rec->Change = true;
            done = true;
        }
        break;
    case criCmdDel:
        TZRF8CfgRecList::DeleteRec(*CfgRec, rec);
        // The record has been handed over for deletion, so the entry must not keep pointing to it
        // until the rebuild.
        iCRI[size_t(aCRIindex)].tempCfgRec = nullptr;
        done = true;
        break;
    case criCmdEdit:
        // Index 1 is passed to the editor as 0, index 2 as 2 and index 3 as 4. The editor's result
        // tells whether the curve was changed.
        if (rec->GetRecType() == 1 && LightRegulationMode() && EditCurve)
            done = EditCurve(rec, (rec->Index - 1) * 2);
        break;
    default:
        break;
    }
    if (done) {
        ChangeCfgMem = true;
        CfgRecInfoUpdate(iMode);
    }
    return done;
}

// A tag is (TagIndex + 1) * 100 + button, so 302 means button 2 of the third visible entry. Tags
// below 100 name no entry.
bool TZRF8CfgRecUI::ClickTag(int32_t tag)
{
    if (tag < 100)
        return false;
    const int32_t button = tag % 100;
    TZRF8CfgRecInfo *cri = VisibleEntry(tag / 100 - 1);
    if (!cri || button < 1 || button > 3)
        return false;
    // Both arguments are passed as values; that matters because the command may rebuild iCRI and
    // leave cri dangling.
    return CfgRecCommand(cri->ArrayIndex, cri->Cmd[size_t(button - 1)]);
}

void TZRF8CfgRecUI::WarningUpdate()
{
    const int32_t type = WarningType();
    WarningVisible = type != 0;
    if (type == 0) {
        WarningString.clear();
    } else if (type == 1) {
        const int32_t rq = RqFreeSize();
        // This percentage is rounded down, unlike those of ceilPercent: 50 required bytes of 226
        // show as 22 %. The size beside it is 2 bytes less than required.
        WarningString = LngText(QStringLiteral("Base/Config/CfgRec/CfgRecWarning1")) + QLatin1Char('\n') +
                        QString::number(CfgMemUserSize > 0 ? int64_t(rq) * 100 / CfgMemUserSize : 0) +
                        QStringLiteral(" %") + getDataLenStr(-1, rq - 2, QStringLiteral("  "));
    } else {
        WarningString = QLatin1Char('?') + QString::number(type) + QLatin1Char('?');
    }
}

// Ids 101 and 102 put paramS before a size in bytes or in rows of 4 bytes, where an incomplete row
// is dropped: 10 bytes are 2 rows. An unknown id returns paramS alone.
QString TZRF8CfgRecUI::getText(int32_t textID, int32_t paramI, const QString &paramS) const
{
    switch (textID) {
    case 0:
        return QString();
    case 71:
        return LngText(QStringLiteral("Base/Config/CfgRec/ShowCrvManager"));
    case 72:
        return LngText(QStringLiteral("Base/Config/CfgRec/ShowCrvManagerHint"));
    case 81:
        return LngText(QStringLiteral("Base/Config/CfgRec/DataNotExist"));
    case 91:
        return LngText(QStringLiteral("Base/Config/CfgRec/CfgRecList"));
    case 92:
        return LngText(QStringLiteral("Base/Config/CfgRec/UsedMemCaption"));
    case 101:
        return paramS + replaced(LngText(QStringLiteral("Base/Config/CfgRec/DataSizeBytes")), QStringLiteral("%B"),
                                 QString::number(paramI));
    case 102:
        return paramS + replaced(LngText(QStringLiteral("Base/Config/CfgRec/DataSizeRows")), QStringLiteral("%r"),
                                 QString::number(paramI / 4));
    default:
        return paramS;
    }
}

// Type -1 asks for a size that belongs to no record, such as free memory. In the QWxx and DIMM2
// modes sizes are given in rows, for -1 and types 1 and 2 only; in other modes just -1 gets a
// text, in bytes.
QString TZRF8CfgRecUI::getDataLenStr(int32_t aRecType, int32_t aDataSize, const QString &sPrefix) const
{
    if (aRecType == CfgRecType::Define || aRecType == CfgRecType::MemConsist)
        return QString();
    if (iMode & (CfgRecMode::QWxx | CfgRecMode::DIMM2)) {
        if (aRecType == -1 || aRecType == 1 || aRecType == 2)
            return getText(102, aDataSize, sPrefix);
        return QString();
    }
    return aRecType == -1 ? getText(101, aDataSize, sPrefix) : QString();
}

// ---------------------------------------------------------------------------------------
// Record editor

namespace CfgRecEdit {

// The titles must stay in the order in which RowTexts returns its cells.
QStringList ColumnTitles()
{
    return {QStringLiteral("No."), QStringLiteral("T/I"), QStringLiteral("Size"), QStringLiteral("Header"),
            QStringLiteral("Data")};
}

// Leaves a space after the last byte, which RowTexts trims off.
QString HexText(const std::vector<uint8_t> &bytes)
{
    QString s;
    for (uint8_t b : bytes)
        s += QString::asprintf("%02X ", unsigned(b));
    return s;
}

QStringList RowTexts(int32_t number, const TZRF8CfgRecord &rec)
{
    QString header;
    if (rec.GetHeaderLen() > 0) {
        // The header length includes the iHeader byte, shown before the colon; the bytes of
        // iHeaderData follow it.
        header = QString::asprintf("%02X", unsigned(rec.iHeader)) + QStringLiteral(": ") +
                 HexText(rec.iHeaderData).trimmed();
    }
    return {QString::number(number),
            QString::number(rec.GetRecType()) + QStringLiteral(" / ") + QString::number(rec.Index) +
                QStringLiteral(" {") + rec.Note + QLatin1Char('}'),
            QString::number(rec.iRecLen) + QStringLiteral(" (") + QString::number(rec.GetHeaderLen()) +
                QLatin1Char(';') + QString::number(rec.GetDataLen()) + QLatin1Char(')'),
            header, HexText(rec.iData).trimmed()};
}

// Spaces, commas and semicolons are skipped and any other character that is no hex digit ends the
// input. Digits are paired across separators and an odd last one is dropped: "0A 1,2;3 x44" gives
// 0A and 12. At most max bytes are returned.
std::vector<uint8_t> ParseHex(const QString &text, int32_t max)
{
    std::vector<uint8_t> out;
    QString digits;
    for (QChar c : text)
        if (isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
            digits += c;
        else if (!c.isSpace() && c != QLatin1Char(',') && c != QLatin1Char(';'))
            break;
    for (int i = 0; i + 1 < digits.size() && int32_t(out.size()) < max; i += 2)
        out.push_back(uint8_t(digits.mid(i, 2).toUInt(nullptr, 16)));
    return out;
}

bool DataHasZero(const TZRF8CfgRecord &rec)
{
    return std::find(rec.iData.begin(), rec.iData.end(), 0) != rec.iData.end();
}

// Zero bytes appear as "_", the same as a real underscore, so text taken from here and given to
// SetDataText does not restore them. DataHasZero tells whether a record is affected.
QString DataText(const TZRF8CfgRecord &rec)
{
    QByteArray raw;
    for (uint8_t b : rec.iData)
        raw.append(char(b == 0 ? '_' : b));
    return QString::fromLatin1(EscapeCStr(raw, 254));
}

void SetDisabled(TZRF8CfgRecord &rec, bool disabled)
{
    rec.SetRecDisable(disabled ? 1 : 0);
    rec.Change = true;
}

void SetHeaderHex(TZRF8CfgRecord &rec, const QString &text)
{
    // Up to 14 bytes are taken, and the length set next is one more for the iHeader byte: three
    // typed bytes make a header of 4, and empty text one of 1.
    const std::vector<uint8_t> bytes = ParseHex(text, 14);
    rec.SetHeaderLen(int32_t(bytes.size()) + 1);
    rec.iHeaderData = bytes;
    rec.SetDataLen(rec.GetDataLen());
    rec.Change = true;
}

void SetDataHex(TZRF8CfgRecord &rec, const QString &text)
{
    // Header and data together may take 253 bytes, so a header of 4 leaves 249 for data; further
    // bytes are dropped.
    const std::vector<uint8_t> bytes = ParseHex(text, 253 - rec.GetHeaderLen());
    rec.WriteData(bytes.data(), int32_t(bytes.size()));
    rec.Change = true;
}

void SetDataText(TZRF8CfgRecord &rec, const QString &text)
{
    // Escapes are resolved before cutting, so the limit counts stored bytes and not typed
    // characters. Characters outside Latin-1 are not preserved.
    const QByteArray bytes = UnescapeCStr(text.toLatin1()).left(253 - rec.GetHeaderLen());
    rec.WriteData(reinterpret_cast<const uint8_t *>(bytes.constData()), int32_t(bytes.size()));
    rec.Change = true;
}

// Goes further than the clean button, which only empties the data: the header shrinks to its
// iHeader byte and the record is disabled, but it stays in the list.
void Clean(TZRF8CfgRecord &rec)
{
    rec.SetHeaderLen(1);
    rec.iHeaderData.clear();
    rec.SetDataLen(0);
    rec.SetRecDisable(1);
    rec.Change = true;
}

// The first item is a heading, so the row is one more than the type: row 3 stands for type 2.
QStringList AddItems()
{
    QStringList items{QStringLiteral("----- ") + LngText(QStringLiteral("Base/Config/CfgRec/AddRecord")) +
                      QStringLiteral(" -----")};
    const QString type = LngText(QStringLiteral("Base/Config/CfgRec/RecType"));
    for (int t = 0; t < 8; ++t)
        items << type + QStringLiteral(" %1 = ").arg(t) +
                     LngText(QStringLiteral("Base/Config/CfgRec/RecType%1").arg(t));
    return items;
}

} // namespace CfgRecEdit
