// The transmit configuration of one transmit channel of the data transceiver (the DATA object is
// channel 0, the DATA-Tx objects channels 1-3): what the channel sends by radio (a variable or a
// transmit message), as which message kind, how often, acknowledged or not. The three
// configuration bytes concerned (1, 6, 7) are packed into one word while the setup window and the
// transmit-configuration dialog edit it; the texts the user sees are derived from the word, and
// the dialog's clicks are answered here, so the dialog only shows what the views below say.
//
// Word (txSetup):
//   bits 0-7   transmit source ValID (byte 6): 0 none, 1-127 variable, 128 + n transmit message n
//   bits 8-11  spacing index (byte 7 bits 0-3)
//   bit 12     cut data; bit 13 repetition at single spacing (clear: tenfold)
//   bits 14-15 message-type mode 0-3
//   bit 26     repeat a stable state at long spacing (byte 1 bit 2); bit 27 acknowledged (bit 3)
//   bit 28     transmission on (bit 4); bit 31 channel transmit flag (bit 7): on only with both
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <utility>
#include <vector>

class TZRF8CfgRecList;

// What the transmit configuration reads and writes of the setup window's shadows.
class TTrDataTxHost {
public:
    virtual ~TTrDataTxHost() = default;
    // Whether transmit channel 0-3 exists, and byte n of its shadow configuration (0 when missing).
    virtual bool TxChannelExists(int32_t txIndex) const = 0;
    virtual uint8_t TxCfgByte(int32_t txIndex, int32_t byte) const = 0;
    virtual void SetTxCfgByte(int32_t txIndex, int32_t byte, uint8_t value) = 0;
    // Called when SaveToConfig changed a byte (the window's ChangeObjDATA).
    virtual void TxConfigChanged() = 0;
    // The record chain the window edits (variables and messages).
    virtual const TZRF8CfgRecList &TxRecords() const = 0;
    // Firmware 0x0112 or later.
    virtual bool TxIsFw0112() const = 0;
    virtual bool TxDevelopFunctions() const;
    virtual const pugi::xml_document *TxLngDoc() const { return nullptr; }
    // The text of transmit message n as the window's lists show it.
    virtual QString TxMsgText(int32_t n) const;
    // The dialog's title with the device it edits (kind, name, ID) added, as every device window's.
    virtual QString TxWindowTitle(const QString &what) const { return what; }
};

// One entry of a source list: text and item value.
using TTrDataTxItem = std::pair<QString, int32_t>;

// The controls of a channel's group on the setup window's "Tx Setup" page (grUpdateConfig).
struct TTrDataTxGroupView {
    QString VarLabel; // tag 30
    QString VarName;  // tag 32
    bool SourceVisible = false;
    bool On = false;            // tag 21: on or off glyph
    QString ConfigText;         // tag 22
    bool PresetVisible = false; // tag 12, with VarName as its hint
};

// The source controls of the dialog (edSrcIndexUpdate): buttons tags 30 and 31, lists 32 and 33.
struct TTrDataTxSourceView {
    QString VarCaption, MsgCaption;
    bool VarOn = false, MsgOn = false; // glyphs
    std::vector<TTrDataTxItem> VarItems, MsgItems;
    bool VarListVisible = false, MsgListVisible = false;
    int32_t Selected = -1; // item value to select in the visible list (-1 none)
    bool TxOn = false;     // what edSrcIndexUpdate returns
};

// The message-type group (edTxMsgType): mode buttons tags 41-44, label 45, marker 49.
struct TTrDataTxModeView {
    QString Caption;
    bool Visible = false;
    std::array<QString, 4> ModeCaption;
    std::array<bool, 4> ModeVisible{};
    int32_t Marked = 0; // the current mode
    QString Text;       // tag 45
};

// The parameter group (edTxParamUpdate).
struct TTrDataTxParamView {
    QString Caption;
    bool Visible = false;
    QString SuppressLabel;                                          // tag 64
    QString SpacingText;                                            // tag 65
    int32_t Spacing = 0;                                            // track bar tag 66, 0-15
    QString CutCaption, AckCaption, RepeatCaption, Repeat10Caption; // tags 68, 61, 62, 63
    bool Cut = false, CutEnabled = false;
    bool Ack = false;
    bool Repeat = false;
    bool Repeat10 = false, Repeat10Enabled = false;
    QString ParamText; // tag 69
};

class TTRDATATXCFG {
public:
    // Channel 0-3 of the window's shadows, loaded at once.
    TTRDATATXCFG(TTrDataTxHost &form, int32_t txIndex);

    TTrDataTxHost *dsf;
    bool IsFw0112 = false;
    int32_t txIndex = -1;
    uint32_t txSetup = 0;
    int32_t varType = 0; // of the source variable; 20 for a message; 0 for none
    QString varName, varLabel, txMsgType, txHint, txParam;

    void LoadFromConfig(int32_t aTxIndex);
    void SaveToConfig();
    void SetTxSetup(uint32_t value, uint32_t mask);
    void SetInvBitSetup(int32_t bit);
    void SetValID(int32_t n);

    bool IsEnabled(int32_t bit) const { return (txSetup >> bit) & 1; }
    bool TxEnabled() const { return IsEnabled(28) && IsEnabled(31); }
    int32_t ValID() const { return int32_t(txSetup & 0xFF); }
    int32_t Mode() const { return int32_t((txSetup >> 14) & 3); }

    // The message kind the channel sends (5 AV0, 6 AV1, 9 DATA, 14 VARIANT), -1 when it sends nothing.
    int32_t MsgType() const;
    int32_t MsgTypeByMsg() const;
    int32_t MsgTypeByVar() const;
    // The kind for the current source type under modeBits (bits 14-15 of a word; negative: the
    // word's); with modeFlag the mode bits are or-ed into the result.
    int32_t GetMsgTypeByVarType(int32_t modeBits, bool modeFlag) const;
    // The text of a kind (with mode bits); a negative kind is the channel's own.
    QString GetMsgTypeString(int32_t kind, bool advanced) const;
    // Spacing text of index 0-15, single or tenfold; a negative index is the word's.
    QString GetTxTimeString(int32_t index, bool tenfold) const;
    QString GetConfigString() const;
    void UpdateTexts();

    // Opens the transmit-configuration dialog on the channel (loaded first when txIndex >= 0). OK
    // stores the word into the shadow configuration; Cancel takes the word back from it. The modal
    // result: 1 OK, 0 Cancel, -1 without the dialog.
    int32_t ShowEditor(int32_t aTxIndex);
    // "Channel n - transmit source" for the dialog's caption.
    QString EditorCaption() const;

    TTrDataTxGroupView grUpdateConfig() const;
    TTrDataTxSourceView edSrcIndexUpdate() const;
    TTrDataTxModeView edTxMsgType() const;
    TTrDataTxParamView edTxParamUpdate() const;
    // A click on a dialog control: its tag and, for lists and the track bar, its value.
    void edClick(int32_t tag, int32_t value);

private:
    QString lng(const QString &path) const;
};

// The transmit-configuration dialog as a service: the window layer installs its opener at
// start-up; tests install one that works the dialog. The modal result, -1 without an opener.
using TTrDataTxCfgFormOpener = std::function<int32_t(TTRDATATXCFG &model, const QString &caption)>;
void SetTrDataTxCfgFormOpener(TTrDataTxCfgFormOpener opener);
bool HasTrDataTxCfgFormOpener();
