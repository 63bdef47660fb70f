// The RF range page without its widgets: the five participants (row 0 the transceiver, rows 1-4
// devices placed by the user), the 5 x 5 levels taken over from the message layer's
// signal-strength detection, what each row shows (captions, level panels, labels by the
// neighbour rule, colours, hints), the drawing of the participants and their links, placing
// devices (drop, swap, route fill), and storing the measured levels into the devices' signal
// history. The page's widgets (rfrange/ui) show TRfRangeRowView and call the operations here.
#pragma once

#include "rfrange/DeviceLocation.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRF868SnifferKernel;
class TZRF8Element;

// Level bytes: -128 unknown, -127 no reception, -126 heard on the way but not measured,
// -119..-1 measured (dBm).
constexpr int8_t kRangeUnknown = -128;
constexpr int8_t kRangeNoRx = -127;

// Colour of a level on panels, labels and lines.
QColor RangeLevelColor(int level);
// Pen width of a link line for a level.
int RangeLineWidth(int level);
// A level as text: dBm ("-75dBm") or a percentage of the -90 to -40 dBm range ("30%").
QString RangeLevelText(int level, bool dbm);
// The hint of a level panel: the level of both directions ("-75dBm / -80dBm").
QString RangeLevelHint(int d, int e, bool dbm);
// The level label of a listed participant.
QString RangeLabelText(int d, bool dbm);
// Picture number of a device's icon by the top byte of its ID.
int RangeIconIndex(int32_t id);
// Whether a project element may be placed on the page.
bool RangeElementAccepted(const TZRF8Element *e);

struct TRangeRow {
    int32_t Row = 0;
    int32_t DeviceID = 0;
    TZRF8Element *Element = nullptr;
    // Bytes 0-4: the level at which this row heard participant k; bytes 5-9: the level at which
    // participant k heard this row. 10-24 unused.
    std::array<int8_t, 25> Levels{};
    std::array<int8_t, 5> Weaker{};
    std::array<bool, 5> Listed{};
    TDeviceLocEntity Icon;

    bool HasDevice() const { return DeviceID > 0; }
};

// What the widgets of one row show after a refresh.
struct TRfRangeRowView {
    struct Panel {
        bool visible = false;
        QColor colour;
        QString hint;
    };
    struct Label {
        bool visible = false;
        QString number; // "2:"
        QString level;
        QColor colour;
    };
    QString caption;
    bool hasDevice = false;
    QString name;
    QString idText;
    QString retrText; // empty: "RT:" and the text are hidden
    std::array<Panel, 5> panels;
    std::array<Label, 4> labels;
    bool addVisible = false;
    bool deleteVisible = false;
    // Why the last scan measured nothing between this device and the participant before it
    // (the test passes along the chain 0-1-2-3-4); empty when it did.
    QString note;
};

class TRfRangeModel {
public:
    static constexpr int kRows = 5;
    static constexpr int kImageWidth = 600;
    static constexpr int kImageHeight = 350;
    static constexpr int kIconSize = 41;

    // The window-free environment: the message layer (detection, link state, transceiver ID),
    // the first element of the engine's element chain, and the pictures of the icons.
    TRF868SnifferKernel *Sniffer = nullptr;
    std::function<TZRF8Element *()> FirstElement;
    std::function<QImage(int index)> IconPicture; // 41 x 41; default: drawn here
    QFont WindowFont;

    std::array<TRangeRow, kRows> Rows;
    bool IsRun = false;
    // The devices of rows 1-4 when the last scan started, and whether its results were taken
    // over (a row's levels belong to that scan only while it holds the same device).
    std::array<int32_t, kRows> ScannedIDs{};
    bool Scanned = false;
    // How the last scan ended when it measured nothing (told on the page; reset by the next scan).
    enum class TScanFailure { None, CutOff, NotSent };
    TScanFailure ScanFailure = TScanFailure::None;
    TZRF8Element *InputSelected = nullptr;
    bool InputWithRoute = false;
    bool ShowDbm = false;
    bool Graphic = true;
    bool SetUp = false;
    std::array<std::array<TDeviceLocEntity, kRows>, kRows> LineEntity;
    QImage LocationImage;
    std::unique_ptr<TDeviceLocation> Location;
    std::array<TRfRangeRowView, kRows> View;

    TRfRangeModel();
    ~TRfRangeModel();

    void Init();
    // Init, unless done.
    void Prepare();
    void InitRangeRow(int row, int32_t id, TZRF8Element *element);
    // Rows 1-4, the scan and the placing state are cleared (a project closed or replaced).
    void Reset();
    // Looks up the elements, takes over the detection's levels, stores them once a scan ended,
    // and computes every row's view and the drawing.
    void Refresh();
    void LevelsLoad();
    void RssiExport(double now);
    void IconsRefresh();

    // The scan button: shown while the link is open, enabled when no detection runs.
    bool LinkOpen() const;
    // The failure of the last scan in words; empty when it ended (or none ran).
    QString ScanFailureText() const;
    bool ScanEnabled() const { return LinkOpen() && DetectionIdle(); }
    // No detection runs: it is not active and its time-out lies in the past.
    bool DetectionIdle() const;
    // Starts the detection over the placed devices; false when it did not start.
    bool Scan();

    // Participant k is configured in row p's eyes (the interface counts in rows 1 and 4).
    bool Configured(int p, int k) const;
    // The participants whose levels row p lists in its labels, ascending.
    std::vector<int> ListedParticipants(int p) const;

    // May the element (from the project tree) or row sourceRow's device (sourceRow 1-4) be
    // dropped on row targetRow?
    bool AcceptDrop(int targetRow, const TZRF8Element *element, int sourceRow = -1) const;
    // Places the element on the row; from another row the two rows swap. With the route flag
    // the rows below take the element's repeaters. Refreshes the page.
    void Drop(int targetRow, TZRF8Element *element, int sourceRow = -1);
    // The route-to-range command: places the element on row 4 with its repeaters below.
    void PlaceWithRoute(TZRF8Element *element);
    void DeleteRow(int row);
    void ToggleListed(int row, int participant);
    // Developer set-up: rows 1-4 get fixed test IDs without elements.
    void SetTestIDs();

    // The four legend texts.
    std::array<QString, 4> LegendTexts() const;
    static std::array<QColor, 4> LegendColours();

private:
    void RowViewRefresh(int p);
    QImage DefaultIconPicture(int index) const;
    static QPoint IconTextOffset(int row);
};
