// The light-correction table generator: a small modal tool window in which the user chooses the
// formula and enters the correction at 100 % output, typed or computed from a reference
// measurement and the device's own reading ("f()"). A view over TTrVz2CorrGen; the correction
// table group fills its inputs, shows it and generates the table from its results on OK.
#pragma once

#include "devices/lightreg/TrVz2CorrTable.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TTrVz2CorrGenForm;
}
class QButtonGroup;
class QWidget;

class TTrVz2CorrGenForm : public QDialog {
    Q_OBJECT
public:
    explicit TTrVz2CorrGenForm(QWidget *parent = nullptr);
    ~TTrVz2CorrGenForm() override;

    TTrVz2CorrGen &Model() { return model_; }
    // Inputs (before the showing) and results (after OK).
    QString &InitValue100() { return model_.InitValue100; }
    QString &ActMeasure() { return model_.ActMeasure; }
    int32_t GenType() const { return model_.GenType; }
    QString NewValue() const { return model_.NewValue; }

    // Shown modally: 1 on OK, 2 otherwise.
    int32_t ShowModal();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetTexts();
    void Connect();
    void FormShow();
    void GenTypeGroupClick();
    void GenCalcButtonClick();
    void Update();

    std::unique_ptr<Ui::TTrVz2CorrGenForm> ui_;
    TTrVz2CorrGen model_;
    QButtonGroup *genTypes_ = nullptr;
    bool updating_ = false;
};
