// The editor of one variable of the data transceiver: its type, its name, and for the numeric
// types the initial value, minimum and maximum with their preset buttons, or an enumeration of
// allowed values. A view over TTrDataVarSetupModel: typed values are taken after a pause, on
// leaving the field or with Enter; OK writes the record, Cancel leaves it untouched.
#pragma once

#include <QDialog>

#include "devices/datatrx/TRDataVarSetup.h"

#include <array>
#include <memory>

namespace Ui {
class TTRDataVarSetupForm;
}

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TTRDataVarSetupForm : public QDialog {
    Q_OBJECT
public:
    TTRDataVarSetupForm(TTrDataVarSetupModel &model, QWidget *parent = nullptr);
    ~TTRDataVarSetupForm() override;

    TTrDataVarSetupModel &Model() { return model_; }
    // Redraws every control from the model (stops the value-edit timer).
    void UpdateView();
    // Takes a typed value at once, as the timer or leaving the field does.
    void TakePending();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BindForm();
    void SetTexts();
    void Connect();
    void TypeChosen(int32_t type);
    void ValueEdited(QLineEdit *edit, int32_t group);
    void OKButtonClick();
    QString Lng(const char *path) const;

    std::unique_ptr<Ui::TTRDataVarSetupForm> ui_;
    TTrDataVarSetupModel &model_;
    std::array<QRadioButton *, 4> typeNum_{}; // 28-31
    std::array<QGroupBox *, 3> valueGroup_{};
    std::array<QLineEdit *, 3> valueEdit_{};
    std::array<std::array<QPushButton *, 5>, 3> presetButton_{};
    QTimer *valueTimer_ = nullptr;
    QLineEdit *pendingEdit_ = nullptr; // the field the value-edit timer waits for
    int32_t pendingGroup_ = 0;
    bool NowUpdate = false;
};
