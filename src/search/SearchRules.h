// The search tab's rules without a window: what a typed device ID and a typed search area mean,
// what a device dropped on the search area does to it, the search tab's control states of the
// refresh tick, and the commands of its buttons over the message layer and the command engine.
// The tab (search/ui) maps its controls onto these.
#pragma once

#include "model/Route.h"

#include <QString>

#include <cstdint>
#include <functional>

class TEIOClass;
class TRF868SnifferKernel;
class TZRF8Element;
class TZRF8Kernel;
class TZRF8TreeSetup;
struct TSearchParams;

// The device ID a typed answer of the manual entry stands for; 0 when the answer is not taken:
// exactly six hexadecimal digits of a value above 0 that belongs to the radio system, of a
// family the search offers (0x40-0x7F, 0x80-0x83, 0x88-0x89, 0x90-0x91) unless the developer
// functions are on.
int32_t SearchManualID(const QString &answer, bool developer);

// A typed search area: the repeaters (up to four IDs separated by blanks) and, after ":", one
// device to search for through them. The route takes the repeaters (an empty text clears it);
// returns the device ID to search for (0 none).
int32_t SearchAreaApply(const QString &text, TZRF8ROUTEIDS &route);

// A device dropped on the search area: without Shift it becomes the only repeater; with Shift
// it is put after the last one (nothing changes when the area already holds four).
void SearchAreaDrop(TZRF8ROUTEIDS &route, int32_t deviceID, bool shift);

// The search area as the tab shows it: "interface >", then each repeater followed by " >",
// then " ?" (interfaceText: the language text of the transceiver).
QString SearchAreaText(const TZRF8ROUTEIDS &route, const QString &interfaceText);

// The layout hex mask of the search tree with or without its device-group and device-type
// levels (the device level always).
uint32_t SearchTreeMask(bool deviceGroup, bool deviceType);

// What the refresh tick shows on the search tab.
struct TSearchTabInputs {
    bool connected = false;
    bool searchRunning = false; // the message layer's search state is not idle
    int32_t round = 0;
    int32_t roundCount = 0;
    bool routeEmpty = true;
    int32_t selectedKind = -1; // item kind of the search tree's selected node (1 channel, 2 device)
    bool treeHasNodes = false;
    uint32_t dbgFcnEn = 0;
    bool listenMode = false;
    bool listenAll = false;
    bool identOpen = false; // the listening window is open
};

struct TSearchTabState {
    bool findVisible = true, findEnabled = false;
    bool progressVisible = false;
    int32_t progress = 0; // 0..100
    bool stopVisible = false, stopEnabled = false;
    bool routeBtnEnabled = false;
    QString routeBtnText; // "+" for an empty area, "-" otherwise
    bool addEnabled = false;
    bool cleanEnabled = false;
    bool addIDVisible = false;
    bool listenAllVisible = false;
    bool listenAllEnabled = false;
    // The listen-all box shows the layer's switch (while the listening window is open).
    bool listenAllFollowsLayer = false;
    bool listenStop = false; // the listen button offers to stop
    bool listenEnabled = false;
    bool treeDrag = false; // the search tree allows dragging (a search runs)
    bool operator==(const TSearchTabState &) const = default;
};

TSearchTabState SearchTabState(const TSearchTabInputs &in);

// The commands of the search tab over the message layer and the command engine.
class TSearchCommands {
public:
    TSearchCommands(TRF868SnifferKernel &sniffer, TZRF8Kernel &engine) : sniffer_(sniffer), engine_(engine) {}

    // The search area (the repeaters the search goes through; empty: the transceiver's range).
    TZRF8ROUTEIDS SearchRoute;

    // Every device, five rounds, through the search area.
    int32_t SearchStartAll();
    // The running round keeps its answer window; the search then ends.
    void SearchStop();
    // The listen button: nothing while the listening window is open; on switches off listening
    // and listen-all, off switches listening on (listen-all as the shown box says).
    void SearchListenToggle(bool listenAllShownChecked, bool identOpen);
    // A typed device ID: a valid one becomes a found device. The element, or null.
    TZRF8Element *SearchAddID(const QString &answer, bool developer);
    // A typed search area: the route takes it; with a device after ":" a search for that device
    // starts through it. The device ID searched for, 0 none.
    int32_t SearchAreaEdit(const QString &text);
    // The level buttons: the search tree's layout with or without the device-group or
    // device-type level (the other level stays as it is).
    static void SearchLevelToggle(TZRF8TreeSetup &setup, bool deviceGroupButton);
    // The device of a found item (a channel gives its device) when it is not yet in the project;
    // null otherwise.
    static TZRF8Element *SearchItemToAdd(TEIOClass *item);
    // Marks every found device invalid for the trees to drop (refreshViews rebuilds them), then
    // frees them. Returns the number of devices freed.
    static int32_t SearchClean(const std::function<void()> &refreshViews);

    TRF868SnifferKernel &Sniffer() { return sniffer_; }
    // What the search tab says of devices that answered the last search although the catalogue
    // has no type for them (they are not listed): empty when none did.
    QString UnknownTypeText() const;
    // What the search tab says of devices that answered the last search, or were heard since
    // listening started, although the project holds them (they are not listed either): empty
    // when none did.
    QString InProjectText() const;

private:
    TRF868SnifferKernel &sniffer_;
    TZRF8Kernel &engine_;
};
