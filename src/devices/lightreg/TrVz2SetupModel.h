// The second-generation light sensor's setup window (TTRVZ2SetupForm) without a window: the
// shadows its pages edit, how they are loaded from the element, and what the pages ask of the
// frame (the feature word, the regulator layout, the number of regulators in use).
//
// Object shadows: byte 0 holds the length of the object's configuration as loaded, byte k (k >= 1)
// configuration byte k-1, so configuration byte n is shadow byte n + 1. Bytes beyond the loaded
// length, and whole shadows of objects the device does not have, are 0. OK writes configuration
// bytes from 1 on back (byte 0, the object type, never).
//
// The pages (PIR, light, regulator, state, profiles, apply and templates) are classes of their own
// over this model; it owns only what they share. It lives for one showing of the window.
#pragma once

#include "devconfig/BaseSetupChoices.h"
#include "devconfig/CfgRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TDALIAC;
class TZRF8Element;
class TZRF8Object;

// The pages of the window in tab order; RegSheet is shown in place of the placeholder of the
// regulator being edited.
enum class TTrVz2Page { State, Element, PIR, Light, Reg1, Reg2, Reg3, Reg4 };

// The list of load steps with their times, shown to developers: "[%d ms]\t +%d ms >> %s" with
// the milliseconds since the start and since the previous entry ("\t" is the two characters
// backslash and t).
class TTrVz2LoadLog {
public:
    TTrVz2LoadLog();
    void Add(const QString &step);
    // For tests: an entry at the given milliseconds since the start.
    void AddAt(const QString &step, int64_t msSinceStart);
    const QStringList &Entries() const { return entries_; }

private:
    int64_t start_ = 0;
    int64_t last_ = 0;
    QStringList entries_;
};

class TTrVz2SetupModel {
public:
    static constexpr int32_t MaxRegli = 4;
    static constexpr int32_t MaxDimm = 4;
    static constexpr int32_t ObjShadowLen = 16;
    static constexpr int32_t RegliShadowLen = 32;
    static constexpr int32_t CfgMemLen = 256;
    static constexpr int32_t TimerMs = 200; // the state drawing timer
    static constexpr int32_t DaliAcShadowLen = 32;

    using TObjShadow = std::array<uint8_t, ObjShadowLen>;
    using TRegliShadow = std::array<uint8_t, RegliShadowLen>;

    // A warning of the loading: an object's configuration length outside its type's limit.
    struct TLoadWarning {
        QString CaptionPath; // "OBJTypes/OBJType.."
        QString TextPath;    // "Messages/InvalidObjCfg"
    };

