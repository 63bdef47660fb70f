// What the single-board gateway's setup window edits, without the window: the channels picked from
// the project, their PIDs with items, logging and export options, the free items and the sitemap,
// the lists the window shows, and the two files written for the gateway's software
// ("kelvado.config" and the server's "default.items", UTF-8 with a byte-order mark, CR LF lines,
// each written whole or not at all).
//
// The model lives as long as the window: every opening starts from an empty channel list; only
// the gateway's name goes into the project.
#pragma once

#include "devices/gateways/OpenHABRecords.h"
#include "devices/gateways/RPIGateModel.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TZRF8Element;
class TZRF8Elements;

// One row of the listen list and of the add list: a device ("<name> All") or one of its channels.
struct TRPIGateListItem {
    QString Text;
    uint32_t Value = 0; // device: its ID; channel: device ID + (index shl 24) + 0x40000000
    bool Device = false;
};

// One row of the destination list: a device that takes destination telegrams from the gateway.
struct TRPIGateDestItem {
    QString Text;
    TZRF8Element *Prvek = nullptr;
};

// One of the six PID slots of a channel as the slot list shows it.
struct TRPIGateSlotRow {
    QString Text;
    TRPIGATEPID *PID = nullptr; // the PID of the slot, or none
};

class TRPiGateSetupModel {
public:
    static constexpr uint32_t kChannelKeyBit = 0x40000000;

    // The owner combo's values, in its order, and the change-mask combo's texts.
    static const std::vector<std::pair<QString, uint16_t>> &OwnerItems();
    static const QStringList &ChangeMaskItems();
    static const QStringList &ValueTypeItems();
    static const QStringList &RWItems();

    TRPiGateSetupModel(TZRF8Element &gateway, TZRF8Elements *project);

    TZRF8Element &Prvek() const { return prvek_; }
    // The window's caption: the device type, " ( ID: " + six hexadecimal digits + " )".
    QString Caption() const;

    // ---- The name, kept in the project on OK ----
    QString LabelText() const { return label_; }
    void SetLabelText(const QString &text);
    bool ChangeLabels() const { return changeLabels_; }
    // Stores a changed name (device label -1, and label 0, which the gateway refuses).
    void StoreName();

    // ---- Lists filled from the project ----
    void FillListenList();
    void FillDestList();
    // Channel items whose channel is not yet in the channel list, each device item once before them.
    void FillChannelAddCombo();
    const std::vector<TRPIGateListItem> &ListenItems() const { return listen_; }
    const std::vector<TRPIGateDestItem> &DestItems() const { return dest_; }
    const std::vector<TRPIGateListItem> &AddItems() const { return add_; }

    // ---- Channels ----
    // Adds from the add list as its button does, starting at row `selected`: a channel row adds that
    // channel; a device row adds its channels, and with allFollowing the devices after it too. The
    // keys whose channel the project no longer has; the add list is filled again.
    std::vector<uint32_t> AddFromAddList(int32_t selected, bool allFollowing);
    // Adds the channel of a key: a channel record with its PIDs made by template; nullptr (and
    // nothing changed) when the project has no such channel.
    TRPIGATEK5CH *AddChannel(uint32_t key);
    // "Kanal 0x" + 8 hexadecimal digits of the key + " nebyl v projektu nalezen!".
    static QString ChannelNotFoundText(uint32_t key);
    const TRPIGateChannelList &Channels() const { return channels_; }
    const TRPIGatePIDList &PIDs() const { return pids_; }
    TRPIGatePIDList &PIDs() { return pids_; }
    // One row per channel: the channel as the program names an object everywhere (the device ID
    // in 6 hexadecimal digits, "/" and the channel index), a blank, the name. The key's low 28
    // bits as one 7-digit number read as a wrong device ID.
    QStringList ChannelRows() const;
    std::vector<TRPIGateSlotRow> SlotRows(const TRPIGATEK5CH &ch) const;

    // ---- The PID editor ----
    // "0x000F a,b," for a change mask: the letters of the drivers whose field has a bit set.
    static QString ChangeMaskText(uint16_t mask);
    // The owner combo's row of a mask, -1 when no row has it.
    static int32_t OwnerIndex(uint16_t mask);
    static QString InvalidOwnerText(uint16_t mask);
    // A mask typed into a combo: the text up to its first blank, hexadecimal after "0x", else
    // decimal; 0 when not a number.
    static uint16_t ParseMaskText(const QString &text);
    // "PID" + number + " [" + value type + "]" + name.
    static QString PIDGroupCaption(const TRPIGATEPID &pid);

    struct TPIDSettings {
        int32_t ValueType = 0;
        QString RW;
        uint16_t OwnerMask = 0, ChangeMask = 0;
        QString PrefixName, PostFixName, MinValue, MaxValue, Step, Resolution, Scale;
    };
    void WritePID(TRPIGATEPID &pid, const TPIDSettings &s);
    void WriteLogAndExport(TRPIGATEPID &pid, bool log, const TZOXMLE &zoXml);
    // Why the export button writes nothing now, empty when it may: with no channel picked the
    // files would hold no channel, and they would replace what an earlier export wrote for the
    // gateway (every opening of the window starts without channels).
    QString ExportRefusal() const;
    // Gives the PID a new item with these settings; refused (the PID keeps its item) when a text
    // would break the items file.
    TOPENHABITEM::TCheck WriteOHItem(TRPIGATEPID &pid, const TOPENHABITEM &settings);
    // Why a text was refused, in the user's words (language texts).
    QString CheckText(TOPENHABITEM::TCheck check) const;

    // ---- Free items and the sitemap ----
    TOPENHABITEM::TCheck AddFreeItem(const QString &itemType, const QString &name);
    const std::vector<std::unique_ptr<TOPENHABITEM>> &FreeItems() const { return freeItems_; }
    QStringList FreeItemRows() const;
    TOpenHABSiteMap &SiteMap() { return siteMap_; }
    QStringList SiteMapRows() const;

    // ---- The gateway's files ----
    // The configuration lines and the items lines, as they are written.
    void BuildExport(QStringList &config, QStringList &items) const;
    static QString DefaultConfigFile();
    // Writes the configuration file (configFile, or "kelvado.config" in the data folder) and
    // "default.items" beside it; empty when done, else the file that failed and why. The
    // configuration file may already be written when the items file fails.
    QString ExportGatewayFiles(const QString &configFile = QString()) const;

private:
    TZRF8Element &prvek_;
    TZRF8Elements *project_;
    QString label_;
    bool changeLabels_ = false;
    std::vector<TRPIGateListItem> listen_;
    std::vector<TRPIGateDestItem> dest_;
    std::vector<TRPIGateListItem> add_;
    TRPIGatePIDList pids_;
    TRPIGateChannelList channels_;
    std::vector<std::unique_ptr<TOPENHABITEM>> freeItems_;
    TOpenHABSiteMap siteMap_;
};
