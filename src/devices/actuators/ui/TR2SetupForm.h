// The setup window of the two-channel relay with inputs: names, the inputs' send, acknowledge and
// repeat boxes, the relays' power-loss boxes, the current state of all four channels (read when
// the window opens online, switched at once by their boxes), manual programming, search mode and
// retransmission. Its state and rules are TTR2SetupModel's; the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/TR2SetupModel.h"

#include <memory>

namespace Ui {
class TTR2SetupForm;
}
class QCheckBox;
namespace pugi {
class xml_document;
}

class TTR2SetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTR2SetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TTR2SetupForm() override;

    TTR2SetupModel &Model() { return *model_; }

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

protected:
    void updateWidgets() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    void SetTexts();
    void ConnectControls();
    QCheckBox *Box(const char *name, int32_t n) const;

    std::unique_ptr<Ui::TTR2SetupForm> ui_;
    std::unique_ptr<TTR2SetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
};
