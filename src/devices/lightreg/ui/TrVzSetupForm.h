// The setup window of the first-generation light sensors: the device's name, manual options and
// search visibility above its pages; the state page, the PIR, light and regulator pages and the
// developer panel, which widens the window, are widgets of their own over the window's models
// (TTrVzSetupModel and TTrVzStateModel), each placed in its sheet. The window joins them: it
// shows every page after a change, runs the state poll, takes what waits typed before OK, and
// keeps the buttons and the developer's template list. Keep the frame's layout in
// TrVzSetupForm.ui.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/lightreg/TrVzSetupModel.h"
#include "devices/lightreg/TrVzStateModel.h"

#include <memory>

namespace Ui {
class TTRVZSetupForm;
}
class QTimer;
class TTrVzDevPanel;
class TTrVzLightPage;
class TTrVzPirPage;
class TTrVzRegliPage;
class TTrVzStatePage;

class TTRVZSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTRVZSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent = nullptr);
    ~TTRVZSetupForm() override;

    TTrVzSetupModel &Model() { return *model_; }
    TTrVzStateModel &State() { return *state_; }
    QTimer *PirChangeTimer() const;
    QTimer *RegliChangeTimer() const;
    QTimer *ControlChangeTimer() const;
    // The typed values taken now, as the pause timers do.
    void PirChangeTimerTimer();
    void RegliChangeTimerTimer();
    void ControlChangeTimerTimer();
    // One state timer tick at the given clock time (the poll uses the program's clock).
    void StateTick(int64_t nowMs);
    bool Wide() const { return wide_; }

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    // Makes a page over the models in its sheet; its edits refresh the window.
    template <typename P, typename... Models>
    P *Host(QWidget *sheet, Models &...models);
    void SetTexts();
    void ConnectControls();
    void FillTemplates();
    void TemplateActivated(int index);
    void ShowPirPage();
    void ShowDeviceState();
    // The PIR page's choice with the developer panel's sensor enables.
    void PirBoxClick();
    void AdvanceClick();
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTRVZSetupForm> ui_;
    TZRF8Element *prvek_;
    std::unique_ptr<TTrVzSetupModel> model_;
    std::unique_ptr<TTrVzStateModel> state_;
    int loading_ = 0; // the pages are being loaded: control signals are not edits
    bool wide_ = false;
    int32_t family_ = 0; // the device's family: the template list's entries

    TTrVzStatePage *statePage_ = nullptr;
    TTrVzPirPage *pirPage_ = nullptr;
    TTrVzLightPage *lightPage_ = nullptr;
    TTrVzRegliPage *regliPage_ = nullptr;
    TTrVzDevPanel *devPanel_ = nullptr;
};
