/*
 * Keeps the state and logic of a sender's input panel as plain control records (position, caption,
 * items, selection) and edits a working copy of the device record, ActTxRecData. SetSensType must
 * come first: it lays out one of four kinds (BS, P0, AV, DATA), and Show then fills the controls
 * from the bytes. Tick, Select and Type pass a user action through Change to the kind's handler,
 * which edits bytes 4 to 6 and normally runs the kind's show step again, ending in NotifyChange.
 * TxRecUpdate writes the bytes back. Init blocks actions and re-entry while a show step runs.
 */
#include "model/SensPanelModel.h"

#include "base/AppPaths.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/TypedNote.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Route.h"
#include "model/SenderDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>

namespace {

const QString kBasePrefix = QStringLiteral("Base/Sens/");
constexpr int32_t kKeepFlags = 0x7F000000; // bits 24-30 of the input-type mask
constexpr int32_t kListHeight = 21;

// Pads with zeros up to the given width but does not cut longer values: hexN(10, 2) is "0A", and
// hexN(0x123, 2) stays "123".
QString hexN(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper(); }

// Registry from an element to its current panel. The pointers are not owned; the constructor
// enters a panel and the destructor removes it. A second panel for the same element replaces the
// first entry.
std::map<const TZRF8Element *, TSensPanelModel *> &Panels()
{
    static std::map<const TZRF8Element *, TSensPanelModel *> panels;
    return panels;
}

// The six state boxes with their state-mask bits, in the order of the placement flags' bits
// (Off2, On2, Off1, On1, Off12, On12).
constexpr TSensCtl kBoxes[6] = {scOff2, scOn2, scOff1, scOn1, scOff12, scOn12};
// The joint boxes combine the bits of both channels: 5 is Off1 (4) with Off2 (1), and 0xA is On1
// (8) with On2 (2). The order must match kBoxes, since both arrays are read with the same index.
constexpr int32_t kBoxMask[6] = {1, 2, 4, 8, 5, 0xA};

int32_t boxMask(TSensCtl ctl)
{
    for (int i = 0; i < 6; ++i)
        if (kBoxes[i] == ctl)
            return kBoxMask[i];
    // A control that is not a state box has mask 0, so setting or clearing it would change no bit.
    return 0;
}

// These range tests rely on the enum keeping the six boxes, and likewise the four code radios,
// next to each other.
bool isBox(TSensCtl ctl) { return ctl >= scOn1 && ctl <= scOn12; }
bool isCodeRadio(TSensCtl ctl) { return ctl >= scCodeRadio0 && ctl <= scCodeRadio3; }
bool isSource(TSensCtl ctl) { return ctl == scP0Ch1 || ctl == scP0Ch2 || ctl == scP0State; }

QString levelText(int32_t b) { return TUniSensDesc::HalfPercentText(uint8_t(b)); }

} // namespace

// The names follow the order of the enum, so a control added to one must be added at the same
// place in the other. An index out of range gives an empty string.
const char *SensCtlName(TSensCtl ctl)
{
    static const char *const names[scCtlCount] = {
        "SensLabel",      "SensImg",          "SensUni1Label",     "SensUni2Label",     "BSOn1Box",
        "BSOff1Box",      "BSOn2Box",         "BSOff2Box",         "BSOff12Box",        "BSOn12Box",
        "BSConvertCombo", "BSCodeLabel",      "BSCodeEdit",        "BSCodeCombo",       "BSCodeRadio0",
        "BSCodeRadio1",   "BSCodeRadio2",     "BSCodeRadio3",      "P0Ch1Radio",        "P0Ch2Radio",
        "P0StateRadio",   "P0ConvertCombo",   "P0Ch1KorekceCombo", "P0Ch2KorekceCombo", "P0Ch1CValCombo",
        "P0Ch2CValCombo", "P0Ch1OffsetCombo", "P0Ch2OffsetCombo",  "AVValEdit",         "AVValUnitLabel"};
    return (ctl >= 0 && ctl < scCtlCount) ? names[ctl] : "";
}

// ---- Construction ----

TSensPanelModel::TSensPanelModel(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec, int32_t hostWidth, int32_t hostHeight)
    : SensObj_(ASensObj), TxRec_(ATxRec), Sender_(ASensObj ? ASensObj->Parent : nullptr), HostWidth_(hostWidth),
      HostHeight_(hostHeight)
{
    // From here on the panel edits this copy; the record itself changes only through TxRecUpdate.
    // Bytes 0 to 6 are written back there, byte 7 is only read.
    if (TxRec_)
        for (int i = 0; i < 8; ++i)
            ActTxRecData[size_t(i)] = uint8_t(TxRec_->GetRecData(i, 0xFF));
    // The group is 20 narrower and 4 lower than its host. ArrangePanel keeps the same two
    // differences when it resizes.
    GroupWidth_ = HostWidth_ - 20;
    GroupHeight_ = HostHeight_ - 4;
    if (Sender_)
        Panels()[Sender_] = this;

    auto &label = C(scSensLabel);
    label = {};
    label.X = 10;
    label.Y = 10;
    label.Visible = true;
    if (Sender_ && SensObj_)
        label.Caption = Sender_->Nazev(SensObj_->Index, true);
    // The picture's Tag holds its width as a percentage of its height, so 100 is a square;
    // ArrangePanel computes the width from it.
    C(scSensImg).Tag = 100;
    for (TSensCtl l : {scUni1Label, scUni2Label}) {
        C(l).X = 110;
        C(l).Y = l == scUni1Label ? 40 : 63;
    }
    // The text keys stand in the order of kBoxes, because the loop uses one index for both.
    static const char *const kCS[6] = {"CSOff2", "CSOn2", "CSOff1", "CSOn1", "CSOff12", "CSOn12"};
    for (int i = 0; i < 6; ++i) {
        C(kBoxes[i]).W = 100;
        C(kBoxes[i]).H = kBoxHeight;
        C(kBoxes[i]).Caption = LngText(QStringLiteral("Base/Sens/BS/") + QLatin1String(kCS[i]));
    }
    auto &conv = C(scBSConvert);
    conv.X = 250;
    conv.Y = 55;
    conv.W = 100;
    SetItems(scBSConvert, {{LngText(QStringLiteral("Base/Sens/BS/Mask")), 0},
                           {LngText(QStringLiteral("Base/Sens/BS/Inversion")), 1},
                           {LngText(QStringLiteral("Base/Sens/BS/Compliance")), 2}});
    // Tag records how many choices the list holds. SetConvertChoices compares it with the wanted
    // count and rebuilds only on a difference, so it must agree with the three items just set.
    conv.Tag = 3;
    auto &codeLabel = C(scCodeLabel);
    codeLabel.X = 8;
    codeLabel.Y = 40;
    codeLabel.W = 89;
    codeLabel.Caption = LngText(QStringLiteral("Base/Sens/BS/GroupCode"));
    auto &codeEdit = C(scCodeEdit);
    codeEdit.X = 104;
    codeEdit.Y = 36;
    codeEdit.W = 50;
    // Five characters are enough for the largest code in either spelling, 65535 or $FFFF.
    codeEdit.MaxLength = 5;
    codeEdit.Caption = QStringLiteral("0");
    C(scCodeCombo).X = 104;
    C(scCodeCombo).Y = 36;
    C(scCodeCombo).W = 210;
    for (int i = 0; i < 4; ++i) {
        auto &r = C(TSensCtl(scCodeRadio0 + i));
        r.X = 250;
        r.Y = 40 + 20 * i;
        r.W = 200;
    }
    C(scP0Ch1).X = 8;
    C(scP0Ch2).X = 120;
    C(scP0State).X = 232;
    // Starting positions for the P0 kind, which later shifts them down if a group code row is
    // needed; AVLayout changes the width of the first radio, and DataLayout places all three anew.
    for (TSensCtl r : {scP0Ch1, scP0Ch2, scP0State}) {
        C(r).Y = 40;
        C(r).W = 100;
    }
    C(scP0Convert).X = 18;
    C(scP0Convert).Y = 63;
    C(scP0Convert).W = 199;
    SetItems(scP0Convert, {{QStringLiteral("-"), 0}});
    for (TSensCtl k : {scCh1Korekce, scCh2Korekce}) {
        C(k).Y = 87;
        C(k).W = 94;
        SetItems(k, {{LngText(QStringLiteral("Base/Config/NoCorrection")), 0}});
    }
    for (TSensCtl k : {scCh1CVal, scCh2CVal, scCh1Offset, scCh2Offset}) {
        C(k).Y = 111;
        C(k).W = 94;
    }
    for (TSensCtl k : {scCh1Korekce, scCh1CVal, scCh1Offset})
        C(k).X = 18;
    for (TSensCtl k : {scCh2Korekce, scCh2CVal, scCh2Offset})
        C(k).X = 122;
    auto &edit = C(scAVValEdit);
    edit.X = 40;
    edit.Y = 92;
    edit.W = 57;
    edit.MaxLength = 10;
    edit.Caption = QStringLiteral("?");
    C(scAVValUnit).X = 104;
    C(scAVValUnit).Y = 98;
    C(scAVValUnit).W = 22;
}

TSensPanelModel::~TSensPanelModel()
{
    auto &panels = Panels();
    // The entry is erased only if it still points to this object. When a newer panel for the same
    // element was built before this one is destroyed, its entry must survive.
    const auto it = panels.find(Sender_);
    if (it != panels.end() && it->second == this)
        panels.erase(it);
}

// Gives null when no panel is registered for the element. The result stays owned by whoever
// created the panel and is valid only until that panel is destroyed.
TSensPanelModel *TSensPanelModel::Of(const TZRF8Element *element)
{
    const auto it = Panels().find(element);
    return it != Panels().end() ? it->second : nullptr;
}

// Only message types 5 and 6 depend on the receiver; other types pass even with a null receiver,
// while 5 and 6 are refused without one. AVShow uses the answer to withdraw the offered type.
bool TSensPanelModel::ReceiverTakes(int32_t msgType, const TZRF8Element *receiver)
{
    if (msgType != 5 && msgType != 6)
        return true;
    return receiver && receiver->IsUSMCompatibleMsgType(msgType);
}

// An item's value packs the group code into the low 16 bits and a key kind into bits 16 to 23:
// 0x690012 is code 18 with kind 105. ShowGroupCode reads both parts, GroupCodeChange only the
// code.
void TSensPanelModel::SetCodeItems(const std::vector<std::pair<QString, int32_t>> &items)
{
    SetItems(scCodeCombo, items);
}

// Each radio's Tag is the code it stands for. Entries after the fourth are ignored, and radios
// without an entry get Tag 0 and an empty caption.
void TSensPanelModel::SetCodeRadios(const std::vector<std::pair<int32_t, QString>> &radios)
{
    for (size_t i = 0; i < 4; ++i) {
        auto &r = C(TSensCtl(scCodeRadio0 + int32_t(i)));
        r.Tag = i < radios.size() ? radios[i].first : 0;
        r.Caption = i < radios.size() ? radios[i].second : QString();
    }
}

// Gives the lookup two keys, one under the path of the current sensor type and one under the
// common base path, so it depends on SetSensType having stored LngPath_.
QString TSensPanelModel::Txt(const QString &key) const { return LngTextAlt(LngPath_ + key, kBasePrefix + key); }

