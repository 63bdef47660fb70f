/*
 * Runs a radio level test between an interface (row 0) and up to four placed devices (rows 1 to
 * 4), and prepares row views and a drawing of the result. Scan hands the placed IDs to the
 * Sniffer; Refresh does the rest: it finds the elements by ID, loads the level matrix, settles a
 * finished or broken scan, exports the levels, rebuilds the row views and repaints the drawing.
 * That order matters, since export and views read what the earlier steps stored. Row edits such as
 * Drop and DeleteRow run Prepare first and end in Refresh.
 */
#include "rfrange/RfRange.h"

#include "base/Codings.h"
#include "base/GuardEvent.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "messages/MessageLayer.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "base/LogCategories.h"
#include "model/Route.h"

#include <QPainter>

namespace {

const QColor kOlive(0x80, 0x80, 0x00);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kInfoBk(0xFF, 0xFF, 0xE1);

constexpr std::array<QPoint, 5> kIconPlaces{QPoint(50, 50), QPoint(150, 50), QPoint(250, 150), QPoint(150, 250),
                                            QPoint(50, 270)};

QString Hex6(int32_t id) { return QStringLiteral("%1").arg(uint32_t(id) & 0xFFFFFF, 6, 16, QChar('0')).toUpper(); }

} // namespace

// The no-reception code is picked out first, so that it is red whatever range its number falls in.
// Of the others, -95 is olive, -85 teal, -60 green, and 0 or above black.
QColor RangeLevelColor(int level)
{
    if (level == kRangeNoRx)
        return kRed;
    if (level < -120)
        return kSilver;
    if (level <= -91)
        return kOlive;
    if (level <= -81)
        return kTeal;
    if (level <= -1)
        return kGreen;
    return QColor(Qt::black);
}

int RangeLineWidth(int level)
{
    if (level < -90)
        return 2;
    // One step wider per 12 units above -90: -66 gives 24 / 12 + 2 = 4.
    if (level <= -40)
        return (level + 90) / 12 + 2;
    return 5;
}

QString RangeLevelText(int level, bool dbm)
{
    return dbm ? RssiToStr(level, true, true) : RssiToStr(level, false, false);
}

QString RangeLevelHint(int d, int e, bool dbm)
{
    const bool dNone = d < -119, eNone = e < -119;
    if (dNone && eNone)
        return QStringLiteral("- / -");
    if (dNone)
        return QStringLiteral(" - / ") + RangeLevelText(e, dbm);
    if (eNone)
        return RangeLevelText(d, dbm) + QStringLiteral(" / -");
    return RangeLevelText(d, dbm) + QStringLiteral(" / ") + RangeLevelText(e, dbm);
}

// A level from -120 to -1 is written out. Two codes have marks of their own, and what matches
// neither, 0 and above included, ends as question marks.
QString RangeLabelText(int d, bool dbm)
{
    if (d >= -120 && d < 0)
        return RangeLevelText(d, dbm);
    if (d == kRangeNoRx)
        return QStringLiteral("----    ");
    if (d == -126)
        return QStringLiteral("?        ");
    return QStringLiteral("????    ");
}

// The picture follows the type byte in bits 16 to 23: 0x2711F0 has 0x27 and gives 2, 0x2C0907 has
// 0x2C and gives 5. Types without a case or range fall to the last line, so an empty row with ID 0
// gets 14.
int RangeIconIndex(int32_t id)
{
    const int t = (uint32_t(id) >> 16) & 0xFF;
    switch (t) {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x13:
        return 0;
    case 0x23:
    case 0x24:
    case 0x2A:
    case 0xB1:
        return 1;
    case 0x22:
    case 0x26:
    case 0x27:
    case 0x2E:
    case 0x84:
    case 0x85:
    case 0x8C:
    case 0xAC:
        return 2;
    case 0x20:
    case 0x25:
    case 0x28:
    case 0x29:
    case 0x2B:
    case 0x2D:
    case 0x38:
        return 3;
    case 0x8A:
        return 4;
    case 0x2C:
        return 5;
    case 0xE0:
        return 6;
    case 0xF8:
        return 7;
    default:
        break;
    }
    if (t >= 0x30 && t <= 0x37)
        return 4;
    if (t >= 0x94 && t <= 0x9F)
        return 8;
    return (id & 0x8000) ? 15 : 14;
}

