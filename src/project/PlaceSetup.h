// What the place setup dialog edits for one device or channel, without the dialog: its name label,
// its device group and its place (section, floor, room or cabinet, cabinet row and column, the
// default and user groups), the lists the dialog offers, the copy and paste of a place between
// devices, and the name generator over the project's macro text. Nothing reaches the device
// before Apply (the dialog's OK); the generator's presets change the project's macro text at
// once and mark the project changed.
#pragma once

#include "model/Place.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8ProjectFile;

// The name generator's inputs, apart from the macro text.
struct TNameGenInput {
    int32_t DeviceID = 0;
    QString TypeName;     // the device type name, e.g. "K5 Switch"
    int32_t Group = -1;   // the chosen device group (-1 none chosen)
    uint32_t PlaceID = 0; // section << 16 | floor << 8 | room, plus 0x80 for a cabinet
    // Names of a device group and of a place part (mask 0xFF0000, 0xFFFF00 or 0xFFFFFF); an
    // unnamed place gives its number in parentheses.
    std::function<QString(int32_t group)> GroupName;
    std::function<QString(uint32_t placeID, uint32_t mask)> PlaceName;
};

// Whether a macro text can be used: a macro ("%", digits and ".", a letter) holds at most five
// numbers, so at most four "." (a longer one is refused).
bool NameMacroValid(const QString &macro);
// The generated name: the macro text expanded, or the default name when the text is empty, is
// refused or expands to nothing. Not cut to the label's length.
QString GenerateDeviceName(const QString &macro, const TNameGenInput &in);

class TPlaceSetupModel {
public:
    // A list entry: the text shown and the number it stands for.
    using TItems = std::vector<std::pair<QString, int32_t>>;

    // The presets of the generator menu: macro texts of Default, ID and type, Place.
    static constexpr int PresetCount = 3;
    static QString PresetMacro(int preset);

    // Opening: the project (the main one when null), the device or channel. A channel whose place
    // record is not its own edits its device. Debug and beta allow the generator's macro texts.
    void Open(TZRF8ProjectFile *project, TZRF8Element *element, TZRF8Object *object, bool dbgMode, bool betaFcn);

    TZRF8ProjectFile *AProject = nullptr;
    TZRF8Element *AElement = nullptr;
    TZRF8Object *AObject = nullptr;
    bool AllPlaces = false;
    bool GeneratorMacros = false; // the generator menu's items are offered (debug or beta)
    TZRF8Place EditPlace;
    QString Label;
    int32_t DeviceGroup = 0;
    bool LabelChange = false, PlaceChange = false, DeviceGroupChange = false;

    bool IsChannel() const { return AObject != nullptr; }
    // The label's index in the names memory: the channel's index, -1 for the device.
    int32_t LabelIndex() const;
    // 24 characters with an own place, 31 without.
    int LabelMaxLength() const { return EditPlace.Enabled ? 24 : 31; }

    // --- lists ---
    QStringList DeviceGroupItems() const; // 256 items, the name or the number
    TItems SectionItems() const;
    TItems FloorItems() const;            // of the edited section
    TItems RoomItems(bool cabinet) const; // of the edited floor
    QStringList UserGroupItems() const;   // 16 items

    // --- edits (each marks what OK writes) ---
    void SetLabel(const QString &text); // cut to the maximum length
    void SetOwnPlace(bool on);          // off clears the place; a channel then follows its device
    void SetSection(int32_t section);   // another section resets floor and room
    void SetFloor(int32_t floor);       // another floor resets the room
    void SetCabinet(bool cabinet);      // switching between room and cabinet resets the number
    void SetRoom(int32_t room);
    void SetRow(int32_t row);
    void SetCol(int32_t col);
    void SetGroups(uint8_t defGroups, uint16_t userGroups);
    void SetDeviceGroup(int32_t group);
    void ToggleAllPlaces() { AllPlaces = !AllPlaces; }

    // --- copy and paste (one store for the program's lifetime) ---
    void Copy();
    void Paste();
    static void ClearCopyStore();
    static uint32_t CopyPlaceWord();
    static uint32_t CopyGroupWord();
    // The paste button's hint: what a paste would set.
    QString PasteHint(const QString &noneCaption) const;

    // --- name generator ---
    // The macro text in force (the project's, used only with GeneratorMacros).
    QString MacroText() const;
    // Generates the name into the label (a label change).
    void GenerateLabel();
    // The preset whose macro text equals the project's; -1 when none (the user's macro).
    int CheckedPreset() const;
    // A preset, or the user's macro text: the project's macro text changes at once and the
    // project is marked changed. A user macro that is refused changes nothing (false).
    void ChoosePreset(int preset);
    bool SetUserMacro(const QString &macro);

    // OK: writes the label, the device group and the place that were changed.
    void Apply();

private:
    TZRF8ProjectFile *project() const;
    void SetProjectMacro(const QString &macro);
    // unnamed: the text of a number the project names no place for ("Room 5", not "(5)").
    TItems PlaceItems(uint32_t parentMask, uint32_t parentID, int32_t maxNumber, uint32_t kindMask, uint32_t kindValue,
                      const char *unnamed) const;

public:
    // What the lists show for a place number the project has no name for: the kind and the number.
    static QString UnnamedPlaceText(const char *kindText, int32_t number);
};
