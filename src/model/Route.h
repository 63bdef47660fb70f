// Device identifiers and repeater routes: the rules of the 24-bit device IDs (virtual form,
// the identifier of an object with index) with their texts, and the route record of up to
// four repeaters that elements, telegrams and the command engine carry.
#pragma once

#include <QString>
#include <cstdint>

// Device ID of the connected transceiver, -1 when unknown. The communication kernel refreshes
// it at every timer step; routes use it to recognise the transceiver's own place.
extern int32_t TransceiverDeviceID;

// An ID whose bits 20-23 are 0xC is virtual.
bool IsVirtualID(int32_t id);
// Full ID -> compact virtual form (a virtual ID stays as it is).
int32_t ConvertIDtoVirtual(int32_t fullID);
// Virtual ID -> full form; bits 8-11 of the result are 0xF. A non-virtual ID stays.
int32_t ConvertVirtualIDtoFull(int32_t virtID);
// The identifier of an object with index: (index or 0x40) shl 24 or the device ID.
int32_t MakeObjectIndexID(int32_t deviceID, int32_t index);
bool IsObjectIndexID(int32_t value);
// Six upper-case hex digits below 0x1000000 (empty below 1); an object identifier gives the
// six digits, "/" and the index; anything else "?".
QString IDToHexStr(int64_t value);
// Parses the text form of IDToHexStr: six hex digits, optionally "/" and a decimal index
// 0-15. Returns the ID (or object identifier), -1 for a text that is not such an ID.
int32_t HexStrToID(const QString &text);

// Repeater route: the IDs of the repeaters a telegram passes, from the transceiver towards
// the device; a place <= 0 is empty.
struct TZRF8ROUTEIDS {
    int32_t RouteID[4] = {0, 0, 0, 0};

    void Clear();
    void SetRouteIDs(int32_t rID0, int32_t rID1, int32_t rID2, int32_t rID3);
    void SetRouteID(int32_t nrID, int32_t index, bool clearAfter);
    int32_t AddRouteID(int32_t nrID);
    void DeleteRouteID(int32_t index, int32_t count);
    int32_t SearchRouteID(int32_t aRID) const;
    // aRFInterface -999 stands for TransceiverDeviceID.
    int32_t GetRouteID(int32_t index, int32_t aRFInterface) const;
    int32_t GetJMPS(int32_t aRFInterface) const { return GetRouteID(-1, aRFInterface); }
    bool HasRoute(int32_t aRFInterface) const { return GetJMPS(aRFInterface) > 0; }
    int32_t CopyTo(TZRF8ROUTEIDS &destRID, bool aSkipZero) const;
    QString GetRouteString(int32_t aMode) const;
    int32_t SetRouteByString(const QString &ARoute);
    // Writes place index as three bytes, most significant first, into output at wrIndex;
    // bytes that would fall outside output are not written.
    void WriteToBytes(int32_t index, uint8_t *output, int32_t outputSize, int32_t wrIndex, bool aReplaceFC01) const;
    int32_t CompileFrom(const TZRF8ROUTEIDS &sourceRID, const TZRF8ROUTEIDS &defaultRID, int32_t defaultMode,
                        int32_t aRFInterface);

    bool operator==(const TZRF8ROUTEIDS &o) const;
};
