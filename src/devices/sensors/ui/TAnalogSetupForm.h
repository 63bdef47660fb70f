// The analog input's setup window: name, manual operation, search and retransmission above; one
// tab per present channel (and an overview of both channels' states) with the channel's input
// type and preset, transformation (A x value + B or a conversion table), correction, unit,
// transmit mode, period and hysteresis, compare output and percentage. Its state and rules are
// TAnalogSetupModel's; the conversion tables are edited in TTAnalogTabelForm.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/sensors/AnalogSetupModel.h"

#include <functional>
#include <memory>

namespace Ui {
class TTAnalogSetupForm;
}
class QComboBox;
class QDialog;
class QLineEdit;
class QTimer;

class TTAnalogSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTAnalogSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TTAnalogSetupForm() override;

    TAnalogSetupModel &Model() { return model_; }
    // The channel on the selected tab; -1 on the overview.
    int32_t Channel() const;
    void SelectChannel(int32_t c);
    QTimer *ProcessTimer() const { return processTimer_; }
    QTimer *StateGrafikaTimer() const { return stateTimer_; }
    // How the table editor is shown: exec() unless a test works it.
    std::function<int(QDialog &)> RunDialog;
    // The yes/no question before a preset is applied; tests answer it.
    std::function<bool(const QString &)> AskPreset;
    // Opens the calibration window of a channel (tests replace it).
    std::function<int32_t(TZRF8Element &, int32_t channel, const QString &name)> OpenCalibration;
    // Shows a preset line of the debug label for copying (an input box unless a test takes it).
    std::function<void(const QString &)> ShowDebugLine;
    void StateGrafikaTimerTimer();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void FillCombos();
    void BuildTabs();
    void ConnectControls();
    void ShowTxModeHelp();
    void ReadAllStates();
    // A typed value: coloured while typed, stored when the timer fires or the edit is left.
    void ValueTyped(QLineEdit *edit);
    // The caption of a value edit, for the hint line's note.
    QString StoredFieldName(const QLineEdit *edit) const;
    void StoreValue(QLineEdit *edit);
    void StoreTyped();
    void ShowFloat(QLineEdit *edit, float value);
    void InputTypeChosen();
    void OpenTable();
    QString T(const char *path) const;

    std::unique_ptr<Ui::TTAnalogSetupForm> ui_;
    TAnalogSetupModel model_;
    QTimer *processTimer_ = nullptr;
    QTimer *stateTimer_ = nullptr;
    QLineEdit *changeEditPointer_ = nullptr;
    bool filling_ = false;
};
