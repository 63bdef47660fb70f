// The contact module's input-analyser dialog: the four filter times of the analyser word, each
// with its value button, four presets and a track bar, and the factory preset. OK hands a changed
// word to the setup model. Its state is TContactAnalyserModel's.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/TRnVEKSetupModel.h"

#include <memory>

namespace Ui {
class TInpAnalyseCfgForm;
}

class TInpAnalyseCfgForm : public TDeviceDialog {
    Q_OBJECT
public:
    TInpAnalyseCfgForm(TZRF8ElementSetupTRnVE &setup, int32_t cfgIndex, QWidget *parent = nullptr);
    ~TInpAnalyseCfgForm() override;

    TContactAnalyserModel &Model() { return model_; }
    // The parameter a control of a panel edits (the panel's Tag: 1100 parameter 0, 1200
    // parameter 2, 2100 parameter 1, 2200 parameter 3); -1 for others.
    static int32_t ParamOfPanel(int32_t panelTag);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;

private:
    QWidget *Panel(int32_t tag) const;

    std::unique_ptr<Ui::TInpAnalyseCfgForm> ui_;
    TZRF8ElementSetupTRnVE &setup_;
    TContactAnalyserModel model_;
    bool grUpdateNow_ = false;
};
