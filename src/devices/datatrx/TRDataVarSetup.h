// The variable editor's state without a window: one variable record's type, name, and for the
// numeric types its initial value, minimum and maximum, or instead an enumeration of allowed
// values. The working values live here until Apply writes the record; Cancel drops them.
//
// The enumeration list always shows where a value can be added: it ends with a placeholder entry
// (a value no enumeration holds) unless it already has the 31 values a record can carry. The
// variable's name goes after the values into the record's data, and is cut so that the data stays
// within what a record can hold.
#pragma once

#include "devices/datatrx/TRDataTxConfig.h"

#include <QString>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

class TZRF8CfgRecList;
class TZRF8CfgRecord;
struct TTrDataLimits;

// The value drop-down of MSGID enumerations: -1 the prompt for a new value, 0 none, the transmit
// messages up to the device's limit by their texts, then the bare numbers up to 255.
std::vector<TTrDataTxItem> TrDataMsgIdItems(const pugi::xml_document *doc, const TZRF8CfgRecList &records,
                                            const TTrDataLimits &limits);

class TTrDataVarSetupModel {
public:
    static constexpr uint32_t Placeholder = 0x7FFFFFFE;
    static constexpr int32_t MaxEnumValues = 31;
    // Value groups by their tag: the initial value, minimum, maximum, and the enumeration's value.
    enum TGroup { GroupInit = 1, GroupMin = 2, GroupMax = 3, GroupEnum = 4 };
    // Enumerations need firmware above this version.
    static constexpr int32_t EnumFirmware = 0x0101;

    // maxVarLen: the longest string the device keeps; deviceFw: its firmware version word.
    TTrDataVarSetupModel(TZRF8CfgRecord &rec, int32_t maxVarLen, int32_t deviceFw, const pugi::xml_document *doc);

    // The value drop-down of MSGID enumerations: (text, value), the first entry the "new value"
    // prompt (value -1), then one entry per transmit message index; set by the opener.
    std::vector<TTrDataTxItem> MsgIdItems;

    uint32_t InitValue = 0, MinValue = 0, MaxValue = 0;
    QString Name;
    bool EnumChecked = false;
    // Entries of the enumeration list: values and placeholders; Selected is always a valid entry
    // once the list is normalised.
    std::vector<uint32_t> Enum;
    int32_t Selected = 0;

    const pugi::xml_document *Doc() const { return doc_; }
    int32_t RecIndex() const;
    QString Caption() const;
    // The type the record had when the editor opened (the "none" button shows only for 0).
    int32_t OpenedType() const { return openedType_; }
    int32_t VarType() const { return type_; }
    // Choosing a type resets the initial value, minimum and maximum to the type's defaults.
    void ChooseType(int32_t type);
    bool Numeric() const;
    bool StringType() const { return type_ >= 2 && type_ <= 19; }
    // The string-length list: (text, length) for the lengths 2-19 the device keeps.
    std::vector<TTrDataTxItem> StringLengthItems() const;

    bool EnumVisible() const;
    bool EnumMode() const { return EnumVisible() && EnumChecked; }
    bool ValuesVisible() const { return Numeric() && !EnumMode(); }

    // ---- the value groups ----
    uint32_t Value(int32_t group) const;
    void SetValue(int32_t group, uint32_t value);
    QString ValueText(int32_t group) const;
    QString ValueHint(int32_t group) const; // "0x" and eight hex digits
    // The initial value within minimum and maximum; the minimum and maximum not crossed.
    bool InRange(int32_t group) const;
    struct TPreset {
        uint32_t Value = 0;
        QString Text;
        bool Visible = false;
        bool Enabled = false;
    };
    // Button i (0 the type's default, 1-4 its presets) of a value group.
    TPreset Preset(int32_t group, int32_t i) const;
    // A typed value: parsed as the type's number (the group's default when it is none) into the
    // group's value, or with GroupEnum into the selected entry of the list.
    void TakeValueText(int32_t group, const QString &text);

    // ---- the enumeration list ----
    // At most 31 entries; a trailing placeholder unless 31 values fill it; a valid selection.
    void NormaliseEnum();
    bool IsPlaceholder(int32_t i) const;
    QString EntryText(int32_t i) const;
    int32_t EnumColumns() const;
    // The value field's text (empty on a placeholder) and the drop-down entry to select (-1 the
    // prompt) for the selected entry.
    QString SelectedValueText() const;
    int32_t SelectedListValue() const;
    bool CanMoveUp() const;
    bool CanMoveDown() const;
    bool CanDelete() const;
    bool CanInsert() const;
    bool CanSetInit() const { return CanInsert(); }
    void MoveUp();
    void MoveDown();
    void Delete();
    void Insert();
    void SetAsInit();
    // A double click: on the trailing placeholder a new value after the previous one; on a value
    // it becomes the initial value.
    void DoubleClick(int32_t i);
    // An entry of the value drop-down chosen for the selected entry (its first entry does nothing).
    void ChooseListValue(int32_t value);
    // The values of the list in order (no placeholders).
    std::vector<uint32_t> EnumValues() const;

    // The characters the name may have so that the record's data stays within a record.
    int32_t NameRoom() const;
    // Writes the record (OK).
    void Apply();

private:
    int32_t StoredValueCount() const;

    TZRF8CfgRecord &rec_;
    int32_t maxVarLen_ = 255;
    int32_t deviceFw_ = 0;
    const pugi::xml_document *doc_ = nullptr;
    int32_t openedType_ = 0;
    int32_t type_ = 0;
};