bool RangeElementAccepted(const TZRF8Element *e)
{
    if (!e)
        return false;
    // The mask keeps the type byte and bit 15, so the three families match with bit 15 clear:
    // 0xE01234 does, 0xE08000 does not.
    const int32_t fam = e->ID & 0xFF8000;
    return e->IsRCAvailable() || fam == 0xE00000 || fam == 0xED0000 || fam == 0xF80000;
}

// ---------------------------------------------------------------------------------------------

TRfRangeModel::TRfRangeModel()
{
    for (int r = 0; r < kRows; ++r) {
        Rows[size_t(r)].Row = r;
        InitRangeRow(r, 0, nullptr);
    }
}

TRfRangeModel::~TRfRangeModel() = default;

// The old levels belong to the previous device, so they are wiped with each new assignment. Listed
// and Icon stay as they are, and a row number out of range is ignored.
void TRfRangeModel::InitRangeRow(int row, int32_t id, TZRF8Element *element)
{
    if (row < 0 || row >= kRows)
        return;
    TRangeRow &r = Rows[size_t(row)];
    r.DeviceID = id;
    r.Element = element;
    r.Levels.fill(kRangeUnknown);
    r.Weaker.fill(kRangeUnknown);
}

void TRfRangeModel::Init()
{
    for (int r = 0; r < kRows; ++r) {
        TRangeRow &row = Rows[size_t(r)];
        row.Row = r;
        InitRangeRow(r, 0, nullptr);
        row.Listed.fill(false);
        // By default the interface lists all four devices, and a device its direct neighbours: row
        // 2 lists 1 and 3, row 4 just 3.
        if (r == 0) {
            for (int k = 1; k < kRows; ++k)
                row.Listed[size_t(k)] = true;
        } else {
            row.Listed[size_t(r - 1)] = true;
            if (r < 4)
                row.Listed[size_t(r + 1)] = true;
        }
        TDeviceLocEntity &icon = row.Icon;
        // The entity is assigned in place, so an address already held in the drawing's table stays
        // valid.
        icon = TDeviceLocEntity(WindowFont);
        icon.Visible = true;
        icon.Parent = &row;
        icon.Position = kIconPlaces[size_t(r)];
        icon.Bmp = QImage(kIconSize, kIconSize, QImage::Format_RGB32);
        icon.Bmp.fill(kLocTransparent);
        DrawTransparent(icon.Bmp, QPoint(0, 0), IconPicture ? IconPicture(r) : DefaultIconPicture(r), kLocTransparent);
        icon.Text = QStringLiteral("Device ") + QString::number(r);
    }
    for (int j = 0; j < kRows; ++j)
        for (int k = 0; k < kRows; ++k) {
            TDeviceLocEntity &line = LineEntity[size_t(j)][size_t(k)];
            line = TDeviceLocEntity(WindowFont);
            line.Visible = false;
            // Layer 3 puts the lines beneath the icons, which use the default layer 4.
            line.LayerIndex = 3;
            line.EntityType = 1;
            line.CreateLine(Rows[size_t(j)].Icon.Position, Rows[size_t(k)].Icon.Position, 5, QString(), QColor(),
                            QColor(), 1);
        }
    // The drawing is made once and keeps pointers to Icon and LineEntity, so these members must
    // not move. Its table then holds 5 icons and 20 lines; a row's line to itself is left out.
    if (!Location) {
        Location = std::make_unique<TDeviceLocation>(&LocationImage, kImageHeight, kImageWidth);
        for (TRangeRow &row : Rows)
            Location->AddEntite(&row.Icon);
        for (int j = 0; j < kRows; ++j)
            for (int k = 0; k < kRows; ++k)
                if (j != k)
                    Location->AddEntite(&LineEntity[size_t(j)][size_t(k)]);
        Location->SetActiveLayer(0xFFFFF);
    }
    SetUp = true;
}

// The rows and the drawing are made at the first refresh (when the page first shows); a change
// of the rows before it makes them first, so that the making does not clear the change.
void TRfRangeModel::Prepare()
{
    if (!SetUp)
        Init();
}

