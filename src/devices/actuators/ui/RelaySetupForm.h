// The relay module setup window: names of the device and its outputs, the outputs' current
// states (switched and read at once), power-loss and watchdog settings per output, the manual
// options, search visibility and retransmission. Its state and rules are TRelaySetupModel's; the
// window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/RelaySetupModel.h"

#include <QTime>
#include <memory>

namespace Ui {
class TRelaySetupForm;
}
class QCheckBox;
namespace pugi {
class xml_document;
}

class TRelaySetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TRelaySetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TRelaySetupForm() override;

    TRelaySetupModel &Model() { return *model_; }

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    void SetTexts();
    void ConnectControls();
    // The per-output box of a row ("CurReleBox", "PwrOnRele", "WdtReleBox"), output 0-7.
    QCheckBox *Box(const char *row, int32_t i) const;
    // StateBoxClick: a state read of every output, polled until it is in.
    void ReadStates();

    std::unique_ptr<Ui::TRelaySetupForm> ui_;
    std::unique_ptr<TRelaySetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    QTime readAt_; // when the last read asked for came in
};
