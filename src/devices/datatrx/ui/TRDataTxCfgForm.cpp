/*
 * Connects a modal dialog to a transmit-configuration model, holding only a pointer to that model.
 * A click, a list choice or a slider move goes through CfgBtnClick, which passes a command tag and
 * a value to edClick and then has UpdateView redraw from the model's three views: source, message
 * kind and parameters. UpdateNow blocks the way back while a redraw runs, so a control set by code
 * is not taken for user input. Changes reach the model while the dialog is still open, so
 * ShowModal reports only how it was closed.
 */
#include "devices/datatrx/ui/TRDataTxCfgForm.h"

#include "base/LanguageTexts.h"
#include "base/ui/WidgetFunctions.h"
#include "base/ui/ControlHelpers.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/datatrx/TRDataTxConfig.h"

#include "ui_TRDataTxCfgForm.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// Refills a combo only when its items differ, so a redraw does not close an open list.
void fillCombo(QComboBox *c, const std::vector<TTrDataTxItem> &items, int32_t selected)
{
    // Comparing the counts first keeps the index into items in range; the loop then stops at the
    // first row whose text or data differs.
    bool same = c->count() == int(items.size());
    for (int i = 0; same && i < c->count(); ++i)
        same = c->itemText(i) == items[size_t(i)].first && c->itemData(i).toInt() == items[size_t(i)].second;
    if (!same) {
        c->clear();
        for (const TTrDataTxItem &item : items)
            c->addItem(item.first, item.second);
    }
    // The selection is set even when the rows were kept. findData gives -1 for a value that is not
    // listed, and index -1 leaves the combo without a current item.
    c->setCurrentIndex(c->findData(selected));
}

} // namespace

// The model must outlive the dialog, which stores its address and uses it on each redraw and
// click.
TTrDataTxCfgForm::TTrDataTxCfgForm(TTRDATATXCFG &model, const QString &caption, QWidget *parent)
    : QDialog(parent), trdtcfg(&model), ui_(std::make_unique<Ui::TTrDataTxCfgForm>())
{
    ui_->setupUi(this);
    setWindowTitle(caption);
    AdvanceMode = false;
    DevelopMode = false;
    GrEditFormBtn(nullptr, ui_->CancelButton, nullptr, ui_->OKButton, ui_->OKAllButton);
    ui_->TxSrcGroup->setTitle(LngText(QStringLiteral("ObjData/Config/TxSetup")));

    // clicked and activated follow user actions and are not raised by setChecked or
    // setCurrentIndex, so UpdateView cannot come back to CfgBtnClick through these controls.
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(ui_->TxVarBtn), static_cast<QAbstractButton *>(ui_->TxMsgBtn),
          static_cast<QAbstractButton *>(ui_->TxMode0Btn), static_cast<QAbstractButton *>(ui_->TxMode1Btn),
          static_cast<QAbstractButton *>(ui_->TxMode2Btn), static_cast<QAbstractButton *>(ui_->TxMode3Btn),
          static_cast<QAbstractButton *>(ui_->TxAckCheck), static_cast<QAbstractButton *>(ui_->TxRepeatCheck),
          static_cast<QAbstractButton *>(ui_->TxRepeat10Check), static_cast<QAbstractButton *>(ui_->TxCutCheck)})
        connect(b, &QAbstractButton::clicked, this, [this, b] { CfgBtnClick(b); });
    for (QComboBox *c : {ui_->TxVarCombo, ui_->TxMsgCombo})
        connect(c, &QComboBox::activated, this, [this, c] { CfgBtnClick(c); });
    connect(ui_->TxSpacingSlider, &QSlider::valueChanged, this, [this] { CfgBtnClick(ui_->TxSpacingSlider); });
    connect(ui_->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->OKAllButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    UpdateView();
}

TTrDataTxCfgForm::~TTrDataTxCfgForm() = default;

int32_t TTrDataTxCfgForm::ShowModal(TTRDATATXCFG &model, const QString &caption, QWidget *owner)
{
    TTrDataTxCfgForm f(model, caption, owner);
    // The caption names the channel and the device: the small dialog is as wide as it needs.
    f.adjustSize();
    KeepTitleWhole(f);
    // Both OK buttons end in accept, so the caller gets 1 for either of them.
    return f.exec() == QDialog::Accepted ? 1 : 0;
}

