// Initialisation records: a device's configuration (mode, counts, firmware word, memory images,
// object configurations and states, sub-channel texts, extra values and link records) as one
// line of text, the init-data text ";CM1=;IN1=;DM0S3$23=...;". TZRF8InitRec codes one record
// and the text as a whole; TZRF8InitData binds the coder to an element and moves a whole
// configuration from the element into the text and back.
//
// Texts come from catalogue files, settings and pasted text, so every size, offset and data
// length read from a text is bounded by the largest memory image (InitRecMaxMemSize); a record
// beyond it is refused with its place in the text, and an element is changed only after the
// whole text has been read and checked.
#pragma once

#include "model/SubChannel.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TZRF8Element;
class TZRF8Object;
struct TZRF8Mem;
class TZRF8TxRec;

// The largest memory image: Length keeps 16 bits with the segment code in the low three.
inline constexpr int32_t InitRecMaxMemSize = 0xFFF8;

// Record types: first letter in the high byte.
constexpr uint16_t InitRecType(char a, char b) { return uint16_t((uint8_t(a) << 8) | uint8_t(b)); }
namespace IRT {
constexpr uint16_t CM = InitRecType('C', 'M'); // command-interface mode
constexpr uint16_t IN = InitRecType('I', 'N'); // number of IDs
constexpr uint16_t ON = InitRecType('O', 'N'); // number of objects
constexpr uint16_t VV = InitRecType('V', 'V'); // variant, version, build (base bytes 13-15)
constexpr uint16_t DM = InitRecType('D', 'M'); // memory image
constexpr uint16_t OC = InitRecType('O', 'C'); // object configuration
constexpr uint16_t OS = InitRecType('O', 'S'); // object state
constexpr uint16_t SC = InitRecType('S', 'C'); // sub-channel text
constexpr uint16_t CP = InitRecType('C', 'P'); // extra value of the element (CfgPlus)
constexpr uint16_t TR = InitRecType('T', 'R'); // link record
} // namespace IRT

// Results of the checks; 0 = fine.
namespace InitRecError {
constexpr int32_t None = 0;
constexpr int32_t SizeTooBig = -2;  // "$" beyond the largest memory
constexpr int32_t DataTooLong = -3; // ":" offset plus data beyond the largest memory
constexpr int32_t NoElement = -1;
} // namespace InitRecError

class TZRF8InitRec {
public:
    uint16_t recType = 0;
    int32_t recIndex = -1;
    int32_t recState = -1;
    int32_t recExtData = 0;
    int32_t recMemSize = -1;
    uint16_t recOffset = 0;
    std::vector<uint8_t> recDataMask;
    std::vector<uint8_t> recData;
    QString InitDataStr;
    // Why the last decoded record cannot be applied (InitRecError), 0 when it can.
    int32_t recError = 0;

    explicit TZRF8InitRec(const QString &nRecStr = QString());
    virtual ~TZRF8InitRec() = default;

    static QChar SepChar() { return QLatin1Char(';'); }
    void ClearRec();
    // -1 empties the text first, 0 adds nothing; else appends with exactly one ";" between.
    void AddRec(const QString &sRec, int32_t nAdd);
    // Record nIndex (0-based) with both separators into text; decoded with aDecode. False (text
    // empty, record cleared with aDecode) when there is no such record.
    bool SearchRec(int32_t nIndex, bool aDecode, QString &text);
    // Number of records in the text.
    int32_t RecCount() const;
    // Start (0-based character position of its leading ";") of record nIndex, -1 if none.
    int32_t RecPos(int32_t nIndex) const;
    uint16_t DecodeRec(const QString &sRec);
    QString EncodeRec(int32_t nAdd);
    QString SetRec(uint16_t nType, int32_t nIndex, int32_t nState, int32_t nExtData, int32_t nMemSize, uint16_t nOffset,
                   const QString &nDataStr, int32_t nAdd);
    QString SetRecFromMem(uint16_t nType, int32_t nIndex, int32_t nState, int32_t nExtData, int32_t nMemSize,
                          uint16_t nOffset, int32_t nDataLen, const uint8_t *pData, int32_t nAdd);
    // A "TR" record from a link record; nothing without a record.
    QString SetRecFromTxRec(const TZRF8TxRec *nTxRec, bool useIndex, bool useSize, bool useDevID, int32_t nAdd);
    int32_t SetRecDataTxRecID(int32_t nID);
    int32_t SetRecDataByte(int32_t nDataIndex, uint8_t nDataValue, uint8_t nDataMask);
    int32_t SetRecDataByStr(const QString &nDataStr, bool nClearBefore);
    int32_t SetRecDataFromMem(int32_t nDataLen, const uint8_t *pData, bool nClearBefore);
    void SetRecDataMaskByStr(const QString &nDataMaskStr, bool nClearBits);
    int32_t GetRecDataLen() const { return int32_t(recData.size()); }
    int32_t GetRecDataFirstWrOffset(int32_t aOffset) const;
    int32_t GetRecDataLastWrOffset(int32_t aOffset) const;
    int32_t GetRecDataMaskMode() const;
    // Mode bits: 1 prefix, 2 mask pairs, 4 run compression.
    QString GetRecDataStr(int32_t aMode) const;
    // Applies the data to a growable image (resized as the record says, never beyond
    // InitRecMaxMemSize); returns the number of data bytes.
    int32_t RecDataToDynamicMem(std::vector<uint8_t> &pMem, bool ResizeEnabled) const;
    int32_t RecDataToStaticMem(uint8_t *pMem, int32_t aMemSize) const;
    // Why the decoded record cannot be applied (sizes beyond the largest memory); 0 when fine.
    int32_t CheckRec() const;