void TRfRangeModel::Reset()
{
    // Row 0 keeps the interface ID. IsRun is cleared before Refresh, otherwise Refresh could
    // settle the abandoned scan and export its levels.
    for (int r = 1; r < kRows; ++r)
        InitRangeRow(r, 0, nullptr);
    IsRun = false;
    Scanned = false;
    ScanFailure = TScanFailure::None;
    InputSelected = nullptr;
    InputWithRoute = false;
    // Before the first showing, Refresh would build the drawing through Prepare, so it is left
    // out.
    if (SetUp)
        Refresh();
}

QString TRfRangeModel::ScanFailureText() const
{
    switch (ScanFailure) {
    case TScanFailure::CutOff:
        return LngText("RFRange/ScanCutOff");
    case TScanFailure::NotSent:
        return LngText("RFRange/ScanNotSent");
    default:
        return QString();
    }
}

bool TRfRangeModel::LinkOpen() const { return Sniffer && Sniffer->ComOpened(); }

bool TRfRangeModel::DetectionIdle() const
{
    if (!Sniffer)
        return false;
    // A detection that still runs keeps the button off even in the moment between two of its
    // attempts, when its time-out already lies in the past.
    const TDetectRssiData &d = Sniffer->Detect;
    return d.State <= 0 && d.TimeOut < Clock().now();
}

bool TRfRangeModel::Scan()
{
    if (!Sniffer)
        return false;
    // Empty rows are closed up: with rows 1 and 3 placed, ids holds those two followed by zeros.
    // Places in the detection can therefore differ from row numbers, and LevelsLoad maps them back
    // by ID.
    std::array<int32_t, 4> ids{};
    size_t n = 0;
    for (int r = 1; r < kRows; ++r)
        if (Rows[size_t(r)].DeviceID > 0)
            ids[n++] = Rows[size_t(r)].DeviceID;
    IsRun = Sniffer->StartDetectRssi(ids[0], ids[1], ids[2], ids[3]) > 0;
    if (IsRun) {
        Scanned = false;
        ScanFailure = TScanFailure::None;
        // RowViewRefresh compares these IDs, so that its note appears for the device that was
        // tested and not for one placed since.
        for (int r = 0; r < kRows; ++r)
            ScannedIDs[size_t(r)] = Rows[size_t(r)].DeviceID;
    }
    return IsRun;
}

void TRfRangeModel::LevelsLoad()
{
    if (!Sniffer)
        return;
    const TDetectRssiData &d = Sniffer->Detect;
    std::array<int, kRows> index{};
    // index maps a row to its place in the detection, -1 for none; the interface has place 0.
    index[0] = 0;
    for (int r = 1; r < kRows; ++r) {
        index[size_t(r)] = -1;
        const int32_t id = Rows[size_t(r)].DeviceID;
        if (id <= 0)
            continue; // an empty row would match an unused place of the detection
        for (int j = 1; j <= 4; ++j)
            if (d.ID[size_t(j)] == id) {
                index[size_t(r)] = j;
                break;
            }
    }
    for (int r = 0; r < kRows; ++r)
        for (int k = 0; k < kRows; ++k) {
            const int ir = index[size_t(r)], ik = index[size_t(k)];
            // The matrix is flat with 5 entries per place. If row 3 has place 2 and row 1 has
            // place 1, Rows[3].Levels[1] comes from entry 2 * 5 + 1 = 11.
            const int8_t level = ir >= 0 && ik >= 0 ? d.DetectRssi[size_t(ir * 5 + ik)] : kRangeUnknown;
            Rows[size_t(r)].Levels[size_t(k)] = level;
            // The second half of Levels holds the opposite direction: in the same example
            // Rows[3].Levels[6] is entry 1 * 5 + 2 = 7.
            Rows[size_t(k)].Levels[size_t(5 + r)] = level;
        }
    // This needs a second pass, because the loop above completes the second halves just in its
    // last round. Levels of -70 and -85 give -85; a missing direction makes the pair unknown.
    for (TRangeRow &row : Rows)
        for (int k = 0; k < kRows; ++k) {
            const int8_t a = row.Levels[size_t(k)], b = row.Levels[size_t(5 + k)];
            row.Weaker[size_t(k)] = a >= -119 && b >= -119 ? std::min(a, b) : kRangeUnknown;
        }
}