// Replacing the items drops the selection, so callers set Selected afterwards. ItemsRevision grows
// with each replacement; code that edits Items directly has to raise it itself.
void TSensPanelModel::SetItems(TSensCtl ctl, std::vector<std::pair<QString, int32_t>> items)
{
    auto &c = C(ctl);
    c.Items = std::move(items);
    c.Selected = -1;
    ++c.ItemsRevision;
}

// Turns a stored value into a list position, which need not be the same number: the P0 conversion
// list holds the values 0 and 2, so value 2 is found at index 1. The first match wins, and -1
// means not listed.
int32_t TSensPanelModel::FindValue(TSensCtl ctl, int32_t value) const
{
    const auto &items = Ctl(ctl).Items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].second == value)
            return int32_t(i);
    return -1;
}

// Returns the type on success, or -1 for the types 8, 10, 11, 12 and those above 14. A refused
// type is still stored, but no layout runs and Laid is not set.
int32_t TSensPanelModel::SetSensType(uint32_t aSensType, const QString &aLngPath)
{
    // Type and text path are stored before the layout because the layout steps read SensType_ and
    // fetch their captions through LngPath_.
    SensType_ = aSensType;
    LngPath_ = aLngPath;
    const uint32_t t = aSensType & 0xFF;
    if (t > 14 || t == 8 || t == 10 || t == 11 || t == 12)
        return -1;
    switch (t) {
    case 0:
    case 1:
    case 2:
    case 3:
        BSLayout();
        break;
    case 4:
    case 7:
        P0Layout();
        break;
    case 5:
    case 6:
        AVLayout();
        break;
    case 13:
        // Type 13 has no controls of its own, only a panel of height 50, and ShowKind merely
        // notifies for it.
        ArrangePanel(50);
        break;
    default:
        DataLayout();
        break;
    }
    Laid = true;
    return int32_t(aSensType);
}

// The aspect is the width in percent of the height; an empty name counts as square. The name is
// remembered even if the picture does not exist. A return of 1 means the picture was accepted, yet
// ArrangePanel may still hide it for lack of room.
int32_t TSensPanelModel::LoadPicture(const QString &aFileName, int32_t aAspect100, bool exists)
{
    auto &img = C(scSensImg);
    img.Tag = aFileName.isEmpty() ? 100 : aAspect100;
    ImageFile_ = aFileName;
    if (!exists) {
        img.Visible = false;
        return 0;
    }
    img.Visible = true;
    ArrangePanel(GroupHeight_);
    return 1;
}

// AVShow copies the unit into the captions of the threshold boxes, so a unit set after Show
// reaches those captions only with the next AVShow.
void TSensPanelModel::SetUnitCaption(const QString &caption) { C(scAVValUnit).Caption = caption; }

int32_t TSensPanelModel::Show()
{
    // Init has to be cleared first, since the show steps return at once while it is set. Without a
    // completed layout there is nothing to fill and only the notification goes out.
    Init = false;
    if (Laid)
        ShowKind();
    else
        NotifyChange();
    return 0;
}

void TSensPanelModel::ShowKind()
{
    // Change groups the types in the same way; a type moved to another kind must be moved in both,
    // and in SetSensType.
    switch (SensType_ & 0xF) {
    case 0:
    case 1:
    case 2:
    case 3:
        BSShow();
        break;
    case 4:
    case 7:
        P0Show();
        break;
    case 5:
    case 6:
        AVShow();
        break;
    case 9:
    case 14:
        DataShow();
        break;
    default:
        NotifyChange();
        break;
    }
}

// ---- Common steps ----

void TSensPanelModel::ArrangePanel(int32_t h)
{
    // Sets the panel's height and keeps the host at least 370 wide, then fits the picture to the
    // right edge. Call it after the boxes are placed when their bottom decides the height, as
    // BSLayout and DataLayout do.
    GroupHeight_ = h;
    HostHeight_ = h + 4;
    HostWidth_ = std::max(HostWidth_, 370);
    GroupWidth_ = HostWidth_ - 20;
    auto &img = C(scSensImg);
    if (img.Visible) {
        img.Y = 10;
        img.H = std::min(h - 20, 160);
        img.W = img.H * img.Tag / 100;
        img.X = GroupWidth_ - img.W - 5;
        // The picture must stay clear of the first 350 units. At height 144 a square picture is
        // 124 wide, so it shows only if the group is at least 480 wide: 480 - 124 - 5 = 351. Once
        // hidden it is not placed again until LoadPicture makes it visible.
        img.Visible = img.X > 350;
    }
}

void TSensPanelModel::NotifyChange()
{
    // The sender hears of the new type and button bits before the panel's own OnChanged runs. The
    // show steps call this with Init still set, so an action that a callback sends back to the
    // panel is ignored.
    if (Sender_ && Sender_->SensOnChange)
        Sender_->SensOnChange(GroupHandle, SensUniType_, SensBtn_, PanelHandle);
    // The caption with the raw bytes needs both the application's debug setting and bit 0 of
    // GroupTag; otherwise it is cleared on each notification.
    if (AppSetup.VazbyDebug && (GroupTag & 1)) {
        QString s = QStringLiteral("*TxRec[]=");
        for (int i = 0; i < 7; ++i)
            s += QLatin1Char(' ') + hexN(ActTxRecData[size_t(i)], 2);
        s += QStringLiteral(", SensUniType= ") + hexN(uint32_t(SensUniType_), 8) + QStringLiteral(", SensBtn= ") +
             hexN(uint32_t(SensBtn_), 2) + QStringLiteral("     (SensType= ") + hexN(SensType_, 8) + QLatin1Char(')');
        GroupCaption_ = s;
    } else {
        GroupCaption_.clear();
    }
    if (OnChanged)
        OnChanged();
}

// Flips only the flag; the caption itself changes at the next NotifyChange.
void TSensPanelModel::ToggleDebugCaption() { GroupTag ^= 1; }

// Places the six boxes. In flags, bits 0 to 5 enable and bits 8 to 13 show them in the order of
// kBoxes, bit 7 marks inversion, and bits 16 to 21 choose the arrangement. Thus 0x20C04 is
// arrangement 2 with Off1 and On1 shown and only Off1 enabled. A zero coordinate keeps the
// reference point of the previous call.
void TSensPanelModel::PlaceStateBoxes(int32_t x0, int32_t y0, uint32_t flags)
{
    if (x0)
        BSRefX = x0;
    if (y0)
        BSRefY = y0;
    const int32_t arr = int32_t((flags >> 16) & 0x3F);
    // Arrangements 2 and 3 keep the default places but double the width, which gives room for long
    // captions when one column is in use.
    const int32_t W = (arr == 2 || arr == 3) ? 300 : 150;
    // Offsets of On1, Off1, On2, Off2, On12, Off12.
    struct P {
        int32_t x, y;
    };
    // By default channel 1 stands in the left column and channel 2 in the right, On above Off,
    // with the joint boxes between them.
    P on1{0, 0}, off1{0, 20}, on2{W + 10, 0}, off2{W + 10, 20}, on12{W / 2, 0}, off12{W / 2, 20};
    switch (arr) {
    case 4:
    case 5:
        on1 = {W + 10, 0}, off1 = {0, 0}, on2 = {W + 10, 20}, off2 = {0, 20}, on12 = {W + 10, 10}, off12 = {0, 10};
        break;
    case 6:
    case 7:
        on1 = {0, 0}, off1 = {0, 20}, on2 = {0, 60}, off2 = {0, 80}, on12 = {0, 20}, off12 = {0, 20};
        break;
    case 8:
    case 9:
        on1 = {W / 2, 0}, off1 = {W / 2, 40}, on2 = {W + 10, 20}, off2 = {0, 20}, on12 = {0, 20}, off12 = {0, 20};
        break;
    case 10:
    case 11:
        on1 = {0, 0}, off1 = {0, 40}, on2 = {0, 20}, off2 = {0, 40}, on12 = {0, 20}, off12 = {0, 40};
        break;
    default:
        break;
    }
    // Under inversion the odd arrangements exchange the places of On and Off. Only the positions
    // move; captions and ticks stay with their boxes.
    if ((flags & 0x80) && (arr & 1)) {
        std::swap(on1, off1);
        std::swap(on2, off2);
        std::swap(on12, off12);
    }
    // Brings the positions into the order of kBoxes so that one index serves the position, the
    // enable bit and the show bit.
    const P at[6] = {off2, on2, off1, on1, off12, on12};
    int32_t maxX = 0, maxY = 0;
    for (int i = 0; i < 6; ++i) {
        auto &b = C(kBoxes[i]);
        b.X = BSRefX + at[i].x;
        b.Y = BSRefY + at[i].y;
        b.W = W;
        b.Enabled = (flags >> i) & 1;
        b.Visible = (flags >> (8 + i)) & 1;
        // The arrangement's extent, whichever boxes show: the layout steps place the boxes
        // hidden and size the panel from that.
        maxX = std::max(maxX, at[i].x);
        maxY = std::max(maxY, at[i].y);
    }
    BSBottom = BSRefY + maxY + kBoxHeight;
    // A box shown past the panel's right edge would be cut there (an analog value's two threshold
    // conditions stand double wide beside the value): the panel widens to hold it.
    int32_t right = 0;
    for (TSensCtl box : kBoxes)
        if (Ctl(box).Visible)
            right = std::max(right, Ctl(box).X + Ctl(box).W);
    // With the reference at 250 and boxes 300 wide, the right edge is 550, so a narrower group
    // grows to 560 and its host to at least 580. The group is not narrowed again here.
    if (right + 10 > GroupWidth_) {
        GroupWidth_ = right + 10;
        HostWidth_ = std::max(HostWidth_, GroupWidth_ + 20);
    }
    // The code radios stand to the right of the boxes and may reach lower, so they can extend
    // BSBottom. Their visibility must therefore be set before this call, which the layouts do
    // through SetupGroupCodeControls.
    if (Ctl(scCodeRadio0).Visible) {
        for (int i = 0; i < 4; ++i) {
            auto &r = C(TSensCtl(scCodeRadio0 + i));
            r.X = BSRefX + maxX + W + 20;
            r.Y = BSRefY + 20 * i;
        }
        BSBottom = std::max(BSBottom, Ctl(scCodeRadio3).Y + kBoxHeight);
    }
}

// The low four bits of a give the number of choices and the bits above them the selected one: 0x13
// offers three and selects Inversion. A count of 0 hides the list. Zero coordinates keep the
// previous position.
void TSensPanelModel::SetConvertChoices(int32_t x, int32_t y, int32_t a)
{
    if (x)
        BSConvertX = x;
    if (y)
        BSConvertY = y;
    auto &c = C(scBSConvert);
    c.X = BSConvertX;
    c.Y = BSConvertY;
    c.W = 150;
    const int32_t n = a & 0xF;
    // The items are rebuilt only when the count changes, so a redraw with the same choices does
    // not raise ItemsRevision.
    if (n != c.Tag) {
        std::vector<std::pair<QString, int32_t>> items;
        if (n >= 1)
            items.emplace_back(LngText(QStringLiteral("Base/Sens/BS/Mask")), 0);
        if (n >= 2)
            items.emplace_back(LngText(QStringLiteral("Base/Sens/BS/Inversion")), 1);
        if (n >= 3)
            items.emplace_back(LngText(QStringLiteral("Base/Sens/BS/Compliance")), 2);
        SetItems(scBSConvert, std::move(items));
        c.Tag = n;
    }
    const int32_t sel = a >> 4;
    // A stored conversion beyond the offered choices leaves the list without a selection instead
    // of showing a wrong one.
    c.Selected = sel < int32_t(c.Items.size()) ? sel : -1;
    c.Visible = n != 0;
}

