// The decisions of the transmitter input panel (TUniSensGrafika) without a window: which controls
// the panel shows for a sender channel's sensor type word, what they read from the panel's copy
// of the link record's sender bytes, what each user action writes back into bytes 4 to 6, and the
// input-type and button masks the panel reports to the link window. The panel widget maps its
// controls onto the control records here and calls the change operations; a test drives the same
// operations without a screen.
//
// While a panel exists for a sender element, the element writes a link's sender bytes from it
// (TSensPanelModel::Of).
#pragma once

#include "model/Memory.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;
class TSensPanelBase;

// What a transmitter element class gives the panel of one of its channels.
struct TSensPanelSetup {
    TZRF8TxRec *TxRec = nullptr; // in: the link the panel is for (null: none)
    uint32_t SensType = 0;       // sensor type word
    QString LngPath;             // language prefix ("Base/Sens/")
    QString ImageFile;           // picture file (empty: none found)
    int32_t Aspect100 = 100;     // picture width to height in percent
    // Group-code list items (BSCodeCombo): caption and value (bits 15-0 the code, 23-16 key kind).
    std::vector<std::pair<QString, int32_t>> CodeItems;
    // Group-code radio buttons (BSCodeRadio0-3): tag and caption; empty when the kind has none.
    std::vector<std::pair<int32_t, QString>> CodeRadios;
    QString UnitCaption; // AVValUnitLabel
};

// The panel's controls, by the names the window gives them.
enum TSensCtl : int32_t {
    scSensLabel,
    scSensImg,
    scUni1Label,
    scUni2Label,
    scOn1,
    scOff1,
    scOn2,
    scOff2,
    scOff12,
    scOn12,
    scBSConvert,
    scCodeLabel,
    scCodeEdit,
    scCodeCombo,
    scCodeRadio0,
    scCodeRadio1,
    scCodeRadio2,
    scCodeRadio3,
    scP0Ch1,
    scP0Ch2,
    scP0State,
    scP0Convert,
    scCh1Korekce,
    scCh2Korekce,
    scCh1CVal,
    scCh2CVal,
    scCh1Offset,
    scCh2Offset,
    scAVValEdit,
    scAVValUnit,
    scCtlCount
};

// The object name of a control ("BSOn1Box", "P0ConvertCombo" ...).
const char *SensCtlName(TSensCtl ctl);

// One control as the panel shows it.
struct TSensCtlState {
    bool Visible = false;
    bool Enabled = true;
    bool Checked = false; // check boxes and radio buttons
    QString Caption;      // labels, boxes, radios; the text of an edit
    QString Hint;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    int32_t Tag = 0;
    int32_t MaxLength = 0;                          // edits
    std::vector<std::pair<QString, int32_t>> Items; // lists: caption and value
    int32_t Selected = -1;                          // lists: the selected item, -1 none
    uint32_t ItemsRevision = 0;                     // grows whenever Items change
};

class TSensPanelModel {
public:
    static constexpr int32_t kBoxHeight = 17;

    // Create(PPanel, ASensObj, ATxRec): copies bytes 0 to 7 of the record (zeros without one).
    // hostWidth and hostHeight are the host panel's client size.
    TSensPanelModel(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec, int32_t hostWidth = 370, int32_t hostHeight = 150);
    ~TSensPanelModel();
    TSensPanelModel(const TSensPanelModel &) = delete;
    TSensPanelModel &operator=(const TSensPanelModel &) = delete;

    // The panel that exists for a sender element, null when it shows none.
    static TSensPanelModel *Of(const TZRF8Element *element);
    // Whether the panel lets a sender of that message type drive the receiver at all: a measured
    // value (analog value AV0 or AV1, 5 or 6) only a receiver whose firmware takes links of that
    // type (and none without a receiver); any other kind its own controls decide. A link the panel
    // refuses offers no action in its window, so no new one is made.
    static bool ReceiverTakes(int32_t msgType, const TZRF8Element *receiver);

    // The kind's group-code choices, set between construction and SetSensType.
    void SetCodeItems(const std::vector<std::pair<QString, int32_t>> &items);
    void SetCodeRadios(const std::vector<std::pair<int32_t, QString>> &radios);
    // Stores the type word and prefix and lays out the kind's controls; -1 for an unsupported
    // message type (nothing laid out).
    int32_t SetSensType(uint32_t aSensType, const QString &aLngPath);
    // The picture: exists tells whether the file is there (the window loads it). 1 shown, 0 not.
    int32_t LoadPicture(const QString &aFileName, int32_t aAspect100, bool exists);
    void SetUnitCaption(const QString &caption);
    // Ends the construction phase and loads the copy into the controls of the kind.
    int32_t Show();

    // User actions: a box or radio ticked or cleared, a list item chosen, an edit's text typed.
    void Tick(TSensCtl ctl, bool checked);
    void Select(TSensCtl ctl, int32_t index);
    void Type(TSensCtl ctl, const QString &text);
    // The edit was left: a threshold pulled to its range's bound shows the value set.
    void EditDone(TSensCtl ctl);
    void ToggleDebugCaption();

    // Writes the edited sender bytes into the panel's record (1), or a new link's defaults into
    // another record (0); missing arguments stand for the panel's own channel and record.
    int32_t TxRecUpdate(TZRF8Object *aSensObj = nullptr, TZRF8TxRec *aTxRec = nullptr);
    QString GetSensText(int32_t TextIndex) const;