void TRfRangeModel::RssiExport(double now)
{
    const TRangeRow &iface = Rows[0];
    auto store = [&](TZRF8Element *e, int slot, int level, int32_t tid) {
        // Unknown and non-negative levels leave the stored value alone. The casts keep the bits of
        // the signed byte: -70 is passed as 186.
        if (level < 0 && level != kRangeUnknown)
            e->RssiSet(slot, uint8_t(int8_t(level)), now, tid);
    };
    for (int r = 1; r < kRows; ++r) {
        const TRangeRow &row = Rows[size_t(r)];
        if (row.DeviceID <= 0 || !row.Element)
            continue;
        TZRF8Element *e = row.Element;
        store(e, 2, row.Levels[0], iface.DeviceID);
        store(e, 0, row.Levels[5], row.DeviceID);
        const int32_t hops = e->RID.GetJMPS(-999);
        if (hops <= 0)
            continue;
        // Slots 1 and 3 are filled when the rows mirror the element's route: the first hop must
        // stand in row 1, the last in the row before the device. With a two-hop route placed in
        // rows 1 and 2 and the device in row 3, both are stored.
        const int32_t first = e->RID.GetRouteID(0, -999), last = e->RID.GetRouteID(hops - 1, -999);
        if (first > 0 && first == Rows[1].DeviceID)
            store(e, 1, iface.Levels[1], first);
        if (last > 0 && last == Rows[size_t(r - 1)].DeviceID)
            store(e, 3, row.Levels[size_t(r - 1)], last);
    }
}

// Must run after a change of IDs and before the repaint, since Refresh calls it by itself just for
// a new interface ID.
void TRfRangeModel::IconsRefresh()
{
    for (TRangeRow &row : Rows) {
        row.Icon.Bmp = QImage(kIconSize, kIconSize, QImage::Format_RGB32);
        row.Icon.Bmp.fill(kLocTransparent);
        const int index = RangeIconIndex(row.DeviceID);
        DrawTransparent(row.Icon.Bmp, QPoint(0, 0), IconPicture ? IconPicture(index) : DefaultIconPicture(index),
                        kLocTransparent);
    }
}

bool TRfRangeModel::Configured(int p, int k) const
{
    if (k < 0 || k >= kRows)
        return false;
    // For rows 1 and 4 the interface counts as present even while its ID is not known.
    if (k == 0 && (p == 1 || p == 4))
        return true;
    return Rows[size_t(k)].DeviceID > 0;
}

// Returns row numbers in rising order without repeats; p must be a valid row. The nearest
// configured neighbours are added whether ticked or not: with rows 1 and 4 placed, row 4 lists row
// 1 across the empty rows between.
std::vector<int> TRfRangeModel::ListedParticipants(int p) const
{
    std::array<bool, kRows> listed{};
    const TRangeRow &row = Rows[size_t(p)];
    for (int i = 0; i < kRows; ++i)
        listed[size_t(i)] = i != p && row.Listed[size_t(i)] && Rows[size_t(i)].DeviceID > 0;
    if (p > 0) {
        // The nearest configured neighbour on each side of the chain 0-1-2-3-4.
        for (int k = p - 1; k >= 0; --k)
            if (Configured(p, k)) {
                listed[size_t(k)] = true;
                break;
            }
        for (int k = p + 1; k < kRows; ++k)
            if (Configured(p, k)) {
                listed[size_t(k)] = true;
                break;
            }
    }
    std::vector<int> out;
    for (int i = 0; i < kRows; ++i)
        if (listed[size_t(i)])
            out.push_back(i);
    return out;
}

bool TRfRangeModel::AcceptDrop(int targetRow, const TZRF8Element *element, int sourceRow) const
{
    if (targetRow < 1 || targetRow > 4)
        return false;
    // A sourceRow of 0 or more means a move between rows: the element argument is then not looked
    // at, and the source row must have an element of its own.
    if (sourceRow >= 0)
        return sourceRow >= 1 && sourceRow <= 4 && sourceRow != targetRow && Rows[size_t(sourceRow)].Element;
    return RangeElementAccepted(element);
}