// Ticks the boxes from state mask m and derives SensBtn_ under conversion k (0 mask, 1 inversion,
// 2 compliance). It then narrows SensUniType_ by masking, so the caller must have set the
// candidate type bits before.
void TSensPanelModel::ApplyStateMask(int32_t k, int32_t m)
{
    C(scOn1).Checked = m & 8;
    C(scOff1).Checked = m & 4;
    C(scOn2).Checked = m & 2;
    C(scOff2).Checked = m & 1;
    // A joint box shows a tick as soon as one of its two states is set.
    C(scOff12).Checked = m & 5;
    C(scOn12).Checked = m & 0xA;
    SensBtn_ = 0;
    if (k == 0 || k == 1) {
        // The low four bits of SensBtn_ collect the buttons and each one adds 16, so the upper
        // bits hold their count. Mask 0xA gives 0x18 after On1 and 0x2A after On2.
        for (int32_t bit : {8, 4, 2, 1}) {
            if (!(m & bit))
                continue;
            int32_t b = bit;
            // Inversion exchanges On and Off within a channel: 8 with 4 and 2 with 1. A mask of 8
            // alone thus becomes 0x14.
            if (k == 1)
                b = bit == 8 ? 4 : bit == 4 ? 8 : bit == 2 ? 1 : 2;
            SensBtn_ = (SensBtn_ | b) + 16;
        }
    } else if (k == 2) {
        // Compliance uses one fixed button, 8, with the count 1. The 0x10 set here survives the
        // switch below, because button 8 keeps 0x11.
        SensBtn_ = 24;
        SensUniType_ = (SensUniType_ & kKeepFlags) | 0x10;
    }
    // The button set decides which type bits remain: none for an empty set or a crossed pair such
    // as On1 with Off2 (9), 0x11 for one button or the same state on both channels, 0x22 for sets
    // such as On1 with Off1 (12), and 0xCC for 11, 14 and 15. The bits of kKeepFlags stay in each
    // case.
    switch (SensBtn_ & 0xF) {
    case 0:
    case 6:
    case 9:
        SensUniType_ &= kKeepFlags;
        break;
    case 1:
    case 2:
    case 4:
    case 5:
    case 8:
    case 10:
        SensUniType_ &= kKeepFlags | 0x11;
        break;
    case 3:
    case 7:
    case 12:
    case 13:
        SensUniType_ &= kKeepFlags | 0x22;
        break;
    default:
        SensUniType_ &= kKeepFlags | 0xCC;
        break;
    }
}

// Reads a group code in decimal, or in hexadecimal after $ or 0x, and returns a number from 0 to
// 65535. Text that does not parse within that range goes through a second pass that drops foreign
// characters: "12a4" becomes 124, and "70000" ends at 65535. Text without usable digits gives 0.
int32_t TSensPanelModel::ParseGroupCode(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int64_t v = -1;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (ok && v >= 0 && v <= 65535)
        return int32_t(v);
    if (text.isEmpty())
        return 0;
    QString clean;
    bool hex = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // The # prefix is known only to this second pass, and only as the very first character:
        // "#FF" is cleaned to "$FF" and read as 255.
        if (i == 0 && (ch == QLatin1Char('#') || ch == QLatin1Char('$'))) {
            clean += QLatin1Char('$');
            hex = true;
        } else if (ch.isDigit() && ch.unicode() < 128) {
            clean += ch;
        } else if (hex && ch.toUpper() >= QLatin1Char('A') && ch.toUpper() <= QLatin1Char('F')) {
            clean += ch.toUpper();
        }
    }
    if (hex)
        v = clean.mid(1).toLongLong(&ok, 16);
    else
        v = clean.toLongLong(&ok, 10);
    if (!ok) {
        // Too many digits for the number type still mean "above the largest code".
        const QString digits = hex ? clean.mid(1) : clean;
        return digits.isEmpty() ? 0 : 65535;
    }
    return int32_t(std::min<int64_t>(v, 65535));
}

void TSensPanelModel::SetupGroupCodeControls()
{
    const int32_t gm = SensType::GroupCodeMode(SensType_);
    // Mode 0 has no group code, and the controls are left just as they are. Otherwise mode 1 shows
    // the list, mode 2 the edit and mode 3 the radios, which go without the common label.
    if (gm == 0)
        return;
    auto &label = C(scCodeLabel);
    label.Caption = Txt(QStringLiteral("BS/GroupCode"));
    label.Visible = gm != 3;
    C(scCodeCombo).Enabled = gm == 1;
    C(scCodeCombo).Visible = gm == 1;
    C(scCodeEdit).Visible = gm == 2;
    for (int i = 0; i < 4; ++i)
        C(TSensCtl(scCodeRadio0 + i)).Visible = gm == 3;
}

// Shows the code stored in bytes 5 and 6. With narrowMask the kind of the chosen key also cuts
// down BSCodeMaska, so the caller must have loaded that mask before; BSShow does, and P0Show
// passes false.
void TSensPanelModel::ShowGroupCode(bool narrowMask)
{
    const int32_t gm = SensType::GroupCodeMode(SensType_);
    // High byte first: bytes 0x01 and 0x2C are code 300.
    const int32_t code = (ActTxRecData[5] << 8) | ActTxRecData[6];
    if (gm == 1) {
        auto &combo = C(scCodeCombo);
        int32_t idx = -1;
        for (size_t i = 0; i < combo.Items.size(); ++i)
            if ((combo.Items[i].second & 0xFFFF) == code) {
                idx = int32_t(i);
                break;
            }
        const QString h = hexN(uint32_t(code), 4);
        const QString hint = QString::number(code) + QStringLiteral(" <== ") + QStringLiteral(" [") + h[0] +
                             QStringLiteral("][") + h[1] + QStringLiteral("][") + h[2] + QStringLiteral("][") + h[3] +
                             QLatin1Char(']');
        C(scCodeLabel).Hint = hint;
        // A code missing from the list is added as an entry of its own, so the record's value can
        // be shown and kept. Its text gives the number and the four hex digits, ending in
        // [0][0][1][2] for code 18. The entry carries no key kind and so narrows nothing.
        if (idx < 0) {
            combo.Items.emplace_back(hint, code);
            ++combo.ItemsRevision;
            idx = int32_t(combo.Items.size()) - 1;
        }
        combo.Selected = idx;
        if (narrowMask) {
            const int32_t keyKind = (combo.Items[size_t(idx)].second >> 16) & 0xFF;
            // Kind 105 leaves only the On1 box, kind 106 On1 and Off1; other kinds leave the mask
            // as the type gives it.
            if (keyKind == 105)
                BSCodeMaska &= 0x08;
            else if (keyKind == 106)
                BSCodeMaska &= 0x0C;
        }
    } else if (gm == 2) {
        // The text is replaced only if it means another number, so a spelling such as $1F is not
        // rewritten while the user types.
        if (ParseGroupCode(Ctl(scCodeEdit).Caption) != code)
            C(scCodeEdit).Caption = QString::number(code);
    } else if (gm == 3) {
        for (int i = 0; i < 4; ++i) {
            auto &r = C(TSensCtl(scCodeRadio0 + i));
            r.Checked = r.Tag == code;
        }
    }
}

// Returns true if the control belongs to the group code, even when no code could be taken from it;
// bytes 5 and 6 then stay unchanged. False tells the kind's handler to look at the control itself.
bool TSensPanelModel::GroupCodeChange(TSensCtl ctl)
{
    int32_t code = -1;
    if (ctl == scCodeEdit) {
        code = ParseGroupCode(Ctl(scCodeEdit).Caption);
    } else if (ctl == scCodeCombo) {
        const auto &c = Ctl(scCodeCombo);
        if (c.Selected >= 0 && c.Selected < int32_t(c.Items.size()))
            code = c.Items[size_t(c.Selected)].second & 0xFFFF;
    } else if (isCodeRadio(ctl)) {
        const auto &r = Ctl(ctl);
        if (r.Visible && r.Checked)
            code = r.Tag & 0xFFFF;
    } else {
        return false;
    }
    if (code >= 0) {
        ActTxRecData[5] = uint8_t(code >> 8);
        ActTxRecData[6] = uint8_t(code);
    }
    return true;
}

// Only the channel 2 boxes are compared with the picture. It must run after the boxes are placed,
// and a picture hidden here stays hidden until LoadPicture shows it again.
void TSensPanelModel::HidePictureOverBoxes()
{
    auto &img = C(scSensImg);
    if (!img.Visible)
        return;
    for (TSensCtl b : {scOn2, scOff2}) {
        const auto &box = Ctl(b);
        if (box.Visible && img.X < box.X + box.W)
            img.Visible = false;
    }
}

// ---- User actions ----

void TSensPanelModel::Tick(TSensCtl ctl, bool checked)
{
    // While a show step fills the controls, or its callbacks run, actions are dropped. Otherwise a
    // half-filled panel could write into the record bytes.
    if (Init)
        return;
    auto &c = C(ctl);
    if (isSource(ctl) || isCodeRadio(ctl)) {
        if (!checked)
            return; // a radio button reports only its choosing
        const bool code = isCodeRadio(ctl);
        // The source radios and the code radios are two separate exclusive groups. The whole group
        // is cleared first and the chosen one ticked afterwards; the reverse order would clear the
        // choice too.
        for (int i = 0; i < scCtlCount; ++i)
            if ((code && isCodeRadio(TSensCtl(i))) || (!code && isSource(TSensCtl(i))))
                C(TSensCtl(i)).Checked = false;
    }
    c.Checked = checked;
    Change(ctl);
}

void TSensPanelModel::Select(TSensCtl ctl, int32_t index)
{
    if (Init)
        return;
    auto &c = C(ctl);
    // An index outside the list is stored as -1, meaning no choice, and still goes on to Change.
    c.Selected = (index >= 0 && index < int32_t(c.Items.size())) ? index : -1;
    Change(ctl);
}

void TSensPanelModel::Type(TSensCtl ctl, const QString &text)
{
    if (Init)
        return;
    auto &c = C(ctl);
    // A MaxLength of 0 means no limit; longer text is cut here before the handler reads it.
    c.Caption = c.MaxLength > 0 ? text.left(c.MaxLength) : text;
    Change(ctl);
}

// Called when the value edit is left. A non-empty typedNote_ means that the last typed value was
// pulled to a bound, and only then is the text replaced by the value stored in AVHodnota. The
// bytes already hold it, so a notification is enough.
void TSensPanelModel::EditDone(TSensCtl ctl)
{
    if (Init || ctl != scAVValEdit || typedNote_.isEmpty())
        return;
    const uint32_t code = uint32_t(AVHodnota);
    C(scAVValEdit).Caption = MsgType() == 5 ? QString::number(SensThreshold::DecodeInt(code))
                                            : FloatToStrAuto(SensThreshold::DecodeFloat(code));
    NotifyChange();
}

