// The analog input's calibration window for one channel: the command-session state, the test
// points (reference measurements) with the panel that takes a new one, and the coefficients of
// the device and the new ones with their change; it reads, writes and presets them. A 100 ms
// timer steps TAnalogCalibMachine, which drives the device through the channel's object; OK keeps
// the test points in the project. Closing stops the device's measurement without waiting.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/sensors/AnalogCalibMachine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TTAnalogCalibForm;
}
class QTableWidget;
class QTimer;
class TZRF8Element;
class TZRF8Object;

class TTAnalogCalibForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTAnalogCalibForm(TZRF8Element *Prvek, int32_t channel, const QString &chName, QWidget *parent = nullptr);
    ~TTAnalogCalibForm() override;

    TAnalogCalibMachine &Machine() { return machine_; }
    QTimer *AutomatTimer() const { return timer_; }
    TZRF8Object *CalObject() const { return calObject_; }
    void AutomatTimerTimer();
    // Developer mode: the raw words, the measurement controls and the repeated read of the raw words.
    void AdvanceClick();
    // "HEX EDIT CAL DATA": the measuring memory in the memory editor; OK takes its coefficients.
    void MemEditCalData();
    // "Test set": a demonstration set of reference measurements.
    void AddDemoPoints();
    // "Export CSV": the test points with their raw words, values and candidates as tab-separated
    // text, put on the clipboard and shown in a grid over the window until left or double-clicked.
    QString ExportCsv();
    QTableWidget *CsvGrid() const { return csvGrid_; }
    // Developer functions: a double click on the button panel shows the machine's state in a
    // label and widens the window; one on the test points group toggles its width between the
    // coefficients' and the window's.
    void ShowDebugLabel();
    void ToggleTestPointsWidth();
    QString DebugText() const;

protected:
    void updateWidgets() override;
    QString OkBlocker() const override;
    QString WriteSettings(const TWriteProgress &progress) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void ConnectControls();
    void SetUpGrids();
    void BuildCsvGrid();
    void RefreshCalibView();
    // The coefficients: the device's, the change, the new ones.
    void ShowCoefficients();
    // The test points: reference, value with the device's and the new coefficients.
    void ShowTestPoints();
    void FitTestPointColumns();
    void ResetLostSession();

    std::unique_ptr<Ui::TTAnalogCalibForm> ui_;
    TZRF8Element *prvek_ = nullptr;
    TZRF8Object *calObject_ = nullptr;
    TAnalogCalibMachine machine_;
    QTimer *timer_ = nullptr;
    QTableWidget *csvGrid_ = nullptr;
    QString testPointsShown_; // the texts the test points' columns were last fitted to
};

// Opens the calibration window of a channel modally; its modal result.
int32_t OpenAnalogCalibration(TZRF8Element &element, QWidget *owner, int32_t channel, const QString &chName);

// The memory editor belongs to a higher layer; the start-up installs how to open it (an empty
// function removes it). It edits bytes whose first has address baseAddr; true on OK, with the
// edited bytes back in bytes.
using THexEditOpener = std::function<bool(QWidget *parent, std::vector<uint8_t> &bytes, int32_t baseAddr)>;
void SetCalibHexEditOpener(THexEditOpener opener);
bool HasCalibHexEditOpener();
