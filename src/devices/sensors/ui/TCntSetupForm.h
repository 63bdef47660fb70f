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
class QTimer;
class TCntChannelPage;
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
    void SetTexts();
    void ConnectControls();
    void ConnectPage(int32_t i);
    // The typed multiplier of the object in EditTimer's tag; false when it was refused.
    bool TakeTypedMultiplier();
    QString T(const char *path) const;

    std::unique_ptr<Ui::TTCntSetupForm> ui_;
    std::unique_ptr<TTCntSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    // Each input's groups on both pages.
    std::array<std::unique_ptr<TCntChannelPage>, Counter::Objects> pages_;
    TRetrComboModel *retrItems_ = nullptr;
    QTimer *editTimer_ = nullptr;
    int32_t editObject_ = -1;
    bool oldStates_ = true;
    QString multiplierError_;
};