void TSensPanelModel::Change(TSensCtl ctl)
{
    switch (SensType_ & 0xF) {
    case 0:
    case 1:
    case 2:
    case 3:
        BSChange(ctl);
        break;
    case 4:
    case 7:
        P0Change(ctl);
        break;
    case 5:
    case 6:
        AVChange(ctl);
        break;
    case 9:
    case 14:
        DataChange(ctl);
        break;
    default:
        break;
    }
}

// ---- BS kind ----

void TSensPanelModel::BSLayout()
{
    // A group code list or edit takes a row of its own, which moves the boxes from 40 down to 65.
    // The radios stand beside the boxes and need no extra row.
    BSLeftTop = 40;
    BSBottom = 80;
    const int32_t gm = SensType::GroupCodeMode(SensType_);
    SetupGroupCodeControls();
    if (gm == 1 || gm == 2)
        BSLeftTop += 25;
    // With flags 0 all boxes are hidden, but their extent still sets BSBottom, from which the
    // panel's height follows below.
    PlaceStateBoxes(10, BSLeftTop, 0);
    const auto &on2 = Ctl(scOn2);
    BSConvertX = on2.X + on2.W + 10;
    BSConvertY = BSLeftTop + 15;
    C(scBSConvert).Visible = false;
    for (int i = 0; i < 6; ++i)
        C(kBoxes[i]).Caption = TUniSensDesc::BSBtMaskDesc(SensType_, kBoxMask[i], LngPath_);
    ArrangePanel(BSBottom + 15);
}

// Rebuilds the whole panel from the record bytes. The type bits, the mask, the choices and the
// boxes depend on each other, so the order of the steps matters.
void TSensPanelModel::BSShow()
{
    if (Init)
        return;
    Init = true;
    // Bits 8 to 13 of the type say which of the six boxes are offered. This must precede
    // ShowGroupCode, which may narrow the mask, and that in turn must precede the box flags built
    // from it.
    BSCodeMaska = int32_t((SensType_ >> 8) & 0x3F);
    const int32_t t = MsgType();
    SensUniType_ = (t <= 1 ? 0x0F : 0xF0) | int32_t(AckSecBits());
    ShowGroupCode(true);
    SensBtn_ = 0;
    const int32_t c = ActTxRecData[4];
    int32_t a;
    // Type bit 0x8000 offers three conversions and 0x4000 two. Without either the list is hidden,
    // unless the byte already holds a conversion: 0x0A gives 0, while 0x1A gives 0x13, so that the
    // stored Inversion can be seen and changed.
    if (SensType_ & 0x8000)
        a = (c & 0xF0) | 3;
    else if (SensType_ & 0x4000)
        a = (c & 0xF0) | 2;
    else
        a = c <= 15 ? 0 : ((c & 0xF0) | 3);
    SetConvertChoices(320, BSLeftTop + 15, a);
    // The same mask goes into the enable bits and the show bits, and the arrangement comes from
    // the type. Inversion adds 0x80, which lets PlaceStateBoxes exchange On and Off.
    uint32_t flags = uint32_t(BSCodeMaska) | (uint32_t(BSCodeMaska) << 8) | (SensType_ & 0xFF0000);
    if (((a >> 4) & 3) == 1)
        flags |= 0x80;
    PlaceStateBoxes(10, BSLeftTop, flags);
    ApplyStateMask(c >> 4, c & 0xF);
    NotifyChange();
    Init = false;
}

void TSensPanelModel::BSChange(TSensCtl ctl)
{
    // Byte 4 holds the conversion in its upper half and the state mask in its lower half; each
    // branch changes one half and keeps the other.
    uint8_t &b4 = ActTxRecData[4];
    if (isBox(ctl)) {
        const int32_t m = boxMask(ctl);
        // A joint box sets or clears both of its states at once: ticking Off12 turns 0x02 into
        // 0x07.
        b4 = Ctl(ctl).Checked ? uint8_t(b4 | m) : uint8_t(b4 & ~m);
    } else if (ctl == scBSConvert) {
        const int32_t i = Ctl(scBSConvert).Selected;
        if (i < 0)
            return;
        // The index can be stored directly because the items stand in the order of their values 0,
        // 1 and 2.
        b4 = uint8_t((b4 & 0x0F) | (i << 4));
    } else if (!GroupCodeChange(ctl)) {
        return;
    }
    // States that the type does not offer are removed from the byte. An offered joint box also
    // permits its two single states: On12 (0x2000) allows 0xA, and Off12 (0x1000) allows 5.
    int32_t allowed = int32_t((SensType_ >> 8) & 0xF);
    if (SensType_ & 0x2000)
        allowed |= 0xA;
    if (SensType_ & 0x1000)
        allowed |= 5;
    const int32_t t = MsgType();
    // For these two message types the mask narrowed by the chosen key counts as well.
    if (t == 1 || t == 3)
        allowed &= BSCodeMaska;
    b4 = uint8_t((b4 & 0xF0) | (b4 & allowed & 0xF));
    BSShow();
}

// ---- P0 kind ----

void TSensPanelModel::P0Layout()
{
    BSLeftTop = 40;
    BSBottom = 80;
    const int32_t gm = SensType::GroupCodeMode(SensType_);
    SetupGroupCodeControls();
    // A row for the group code list or edit pushes the controls down by 25 and raises the panel
    // from 144 to 169.
    const int32_t top = (gm == 1 || gm == 2) ? 65 : 40;
    const int32_t dy = top == 65 ? 25 : 0;
    const int32_t groupHeight = top == 65 ? 169 : 144;
    BSLeftTop = top + 23;
    const bool second = SensType::OptionB(SensType_);
    C(scP0Ch1).Caption = Txt(QStringLiteral("P0/FirstVal"));
    C(scP0Ch2).Caption = Txt(QStringLiteral("P0/SecondVal"));
    C(scP0State).Caption = Txt(QStringLiteral("P0/State"));
    C(scP0Ch1).Visible = true;
    C(scP0Ch2).Visible = second;
    C(scP0State).Visible = true;
    // The shift is added to the present positions, so it counts on those set by the constructor:
    // the sources go from 40 to 65.
    for (TSensCtl c : {scP0Ch1, scP0Ch2, scP0State, scP0Convert, scCh1Korekce, scCh2Korekce, scCh1CVal, scCh2CVal,
                       scCh1Offset, scCh2Offset})
        C(c).Y += dy;
    // The values 0 and 2 are not the list indexes. P0Change reads the value, and the show step
    // finds the index with FindValue.
    SetItems(scP0Convert, {{Txt(QStringLiteral("P0/Convert0")), 0}, {Txt(QStringLiteral("P0/Convert2")), 2}});
    std::vector<std::pair<QString, int32_t>> modify;
    for (int i = 0; i < 3; ++i)
        modify.emplace_back(LngText(QStringLiteral("Sens/P0/Modify") + QString::number(i)), i);
    SetItems(scCh1Korekce, modify);
    SetItems(scCh2Korekce, modify);
    std::vector<std::pair<QString, int32_t>> levels;
    for (int i = 0; i <= 200; ++i)
        levels.emplace_back(levelText(i) + QStringLiteral(" %"), i);
    SetItems(scCh1CVal, levels);
    SetItems(scCh2CVal, levels);
    std::vector<std::pair<QString, int32_t>> offsets;
    // The offsets run from the largest positive to the most negative and are stored as two's
    // complement bytes. n = 255 gives byte 127 with a plus, n = 128 gives byte 0, n = 127 gives
    // byte 255 as minus one step, and n = 0 gives byte 128.
    for (int n = 255; n >= 0; --n) {
        const int32_t d = (n + 128) % 256;
        offsets.emplace_back(n >= 128 ? QStringLiteral("+ ") + levelText(d) : QStringLiteral("- ") + levelText(256 - d),
                             d);
    }
    SetItems(scCh1Offset, offsets);
    SetItems(scCh2Offset, offsets);
    // Without a second value there is no neighbouring list, so the first correction takes the
    // width of the conversion list.
    if (!second)
        C(scCh1Korekce).W = Ctl(scP0Convert).W;
    BSConvertX = 250;
    BSConvertY = BSLeftTop;
    C(scBSConvert).Visible = false;
    PlaceStateBoxes(250, BSLeftTop + 23, 31);
    ArrangePanel(groupHeight);
}

// The upper half of byte 4 decides what is shown: 0 and 1 thresholds, 4 to 7 states, 8 and above
// the values; 2 and 3 offer nothing. The helpers fill captions and selections, and the common part
// below places and shows the controls.
void TSensPanelModel::P0Show()
{
    if (Init)
        return;
    Init = true;
    SensUniType_ = 0x3F0 | int32_t(AckSecBits());
    SensBtn_ = 0;
    ShowGroupCode(false);
    const int32_t c = ActTxRecData[4];
    const int32_t n = c >> 4;
    const bool second = SensType::OptionB(SensType_);
    // s: the state boxes and conversion choices offered; g: the lists shown (0x100 the
    // conversion, 0x1/0x10 the corrections, 0x2/0x20 the values, 0x4/0x40 the offsets).
    int32_t s = 0, g = 0;
    auto &conv = C(scP0Convert);
    if (n <= 1) {
        SensUniType_ &= 0xF0 | kKeepFlags;
        P0ShowThresholds(n, second, s, g);
    } else if (n <= 3) {
        SensUniType_ &= 0xF0 | kKeepFlags;
    } else if (n <= 7) {
        SensUniType_ &= 0xF0 | kKeepFlags;
        s = P0ShowStates(n);
    } else {
        SensUniType_ &= 0x300 | kKeepFlags;
        g = P0ShowValues(n, c, second);
    }
    C(scP0Ch1).X = 8;
    C(scP0Ch2).X = 120;
    // s carries the offered boxes in its low bits, the number of conversions from bit 8 and the
    // chosen one from bit 12. 0x120F means four boxes and two conversions with Inversion chosen,
    // and s >> 8 hands over 0x12.
    SetConvertChoices(250, BSLeftTop, s >> 8);
    uint32_t b = uint32_t(s & 0x2F);
    if (s >= 0x1000 && s <= 0x1FFF)
        b |= 0x80;
    // Boxes offered are both enabled and shown. If a channel 2 box is among them, arrangement 1
    // gives two columns, otherwise 3 gives double width. For s = 0x20F the flags are 0x10F0F. Both
    // arrangements are odd, so inversion exchanges On and Off.
    PlaceStateBoxes(250, BSLeftTop + 23, b | ((b & 0x3F) << 8) | (uint32_t((s & 3) ? 1 : 3) << 16));
    // Without offered boxes ApplyStateMask must not run: it would clear the type bits that the
    // value modes have just left in SensUniType_.
    if (s)
        ApplyStateMask((s >> 12) & 3, c & 0xF);
    conv.Visible = g & 0x100;
    C(scCh1Korekce).Visible = g & 0x1;
    C(scCh2Korekce).Visible = g & 0x10;
    const std::pair<TSensCtl, int32_t> lists[4] = {
        {scCh1CVal, 0x2}, {scCh2CVal, 0x20}, {scCh1Offset, 0x4}, {scCh2Offset, 0x40}};
    for (const auto &[list, bit] : lists) {
        auto &l = C(list);
        l.Visible = g & bit;
        if (l.Visible) {
            const bool first = list == scCh1CVal || list == scCh1Offset;
            // Value and offset of a channel share one byte, 5 for the first and 6 for the second.
            // A byte that is not in the list, such as 201 in the list of levels, leaves it without
            // a selection.
            l.Selected = FindValue(list, first ? ActTxRecData[5] : ActTxRecData[6]);
        }
    }
    HidePictureOverBoxes();
    NotifyChange();
    Init = false;
}