void TRfRangeModel::Drop(int targetRow, TZRF8Element *element, int sourceRow)
{
    Prepare();
    if (sourceRow >= 1 && sourceRow <= 4)
        element = Rows[size_t(sourceRow)].Element;
    if (!AcceptDrop(targetRow, element, sourceRow) || !element)
        return;
    const int32_t id = element->ID;
    // Saved before any row is emptied, because the swap below needs the target's old device.
    const int32_t prevID = Rows[size_t(targetRow)].DeviceID;
    TZRF8Element *const prevElement = Rows[size_t(targetRow)].Element;
    // A device stands in one row at a time. Dragging A from row 1 onto B in row 3 empties row 1
    // here, then puts B there and A in row 3; with an empty target, row 1 stays empty.
    for (int r = 1; r < kRows; ++r)
        if (r != targetRow && Rows[size_t(r)].DeviceID == id)
            InitRangeRow(r, 0, nullptr);
    if (sourceRow >= 1 && sourceRow <= 4)
        InitRangeRow(sourceRow, prevID, prevElement);
    InitRangeRow(targetRow, id, element);
    if (InputWithRoute && targetRow > 1) {
        const int32_t hops = element->RID.GetJMPS(-999);
        int r = targetRow - 1;
        // The route is laid backwards from the target: with three hops and target 4, hops 2, 1 and
        // 0 go to rows 3, 2 and 1. The elements stay null until Refresh finds them by ID.
        for (int h = hops - 1; h >= 0 && r >= 1; --h, --r)
            InitRangeRow(r, element->RID.GetRouteID(h, -999), nullptr);
        for (; r >= 2; --r)
            InitRangeRow(r, 0, nullptr);
    }
    IconsRefresh();
    Refresh();
}

// The flag is set for this call alone, so that a plain Drop lays out no route. Row 4 as the target
// leaves three rows for hops.
void TRfRangeModel::PlaceWithRoute(TZRF8Element *element)
{
    InputWithRoute = true;
    Drop(4, element);
    InputWithRoute = false;
}

void TRfRangeModel::DeleteRow(int row)
{
    Prepare();
    if (row < 1 || row > 4)
        return;
    InitRangeRow(row, 0, nullptr);
    IconsRefresh();
    Refresh();
}

// Unticking a device's nearest configured neighbour changes nothing in its labels, as
// ListedParticipants adds it again.
void TRfRangeModel::ToggleListed(int row, int participant)
{
    Prepare();
    if (row < 0 || row >= kRows || participant < 0 || participant >= kRows)
        return;
    bool &f = Rows[size_t(row)].Listed[size_t(participant)];
    f = !f;
    Refresh();
}

void TRfRangeModel::SetTestIDs()
{
    Prepare();
    const int32_t ids[4] = {0x2200A0, 0x2711F0, 0x2F000B, 0x2C0907};
    for (int r = 1; r < kRows; ++r)
        InitRangeRow(r, ids[r - 1], nullptr);
    IconsRefresh();
    Refresh();
}

// The order must match LegendColours entry for entry, and the limits those of RangeLevelColor.
std::array<QString, 4> TRfRangeModel::LegendTexts() const
{
    if (ShowDbm)
        return {QStringLiteral(">= ") + QString::number(-80) + QStringLiteral(" dBm"),
                QStringLiteral("<  ") + QString::number(-80) + QStringLiteral(" dBm"),
                QStringLiteral("<  ") + QString::number(-90) + QStringLiteral(" dBm"), LngText("RFRange/RssiNone")};
    return {LngText("RFRange/RssiGood"), LngText("RFRange/RssiNormal"), LngText("RFRange/RssiLow"),
            LngText("RFRange/RssiNone")};
}

std::array<QColor, 4> TRfRangeModel::LegendColours() { return {kGreen, kTeal, kOlive, kRed}; }

// Counted from the icon's top-left corner; RowViewRefresh turns it into an offset from the centre.
QPoint TRfRangeModel::IconTextOffset(int row)
{
    if (row == 0)
        return QPoint(-10, -10);
    return row == 4 ? QPoint(50, 40) : QPoint(50, 20);
}