    static void ExpandDataStrToStrings(const QString &aInitDataStr, QStringList &aItems);
    static QString RecTypeToStr(uint16_t aRecType);
    // The type of the two characters at the 0-based offset.
    static uint16_t StrToRecType(const QString &text, int32_t offset);
    static QString StringToUTF8HEX(const QString &aText, int32_t offset);
    static QString UTF8HEXToString(const QString &aUTF8HEX, int32_t offset);
    static QString IntToHEX8Str(int32_t aValue, int32_t minCharCount);

protected:
    // Separator positions of the text (0-based). Kept until the text changes: records are
    // found by number, one after the other, and a scan per record made decoding a text
    // quadratic in its length.
    const std::vector<int32_t> &Separators() const;

private:
    mutable QString sepText_; // shares InitDataStr's data while the positions are valid
    mutable std::vector<int32_t> seps_;
};

// An init-data text bound to an element: ReadFromElement writes the element's configuration
// into the text, WriteToElement applies the text to the element.
class TZRF8InitData : public TZRF8InitRec {
public:
    TZRF8Element *iPrvek = nullptr;
    TZRF8Object *iObject = nullptr;
    TZRF8Mem *iMem = nullptr;
    int32_t decodeIndex = -1; // number of the record last decoded
    // Where the last refused text went wrong: record number (0-based), 1-based character
    // position of its leading ";", and the reason (InitRecError); -1, -1, 0 when nothing was refused.
    int32_t errorRecord = -1;
    int32_t errorPos = -1;
    int32_t errorCode = 0;

    explicit TZRF8InitData(const QString &nInitDataStr = QString(), TZRF8Element *nPrvek = nullptr);

    void SetInitDataStr(const QString &text, TZRF8Element *element);
    // A different element forgets the current object.
    void AssignElement(TZRF8Element *element);
    // Also binds the object's parent element.
    void AssignObject(TZRF8Object *object);
    // Record 0 with nFirst, else the one after the last decoded; its type, 0 at the end.
    uint16_t DecodeNextRec(bool nFirst);
    TZRF8Object *SearchObject(TZRF8Element *element);
    TZRF8Mem *SearchMem(TZRF8Element *element);

    // Mode bits: 0x02 "CM", 0x04 "IN", 0x08 "ON", 0x10 "VV", 0x100 << n memory n; objects,
    // sub-channels and extra values always. Appends to the text; the number of records added,
    // -1 without element.
    int32_t ReadFromElement(int32_t nMode);
    // Checks every record up to the end of the text (or the first record that is not one), then
    // applies them all. The number of records applied; -1 without element; a negative
    // InitRecError when a record is refused (errorRecord, errorPos): the element is unchanged.
    int32_t WriteToElement(int32_t nMode);
    // The check of WriteToElement alone: 0, or the negative reason with errorRecord/errorPos.
    int32_t CheckInitData();
    // The current record applied to its memory / object: data bytes applied, 0 when absent.
    int32_t WriteToElementMem();
    int32_t WriteToElementObj();
    // The current "SC" record's text into a sub-channel list.
    int32_t WriteToElementSubCh(TZRF8SubChannelList &list);

    // True while the element's transmitter records are rebuilt by the caller after the text is
    // applied (a device read from a project file replaces the transmitter memory anyway): a
    // transmitter-memory record then leaves the records as they are.
    bool TxRecsRebuiltLater = false;

private:
    // The forced fields of "VV" records.
    void NormaliseRec();
    void ApplyRec();

    // Every record of a text, decoded once: catalogue entries give the same text to every
    // device of their kind, and a project opens thousands of them.
    struct TDecodedRec {
        uint16_t recType = 0;
        int32_t recIndex = -1, recState = -1, recExtData = 0, recMemSize = -1;
        uint16_t recOffset = 0;
        std::vector<uint8_t> recDataMask, recData;
        int32_t recError = 0;
    };
    struct TDecodedText {
        QString text; // shares the decoded text's data, so it stays alive and unchanged
        std::vector<TDecodedRec> recs;
    };
    std::shared_ptr<const TDecodedText> decoded_;
    const TDecodedText &DecodedText();
};