// Sets the ticks directly rather than through Tick, so no change handler runs.
void TSensPanelModel::P0ChooseSource(TSensCtl src)
{
    for (TSensCtl r : {scP0Ch1, scP0Ch2, scP0State})
        C(r).Checked = r == src;
}

// Thresholds on the channels (n 0, inverted 1): the state boxes read "(channel) > level".
void TSensPanelModel::P0ShowThresholds(int32_t n, bool second, int32_t &s, int32_t &g)
{
    auto &conv = C(scP0Convert);
    P0ChooseSource(scP0Ch1);
    conv.Selected = FindValue(scP0Convert, 2);
    conv.Enabled = true;
    // Four boxes and two conversions in both cases; n = 1 adds 0x1000, the choice of Inversion.
    s = n == 1 ? 0x120F : 0x20F;
    const QString c1 = Ctl(scP0Ch1).Caption, c2 = Ctl(scP0Ch2).Caption;
    // The levels are put into the captions as text, and GetSensText later joins these captions, so
    // the texts it returns for thresholds belong to the last show step.
    const QString l5 = levelText(ActTxRecData[5]) + QStringLiteral(" %");
    const QString l6 = levelText(ActTxRecData[6]) + QStringLiteral(" %");
    C(scOn1).Caption = QLatin1Char('(') + c1 + QStringLiteral(") > ") + l5;
    C(scOff1).Caption = QLatin1Char('(') + c1 + QStringLiteral(") <= ") + l5;
    C(scOn2).Caption = QLatin1Char('(') + c2 + QStringLiteral(") > ") + l6;
    C(scOff2).Caption = QLatin1Char('(') + c2 + QStringLiteral(") <= ") + l6;
    g = 0x122;
    // With a single value the two channel 2 boxes and the second level list go: s becomes 0x20C or
    // 0x120C, and g keeps the conversion and the first list.
    if (!second) {
        s &= 0xFF0C;
        g = 0x102;
    }
}

// The sensor's states (n 4-7); returns the state boxes offered.
int32_t TSensPanelModel::P0ShowStates(int32_t n)
{
    auto &conv = C(scP0Convert);
    P0ChooseSource(scP0State);
    conv.Selected = -1;
    conv.Enabled = false;
    static const char *const kCS[6] = {"CSOff2", "CSOn2", "CSOff1", "CSOn1", "CSOff12", "CSOn12"};
    for (int i = 0; i < 6; ++i)
        C(kBoxes[i]).Caption = Txt(QStringLiteral("P0/") + QLatin1String(kCS[i]));
    // Offered boxes from the type, three conversions, and the chosen one from n: with four boxes,
    // n = 5 gives 0x130F, which is Inversion.
    return int32_t((SensType_ >> 8) & 0x3F) | 0x300 | ((n - 4) * 0x1000);
}

// A correction list with or without its third choice.
void TSensPanelModel::P0OfferThirdCorrection(TSensCtl k, bool want)
{
    // The list is edited in place because SetItems would drop the selection. The revision rises
    // only if an entry is really added or removed.
    auto &items = C(k).Items;
    if (want && items.size() < 3) {
        items.emplace_back(LngText(QStringLiteral("Sens/P0/Modify2")), 2);
        ++C(k).ItemsRevision;
    } else if (!want && items.size() > 2) {
        items.resize(2);
        ++C(k).ItemsRevision;
    }
}

// The values themselves (n 8 and up), with their corrections; returns the lists shown.
int32_t TSensPanelModel::P0ShowValues(int32_t n, int32_t c, bool second)
{
    // The value modes are 8 for the first channel without correction, 9 to 11 for offsets, 12 for
    // the second channel as source, and 13 to 15 for fixed values. In the ranges with corrections,
    // bit 0x10 marks the first channel and 0x20 the second.
    const int32_t t = MsgType();
    auto &conv = C(scP0Convert);
    int32_t g = 0;
    if (n == 12) {
        P0ChooseSource(scP0Ch2);
        conv.Selected = -1;
        conv.Enabled = false;
        g = t == 7 ? 0 : 0x100;
    } else {
        P0ChooseSource(scP0Ch1);
        conv.Selected = FindValue(scP0Convert, 0);
        conv.Enabled = true;
        if (n == 8) {
            P0OfferThirdCorrection(scCh1Korekce, true);
            P0OfferThirdCorrection(scCh2Korekce, true);
            C(scCh1Korekce).Selected = 0;
            C(scCh2Korekce).Selected = 0;
            g = t == 7 ? 0 : 0x111;
        } else if (n <= 11) {
            // While an offset is in use the third choice is taken out of both lists. For c = 0xB0
            // both channels have offsets, and g ends as 0x155: conversion, both corrections and
            // both offset lists.
            P0OfferThirdCorrection(scCh1Korekce, false);
            P0OfferThirdCorrection(scCh2Korekce, false);
            C(scCh1Korekce).Selected = (c & 0x10) ? 1 : 0;
            g = (c & 0x10) ? 0x115 : 0x111;
            C(scCh2Korekce).Selected = (c & 0x20) ? 1 : 0;
            if (c & 0x20)
                g |= 0x40;
        } else {
            P0OfferThirdCorrection(scCh1Korekce, true);
            P0OfferThirdCorrection(scCh2Korekce, true);
            // Here the correction bits select the third entry and open the value lists: c = 0xD0
            // gives 0x113, with a value list for the first channel only.
            C(scCh1Korekce).Selected = (c & 0x10) ? 2 : 0;
            g = (c & 0x10) ? 0x113 : 0x111;
            C(scCh2Korekce).Selected = (c & 0x20) ? 2 : 0;
            if (c & 0x20)
                g |= 0x20;
        }
    }
    // Clears the bits of the second channel's lists and leaves those of the first and the
    // conversion.
    if (!second)
        g &= ~0xF0;
    return g;
}

void TSensPanelModel::P0Change(TSensCtl ctl)
{
    // The byte before the change is kept for the tests below, while b4 refers to the live byte
    // being edited.
    const int32_t c0 = ActTxRecData[4];
    uint8_t &b4 = ActTxRecData[4];
    auto selected = [this](TSensCtl k) { return Ctl(k).Selected; };
    if (GroupCodeChange(ctl)) {
    } else if (ctl == scP0Ch1) {
        // The source selects the upper half: 0x80 first channel, 0xC0 second, 0x40 states. The
        // state mask in the lower half is kept, so it is still there when the user returns to the
        // states.
        b4 = uint8_t((b4 & 0xF) | 0x80);
    } else if (ctl == scP0Ch2) {
        b4 = uint8_t((b4 & 0xF) | 0xC0);
    } else if (ctl == scP0State) {
        b4 = uint8_t((b4 & 0xF) | 0x40);
    } else if (ctl == scP0Convert) {
        const int32_t i = selected(ctl);
        if (i < 0)
            return;
        const int32_t v = Ctl(ctl).Items[size_t(i)].second;
        // Value 2 clears the upper half, which is the plain threshold mode, and value 0 selects
        // the first channel's value.
        b4 = uint8_t(v == 0 ? ((b4 & 0xF) | 0x80) : v == 1 ? ((b4 & 0xF) | 0xC0) : (b4 & 0xF));
    } else if (ctl == scCh1Korekce || ctl == scCh2Korekce) {
        const int32_t i = selected(ctl);
        if (i < 0)
            return;
        const bool first = ctl == scCh1Korekce;
        // Offsets belong to the 0x80 range and fixed values to 0xC0. The other channel's bit is
        // kept only if the byte is already in the right range, since it would mean another
        // correction elsewhere. Choosing an offset for the first channel turns 0xA3 into 0xB3, but
        // 0xE3 into 0x93.
        const int32_t bit = first ? 0x10 : 0x20;
        const int32_t keep = first ? 0x2F : 0x1F;
        if (i == 0)
            b4 = uint8_t(b4 & ~bit);
        else if (i == 1)
            b4 = uint8_t(c0 < 0xC0 ? ((b4 & keep) | 0x80 | bit) : ((b4 & 0xF) | 0x80 | bit));
        else
            b4 = uint8_t(c0 > 0xCF ? ((b4 & keep) | 0xC0 | bit) : ((b4 & 0xF) | 0xC0 | bit));
    } else if (ctl == scCh1CVal || ctl == scCh1Offset || ctl == scCh2CVal || ctl == scCh2Offset) {
        const int32_t i = selected(ctl);
        if (i < 0)
            return;
        const bool first = ctl == scCh1CVal || ctl == scCh1Offset;
        ActTxRecData[first ? 5 : 6] = uint8_t(Ctl(ctl).Items[size_t(i)].second);
    } else if (isBox(ctl)) {
        const int32_t m = boxMask(ctl);
        b4 = Ctl(ctl).Checked ? uint8_t(b4 | m) : uint8_t(b4 & ~m);
    } else if (ctl == scBSConvert) {
        const int32_t i = selected(ctl);
        if (i < 0)
            return;
        // Thresholds know only conversions 0 and 1. The states store the choice above 0x40, so
        // Inversion there is 0x50. In the value modes the byte stays as it is.
        if (c0 < 0x20 && (i == 0 || i == 1))
            b4 = uint8_t((b4 & 0xF) | (i << 4));
        else if (c0 >= 0x40 && c0 <= 0x7F)
            b4 = uint8_t((b4 & 0xF) | ((4 + i) << 4));
    } else {
        return;
    }
    P0Show();
}

// ---- AV kind ----

bool TSensPanelModel::NegativeAllowed() const
{
    // Without a record or a receiving element the answer is false, and negative values are then
    // not allowed in the float clamping.
    return TxRec_ && TxRec_->Prvek && TxRec_->Prvek->IsFWParam(0x80000, 0x80000);
}

// Recognises text that is empty or only the start of a number, such as "-0,". EncodeFloatValue
// takes it as 0 without a note, and AVShow leaves it in the edit so that typing can go on.
bool TSensPanelModel::IsPartialNumber(const QString &text)
{
    static const QStringList partial = {
        QString(),           QStringLiteral("0"), QStringLiteral("0."), QStringLiteral("0,"),  QStringLiteral("."),
        QStringLiteral(","), QStringLiteral("-"), QStringLiteral("-0"), QStringLiteral("-0."), QStringLiteral("-0,")};
    return partial.contains(text);
}

