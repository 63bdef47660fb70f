// The developer panel of the first-generation light sensor's setup window, shown beside the pages
// by the Advance button: the motion sensors' enables (part of the PIR page's choice), the motion
// sensor's raw state bits, the raw state lines and the last command, the command codes the
// regulator's control command is sent with, Read, and the configuration-memory viewer (opened by
// the window's state tick once the memory is read again).
#pragma once

#include "devices/lightreg/TrVzSetupModel.h"
#include "devices/lightreg/TrVzStateModel.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TTrVzDevPanel;
}

class TTrVzDevPanel : public QWidget {
    Q_OBJECT
public:
    TTrVzDevPanel(TTrVzSetupModel &model, TTrVzStateModel &state, QWidget *parent = nullptr);
    ~TTrVzDevPanel() override;

    void ShowEnables(const std::array<bool, 3> &enables);
    // Adds the enables to the PIR page's choice.
    void FillEnables(TTrVzSetupModel::TPirBoxes &b) const;
    void ShowStates(const TTrVzStateModel::TPirState &ps, const TTrVzStateModel::TRegliState &rs, bool buttons);

signals:
    // An enable was clicked: the PIR page's choice is stored with it.
    void EnablesClicked();
    // Read changed what the window shows.
    void Edited();

private:
    std::unique_ptr<Ui::TTrVzDevPanel> ui_;
    TTrVzSetupModel &m_;
    TTrVzStateModel &state_;
};
