// The roller drive's setup window: device and channel names, each channel's run times, stepping,
// reverse mode and power-on behaviour under channel tabs, manual options, search visibility,
// retransmission, and (online) the shown channel's movement with its reported position and tilt.
// Its state and rules are TRollSetupModel's; the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/RollSetupModel.h"

#include <initializer_list>
#include <memory>

namespace Ui {
class TRollSetupForm;
}
class QLineEdit;
class QTimer;
class QToolButton;
namespace pugi {
class xml_document;
}

class TRollSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TRollSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TRollSetupForm() override;

    TRollSetupModel &Model() { return *model_; }
    // The typed configuration value (ProcessTimer) and the typed run time, position or tilt
    // (ActProcessTimer) taken over at once when pending.
    void TakePending();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    // The edit of the pending tag taken over (its pause ended or it was left).
    void TakeCfg();
    void TakeAct();
    void SetTexts();
    void ConnectControls();
    // A typed value's edit with its spin buttons.
    struct TTypedEdit {
        int32_t tag;
        QToolButton *up, *down;
    };
    // Typing restarts timer for the edit (pendingTag), leaving the edit takes it over, a spin
    // button takes what is pending and steps the value.
    void ConnectTypedEdits(std::initializer_list<TTypedEdit> edits, QTimer *timer, int32_t &pendingTag,
                           QLineEdit *(TRollSetupForm::*editOf)(int32_t) const,
                           void (TRollSetupModel::*step)(int32_t, bool));
    void ConnectMoves();
    QLineEdit *CfgEdit(int32_t tag) const;
    QLineEdit *ActEdit(int32_t tag) const;

    std::unique_ptr<Ui::TRollSetupForm> ui_;
    std::unique_ptr<TRollSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    QTimer *processTimer_ = nullptr;
    QTimer *actProcessTimer_ = nullptr;
    int32_t processTag_ = 0;
    int32_t actProcessTag_ = 0;
};