void TTrDataTxCfgForm::UpdateView()
{
    // Must be cleared again on the way out: an early return added before the end would leave the
    // dialog ignoring its controls.
    UpdateNow = true;
    const TTrDataTxSourceView src = trdtcfg->edSrcIndexUpdate();
    SetOnOffBtn(ui_->TxVarBtn, -1, src.VarOn, QString());
    SetOnOffBtn(ui_->TxMsgBtn, -1, src.MsgOn, QString());
    ui_->TxVarBtn->setText(src.VarCaption);
    ui_->TxMsgBtn->setText(src.MsgCaption);
    fillCombo(ui_->TxVarCombo, src.VarItems, src.VarListVisible ? src.Selected : -1);
    fillCombo(ui_->TxMsgCombo, src.MsgItems, src.MsgListVisible ? src.Selected : -1);
    ui_->TxVarCombo->setVisible(src.VarListVisible);
    ui_->TxMsgCombo->setVisible(src.MsgListVisible);

    const TTrDataTxModeView modes = trdtcfg->edTxMsgType();
    ui_->TxMsgTypeGroup->setTitle(modes.Caption);
    QPushButton *const modeBtn[4] = {ui_->TxMode0Btn, ui_->TxMode1Btn, ui_->TxMode2Btn, ui_->TxMode3Btn};
    // The index is the mode number: with Marked at 2, only m = 2 compares equal, which marks
    // TxMode2Btn.
    for (size_t m = 0; m < 4; ++m) {
        modeBtn[m]->setText(modes.ModeCaption[m]);
        modeBtn[m]->setVisible(modes.ModeVisible[m]);
        modeBtn[m]->setChecked(int32_t(m) == modes.Marked);
    }
    // The marker stands beside the current mode's button.
    ui_->TxMsgTypeLayout->addWidget(ui_->TxModeMarker, modes.Marked, 0);
    ui_->TxMsgTypeLabel->setText(modes.Text);

    const TTrDataTxParamView par = trdtcfg->edTxParamUpdate();
    ui_->TxParamGroup->setTitle(par.Caption);
    ui_->TxSuppressLabel->setText(par.SuppressLabel);
    ui_->TxSpacingLabel->setText(par.SpacingText);
    {
        // Unlike clicked, valueChanged also fires when code moves the slider, so its signals are
        // held back for this one call.
        const QSignalBlocker quiet(ui_->TxSpacingSlider);
        ui_->TxSpacingSlider->setValue(par.Spacing);
    }
    ui_->TxAckCheck->setText(par.AckCaption);
    ui_->TxAckCheck->setChecked(par.Ack);
    ui_->TxRepeatCheck->setText(par.RepeatCaption);
    ui_->TxRepeatCheck->setChecked(par.Repeat);
    ui_->TxRepeat10Check->setText(par.Repeat10Caption);
    ui_->TxRepeat10Check->setChecked(par.Repeat10);
    ui_->TxRepeat10Check->setEnabled(par.Repeat10Enabled);
    ui_->TxCutCheck->setText(par.CutCaption);
    ui_->TxCutCheck->setChecked(par.Cut);
    ui_->TxCutCheck->setEnabled(par.CutEnabled);
    ui_->TxParamLabel->setText(par.ParamText);

    // Without transmission neither the kind nor the parameters mean anything.
    ui_->TxMsgTypeGroup->setVisible(src.TxOn && modes.Visible);
    ui_->TxParamGroup->setVisible(src.TxOn && par.Visible);
    UpdateNow = false;
}

void TTrDataTxCfgForm::CfgBtnClick(QWidget *control)
{
    if (UpdateNow || !control)
        return;
    const int32_t tag = ControlTag(control);
    // Lists and the track bar carry their value; a button's command is its tag.
    int32_t value = tag;
    // A button with tag 5 results in edClick(5, 5), while a slider with tag 7 moved to 40 results
    // in edClick(7, 40).
    if (qobject_cast<QComboBox *>(control))
        value = GetControlValue(control, true);
    else if (control == ui_->TxSpacingSlider)
        value = ui_->TxSpacingSlider->value();
    // Qt has already toggled a checkable button when clicked arrives. The redraw that follows
    // brings the controls back in line if the model settles on another state.
    trdtcfg->edClick(tag, value);
    UpdateView();
}
