// The design relay's setup window: names, the outputs' states (switched at once), power-loss
// behaviour, manual programming, search visibility, retransmission, and the two local button
// records on two tabs (active, which buttons, the relay function, its time and delay, outputs).
// Its state and rules are TRelayDesignSetupModel's; the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/RelayDesignSetupModel.h"

#include <memory>
#include <vector>

namespace Ui {
class TRelayDesignSetupForm;
}
class QCheckBox;
class QRadioButton;
class TLinkTimeEdits;
namespace pugi {
class xml_document;
}

class TRelayDesignSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TRelayDesignSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TRelayDesignSetupForm() override;

    TRelayDesignSetupModel &Model() { return *model_; }
    QRadioButton *Choice(int32_t i) const
    {
        return i >= 0 && i < int32_t(choices_.size()) ? choices_[size_t(i)] : nullptr;
    }

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

    // The fixed message of a button record that cannot be stored.
    static QString InvalidButtonsText();

protected:
    void updateWidgets() override;
    QString OkBlocker() const override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    void SetTexts();
    void ConnectControls();
    void BuildChoices();
    // TxButtonTabControlChange: the shown record is stored first; an invalid one keeps the tab.
    void TabChanged(int index);
    QCheckBox *Box(const char *row, int32_t i) const;
    // The hint line: the note of the times and that of the outputs' states.
    void ShowNotes();

    std::unique_ptr<Ui::TRelayDesignSetupForm> ui_;
    std::unique_ptr<TRelayDesignSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    TLinkTimeEdits *times_ = nullptr;
    QString timesNote_;
    std::vector<QRadioButton *> choices_;
    bool tabGuard_ = false;
};
