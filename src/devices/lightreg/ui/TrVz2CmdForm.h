// The regulator command composer: quick buttons for the regulator's mode, PIR coupling and output
// offset, and a composed command (mode, automatic timers, a new wanted value from a list or
// slider). A view over TTrVz2CmdModel; OK (a quick button, a dimming level or Apply) leaves the
// command in the model for the caller to send. The caller keeps one window per device, so the
// choices made last stay for the next showing.
#pragma once

#include "devices/lightreg/TrVz2Cmd.h"

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

namespace Ui {
class TTRVZ2CmdForm;
}

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

class TTRVZ2CmdForm : public QDialog {
    Q_OBJECT
public:
    explicit TTRVZ2CmdForm(QWidget *parent = nullptr);
    ~TTRVZ2CmdForm() override;

    TTrVz2CmdModel &Model() { return model_; }
    // Prepares a showing for the model's regulator (Kanal set by the caller).
    void Prepare();
    // Shown modally: 1 when a command was chosen (Model().ControlCmd holds it), else 2.
    int32_t ShowModal();

private:
    void SetTexts();
    void BindQuickButtons();
    void Connect();
    void Update();
    void Chosen();

    std::unique_ptr<Ui::TTRVZ2CmdForm> ui_;
    TTrVz2CmdModel model_;
    std::vector<QAbstractButton *> quick_;
    QButtonGroup *modes_ = nullptr;
    std::array<QComboBox *, 3> timeCombo_{};
    std::array<QLabel *, 3> timeLabel_{};
    std::array<QPushButton *, 3> timeButton_{};
    bool updating_ = false;
};
