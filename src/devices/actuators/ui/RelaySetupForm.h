// The relay module setup window: names of the device and its outputs, the outputs' current
// states (switched and read at once), power-loss and watchdog settings per output, the manual
// options, search visibility and retransmission. Its state and rules are TRelaySetupModel's.
#pragma once

#include "devices/actuators/RelaySetupModel.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TRelaySetupForm;
}
class QTimer;

class TRelaySetupForm : public QDialog {
    Q_OBJECT
public:
    TRelaySetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TRelaySetupForm() override;

    TRelaySetupModel &Model() { return *model_; }
    QTimer *ObjReadTimer() const { return readTimer_; }
    // OK: what changed goes into the element.
    void OKButtonClick();
    // The poll step of ObjReadTimer (100 ms).
    void ObjReadTimerTimer();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

private:
    void ShowRetr();
    void UpdateWdtControls();
    void StateBoxClick();

    std::unique_ptr<Ui::TRelaySetupForm> ui_;
    std::unique_ptr<TRelaySetupModel> model_;
    QTimer *readTimer_ = nullptr;
    bool StateInit = false;
    bool loading_ = true;
};
