// The live data panels of the gateway's object pages without their widgets: beside each grid of
// project devices (relays, rollers, dimmers, buttons, contacts, percent values, analog values,
// received data) the data block of the chosen row's slot, read from the gateway on demand, and
// for relays, rollers and dimmers the state registers written at once. One class for the eight
// members of the family; what a member differs in follows from its gateway object type.
//
// A slot's data block lies at its data address (the row's address cell); word +0 is the slot's
// communication state. The panel shows data only while the slot's configuration in the register
// image names the row's device, so that no other device's data is shown under this name.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TPCBSetupModel;

// The colour of a value edit: neutral (the window's, or silver for the read-only members) for a
// value taken from the image, yellow for one the user changed, lime after a successful read or
// write, red after a failed one.
enum class TGwEditColour { Window, Silver, Changed, Good, Failed };

class TGwDataPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kEdits = 4;
    TGwDataPanel(TPCBSetupModel &model, int32_t gwType, QObject *parent = nullptr);
    int32_t GwType() const { return type_; }
    // Relays, rollers and dimmers: their state registers can be written.
    bool Writable() const { return type_ <= 3; }

    // ---- what the panel shows
    QString DeviceText;
    QString IdText;
    QString CommAddrText; // the data address, "-" without one
    QString CommEdit;
    TGwEditColour CommColour = TGwEditColour::Window;
    // The state edits (relay 1; roller and dimmer one per channel; button and percent 1; contact
    // 2; analog value 1, a 32-bit value) with their address labels.
    std::array<QString, kEdits> AddrText;
    std::array<QString, kEdits> Edits;
    std::array<TGwEditColour, kEdits> Colours{};
    std::array<bool, kEdits> EditVisible{};
    std::array<bool, kEdits> WriteEnabled{};
    bool ReadEnabled = false;
    bool ControlsEnabled = false;
    // Contact "On"/"Off", percent "a/b %", analog value by its kind.
    QString ValueText;
    // Relay: the eight boxes (captions and ticks, bit k - 1 of the state word).
    std::array<QString, 8> BoxCaptions;
    uint8_t Boxes = 0;
    // Roller: position and inclination of channel 1 (0..200); dimmer: the channels' levels.
    std::array<int32_t, kEdits> Bars{};
    // Dimmer: the groups' captions, the device's channel names.
    std::array<QString, kEdits> GroupTitles;
    // Received data: address, word in hex, word in decimal ("?" after it unless just read).
    std::vector<std::array<QString, 3>> DataRows;

    // ---- the user's actions
    // Shows a grid row (numbered from 1); 0 or a row without a slot shows the empty panel.
    void ShowRow(int32_t row);
    int32_t Row() const { return row_; }
    // A state edit typed (k from 0): yellow, and its write is offered.
    void EditChanged(int k, const QString &text);
    // Relay box k (0..7) ticked or cleared: the state edit follows.
    void SetRelayBox(int k, bool on);
    // Roller bars (0..200): the channel-1 edit and the labels follow.
    void SetRollBars(int32_t position, int32_t inclination);
    // Dimmer bar of channel k (0..200): its edit follows.
    void SetDimmLevel(int k, int32_t level);
    // The slot's data block into the image.
    bool StartRead();
    // Relay (k 0) and roller channel k: that word, then the block read again. Dimmer: every
    // changed channel, each as one register, then one read of the block.
    bool StartWrite(int k);

    // ---- helpers the views share
    // The label of a half-percent value of a bar: value div 2 and " %".
    static QString BarText(int32_t value) { return QString::number(value / 2) + QStringLiteral(" %"); }

signals:
    // Told after every change of what the panel shows.
    void changed();

private:
    void Empty();
    void FromImage(bool justRead);
    void ReadDone(int32_t result);
    int32_t ChannelCount() const;
    TGwEditColour Neutral() const { return Writable() ? TGwEditColour::Window : TGwEditColour::Silver; }
    bool SlotNamesRow() const;
    QString RDataIdLabel() const;

    TPCBSetupModel &model_;
    int32_t type_;
    int32_t row_ = 0;
    int32_t index_ = 0; // the slot's data address, 0 none
    int32_t cfg_ = 0;
    bool valid_ = false;
    bool justRead_ = false;
    QString shownId_;
};