    // Group code of a typed text: 0-65535 ("$" or "0x" hexadecimal, "#" too after cleaning).
    static int32_t ParseGroupCode(const QString &text);
    static bool IsPartialNumber(const QString &text);
    // The picture file of a device in the program folder's "Img" folder (first existing of the
    // device's own file under "ID", the variant and family files), empty when there is none.
    static QString GetDefImgFile(int32_t nID, bool Alt = false, int32_t Varianta = 0);
    // The full path of a picture name: an empty name is "Img/NoFoto.bmp", a relative name lies in
    // the program folder. A name that climbs out of its folder ("..") gives an empty path.
    static QString PicturePath(const QString &aFileName);
    // The 20 threshold bits of a typed value of the panel's analog kind, pulled to its range
    // (and to what the code holds); note (when given) gets what is told of a value pulled in:
    // what was typed, what was set.
    uint32_t EncodeIntValue(const QString &text, QString *note = nullptr);
    uint32_t EncodeFloatValue(const QString &text, QString *note = nullptr);
    // What is told of the threshold typed last (empty when it was taken as typed).
    const QString &TypedNote() const { return typedNote_; }

    const TSensCtlState &Ctl(TSensCtl ctl) const { return ctls_[size_t(ctl)]; }
    const std::array<uint8_t, 8> &Data() const { return ActTxRecData; }
    int32_t SensUniType() const { return SensUniType_; }
    int32_t SensBtn() const { return SensBtn_; }
    uint32_t SensType() const { return SensType_; }
    const QString &LngPath() const { return LngPath_; }
    TZRF8Object *SensObj() const { return SensObj_; }
    TZRF8TxRec *TxRec() const { return TxRec_; }
    int32_t GroupHeight() const { return GroupHeight_; }
    int32_t GroupWidth() const { return GroupWidth_; }
    int32_t HostWidth() const { return HostWidth_; }
    int32_t HostHeight() const { return HostHeight_; }
    QString GroupCaption() const { return GroupCaption_; }
    const QString &ImageFile() const { return ImageFile_; }
    int32_t DataCntMax() const { return DataCntMax_; }

    // Handles the window sets: the group box and the panel as the change report passes them,
    // and a call after every change report so the window shows the new state.
    void *GroupHandle = nullptr;
    TSensPanelBase *PanelHandle = nullptr;
    std::function<void()> OnChanged;

private:
    TSensCtlState &C(TSensCtl ctl) { return ctls_[size_t(ctl)]; }
    int32_t MsgType() const { return int32_t(SensType_ & 0xF); }
    uint32_t AckSecBits() const { return SensType_ & 0x3000000; }
    QString Txt(const QString &key) const;
    void SetItems(TSensCtl ctl, std::vector<std::pair<QString, int32_t>> items);
    int32_t FindValue(TSensCtl ctl, int32_t value) const;

    void ArrangePanel(int32_t h);
    void NotifyChange();
    void PlaceStateBoxes(int32_t x0, int32_t y0, uint32_t flags);
    void SetConvertChoices(int32_t x, int32_t y, int32_t a);
    void ApplyStateMask(int32_t k, int32_t m);
    void ShowGroupCode(bool narrowMask);
    bool GroupCodeChange(TSensCtl ctl);
    void SetupGroupCodeControls();
    void HidePictureOverBoxes();
    void ShowKind();

    void BSLayout();
    void BSShow();
    void BSChange(TSensCtl ctl);
    void P0Layout();
    void P0Show();
    void P0ChooseSource(TSensCtl src);
    void P0ShowThresholds(int32_t n, bool second, int32_t &s, int32_t &g);
    int32_t P0ShowStates(int32_t n);
    void P0OfferThirdCorrection(TSensCtl k, bool want);
    int32_t P0ShowValues(int32_t n, int32_t c, bool second);
    void P0Change(TSensCtl ctl);
    void AVLayout();
    void AVShow();
    void AVChange(TSensCtl ctl);
    void DataLayout();
    void DataShow();
    void DataChange(TSensCtl ctl);
    QString DataByteName(int32_t index, bool named) const;
    QString DataValueText(int32_t dv, bool bits, bool named) const;
    void Change(TSensCtl ctl);
    bool NegativeAllowed() const;

    TZRF8Object *SensObj_ = nullptr;
    TZRF8TxRec *TxRec_ = nullptr;
    TZRF8Element *Sender_ = nullptr;
    std::array<uint8_t, 8> ActTxRecData{};
    std::array<TSensCtlState, scCtlCount> ctls_{};
    bool Init = true;
    bool ShowWarning = true;
    QString typedNote_;
    bool Laid = false;
    uint32_t SensType_ = 0;
    QString LngPath_;
    int32_t SensUniType_ = 0;
    int32_t SensBtn_ = 0;
    int32_t AVHodnota = 0;
    int32_t AVCSMask = 15;
    int32_t DataCntMax_ = 0;
    int32_t BSLeftTop = 40;
    int32_t BSBottom = 80;
    int32_t BSRefX = 10, BSRefY = 40;
    int32_t BSConvertX = 250, BSConvertY = 55;
    int32_t BSCodeMaska = 0;
    int32_t GroupHeight_ = 0;
    int32_t GroupWidth_ = 0;
    int32_t GroupTag = 0;
    int32_t HostWidth_ = 370;
    int32_t HostHeight_ = 150;
    QString GroupCaption_;
    QString ImageFile_;
};
