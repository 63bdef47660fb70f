// The state page of the first-generation light sensor's setup window: the motion sensor's and the
// light sensor's state, the wanted level, the regulator's mode, timers and outputs with the
// commands that allow or forbid motion control and the offset, the regulator's control command
// (mode, times, an own output level or light) with Go and Read, and the identification. A view
// over TTrVzStateModel; typed control values are taken after a pause (ControlChangeTimer), on
// leaving their edit, or before a command is sent.
#pragma once

#include "devices/lightreg/TrVzStateModel.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TTrVzStatePage;
}
class QTimer;
class TTrVzSetupModel;

class TTrVzStatePage : public QWidget {
    Q_OBJECT
public:
    TTrVzStatePage(TTrVzSetupModel &model, TTrVzStateModel &state, QWidget *parent = nullptr);
    ~TTrVzStatePage() override;

    QTimer *ChangeTimer() const { return timer_; }
    // The states as read; buttons: the commands may be sent.
    void ShowStates(const TTrVzStateModel::TPirState &ps, const TTrVzStateModel::TRegliState &rs, bool buttons);
    void ControlGroupUpdate();
    // The pause ended: the typed control values are taken.
    void ChangeTimerTimer();

signals:
    // An edit or a command changed what the window shows.
    void Edited();

private:
    void SetTexts();
    void Connect();
    void ControlBoxClick();
    void Send(TTrVzStateModel::TButton button);
    QString L(const char *path) const;

    std::unique_ptr<Ui::TTrVzStatePage> ui_;
    TTrVzSetupModel &m_;
    TTrVzStateModel &state_;
    QTimer *timer_ = nullptr;
    int loading_ = 0; // the controls are being loaded: their signals are not edits
};
