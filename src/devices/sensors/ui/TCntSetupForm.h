// The pulse counter's setup window: names, presets, manual options, search visibility and
// retransmission above; a page with each input's configuration (mode, counting condition, send
// choice, multiplier, unit, sending) and a page with each input's state and count, whose buttons
// set the device's counter. Its state and rules are TTCntSetupModel's; the window is a
// TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/sensors/CounterSetupModel.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TTCntSetupForm;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TRetrComboModel;
namespace pugi {
class xml_document;
}

class TTCntSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTCntSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TTCntSetupForm() override;

    TTCntSetupModel &Model() { return *model_; }
    // The one-line query of the set buttons (caption, prompt, text shown first and typed); tests
    // replace it. True on OK.
    std::function<bool(const QString &caption, const QString &prompt, QString &text)> InputQuery;
    // The set buttons' actions as the buttons run them.
    void SetCountClick(int32_t i);
    void SetQuantityClick(int32_t i);
    QTimer *EditTimer() const { return editTimer_; }

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

protected:
    void updateWidgets() override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    // The controls of one object, made in code (names "Obj<i>" + the control's name).
    struct TObjControls {
        QLineEdit *Name = nullptr;
        QComboBox *Mode = nullptr, *Condition = nullptr, *Send = nullptr, *Multiplier = nullptr, *Prefix = nullptr,
                  *Unit = nullptr, *Transmission = nullptr;
        QCheckBox *Repeat = nullptr, *Ack = nullptr;
        QLabel *NameLabel = nullptr, *InputState = nullptr, *QuantityLabel = nullptr;
        QGroupBox *InputGroup = nullptr, *CounterGroup = nullptr;
        QLineEdit *Count = nullptr, *Quantity = nullptr;
        QPushButton *SetCount = nullptr, *SetQuantity = nullptr;
    };

    void SetTexts();
    void BuildObject(int32_t i);
    void BuildObjectState(int32_t i, const QString &title);
    // Object i's configuration group and its state page's group as the model holds them.
    void ShowObjectConfig(int32_t i);
    void ShowObjectState(int32_t i);
    void ConnectControls();
    void FillConditionTexts(int32_t i);
    // The typed multiplier of the object in EditTimer's tag; false when it was refused.
    bool TakeTypedMultiplier();
    QString T(const char *path) const;

    std::unique_ptr<Ui::TTCntSetupForm> ui_;
    std::unique_ptr<TTCntSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    std::array<TObjControls, 2> obj_;
    TRetrComboModel *retrItems_ = nullptr;
    QTimer *editTimer_ = nullptr;
    int32_t editObject_ = -1;
    bool oldStates_ = true;
    QString multiplierError_;
};
