// The pair window of the two-channel relays with inputs: the input's device and channel on the
// left, the output's on the right, the action and time on signal loss, the link's flags, the
// route through up to two repeaters, and (for developers) the device's transfer flags. OK writes
// both mirrored records. The rules are TTR2PairModel's; the window is a TDeviceDialog over it.
#pragma once

#include "devconfig/ui/DeviceDialog.h"
#include "devices/actuators/TR2PairModel.h"

#include <memory>

namespace Ui {
class TTR2SensPairForm;
}
class QComboBox;
class QLabel;
class QTimer;
namespace pugi {
class xml_document;
}

class TTR2SensPairForm : public TDeviceDialog {
    Q_OBJECT
public:
    TTR2SensPairForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent = nullptr);
    ~TTR2SensPairForm() override;

    TTR2PairModel &Model() { return *model_; }
    QTimer *Timer1() const { return timer1_; }
    // The double click on the input's group: shows or hides the developer flags.
    void SourceGroupDblClick();
    // The 3000 ms validation of a typed time.
    void Timer1Timer();

    static int32_t ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent);

protected:
    void updateWidgets() override;
    QString OkBlocker() const override;
    QString CheckInput() override;
    QString WriteSettings(const TWriteProgress &progress) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetTexts();
    void LayoutSide(bool source);
    void FillRoutes();
    // Reads the typed time; false (text selected, focus on it) when it does not read.
    bool ReadTime();
    QString Text(const char *path) const;

    std::unique_ptr<Ui::TTR2SensPairForm> ui_;
    std::unique_ptr<TTR2PairModel> model_;
    const pugi::xml_document *doc_ = nullptr;
    QTimer *timer1_ = nullptr;
    QLabel *marker_[2] = {nullptr, nullptr};
};
