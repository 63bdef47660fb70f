/*
 * Shows how the light value is sent: three boxes loaded from the model's light page and written
 * back on a click. Edited then tells the owner that the model has changed. The page does not
 * reload itself, so the owner calls Show when the model may have moved.
 */
#include "devices/lightreg/ui/TrVzLightPage.h"

#include "devices/lightreg/ui/TrVzPageHelpers.h"
#include "ui_TrVzLightPage.h"

using namespace TrVzPage;

TTrVzLightPage::TTrVzLightPage(TTrVzSetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVzLightPage>()), m_(model)
{
    ui_->setupUi(this);
    const TTxBoxes boxes = {ui_->LightTxBox, ui_->LightTxRepeatBox, ui_->LightTxAckBox};
    SetTxTexts(ui_->LightTxGroup,
               LngText(m_.Prvek() ? m_.Prvek()->lngSoubor : nullptr, QStringLiteral("Light/Config/TxSetup")),
               QStringLiteral("Base/"), boxes, m_.Prvek());
    for (QCheckBox *b : boxes)
        connect(b, &QCheckBox::clicked, this, [this] {
            if (loading_)
                return;
            // The three states go over together whichever box was clicked, so the model gets one
            // consistent choice.
            m_.LightBoxClick(ui_->LightTxBox->isChecked(), ui_->LightTxRepeatBox->isChecked(),
                             ui_->LightTxAckBox->isChecked());
            emit Edited();
        });
}

TTrVzLightPage::~TTrVzLightPage() = default;

void TTrVzLightPage::Show()
{
    ++loading_;
    const TTrVzSetupModel::TTxBoxes t = m_.LightPage();
    ShowTx({ui_->LightTxBox, ui_->LightTxRepeatBox, ui_->LightTxAckBox}, t.Tx, t.Repeat, t.Ack, t.TxEnabled,
           t.RepeatAckEnabled);
    --loading_;
}