void TRfRangeModel::Refresh()
{
    Prepare();
    GuardEvent(lcModel(), "RF range look-up", [&] {
        if (Sniffer) {
            const int32_t tid = Sniffer->GetInterfaceID();
            // An ID that is not positive leaves the last known one in place.
            if (tid > 0 && tid != Rows[0].DeviceID) {
                Rows[0].DeviceID = tid;
                IconsRefresh(); // the transceiver's picture follows its ID
            }
        }
        // Elements are looked up anew at each refresh, so a device gone from the list leaves null
        // and its row is shown by ID alone.
        Rows[0].Element = nullptr;
        for (int r = 1; r < kRows; ++r) {
            TRangeRow &row = Rows[size_t(r)];
            row.Element = nullptr;
            if (row.DeviceID <= 0 || !FirstElement)
                continue;
            for (TZRF8Element *e = FirstElement(); e; e = e->Dalsi())
                if (e->ID == row.DeviceID) {
                    row.Element = e;
                    break;
                }
        }
        LevelsLoad();
    });
    if (IsRun && !LinkOpen()) {
        // The link went while the scan ran: what it left is no measurement, and its telegram is
        // not sent later over a link opened again.
        IsRun = false;
        ScanFailure = TScanFailure::CutOff;
        if (Sniffer)
            Sniffer->StopDetectRssi();
    } else if (IsRun && ScanEnabled()) {
        // Cleared at once, so that a scan is settled and exported a single time.
        IsRun = false;
        if (Sniffer->Detect.State < 0) {
            // The transceiver took none of its telegrams: nobody was asked, so nobody is blamed.
            ScanFailure = TScanFailure::NotSent;
        } else {
            Scanned = true;
            RssiExport(Clock().now());
        }
    }
    // The rows set up the icons and lines that the drawing then paints, so they come before
    // Update.
    for (int p = 0; p < kRows; ++p)
        GuardEvent(lcModel(), "RF range row", [&] { RowViewRefresh(p); });
    if (Graphic && Location) {
        Location->Update(0xFFFF);
        Location->Paint();
    }
}

void TRfRangeModel::RowViewRefresh(int p)
{
    TRangeRow &row = Rows[size_t(p)];
    TRfRangeRowView &v = View[size_t(p)];
    v = TRfRangeRowView{};
    if (!row.HasDevice()) {
        row.Icon.Visible = false;
        for (int i = 0; i < kRows; ++i)
            LineEntity[size_t(p)][size_t(i)].Visible = false;
        v.caption = QString::number(p) + QStringLiteral(" - ") + LngText("RFRange/NoSetDevice");
        v.addVisible = p > 0;
        return;
    }
    v.hasDevice = true;
    v.deleteVisible = p > 0;
    v.idText = Hex6(row.DeviceID);
    v.caption = QString::number(p) + QStringLiteral(" - [ID: ") + v.idText + QLatin1Char(']');
    TZRF8Element *e = row.Element;
    if (e && e->RID.HasRoute(-999))
        v.caption += QStringLiteral(" (Route:") + e->RID.GetRouteString(1) + QLatin1Char(')');
    QString name = e ? e->Nazev(-1, false) : QString();
    if (name.isEmpty())
        name = p == 0 ? LngText("RFRange/RFInterface") : QStringLiteral("[ID: ") + v.idText + QLatin1Char(']');
    v.name = name;
    if (e)
        v.retrText = TZRF8Element::RetrConfigToStr(e->GetRetrID(false, -1), true);
    TDeviceLocEntity &icon = row.Icon;
    icon.Visible = true;
    icon.SetText(name, kInfoBk);
    icon.TextCenter = -1;
    icon.TextFont = WindowFont;
    icon.TextFont.setPointSize(8);
    icon.TextPos = icon.LocalToLocal(IconTextOffset(p), true);

    const std::vector<int> listed = ListedParticipants(p);
    size_t label = 0;
    for (int i = 0; i < kRows; ++i) {
        TDeviceLocEntity &line = LineEntity[size_t(p)][size_t(i)];
        if (i == p) {
            line.Visible = false;
            continue;
        }
        const int d = row.Levels[size_t(i)], e5 = row.Levels[size_t(5 + i)];
        const bool other = Rows[size_t(i)].HasDevice();
        TRfRangeRowView::Panel &panel = v.panels[size_t(i)];
        panel.visible = other;
        panel.colour = RangeLevelColor(d);
        panel.hint = RangeLevelHint(d, e5, ShowDbm);
        if (!other) {
            line.Visible = false;
        } else {
            const QColor c = RangeLevelColor(d);
            // The line starts at the other icon and leaves a gap of 20 % there. The opposite line
            // does the same at this end, so next to an icon the colour of its own row's level is
            // seen; the caption at 80 % sits near row p.
            line.CreateLine(Rows[size_t(i)].Icon.Position, row.Icon.Position, 80, RangeLevelText(d, ShowDbm), c,
                            QColor(), RangeLineWidth(d));
            line.TextBackgroundColor = c;
            line.TextFont = WindowFont;
            line.TextFont.setPointSize(12);
            line.TextVisibleMode = 0;
            // Codes from -127 up to -1 still get a line; -128 and non-negative values do not.
            line.Visible = d >= -127 && d < 0;
        }
        // Labels are filled without gaps, and listed participants beyond the size of the array get
        // none.
        if (label < v.labels.size() && std::find(listed.begin(), listed.end(), i) != listed.end()) {
            TRfRangeRowView::Label &l = v.labels[label++];
            l.visible = true;
            l.number = QString::number(i) + QLatin1Char(':');
            l.level = RangeLabelText(d, ShowDbm);
            l.colour = RangeLevelColor(d);
        }
    }
    // The scan's test goes from the interface along the placed devices in row order: a device
    // the one before it did not reach has no level at all ("????"). Say so, and from where.
    if (p > 0 && Scanned && ScannedIDs[size_t(p)] == row.DeviceID) {
        // Steps back over empty rows: with rows 1 and 4 placed, the note for row 4 names row 1.
        int q = p - 1;
        while (q > 0 && !Rows[size_t(q)].HasDevice())
            --q;
        const int d = row.Levels[size_t(q)], back = row.Levels[size_t(5 + q)];
        if (d < -120 && d != kRangeNoRx && back < -120) { // no level either way, and no "no reception"
            const TRangeRow &before = Rows[size_t(q)];
            QString from = q == 0 ? LngText("RFRange/RFInterface") : QString::number(q);
            if (q > 0 && before.Element && !before.Element->Nazev(-1, false).isEmpty())
                from += QStringLiteral(" (") + before.Element->Nazev(-1, false) + QLatin1Char(')');
            v.note = LngText("RFRange/NotReached").arg(from);
        }
    }
}

