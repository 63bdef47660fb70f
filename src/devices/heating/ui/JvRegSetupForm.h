// The floor-heating thermostat's setup window: the regulator's parameter groups (floor limit,
// hysteresis, offline time and temperature, behaviour on a failed floor sensor, load), keeping the
// relay state after a power failure, the device name, byte 27 and repeating; online the state list
// with the read, on and off buttons. Its state and rules are TJvRegSetupModel's; the window is a
// TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/heating/JvRegSetupModel.h"

#include <memory>

namespace Ui {
class TJvRegSetupForm;
}
namespace pugi {
class xml_document;
}
class QSlider;
class TRetrComboModel;

class TJvRegSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TJvRegSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TJvRegSetupForm() override;

    TJvRegSetupModel &Model() { return *model_; }
    Ui::TJvRegSetupForm *Form() const { return ui_.get(); }

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    // The state list follows the objects from the first read or command until the window closes.
    bool PollStates() override;

private:
    QString T(const char *path) const;
    void SetTexts();
    void ConnectControls();
    void ShowStates();
    QSlider *Bar(TJvRegBar bar) const;

    std::unique_ptr<Ui::TJvRegSetupForm> ui_;
    std::unique_ptr<TJvRegSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    TRetrComboModel *retrItems_ = nullptr;
};
