// What the IP gateway hands to the integrator of a PLC or SCADA system: the register-map list
// (one line per Modbus register with its address, access, data type, a generated name and the
// project device it carries) and, for the gateway's PLC mode, an XML description of its own
// objects, the devices it drives and the transmit-only devices it listens to. Both are made from
// the window's register image, grids and the project; nothing reads them back.
#pragma once

#include "devices/gateways/ip/GwGrids.h"
#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwRegMap.h"
#include "devices/gateways/ip/GwRows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Elements;

// Register groups of the list (TMBExportConfig::Sections).
namespace MBExportSection {
constexpr uint32_t App = 0x02;        // the application registers
constexpr uint32_t ObjConfig = 0x04;  // object configuration registers
constexpr uint32_t ObjState = 0x08;   // object state registers
constexpr uint32_t AllObjects = 0x10; // unconfigured objects too
} // namespace MBExportSection

inline constexpr int32_t MBExportColumnsMax = 20;
inline constexpr int32_t MBExportColumnKinds = 13;

// What the list holds: format, the text after every cell ("\t" stands for a TAB), register
// groups, gateway object types (bit n: type n) and the columns' kinds in order (1..13; the first
// kind <= 0 ends the list).
struct TMBExportConfig {
    QString FileFormat;
    QString Delimiter;
    uint32_t Sections = 0;
    uint32_t OBJTypes = 0;
    std::array<int32_t, MBExportColumnsMax> ColType{};
    bool operator==(const TMBExportConfig &) const = default;
};

// The settings as the key text the project keeps (FF, DL, SC, OT, CT, in that order) and back;
// a missing key leaves its field cleared.
QString ExportConfigToText(const TMBExportConfig &cfg);
TMBExportConfig ExportConfigFromText(const QString &text);
// The built-in presets 1..3 as key texts and their captions.
const std::array<QString, 3> &MBExportPresetTexts();
const std::array<QString, 3> &MBExportPresetCaptions();
// The preset a stored settings text restores: the last preset whose text equals it, else 0 (the
// user's own); without a stored text preset 1.
int32_t MBExportPresetOfStoredText(const QString &stored);
// The columns listed: the kinds up to the first one <= 0.
std::vector<int32_t> MBExportColumns(const TMBExportConfig &cfg);
// The header of a column kind (language text, "???" when missing).
QString MBExportColumnCaption(int32_t kind);

// What the list is made from.
struct TMBExportSource {
    const TK5TRIPCfgRegMap *Map = nullptr;
    const TGwRegImage *Image = nullptr;
    const TGwObjectGrids *Grids = nullptr;
    TZRF8Element *Gateway = nullptr;
    int32_t AppVersion = -1; // the application version last read, for a zero register 92
    QString IPText;
    // The keyboard sub-channel grid: description in cell 3, data register in cell 4.
    std::vector<std::array<QString, 5>> KbdRows;
    // The gateway object rows (virtual percent and transmitted data keep their descriptions there).
    const TTRIPElement *Rows = nullptr;
};

struct TMBExportResult {
    std::vector<QStringList> Grid; // row 0 the headers; at least one more (maybe empty) row
    QString Text;                  // one line per grid row, every cell followed by the delimiter
    // The groups of the virtual percent channels and of the transmitted data were listed: their
    // pages show the rows again, as the list described them.
    bool WroteEPerc = false;
    bool WroteTData = false;
};

// The delimiter as written: every backslash-"t" a TAB.
QString MBExportDelimiter(const QString &typed);
// A cell as written: quoted (quotes doubled) when it holds the delimiter, a quote or a line break,
// and with a leading apostrophe when it starts with = + - @, so that names from a project can
// neither shift columns nor run as formulas in a spreadsheet.
QString MBExportCsvCell(const QString &cell, const QString &delimiter);
TMBExportResult GenerateMBExport(const TMBExportConfig &cfg, const TMBExportSource &src);

// The PLC mode's XML description, built through pugixml so that any name stays well-formed, with
// the windows-1250 declaration the PLC's studio expects. Its text (LF line ends) and the bytes
// of the file (windows-1250, CR LF line ends, no byte-order mark).
QString BuildPlcExportXml(TZRF8Element &gateway, const TZRF8Elements &elements);
QByteArray PlcExportFileBytes(const QString &xmlText);
// The CSV file's bytes: the text in the ANSI code page setting, CR LF line ends, no byte-order mark.
QByteArray MBExportFileBytes(const QString &text);