// Turns typed text into the threshold code. If note is given, it receives a message when the value
// was pulled to a bound and an empty string otherwise.
uint32_t TSensPanelModel::EncodeIntValue(const QString &text, QString *note)
{
    bool ok = false;
    int64_t v = text.trimmed().toLongLong(&ok);
    if (!ok) {
        // A zero is put before the digits so that an empty text or a lone minus reads as 0.
        const QString alt = text.startsWith(QLatin1Char('-')) ? QStringLiteral("-0") + text.mid(1).left(20)
                                                              : QStringLiteral("0") + text;
        v = alt.toLongLong(&ok);
        if (!ok) {
            // A whole number too long for 64 bits is the largest (or smallest) one, not 0.
            const double d = QLocale::c().toDouble(text.trimmed(), &ok);
            v = !ok || std::isnan(d) ? 0
                : d > 0              ? std::numeric_limits<int64_t>::max()
                                     : std::numeric_limits<int64_t>::min();
        }
    }
    const int64_t typed = v;
    // The code holds 16 bits shifted at most 15 places: a value beyond is the nearest code's.
    const int64_t top = SensThreshold::DecodeInt(SensThreshold::EncodeInt(std::numeric_limits<int64_t>::max()));
    const int64_t bottom = SensThreshold::DecodeInt(SensThreshold::EncodeInt(std::numeric_limits<int64_t>::min()));
    // The value is first brought into what the code can hold and then into the range of the sensor
    // type; the order keeps the second step within numbers that can be encoded.
    v = std::clamp(v, bottom, top);
    SensThreshold::ClampInt(v, SensType::ValueRange(SensType_));
    const uint32_t code = SensThreshold::EncodeInt(v);
    // The comparison uses the value before encoding, so precision lost in the encoding alone gives
    // no note. The note shows the decoded value, which is the one really stored.
    if (note)
        *note = v == typed ? QString()
                           : TypedClampedNote(Txt(QStringLiteral("AV/Value")), text,
                                              QString::number(SensThreshold::DecodeInt(code)), v > typed);
    return code;
}

uint32_t TSensPanelModel::EncodeFloatValue(const QString &text, QString *note)
{
    const bool partial = IsPartialNumber(text);
    double v = 0;
    if (!partial) {
        // Both decimal separators are accepted, whatever the locale's.
        auto toDouble = [](QString s, bool *ok) {
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            return QLocale::c().toDouble(s.trimmed(), ok);
        };
        bool ok = false;
        v = toDouble(text, &ok);
        if (!ok) {
            // A second attempt puts a zero at both ends, which completes unfinished text: "1e" is
            // read as "01e0", that is 1. If this fails too, the value is 0.
            v = toDouble(QStringLiteral("0") + text + QStringLiteral("0"), &ok);
            if (!ok)
                v = 0;
        }
    }
    const double typed = v;
    SensThreshold::ClampFloat(v, SensType::ValueRange(SensType_), NegativeAllowed());
    const uint32_t code = SensThreshold::EncodeFloat(v);
    // Unfinished text gives no note even if its 0 lies outside the range; the user is still
    // typing.
    if (note)
        *note = v == typed || partial ? QString()
                                      : TypedClampedNote(Txt(QStringLiteral("AV/Value")), text,
                                                         FloatToStrAuto(SensThreshold::DecodeFloat(code)), v > typed);
    return code;
}

void TSensPanelModel::AVLayout()
{
    auto &value = C(scP0Ch1);
    value.Caption = Txt(QStringLiteral("AV/Value"));
    value.Visible = true;
    // The first radio may be twice as wide because the second one, whose place it covers, is
    // hidden in this kind.
    value.W = 200;
    C(scP0Ch2).Caption = value.Caption;
    C(scP0Ch2).Visible = false;
    C(scP0State).Caption = Txt(QStringLiteral("AV/State"));
    C(scP0State).Visible = SensType::OfferedStates(SensType_) != 0;
    std::vector<std::pair<QString, int32_t>> items;
    // Index and value agree in this list, and AVChange relies on it when it maps the index to a
    // mode.
    for (int i = 0; i < 5; ++i)
        items.emplace_back(Txt(QStringLiteral("AV/Convert") + QString::number(i)), i);
    SetItems(scP0Convert, std::move(items));
    BSConvertX = 250;
    BSConvertY = 63;
    C(scBSConvert).Visible = false;
    PlaceStateBoxes(250, 96, 0);
    ArrangePanel(144);
    const int32_t b4 = ActTxRecData[4];
    // The lower half of byte 4 is the state mask in modes 4 to 7 and otherwise the top of a 20-bit
    // threshold code: bytes 0x83, 0x12 and 0x34 give 0x31234. Mask and threshold are kept in
    // separate fields, so changing the source back and forth brings each one back; the missing one
    // starts as all states or 0.
    if ((b4 >> 4) >= 4 && (b4 >> 4) <= 7) {
        AVCSMask = b4 & 0xF;
        AVHodnota = 0;
    } else {
        AVCSMask = 15;
        AVHodnota = ((b4 & 0xF) << 16) | (ActTxRecData[5] << 8) | ActTxRecData[6];
    }
}

void TSensPanelModel::AVShow()
{
    if (Init)
        return;
    Init = true;
    const int32_t t = MsgType();
    SensUniType_ = 0xF0 | int32_t(AckSecBits()) | (t == 5 ? 0x400 : 0x800);
    SensBtn_ = 0;
    const int32_t b4 = ActTxRecData[4];
    const int32_t n = b4 >> 4;
    auto reduce = [this](int32_t keep) { SensUniType_ &= keep | kKeepFlags; };
    auto choose = [this](TSensCtl src) {
        for (TSensCtl r : {scP0Ch1, scP0Ch2, scP0State})
            C(r).Checked = r == src;
    };
    auto &conv = C(scP0Convert);
    bool valueShown = false;
    // Mode 0 passes on the value itself: the first conversion is selected and no boxes are shown.
    if (n == 0) {
        reduce(0xC00);
        choose(scP0Ch1);
        conv.Selected = 0;
        conv.Enabled = true;
        conv.Visible = true;
        SetConvertChoices(250, 63, 0);
        PlaceStateBoxes(250, 96, 0x10000);
    } else if (n <= 3) {
        reduce(0);
        choose(scP0Ch1);
        conv.Selected = -1;
        conv.Enabled = true;
        conv.Visible = false;
        SetConvertChoices(250, 63, 0);
        PlaceStateBoxes(250, 96, 0x10000);
    } else if (n <= 7) {
        reduce(0xF0);
        choose(scP0State);
        conv.Selected = -1;
        conv.Enabled = false;
        conv.Visible = false;
        static const char *const kCS[6] = {"CSOff2", "CSOn2", "CSOff1", "CSOn1", "CSOff12", "CSOn12"};
        for (int i = 0; i < 6; ++i)
            C(kBoxes[i]).Caption = Txt(QStringLiteral("AV/") + QLatin1String(kCS[i]));
        AVCSMask = b4 & 0xF;
        // Three conversions with the chosen one taken from the mode: mode 5 gives 0x13, Inversion.
        SetConvertChoices(250, 63, 3 | ((n - 4) << 4));
        const uint32_t st = SensType::OfferedStates(SensType_);
        PlaceStateBoxes(250, 96, st | (st << 8) | 0x10000);
        ApplyStateMask(n - 4, AVCSMask);
    } else {
        reduce(0xF0);
        choose(scP0Ch1);
        // Modes 8 to 11 and 12 to 15 stand for the same four conditions, so mode 13 selects the
        // same entry as mode 9. The upper group differs in having only the On1 box ticked.
        conv.Selected = ((n - 8) % 4) + 1;
        conv.Enabled = true;
        conv.Visible = true;
        AVHodnota = ((b4 & 0xF) << 16) | (ActTxRecData[5] << 8) | ActTxRecData[6];
        const QString thr = t == 5 ? QString::number(SensThreshold::DecodeInt(uint32_t(AVHodnota)))
                                   : FloatToStrAuto(SensThreshold::DecodeFloat(uint32_t(AVHodnota)));
        auto &edit = C(scAVValEdit);
        const QString text = edit.Caption;
        // The text is replaced only if it encodes to another code than the stored one, so the
        // user's own spelling stays. In the float case the initial "?" is replaced in any case,
        // and unfinished text is left alone.
        bool replace;
        if (t == 5)
            replace = EncodeIntValue(text) != uint32_t(AVHodnota);
        else
            replace = text == QStringLiteral("?") ||
                      (EncodeFloatValue(text) != uint32_t(AVHodnota) && !IsPartialNumber(text));
        if (replace)
            edit.Caption = thr;
        // The first column captions On1 and the second Off1; each row holds a condition and its
        // opposite.
        static const char *const kCond[4][2] = {{"AV/ConvBoxMax", "AV/ConvBoxMin"},
                                                {"AV/ConvBoxMin", "AV/ConvBoxMax"},
                                                {"AV/ConvBoxIs", "AV/ConvBoxIsnt"},
                                                {"AV/ConvBoxIsnt", "AV/ConvBoxIs"}};
        const QString tail = QLatin1Char(' ') + thr + QLatin1Char(' ') + Ctl(scAVValUnit).Caption;
        C(scOn1).Caption = Txt(QLatin1String(kCond[(n - 8) % 4][0])) + tail;
        C(scOff1).Caption = Txt(QLatin1String(kCond[(n - 8) % 4][1])) + tail;
        C(scBSConvert).Visible = false;
        // Two double-wide boxes are shown: On1 is fixed and only Off1 can be changed. Modes below
        // 12 tick both (mask 12), the others On1 alone (mask 8).
        PlaceStateBoxes(250, 96, 0x20C04);
        ApplyStateMask(0, n < 12 ? 12 : 8);
        valueShown = true;
    }
    C(scAVValEdit).Visible = valueShown;
    C(scAVValUnit).Visible = valueShown;
    HidePictureOverBoxes();
    // Comes after the branches because it overrides the type and button bits they have set. The
    // warning flag is cleared before the prompt, so the message appears once for each time the
    // flag was set.
    if (!TxRec_ || !ReceiverTakes(t, TxRec_->Prvek)) {
        SensUniType_ = 0;
        SensBtn_ = 0;
        if (ShowWarning) {
            ShowWarning = false;
            Prompt().Ask(TPromptKind::Warning, QCoreApplication::applicationName(),
                         LngText(QStringLiteral("Sens/InvalidCoupl")), TPromptAnswer::Ok);
        }
    }
    NotifyChange();
    Init = false;
}

