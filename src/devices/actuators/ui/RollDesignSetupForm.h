// The design roller drive's setup window: device and channel names, the channel's run times and
// stepping, manual programming, search visibility, retransmission, (online) the channel moved
// and followed until it stands, and the two local button records on two tabs (active, which
// buttons, the roller action, its times or positions, initial stepping).
// Its state and rules are TRollDesignSetupModel's; the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/RollDesignSetupModel.h"

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class TRollDesignSetupForm;
}
class QLineEdit;
class QRadioButton;
class QTimer;
namespace pugi {
class xml_document;
}

class TRollDesignSetupForm : public TDeviceDialog {
    Q_OBJECT
public:
    TRollDesignSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent = nullptr);
    ~TRollDesignSetupForm() override;

    TRollDesignSetupModel &Model() { return *model_; }
    QRadioButton *Choice(int32_t i) const
    {
        return i >= 0 && i < int32_t(choices_.size()) ? choices_[size_t(i)] : nullptr;
    }
    // A typed value still waiting for ProcessTimer taken over now; false when it cannot be read
    // (the edit keeps its text and gets the focus).
    bool TakePending();

    static int32_t ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent);

protected:
    void updateWidgets() override;
    QString OkBlocker() const override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool PollStates() override;

private:
    // An edit, how a typed text is taken over and what it shows.
    struct TEditRole {
        QLineEdit *edit;
        std::function<bool(const QString &)> take;
        std::function<QString()> text;
    };
    void SetTexts();
    void BuildChoices();
    void ConnectControls();
    void ConnectEdits();
    void TabChanged(int index);
    const TEditRole *Role(const QLineEdit *edit) const;

    std::unique_ptr<Ui::TRollDesignSetupForm> ui_;
    std::unique_ptr<TRollDesignSetupModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    std::vector<QRadioButton *> choices_;
    std::vector<TEditRole> roles_;
    QTimer *processTimer_ = nullptr;
    QTimer *stateReadTimer_ = nullptr;
    QLineEdit *pending_ = nullptr;
    QLineEdit *bad_ = nullptr;
    bool tabGuard_ = false;
};
