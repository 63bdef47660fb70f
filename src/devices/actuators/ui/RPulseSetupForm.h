// The pulse relay's setup window: names, each channel's pulse width and delay, manual options,
// search visibility, retransmission, the channels' current states with a test pulse each, and
// the device's diagnostic values for the developer. Its state and rules are TRPulseSetupModel's;
// the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/RPulseSetupModel.h"

#include <memory>

namespace Ui {
class TRPulseSetupForm;
}
class QLineEdit;
class QTimer;
namespace pugi {
class xml_document;
}

class TRPulseSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TRPulseSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TRPulseSetupForm() override;

    TRPulseSetupModel &Model() { return *model_; }
    QTimer *ProcessTimer() const { return processTimer_; }
    // ProcessTimerTimer: the four edits read (one that cannot be read keeps its value) and shown
    // again; false when one could not be read.
    bool ProcessTimerTimer();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    void SetTexts();
    void ConnectControls();
    void ShowTimes();
    QLineEdit *Edit(int32_t ch, const char *what) const;

    std::unique_ptr<Ui::TRPulseSetupForm> ui_;
    std::unique_ptr<TRPulseSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    QTimer *processTimer_ = nullptr;
    bool showingTimes_ = false;
};