void TSensPanelModel::AVChange(TSensCtl ctl)
{
    const int32_t c0 = ActTxRecData[4];
    uint8_t &b4 = ActTxRecData[4];
    if (ctl == scP0Ch1) {
        // Returns to mode 0 with the remembered threshold written back into the bytes.
        b4 = uint8_t((AVHodnota >> 16) & 0xF);
        ActTxRecData[5] = uint8_t(AVHodnota >> 8);
        ActTxRecData[6] = uint8_t(AVHodnota);
    } else if (ctl == scP0State) {
        // The states use the remembered mask in mode 4 and zero bytes 5 and 6; the threshold
        // survives in AVHodnota.
        b4 = uint8_t((AVCSMask & 0xF) | 0x40);
        ActTxRecData[5] = 0;
        ActTxRecData[6] = 0;
    } else if (ctl == scP0Convert) {
        const int32_t i = Ctl(ctl).Selected;
        if (i < 0)
            return;
        // The list's first entry is the value itself, mode 0, and the four conditions are modes 8
        // to 11, those with both boxes ticked.
        static const int32_t kMode[5] = {0, 8, 9, 10, 11};
        b4 = uint8_t((b4 & 0xF) | (kMode[std::min(i, 4)] << 4));
    } else if (ctl == scAVValEdit) {
        const QString text = Ctl(scAVValEdit).Caption;
        // A value outside the range is pulled to its bound and told; the edit keeps what was
        // typed until it is left (EditDone).
        AVHodnota = int32_t(MsgType() == 5 ? EncodeIntValue(text, &typedNote_) : EncodeFloatValue(text, &typedNote_));
        // The top four bits of the code go into the lower half of byte 4 and leave the mode
        // untouched: 0x31234 in mode 8 gives 0x83, 0x12, 0x34.
        b4 = uint8_t((b4 & 0xF0) | ((AVHodnota >> 16) & 0xF));
        ActTxRecData[5] = uint8_t(AVHodnota >> 8);
        ActTxRecData[6] = uint8_t(AVHodnota);
    } else if (isBox(ctl)) {
        int32_t f = 0;
        if (Ctl(scOn1).Checked)
            f |= 8;
        if (Ctl(scOff1).Checked)
            f |= 4;
        if (Ctl(scOn2).Checked)
            f |= 2;
        if (Ctl(scOff2).Checked)
            f |= 1;
        if (Ctl(scOff12).Checked)
            f |= 0x10;
        if (Ctl(scOn12).Checked)
            f |= 0x20;
        if (c0 >= 0x40 && c0 <= 0x7F) {
            // The joint ticks use bits 0x10 and 0x20, the places they also have in the offered
            // states, so one mask removes what is not offered. Only then are they spread to their
            // single states: Off12 adds 5 and On12 adds 0xA.
            f &= int32_t(SensType::OfferedStates(SensType_));
            if (f & 0x10)
                f |= 5;
            if (f & 0x20)
                f |= 0xA;
            b4 = uint8_t((b4 & 0xF0) | (f & 0xF));
        } else if (c0 >= 0x80) {
            // In the threshold modes Off1 decides between the two groups: ticked gives modes 8 to
            // 11, unticked 12 to 15. The condition in bits 4 and 5 and the threshold bits stay.
            b4 = uint8_t((b4 & 0x3F) | (Ctl(scOff1).Checked ? 0x80 : 0xC0));
        }
    } else if (ctl == scBSConvert) {
        const int32_t i = Ctl(ctl).Selected;
        if (c0 >= 0x40 && c0 <= 0x7F && i >= 0) {
            b4 = uint8_t((b4 & 0xF) | 0x40 | (i << 4));
            AVShow();
        }
        return;
    } else {
        return;
    }
    AVShow();
}

// ---- DATA kind ----

QString TSensPanelModel::DataByteName(int32_t index, bool named) const
{
    // A negative index gives a visible marker instead of a name. For message type 9, index 0 is
    // the header.
    if (index < 0)
        return QStringLiteral("!!!");
    const int32_t t = MsgType();
    const int32_t mode = named ? 0x1111 : 0x1100;
    if (t == 9) {
        if (index == 0)
            return named ? QStringLiteral("H - ") + Txt(QStringLiteral("DATA/DataHeader")) : QStringLiteral("H");
        return TUniSensDesc::GetDataName(index, mode, SensObj_, SensType_, LngPath_);
    }
    // Type 14 stores its byte index from 0, while the names are looked up from 1.
    if (t == 14)
        return TUniSensDesc::GetDataName(index + 1, mode, SensObj_, SensType_, LngPath_);
    return QStringLiteral("?");
}

// dv packs the data byte's index above the low eight bits and the value into them. In bit form a
// mask with exactly one bit can carry that bit's name: 0x0304 has bit 2 set, so the name is looked
// up as 3 * 256 + 2. In number form 10 reads "10 (0x0A)".
QString TSensPanelModel::DataValueText(int32_t dv, bool bits, bool named) const
{
    const int32_t d = dv >> 8;
    const uint32_t v = uint32_t(dv & 0xFF);
    if (bits) {
        QString r = TUniSensDesc::BitMaskToString(v, QStringLiteral("1"), QStringLiteral("0"));
        if (named && std::popcount(v) == 1) {
            const int32_t k = std::countr_zero(v);
            r += QStringLiteral(" - ") + TUniSensDesc::GetDataName(d * 256 + k, 0x1111, SensObj_, SensType_, LngPath_);
        }
        return r;
    }
    QString r = QString::number(v);
    if (named)
        r += QStringLiteral(" (0x") + hexN(v, 2) + QLatin1Char(')');
    return r;
}

void TSensPanelModel::DataLayout()
{
    const int32_t t = MsgType();
    DataCntMax_ = SensType::DataCount(SensType_);
    // The number of selectable data bytes is capped at 19 for type 14, and at 18 for type 9 unless
    // option A is set.
    if (t == 14 && DataCntMax_ >= 20)
        DataCntMax_ = 19;
    if (t == 9 && !SensType::OptionA(SensType_) && DataCntMax_ > 18)
        DataCntMax_ = 18;
    BSLeftTop = 40;
    BSBottom = 80;
    // The row pitch is the list height plus a fifth in whole numbers: 21 * 120 / 100 = 25, so the
    // three sources stand at 40, 65 and 90.
    const int32_t h = kListHeight * 120 / 100;
    static const char *const kConv[3] = {"DATA/Convert0", "DATA/Convert1", "DATA/Convert2"};
    const TSensCtl src[3] = {scP0Ch1, scP0Ch2, scP0State};
    for (int i = 0; i < 3; ++i) {
        auto &r = C(src[i]);
        r.Caption = Txt(QLatin1String(kConv[i]));
        r.Visible = true;
        r.X = 8;
        r.Y = 40 + h * i;
        r.W = 100;
    }
    std::vector<std::pair<QString, int32_t>> bytes;
    // Type 9 counts its data from 1 and has the header as 0; type 14 counts from 0. With three
    // data bytes the values are 0 to 3 for type 9 and 0 to 2 for type 14.
    if (t == 9)
        bytes.emplace_back(DataByteName(0, true), 0);
    for (int i = 0; i < DataCntMax_; ++i) {
        const int32_t value = t == 9 ? i + 1 : i;
        bytes.emplace_back(DataByteName(value, true), value);
    }
    SetItems(scP0Convert, std::move(bytes));
    auto &list = C(scP0Convert);
    list.X = Ctl(scP0Ch1).X + Ctl(scP0Ch1).W + 200;
    list.Y = Ctl(scP0Ch1).Y;
    auto &l1 = C(scUni1Label);
    l1.Caption = Txt(QStringLiteral("DATA/SelectByte"));
    l1.W = 150;
    l1.X = list.X - 10 - l1.W;
    l1.Y = list.Y + 4;
    SetItems(scCh1Korekce, {});
    auto &values = C(scCh1Korekce);
    // Tag tells which contents the value list holds: 0 none or outdated, 16 numbers, 32 bit masks.
    // DataShow builds the list only if the tag does not fit.
    values.Tag = 0;
    values.X = list.X;
    values.Y = list.Y + h;
    values.W = list.W;
    auto &l2 = C(scUni2Label);
    l2.W = 150;
    l2.X = values.X - 10 - l2.W;
    l2.Y = values.Y + 4;
    BSLeftTop = values.Y + h;
    BSConvertX = values.X - 160;
    BSConvertY = BSLeftTop;
    C(scBSConvert).Visible = false;
    // Stores the reference point as well as hiding the boxes; DataShow later passes zero
    // coordinates and so relies on this position.
    PlaceStateBoxes(values.X, BSLeftTop, 31);
    ArrangePanel(std::max(BSBottom, Ctl(scP0State).Y + kBoxHeight) + 10);
}

void TSensPanelModel::DataShow()
{
    if (Init)
        return;
    Init = true;
    const int32_t t = MsgType();
    SensUniType_ = 0xF0 | (t == 9 ? 0x2000 : 0x4000) | int32_t(AckSecBits());
    SensBtn_ = 0;
    const int32_t b4 = ActTxRecData[4], b5 = ActTxRecData[5], b6 = ActTxRecData[6];
    // Names are counted from 1, so the index of type 14 is raised by one for the lookup in
    // DataValueText.
    const int32_t d = (b5 & 0x3F) + (t == 14 ? 1 : 0);
    const int32_t n = b4 >> 4;
    int32_t s = 0;
    auto reduce = [this](int32_t keep) { SensUniType_ &= keep | kKeepFlags; };
    auto choose = [this](TSensCtl src) {
        for (TSensCtl r : {scP0Ch1, scP0Ch2, scP0State})
            C(r).Checked = r == src;
    };
    auto &list = C(scP0Convert);
    auto &values = C(scCh1Korekce);
    auto showLists = [&](bool on) {
        list.Enabled = on;
        list.Visible = on;
        C(scUni1Label).Visible = on;
        C(scUni2Label).Visible = on;
        values.Visible = on;
    };
    // Modes 0 and 1 compare the byte with a number, 2 and 3 test bits, and the odd ones are
    // inverted. Mode 15 takes the data without a condition, and 4 to 14 offer nothing.
    if (n <= 3) {
        const bool bits = n >= 2;
        reduce(0xF0);
        choose(bits ? scP0State : scP0Ch2);
        showLists(true);
        list.Selected = FindValue(scP0Convert, b5 & 0x3F);
        s = (n & 1) ? 0x120F : 0x20F;
        const QString tt = DataByteName(b5 & 0x3F, false);
        if (!bits) {
            const QString v = QString::number(b6);
            C(scOn1).Caption = tt + QStringLiteral(" == ") + v;
            C(scOff1).Caption = tt + QStringLiteral(" <> ") + v;
            C(scOn2).Caption = tt + QStringLiteral(" > ") + v;
            C(scOff2).Caption = tt + QStringLiteral(" <= ") + v;
            // Building 256 entries on each redraw is avoided as long as the tag says that the
            // numbers are in place.
            if (values.Tag != 16) {
                std::vector<std::pair<QString, int32_t>> items;
                for (int i = 0; i < 256; ++i)
                    items.emplace_back(DataValueText(i, false, true), i);
                SetItems(scCh1Korekce, std::move(items));
                values.Tag = 16;
                C(scUni2Label).Caption = Txt(QStringLiteral("DATA/ComparisonValue"));
            }
        } else {
            // Two spellings of the mask: unset bits read 0 in the test for any set bit and x in
            // the comparison, where they do not count.
            const QString p1 = TUniSensDesc::BitMaskToString(uint32_t(b6), QStringLiteral("1"), QStringLiteral("0"));
            const QString p2 = TUniSensDesc::BitMaskToString(uint32_t(b6), QStringLiteral("1"), QStringLiteral("x"));
            C(scOn1).Caption = QLatin1Char('(') + tt + QStringLiteral(" and ") + p1 + QStringLiteral(") > 0 ");
            C(scOff1).Caption = QLatin1Char('(') + tt + QStringLiteral(" and ") + p1 + QStringLiteral(") == 0 ");
            C(scOn2).Caption = tt + QStringLiteral(" == ") + p2;
            C(scOff2).Caption = tt + QStringLiteral(" <> ") + p2;
            if (values.Tag != 32) {
                std::vector<std::pair<QString, int32_t>> items;
                // The eight single bits come first with their names, then all masks from 1 to 255
                // without. FindValue takes the first match, so a stored single-bit mask selects
                // its named entry. The names belong to the chosen data byte, so the list must be
                // rebuilt when that byte changes.
                for (int k = 0; k < 8; ++k)
                    items.emplace_back(DataValueText(d * 256 + (1 << k), true, true), 1 << k);
                for (int mask = 1; mask <= 255; ++mask)
                    items.emplace_back(DataValueText(d * 256 + mask, true, false), mask);
                SetItems(scCh1Korekce, std::move(items));
                values.Tag = 32;
                C(scUni2Label).Caption = Txt(QStringLiteral("DATA/BitsForTesting"));
            }
        }
        values.Selected = FindValue(scCh1Korekce, b6);
    } else if (n <= 14) {
        reduce(0);
        showLists(false);
    } else {
        reduce(0x6000);
        choose(scP0Ch1);
        showLists(false);
    }
    // The zero coordinates keep the places set by DataLayout. With s = 0 the conversion list
    // disappears.
    SetConvertChoices(0, 0, (s >> 8) & 0xFF);
    uint32_t b = uint32_t(s & 0x2F);
    if (s >= 0x1000 && s <= 0x1FFF)
        b |= 0x80;
    PlaceStateBoxes(0, 0, b | ((b & 0x3F) << 8) | (uint32_t((b & 3) ? 1 : 3) << 16));
    if (s)
        ApplyStateMask((s >> 12) & 3, b4 & 0xF);
    NotifyChange();
    Init = false;
}

