// The tree layout dialog: which grouping levels a device tree shows (device group and places,
// device and channel types, the device) and the place mode.
#pragma once

#include <QDialog>
#include <memory>

class TZRF8TreeSetup;
namespace Ui {
class TTreeViewsetupForm;
}

class TTreeViewsetupForm : public QDialog {
    Q_OBJECT
public:
    TTreeViewsetupForm(TZRF8TreeSetup &setup, QWidget *parent = nullptr);
    ~TTreeViewsetupForm() override;

    TZRF8TreeSetup *ASetup = nullptr;

private:
    void FormShow();
    void UpdateControls();
    void OKButtonClick();
    std::unique_ptr<Ui::TTreeViewsetupForm> ui_;
};
