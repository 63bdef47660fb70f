// The contact module's input configuration dialog: every choice (mode, input kind, normally
// closed, events, transmission, acknowledgement, repetition) is a button that carries the
// complete configuration it makes; a click takes it. Apply writes the configuration into the
// setup model's shadow (a pair configuration also turns the even input into its source), apply
// to all copies it to every further input. Its state is TContactInputModel's.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/TRnVEKSetupModel.h"

#include <memory>

namespace Ui {
class TObjContactCfgForm;
}
class QToolButton;
class TShape;

class TObjContactCfgForm : public TDeviceDialog {
    Q_OBJECT
public:
    TObjContactCfgForm(TZRF8ElementSetupTRnVE &setup, int32_t index, QWidget *parent = nullptr);
    ~TObjContactCfgForm() override;

    TContactInputModel &Model() { return model_; }
    // A choice button as a click runs it.
    void CfgBtnClick(QToolButton *button);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;

private:
    void Refresh(int32_t focusRequest);
    void PlaceFrames();

    std::unique_ptr<Ui::TObjContactCfgForm> ui_;
    TZRF8ElementSetupTRnVE &setup_;
    TContactInputModel model_;
    bool updateNow_ = false;
    bool applyAll_ = false;
    int32_t focusRequest_ = 0;
    TShape *txTypeShape_ = nullptr, *icsTypeShape_ = nullptr, *eventShape_ = nullptr, *sTypeShape_ = nullptr;
};
