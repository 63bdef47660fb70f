// Virtual devices and device presets without their windows: which catalogue entries the
// virtual-device picker and the preset list offer, their lines and descriptions, the picker's
// filter text (type name or ID prefix, preset name and real ID after "="), the name that counts
// up, and the creation of virtual devices in the project.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Elements;
class TZRF8InitElement;

// A factory entry: it has init data and its description does not begin with "?".
bool IsFactoryEntry(const TZRF8InitElement *entry);

// What the picker lists: the type groups of the pressed group button (255 all), the element
// class type (0 every class), factory entries only, and the filter text (before any "=").
struct TVirtualFilter {
    uint16_t groupMask = 255;
    int32_t classType = 0;
    bool onlyFactory = true;
    QString text;
};

// Whether the catalogue entry is offered as a virtual device under the filter: its availability
// allows virtual creation, its class and group match, it is a factory entry (when asked), not
// both its ID mask and its ID bits have bit 0x8000, and it passes the filter text.
bool VirtualEntryListed(const TZRF8InitElement *entry, const TVirtualFilter &filter);
// Whether the entry is a preset of the element class: the class matches, virtual creation is
// allowed, a factory entry (when asked), and not both its ID mask and ID bits have bit 0x8000.
bool PresetEntryListed(const TZRF8InitElement *entry, int32_t elementClassType, bool onlyFactory);

// The entry's line in the lists: "!" first for a non-factory entry, the type name, for a
// template a line break and ">> " with its description (">> P" and the number without one), and
// with the developer info a line break and the ID bits in brackets.
QString VirtualEntryLine(const TZRF8InitElement *entry, bool withDeveloperInfo);
// The same line as the list box shows it, on one line (its line breaks become two blanks).
QString VirtualEntryListLine(const TZRF8InitElement *entry, bool withDeveloperInfo);
// The device ID an entry stands for: its ID bits with "x" for each digit its mask leaves open
// ("40xxxx"), or bits and mask ("4E8000/FF8000") when the mask cuts a digit.
QString VirtualEntryTypeID(const TZRF8InitElement *entry);
// What tells entries of the same line apart, for the lists' tooltips: the line, then the type
// ID, the variant and the firmware range of the entry, one a line.
QString VirtualEntryTip(const TZRF8InitElement *entry);
// The caption of the description group ("Popis vzoru :" and the type name) and its five lines.
QString VirtualEntryInfoCaption(const TZRF8InitElement *entry);
QStringList VirtualEntryInfo(const TZRF8InitElement *entry);

// The decimal number at the end of the name counted up by one ("Relay" -> "Relay1", "A9" ->
// "A10", "99" -> "100").
QString AdvanceName(const QString &name);

// The virtual-device picker's state and operations.
class TVirtualDeviceModel {
public:
    uint16_t deviceTypeFilter = 255;
    QString deviceTypeFilterStr;
    int32_t deviceRealIDfromFilter = 0;
    QString devicePresetNameStr;
    TZRF8InitElement *selInit = nullptr;
    int32_t classFilter = 0;                 // the class combo's index (0 every class)
    bool onlyFactory = true;                 // "Show only factory templates"
    bool developerInfo = false;              // the developer info group shows
    QString presetName;                      // the name box (DevicePresetNameEdit)
    int32_t count = 1;                       // the count combo: 1 .. 10
    std::vector<TZRF8InitElement *> entries; // listed, in the list box's order (sorted by line)

    // Reads the filter box's text: a text after the first "=" (up to 200 characters) becomes the
    // preset name and is written into the name box; a changed filter stores the real ID it
    // starts with ("#" or a blank and six hex digits, family 04 or above; else 0).
    void ReadFilterText(const QString &text);
    // Lists the entries of the catalogue under the filters, sorted by their list-box line; the
    // first one is selected as if clicked (none for an empty list), so that the preset name is
    // written only when that is another entry than the one selected.
    void Fill();
    // Selects an entry; another than the current one writes the preset name into the name box.
    // True when the selection changed.
    bool Select(TZRF8InitElement *entry);
    bool CanCreate() const { return selInit != nullptr; }
    // Creates count devices of the selected entry in the list (the first takes the real ID of
    // the filter, each is named from the name box, which then counts up; "=" names each by its
    // real ID); the count returns to 1. The project-changed message is sent for each device created. Returns them.
    std::vector<TZRF8Element *> Create(TZRF8Elements &list);
};

// The device preset list of one device: the catalogue entries of its element class.
class TDevicePresetModel {
public:
    TZRF8Element *Prvek = nullptr;
    TZRF8InitElement *selInit = nullptr;
    bool onlyFactory = true;
    std::vector<TZRF8InitElement *> entries;

    // Lists the entries and selects the first (none for an empty list).
    void Fill();
    // True when the selection changed (the description is then refilled).
    bool Select(TZRF8InitElement *entry);
};
