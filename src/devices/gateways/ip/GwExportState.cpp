// The exports of the gateway window. The register list: its settings (kept in the project under
// key -20 once the page has been shown), the preset they came from and the last generated list.
// The PLC description of the PLC mode.
#include "devices/gateways/ip/PCBSetupModel.h"

#include "model/Element.h"
#include "model/SubChannel.h"

namespace {
constexpr int32_t kKeyExport = -20;
} // namespace

void TPCBSetupModel::PrepareExport()
{
    QString stored;
    if (Prvek.CfgPlus && Prvek.CfgPlus->CodeExists(kKeyExport))
        stored = Prvek.CfgPlus->GetText(kKeyExport);
    if (!stored.isEmpty())
        MBExportConfig = ExportConfigFromText(stored);
    MBExportPreset = MBExportPresetOfStoredText(stored);
    SetExportPreset(MBExportPreset);
    MBExportPrepared = true;
    ClearExportOutput();
}

void TPCBSetupModel::SetExportPreset(int32_t preset)
{
    if (preset < 0 || preset > 3)
        return;
    MBExportPreset = preset;
    if (preset > 0)
        MBExportConfig = ExportConfigFromText(MBExportPresetTexts()[size_t(preset - 1)]);
    ClearExportOutput();
}

void TPCBSetupModel::SetExportConfig(const TMBExportConfig &cfg)
{
    MBExportConfig = cfg;
    MBExportPreset = 0;
    ClearExportOutput();
}

void TPCBSetupModel::ClearExportOutput()
{
    // Two empty rows of the widest column set: the page shows an empty list, not a stale one.
    MBExportOutput.Grid.assign(2, QStringList(qsizetype(MBExportColumnsMax)));
    MBExportOutput.Text.clear();
    MBExportSaveEnabled = false;
    ++MBExportVersion;
    Notify();
}

TMBExportSource TPCBSetupModel::ExportSource()
{
    TMBExportSource src;
    src.Map = &Map;
    src.Image = &ModbusTemp;
    src.Grids = &Grids;
    src.Gateway = &Prvek;
    src.AppVersion = ModbusAppVersion;
    src.IPText = IPAddressText;
    for (int32_t r = 1; r <= Kbd.RowCount(); ++r)
        src.KbdRows.push_back(Kbd.Row(r).Cells);
    src.Rows = Grids.OtherRows().First;
    return src;
}

void TPCBSetupModel::GenerateExport()
{
    // The list tells what the gateway is to hold: the grids as they stand now, not as last read.
    Grids.BuildRegImageFromGrids(Map, ModbusTemp, ModbusAppVariant, ModbusAppVersion, VisibilityIndex, UnitID());
    MBExportOutput = GenerateMBExport(MBExportConfig, ExportSource());
    if (MBExportOutput.WroteEPerc)
        ++EPercRowsVersion;
    if (MBExportOutput.WroteTData)
        ++TDataRowsVersion;
    MBExportSaveEnabled = true;
    ++MBExportVersion;
    Notify();
}

QString TPCBSetupModel::ExportFileName(const QString &ext) const
{
    return QStringLiteral("K5TRIP_") +
           QString::number(uint32_t(Prvek.ID) & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0') + QLatin1Char('.') +
           ext;
}

void TPCBSetupModel::CreatePlcExport()
{
    PlcExportText.clear();
    PlcExportSaveEnabled = false;
    Kbd.ApplyToChannel(KeyboardObject());
    SaveListenList();
    if (Elements) {
        PlcExportText = BuildPlcExportXml(Prvek, *Elements);
        PlcExportSaveEnabled = true;
    }
    Notify();
}
