// The application-controller configuration window: the controller's power-on behaviour and, in
// developer mode, an advanced view of its DALI identity and dimming channels, a write button
// while online, and the button to the DALI lamp window. It edits the controller object in place;
// Cancel puts back what changed since the last shadow copy.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/dali/ui/DaliCfgForm.h"

#include <functional>
#include <memory>

namespace Ui {
class TDALIACConfigForm;
}
class QCheckBox;
class TDaliACSetup;
class TZRF8Element;

class TDALIACConfigForm : public TDeviceDialog {
    Q_OBJECT
public:
    TDALIACConfigForm(TZRF8Element *element, bool online, TDaliCfgLink link, QWidget *parent = nullptr);
    ~TDALIACConfigForm() override;

    TDaliACSetup &Setup() { return *setup_; }
    // How the window runs the lamp window it opens (tests fill it through its widgets).
    std::function<int(QDialog &)> RunDialog;

    void DaliACCfgUpdate();

protected:
    void updateWidgets() override { DaliACCfgUpdate(); }
    QString WriteSettings(const TWriteProgress &progress) override;
    // Follows the configuration write the window started.
    bool PollStates() override;
    void done(int r) override;

private:
    void advancedClick(QWidget *sender);
    void advanceBitBtnClick();
    void dalICfgBtnClick();
    void fitHeight();

    std::unique_ptr<Ui::TDALIACConfigForm> ui_;
    std::unique_ptr<TDaliACSetup> setup_;
    TZRF8Element *element_;
    TDaliCfgLink link_;
    QCheckBox *devGroupBox_[8] = {};
    QCheckBox *ddActiveBox_[8] = {};
    bool filling_ = false;
};

// Shows the window modally over owner for the element; its modal result (1 OK, 2 cancel).
int32_t ShowDaliACConfigForm(TZRF8Element *element, bool online, const TDaliCfgLink &link, QWidget *owner);