    // Loads every shadow from the element (the window's showing up to the page preparation).
    // Online: states may be read and commands sent; StartObjIndex: the page to open first.
    // DaliSensorWindow: for the DALI light sensor's window (the second-generation window may show the
    // same device too, as itself).
    TTrVz2SetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, bool DaliSensorWindow = false);
    ~TTrVz2SetupModel();
    TTrVz2SetupModel(const TTrVz2SetupModel &) = delete;
    TTrVz2SetupModel &operator=(const TTrVz2SetupModel &) = delete;

    TZRF8Element *Prvek() const { return prvek_; }
    bool Online() const { return online_; }
    int32_t StartObjIndex() const { return startObjIndex_; }
    // Bits 23-16 of the ID with bit 15 cleared, as a family code 0x..0000.
    int32_t FamilyCode() const;
    // The DALI controller model; none in the DALI light sensor's window, which keeps the
    // controller's bytes in NastaveniDaliAc instead.
    TDALIAC *DaliAC() const { return daliAC_.get(); }
    bool HasDaliACObj() const;
    const std::vector<TLoadWarning> &LoadWarnings() const { return warnings_; }

    // ---- What the pages ask of the frame ----
    // Every bit of Mask is set in the feature word.
    bool HasFeature(uint32_t Mask) const { return (DeviceFeatures & Mask) == Mask; }
    // Second-layout regulators, or (not RegliOnly) the 16-bit light input.
    bool UsesRegli2Config(bool RegliOnly = false) const;
    // 1 + the highest regulator whose shadow holds at least 22 bytes and is enabled (byte 1 bit 7).
    int32_t ActiveRegliCount() const;
    // The page to open first: 0 PIR, 1 light, 2-5 regulators 1-4, other values below 100 the
    // element settings, 100 and above the state page.
    TTrVz2Page StartPage() const;
    // The states are read at opening (online, opened on the state page).
    bool ReadStatesAtOpen() const { return online_ && startObjIndex_ >= 100; }

    // The DALI light sensor's window (TVZHXSetupForm) over this model: no DALI controller model,
    // the second layout by the feature word alone (Regli2Used, never Regli29Used), and the light
    // input's second layout is not considered (UsesRegli2Config is Regli2Used).
    const bool DaliSensor = false;

    // ---- Shadows ----
    TObjShadow NastaveniPIR{};
    TObjShadow NastaveniLight{};
    std::array<TRegliShadow, MaxRegli> NastaveniRegLi{};
    // Auxiliary bytes of each type-20 regulator n: 0, 2n+1, 40, 0, 248, 2n, 200, 0 (its own curve
    // codes for the normal and the low level at 1 and 5); 0 for type-19 regulators.
    std::array<std::array<uint8_t, 10>, MaxRegli> RegLiPomocneH{};
    std::array<TObjShadow, MaxDimm> NastaveniDimm{};
    // The DALI light sensor's application controller (type 8): length, then configuration bytes
    // 0-30 (bytes beyond are not kept); only in the DALI light sensor's window.
    std::array<uint8_t, DaliAcShadowLen> NastaveniDaliAc{};
    std::array<uint8_t, CfgMemLen> CfgMem{};
    TZRF8CfgRecList CfgRec;
    // The objects behind the shadows (null where the device has none).
    TZRF8Object *PirObj = nullptr;
    TZRF8Object *LightObj = nullptr;
    std::array<TZRF8Object *, MaxRegli> RegliObj{};
    std::array<TZRF8Object *, MaxDimm> DimmObj{};
    TZRF8Object *DaliAcObj = nullptr; // the DALI light sensor's controller object
    // The object type of each regulator: 19 (first layout) or 20 (second).
    std::array<int32_t, MaxRegli> RegliType{};

    // Base memory: the device name, byte 27 and the retransmission word (bytes 29-31, edited as
    // one 24-bit word: Base.RetrWord), byte 39 (-1 when the base memory has none).
    QString DeviceName;
    TBaseSetupChoices Base;
    int32_t BM39 = -1;

    uint32_t DeviceFeatures = 0;
    int32_t PocetPir = 0, PocetLight = 0, PocetRegli = 0, PocetDimm = 0;
    int32_t VybranaRegli = 0; // the regulator the regulator page shows
    int32_t VerzeSlave = 0;   // version of the second processor: FW2Ver div 16
    int32_t VerzeMaster = 0;  // firmware version
    bool Regli2Used = false;  // second-layout regulators (feature bit 29 or a type-20 object)
    bool Regli29Used = false; // feature bit 30
    bool isRegliServiceMode = false;
    bool DifferentCfgInDevice = false; // an image of the model is not in the read state
    // Bit 8+i: object i's configuration is read; bit i: and it is enabled (byte 1 bit 7).
    uint16_t StateObjEnabled = 0;
    bool RegliCfgUpdateNow = false;
    bool ShowCfgMem = false;

    // ---- Change flags: what OK writes ----
    bool ChangeLabels = false;
    bool ChangeConfig = false;
    bool ChangeBM39 = false; // set only when byte 39 is edited
    bool ChangeObjPIR = false;
    std::array<bool, MaxRegli> ChangeObjRegLiX{};
    bool ChangeObjLight = false;
    bool ChangeObjDimm = false; // no page edits the dimmer shadows
    bool ChangeObjDaliAC = false;
    bool ChangeCfgMem = false; // nothing in this window edits the image directly
    bool ChangeCfgRec = false;
    // Nothing waits to be written.
    bool NothingChanged() const;
    // OK writes regulator j: its own flag, or in the DALI light sensor's window any regulator's
    // flag (that window keeps one flag for all its regulators).
    bool RegliChanged(int32_t j) const;

    // Byte 39 edited (marks it changed only when the value differs).
    void SetBM39(int32_t value);
    void SetDeviceName(const QString &name);

    // Closing with any result: an uncommitted change of the DALI controller's configuration is
    // put back as it was at opening.
    void Close();

private:
    void LoadObject(TZRF8Object *o);

    TZRF8Element *prvek_ = nullptr;
    bool online_ = false;
    int32_t startObjIndex_ = 0;
    std::unique_ptr<TDALIAC> daliAC_;
    std::vector<TLoadWarning> warnings_;
};
