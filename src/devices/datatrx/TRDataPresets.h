// Preset files of the data transceiver: the object configurations, variables and messages of one
// installation saved as a named XML file in the preset folder, so that another device can be
// programmed with the same serial protocol. The preset window lists the files, previews a file's
// parts as a check list and applies the checked ones to the configuration being edited.
//
// File: root K5TRDATA, one WizardData (attribute Name) holding CONFIG (the DATA object's
// configuration), CONFIGTX2-4 (the DATA-Tx objects'), VARn, TXMSGn and RXMSGn (records by their
// index when saved: text the record's note, Cfg its header bytes, Data its data). Byte strings
// are hex pairs; "%" macros in them are kept as their characters.
//
// Applied records take the next free index of their type, which need not be the one they had in
// the file; so the references among the parts of one file (variables named by message macros
// and by a channel's transmit source, transmit messages named by a receive message's reply
// filter, a transmit source, or a MSGID variable's values and enumeration) are renumbered to the
// indexes the records got. Preset files come
// from anywhere: every byte string is bounded to what a record holds.
#pragma once

#include "devices/datatrx/TRDataRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TZRF8CfgRecList;

// The four configuration slots of the setup window: byte 0 the number of configuration bytes,
// then the bytes (slot 0 the DATA object, 1-3 the DATA-Tx objects).
using TTrDataPresetRows = std::array<std::array<uint8_t, 31>, 4>;

// Part values of the preview's check list.
namespace TrDataPresetPart {
constexpr int32_t Config = 1; // 2-4: CONFIGTX2-4
constexpr int32_t TxMsg = 1000;
constexpr int32_t RxMsg = 2000;
constexpr int32_t Var = 3000;
constexpr int32_t MaxIndex = 100; // records beyond this index are neither offered nor cleared
} // namespace TrDataPresetPart

// The preset folder: "BEXK5TRDATA" in the data folder.
QString TrDataPresetFolder();

// The preset document of the configuration, indented, UTF-8.
QByteArray TrDataPresetXml(const QString &name, const TTrDataPresetRows &rows, int32_t objDataCount,
                           const TZRF8CfgRecList &records, const TTrDataLimits &limits);
// Writes it to the file whole or not at all; false (with the reason) when it could not.
bool TrDataSavePreset(const QString &file, const QString &name, const TTrDataPresetRows &rows, int32_t objDataCount,
                      const TZRF8CfgRecList &records, const TTrDataLimits &limits, QString *error = nullptr);

class TTrDataPresetFile {
public:
    // False with the parser's message when the file cannot be read or is not well-formed XML.
    bool Load(const QString &path, QString *error = nullptr);
    bool LoadText(const QByteArray &xml, QString *error = nullptr);
    bool HasWizardData() const { return bool(wizard_); }
    // The preset's name (empty when the attribute is missing).
    QString Name() const;
    // The element of that name under WizardData (K5TRDATA may stand anywhere in the document).
    pugi::xml_node Element(const QString &name) const;
    // An attribute's bytes: hex pairs, "%" macros copied as their characters, other characters
    // skipped, at most TrDataMaxRecordData bytes. present tells whether the attribute exists.
    static QByteArray Bytes(const pugi::xml_node &element, const char *attribute, bool *present = nullptr);
    static QString Text(const pugi::xml_node &element);

    struct TPart {
        int32_t Value = 0;
        QString Text;
    };
    // The parts the device can take, in the order they are applied.
    std::vector<TPart> Parts(const pugi::xml_document *lng, const TTrDataLimits &limits, int32_t objDataCount) const;

private:
    std::unique_ptr<pugi::xml_document> doc_;
    pugi::xml_node wizard_;
};

// The listed files of a folder: "name (file)" and the file's path; files without WizardData are
// left out, files that cannot be read are reported in errors and left out.
struct TTrDataPresetEntry {
    QString Text;
    QString Path;
};
std::vector<TTrDataPresetEntry> TrDataListPresets(const QString &folder, QStringList *errors = nullptr);

// What applying did: the new index of each file index taken over.
struct TTrDataPresetApplied {
    std::map<int32_t, int32_t> Vars, TxMsgs, RxMsgs;
    bool Rows = false;
};
// Applies the checked parts (values of Parts) to the rows and the record chain: with clear the
// transmit, receive and variable records 1-100 go first; configurations overwrite the slot's
// bytes without changing its length; records are appended within the limits (a full type takes
// nothing), enabled, at the next free index, and references among the applied parts follow.
TTrDataPresetApplied TrDataApplyPresetParts(const TTrDataPresetFile &file, const std::vector<int32_t> &checked,
                                            bool clear, TTrDataPresetRows &rows, TZRF8CfgRecList &records,
                                            const TTrDataLimits &limits);
// A frame with the variable index of every macro found in vars changed to its new index.
QByteArray TrDataRenumberMakros(const QByteArray &frame, const std::map<int32_t, int32_t> &vars);

// The preset window's state without a window: the files of the folder, the previewed file with
// its parts and their check marks, the clear box, and copies of the slots that applying changes
// (the setup window takes them back after OK); the record chain is the setup window's own.
class TTrDataWizardModel {
public:
    TTrDataWizardModel(TZRF8CfgRecList &records, const TTrDataPresetRows &rows, int32_t objDataCount,
                       const TTrDataLimits &limits, const pugi::xml_document *lng,
                       const QString &folder = TrDataPresetFolder());

    TTrDataPresetRows Rows;
    bool Clear = false;
    std::vector<TTrDataPresetFile::TPart> Parts;
    std::vector<bool> Checked;

    const QString &Folder() const { return folder_; }
    const pugi::xml_document *Lng() const { return lng_; }
    const std::vector<TTrDataPresetEntry> &Entries() const { return entries_; }
    // Lists the folder again; the messages of files that could not be read.
    QStringList List();
    // Previews entry i; false with the reason when its file cannot be read.
    bool Select(int32_t i, QString *error = nullptr);
    int32_t Selected() const { return selected_; }
    // The selected file has a preset to apply (the parts and OK are shown).
    bool Previewed() const { return previewed_; }
    void CheckAll(bool on);
    // OK: applies the checked parts of the selected file; false (nothing changed) when none is
    // selected or its file is gone.
    bool Apply();
    const TTrDataPresetApplied &Applied() const { return applied_; }
    // Saves the configuration as a preset; the folder is listed again.
    bool Save(const QString &file, const QString &name, QString *error = nullptr);

private:
    TZRF8CfgRecList &records_;
    int32_t objDataCount_ = 0;
    TTrDataLimits limits_;
    const pugi::xml_document *lng_ = nullptr;
    QString folder_;
    std::vector<TTrDataPresetEntry> entries_;
    int32_t selected_ = -1;
    bool previewed_ = false;
    TTrDataPresetApplied applied_;
};
