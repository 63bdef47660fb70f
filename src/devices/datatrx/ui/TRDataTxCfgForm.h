// The transmit-configuration dialog of a data transceiver channel: what the channel sends (a
// variable or a transmit message), as which message kind, and its spacing, acknowledgement,
// repetition and cutting. It only shows the model's views and hands every click to the model
// (TTRDATATXCFG::edClick); whether the word is stored is the model's business.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TTrDataTxCfgForm;
}
class TTRDATATXCFG;

class TTrDataTxCfgForm : public QDialog {
    Q_OBJECT
public:
    TTrDataTxCfgForm(TTRDATATXCFG &model, const QString &caption, QWidget *parent = nullptr);
    ~TTrDataTxCfgForm() override;

    // Shows the dialog modally over owner; its modal result (1 OK, 0 Cancel).
    static int32_t ShowModal(TTRDATATXCFG &model, const QString &caption, QWidget *owner);

    TTRDATATXCFG *trdtcfg;    // not owned
    bool AdvanceMode = false; // nothing in this dialog sets them
    bool DevelopMode = false;
    bool UpdateNow = false; // set while the controls are redrawn: clicks then do nothing

    // Redraws every control from the model.
    void UpdateView();
    // A click on a control that carries a command tag.
    void CfgBtnClick(QWidget *control);

private:
    std::unique_ptr<Ui::TTrDataTxCfgForm> ui_;
};