QImage TRfRangeModel::DefaultIconPicture(int index) const
{
    // A device symbol per picture number on the transparent colour: a box in the picture's
    // colour with a radio mark (the transceiver: a round body with an antenna).
    static const QColor colours[16] = {
        QColor(0x30, 0x60, 0xC0), QColor(0x20, 0x90, 0x40), QColor(0xC0, 0x70, 0x10), QColor(0x60, 0x60, 0x60),
        QColor(0x90, 0x30, 0xA0), QColor(0x10, 0x80, 0x90), QColor(0xB0, 0x20, 0x20), QColor(0x50, 0x50, 0xB0),
        QColor(0x70, 0x90, 0x10), QColor(0x40, 0x40, 0x40), QColor(0x40, 0x40, 0x40), QColor(0x40, 0x40, 0x40),
        QColor(0x40, 0x40, 0x40), QColor(0x40, 0x40, 0x40), QColor(0x70, 0x70, 0x70), QColor(0xA0, 0x60, 0x60)};
    QImage img(kIconSize, kIconSize, QImage::Format_RGB32);
    img.fill(kLocTransparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A number outside 0 to 15 takes the nearest end. A colour equal to kLocTransparent would be
    // left out when the picture is copied onto an icon.
    const QColor c = colours[std::clamp(index, 0, 15)];
    p.setPen(QPen(c.darker(160), 2));
    p.setBrush(c);
    if (index == 0) {
        p.drawEllipse(QRect(6, 12, 28, 26));
        p.drawLine(20, 12, 20, 2);
        p.drawLine(14, 4, 26, 4);
    } else {
        p.drawRoundedRect(QRect(4, 6, 32, 32), 5, 5);
    }
    // Two arcs as the radio mark.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so both arcs run from 30 to 150 degrees,
    // over the top of their circles.
    p.drawArc(QRect(14, 18, 12, 12), 30 * 16, 120 * 16);
    p.drawArc(QRect(10, 14, 20, 20), 30 * 16, 120 * 16);
    p.setBrush(Qt::white);
    p.drawRect(QRect(19, 27, 2, 2));
    return img;
}