void TSensPanelModel::DataChange(TSensCtl ctl)
{
    const int32_t c0 = ActTxRecData[4];
    const bool t9 = MsgType() == 9;
    uint8_t &b4 = ActTxRecData[4];
    auto &values = C(scCh1Korekce);
    if (ctl == scP0Ch1) {
        // Filling the three bytes with 0xFF gives mode 15, the data without a condition.
        b4 = ActTxRecData[5] = ActTxRecData[6] = 0xFF;
        values.Tag = 0;
    } else if (ctl == scP0Ch2) {
        // From another condition mode only the upper half changes and the states stay. From mode
        // 15 a fresh condition is set up: On1 and Off1 (0x0C) on the first data byte, which is 1
        // for type 9 and 0 for type 14, compared with 0.
        if (c0 < 0x40) {
            b4 = uint8_t(b4 & 0xF);
        } else {
            b4 = 0x0C;
            ActTxRecData[5] = t9 ? 1 : 0;
            ActTxRecData[6] = 0;
        }
        values.Tag = 0;
    } else if (ctl == scP0State) {
        if (c0 < 0x40) {
            b4 = uint8_t((b4 & 0xF) | 0x20);
        } else {
            b4 = 0x2C;
            ActTxRecData[5] = t9 ? 1 : 0;
            // A fresh bit test starts with all eight bits in the mask.
            ActTxRecData[6] = 0xFF;
        }
        values.Tag = 0;
    } else if (ctl == scP0Convert) {
        const auto &l = Ctl(ctl);
        if (!l.Visible || l.Selected < 0)
            return;
        ActTxRecData[5] = uint8_t(l.Items[size_t(l.Selected)].second);
        // The bit names in the value list belong to the previous data byte, so the list is marked
        // for rebuilding.
        values.Tag = 0;
    } else if (ctl == scCh1Korekce) {
        if (!values.Visible || values.Selected < 0)
            return;
        ActTxRecData[6] = uint8_t(values.Items[size_t(values.Selected)].second);
    } else if (isBox(ctl) && ctl != scOn12) {
        const int32_t m = boxMask(ctl);
        b4 = Ctl(ctl).Checked ? uint8_t(b4 | m) : uint8_t(b4 & ~m);
    } else if (ctl == scBSConvert) {
        // Only bit 0x10 changes, since 0x20 separates the number comparison from the bit test and
        // must stay.
        if (c0 < 0x40)
            b4 = Ctl(ctl).Selected == 1 ? uint8_t(b4 | 0x10) : uint8_t(b4 & ~0x10);
    } else {
        return;
    }
    DataShow();
}

// ---- Record and texts ----

int32_t TSensPanelModel::TxRecUpdate(TZRF8Object *aSensObj, TZRF8TxRec *aTxRec)
{
    // A null argument means the panel's own object or record. If either differs from the panel's,
    // the record is set up by TxRecNew and the panel's bytes are not used. The result is 1 when
    // the bytes were written, 0 for a foreign record and -2 without a record.
    TZRF8Object *obj = aSensObj ? aSensObj : SensObj_;
    TZRF8TxRec *rec = aTxRec ? aTxRec : TxRec_;
    if (rec != TxRec_ || obj != SensObj_) {
        TUniSensDesc::TxRecNew(obj, rec);
        return 0;
    }
    if (!rec)
        return -2;
    for (int i = 0; i < 3; ++i)
        rec->SetRecData(i, ActTxRecData[size_t(i)]);
    // Only the lower half of byte 3 comes from the panel; the upper half keeps what the record
    // holds now.
    rec->SetRecData(3, (rec->GetRecData(3, 0xFF) & 0xF0) | (ActTxRecData[3] & 0x0F));
    for (int i = 4; i < 7; ++i)
        rec->SetRecData(i, ActTxRecData[size_t(i)]);
    return 1;
}

// Indexes 0 to 15 are button masks and give the condition for that set; -1 to -3 give the names of
// what is transmitted. An empty string means there is no text. The captions and selections are
// read from the controls, so a show step must have run before.
QString TSensPanelModel::GetSensText(int32_t TextIndex) const
{
    if (!SensObj_ || TextIndex < -3 || TextIndex > 15)
        return QString();
    const int32_t c = ActTxRecData[4];
    const int32_t m = c & 0xF;
    const int32_t n = c >> 4;
    const int32_t t = int32_t(SensType_ & 0xF);
    // Finds the states that belong to button set idx. The mask conversion takes idx itself,
    // inversion exchanges On and Off (0xA becomes 5), and compliance knows only button 8, which
    // stands for the whole stored mask.
    auto bsRule = [&](int32_t idx) -> QString {
        int32_t mask = 0;
        switch (n % 4) {
        case 0:
            mask = idx;
            break;
        case 1:
            mask = ((idx & 8) >> 1) | ((idx & 4) << 1) | ((idx & 2) >> 1) | ((idx & 1) << 1);
            break;
        case 2:
            if (idx != 8)
                return QString();
            mask = m;
            break;
        default:
            return QString();
        }
        return TUniSensDesc::BSBtMaskDesc(SensType_, mask, LngPath_);
    };
    if (TextIndex >= 0) {
        if (t <= 3)
            return bsRule(TextIndex);
        if (t != 4 && t != 7)
            return QString();
        if (n >= 4)
            return bsRule(TextIndex);
        int32_t idx = TextIndex;
        // Both states of channel 2 cannot hold at once, so such a set has no text.
        if ((idx & 3) == 3)
            return QString();
        if (n & 1)
            idx = ((idx & 8) >> 1) | ((idx & 4) << 1) | ((idx & 2) >> 1) | ((idx & 1) << 1);
        // If the set says nothing about a channel but the stored mask uses exactly one of its
        // states, the opposite state is implied and added. With mask 9 (On1, Off2) and button 8,
        // On2 is added, and the text joins the captions of On1 and On2. If both states are used,
        // neither is implied and there is no text.
        if (!(idx & 3) && (m & 3)) {
            if ((m & 3) == 3)
                return QString();
            idx |= (m & 1) ? 2 : 1;
        } else if (!(idx & 0xC) && (m & 0xC)) {
            if ((m & 0xC) == 0xC)
                return QString();
            idx |= (m & 4) ? 8 : 4;
        }
        QStringList parts;
        const std::pair<int32_t, TSensCtl> boxes[4] = {{8, scOn1}, {4, scOff1}, {2, scOn2}, {1, scOff2}};
        for (const auto &[bit, box] : boxes)
            if (idx & bit)
                parts << Ctl(box).Caption;
        return parts.join(QStringLiteral(" & "));
    }
    auto selectedText = [this]() {
        const auto &l = Ctl(scP0Convert);
        return (l.Selected >= 0 && l.Selected < int32_t(l.Items.size())) ? l.Items[size_t(l.Selected)].first
                                                                         : QString();
    };
    const QString states = Ctl(scP0State).Caption, first = Ctl(scP0Ch1).Caption, second = Ctl(scP0Ch2).Caption;
    if (t == 4 || t == 7) {
        if (n <= 3)
            return TextIndex == -1 ? selectedText() : QString();
        if (n <= 7)
            return TextIndex == -1 ? states : QString();
        // Modes 8 to 11 name the first value before the second; from 12 on the order is reversed.
        if (n <= 11)
            return TextIndex == -1 ? states : TextIndex == -2 ? first : second;
        return TextIndex == -1 ? states : TextIndex == -2 ? second : first;
    }
    if (t == 5 || t == 6) {
        if (n <= 3)
            return TextIndex == -1 ? states : first;
        if (n <= 7)
            return TextIndex == -1 ? states : QString();
        return TextIndex == -1 ? selectedText() : QString();
    }
    return QString();
}

// ---- Pictures ----

QString TSensPanelModel::GetDefImgFile(int32_t nID, bool Alt, int32_t Varianta)
{
    // Works on the low 24 bits of the full number. The top two hex digits name the picture family
    // and bit 0x8000 chooses between the V5_ and K5_ prefixes: 0x12ABCD gives "12" and V5_.
    const uint32_t id = uint32_t(ConvertVirtualIDtoFull(nID)) & 0xFFFFFF;
    const QString f = hexN(id >> 16, 2);
    const QString v = hexN(uint32_t(Varianta) & 0xFF, 2);
    const QString folder = QDir(AppPaths::ProgramFolder()).filePath(QStringLiteral("Img"));
    const bool vLine = id & 0x8000;
    const QString own = vLine ? QStringLiteral("V5_") : QStringLiteral("K5_");
    // The order is the order of preference: the picture of the exact number, then the variant,
    // then the family. For 0x12ABCD with variant 2 the search goes through ID/12ABCD, J5_12V02,
    // V5_12V02, J5_12, V5_12 and W5_12. Alt adds the other prefix as the last resort.
    QStringList names{QStringLiteral("ID/") + hexN(id, 6) + QStringLiteral(".bmp")};
    if (Varianta > 0)
        names << QStringLiteral("J5_") + f + QLatin1Char('V') + v + QStringLiteral(".bmp")
              << own + f + QLatin1Char('V') + v + QStringLiteral(".bmp");
    names << QStringLiteral("J5_") + f + QStringLiteral(".bmp") << own + f + QStringLiteral(".bmp")
          << QStringLiteral("W5_") + f + QStringLiteral(".bmp");
    if (Alt)
        names << (vLine ? QStringLiteral("K5_") : QStringLiteral("V5_")) + f + QStringLiteral(".bmp");
    // The first existing file wins; without one the result is an empty string.
    for (const QString &n : names) {
        const QString path = QDir(folder).filePath(n);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString TSensPanelModel::PicturePath(const QString &aFileName)
{
    QString name = aFileName;
    // Backslashes are turned first so that the split below sees both kinds of separator.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        name = QStringLiteral("Img/NoFoto.bmp");
    // A path with ".." as a whole part gives an empty result, while dots inside a name are
    // accepted. The test comes before the one for absolute paths and so applies to them too.
    if (name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QString();
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    // Relative names are resolved against the program folder, not the current directory. The
    // file's existence is not tested here.
    return QDir::cleanPath(QDir(AppPaths::ProgramFolder()).filePath(name));
}
