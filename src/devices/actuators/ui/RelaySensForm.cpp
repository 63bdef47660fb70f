#include "devices/actuators/ui/RelaySensForm.h"

#include "base/LanguageTexts.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_RelaySensForm.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTimer>

TRelaySensForm::TRelaySensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TRelaySensForm>()), Prvek_(Prvek), TxRec_(TxRec), SensObj_(SensObj)
{
    ui_->setupUi(this);
    model_ = std::make_unique<TRelaySensModel>(Prvek, TxRec);
    const pugi::xml_document *doc = Prvek ? Prvek->lngSoubor : nullptr;
    auto txt = [doc](const char *path) { return LngText(doc, QLatin1String(path)); };

    // Captions.
    ui_->OKButton->setText(txt("Buttons/OK"));
    ui_->CancelButton->setText(txt("Buttons/Cancel"));
    ui_->ActionGroup->setTitle(txt("Control/Action/Title"));
    ui_->StateBox->setTitle(txt("Control/Output/Title"));
    ui_->TimeGroup->setTitle(txt("Control/TimeSettings/Title"));
    ui_->TimeLabel->setText(txt("Control/TimeSettings/Timer"));
    ui_->DelayLabel->setText(txt("Control/TimeSettings/Delay"));
    ui_->OnlyHoldBox->setText(txt("Relay/Control/OnlyHoldStates"));
    ui_->SensSetupBox->setTitle(txt("Control/SensSettings/Title"));
    ui_->EnableBox->setText(txt("Control/SensSettings/Enabled"));
    ui_->LockBox->setText(txt("Control/SensSettings/Locked"));
    ui_->SecurityBox->setText(txt("Control/SensSettings/Security"));
    ui_->ACKBox->setText(txt("Control/SensSettings/ACK"));
    if (Prvek)
        setWindowTitle(Prvek->Nazev(-1, true));

    // The action choices with their pictures.
    images_ = std::make_unique<TActionImages>(ui_->ActionGroup, 0);
    auto *group = new QButtonGroup(this);
    group->setExclusive(false);
    for (int32_t i = 0; i < model_->ChoiceCount(); ++i) {
        auto *rb = new QRadioButton(QStringLiteral("    ") + LngText(doc, QStringLiteral("Action/A%1").arg(i)),
                                    ui_->ActionGroup);
        rb->setObjectName(QStringLiteral("ActionChoice%1").arg(i));
        rb->setAutoExclusive(false);
        ui_->ActionLayout->addWidget(rb);
        group->addButton(rb, i);
        choices_.push_back(rb);
        images_->SetAction(i, RelayLink::PictureKind(i));
    }
    ui_->ActionLayout->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (updating_)
            return;
        model_->Select(id);
        UpdateActionItems();
    });

    // The sender's panel reports through SensInputChanged.
    if (SensObj) {
        panel_.Build(SensObj, TxRec, ui_->SensPanel, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }

    // Output boxes: the offered outputs, captioned with their channel names.
    for (int32_t i = 0; i < 8; ++i) {
        QCheckBox *box = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(i + 1));
        box->setProperty("tag", i);
        box->hide();
        outputs_[size_t(i)] = box;
    }
    for (const TRelaySensModel::TOutput &o : model_->Outputs()) {
        QCheckBox *box = outputs_[size_t(o.Index)];
        box->setText(o.Caption);
        box->setChecked(model_->OutputChecked(o.Index));
        box->show();
        connect(box, &QCheckBox::clicked, this, [this, i = o.Index](bool on) {
            model_->SetOutput(i, on);
            UpdateActionItems();
        });
    }

    // Flags.
    ui_->EnableBox->setChecked(model_->Flags.Enabled);
    ui_->LockBox->setChecked(model_->Flags.Locked);
    ui_->SecurityBox->setChecked(model_->Flags.Security);
    ui_->ACKBox->setChecked(model_->Flags.Ack);
    ui_->OnlyHoldBox->setVisible(model_->OnlyHoldVisible());
    ui_->OnlyHoldBox->setChecked(model_->OnlyHold);

    // Times.
    times_ = new TLinkTimeEdits(this);
    times_->Add(ui_->TimeEdit, &model_->Time, ui_->TimeSpinButtonUp, ui_->TimeSpinButtonDown);
    times_->Add(ui_->DelayEdit, &model_->Delay, ui_->DelaySpinButtonUp, ui_->DelaySpinButtonDown);
    times_->ShowTimes();

    iconsTimer_ = new QTimer(this);
    iconsTimer_->setObjectName(QStringLiteral("ActionIconsTimer"));
    iconsTimer_->setInterval(100);
    connect(iconsTimer_, &QTimer::timeout, this, &TRelaySensForm::ActionIconsTimerTimer);
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        if (OKButtonClick())
            accept();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Until the sender reports, the acknowledge and security boxes follow the record alone.
    SensInputChanged(model_->SensInputType(), model_->SensBtns());
    iconsTimer_->start();
}

TRelaySensForm::~TRelaySensForm() { panel_.Free(); }

QCheckBox *TRelaySensForm::OutputBox(int32_t index) const
{
    return index >= 0 && index < 8 ? outputs_[size_t(index)] : nullptr;
}

void TRelaySensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    model_->SensInputChanged(ASensInputType, ABtnMask);
    const TFlagBoxState ack = CapabilityBoxState(ASensInputType, SensInput::AckAble, ui_->ACKBox->isChecked());
    ui_->ACKBox->setVisible(ack.Visible);
    ui_->ACKBox->setEnabled(ack.Enabled);
    const TFlagBoxState sec = CapabilityBoxState(ASensInputType, SensInput::SecureAble, ui_->SecurityBox->isChecked());
    ui_->SecurityBox->setVisible(sec.Visible);
    ui_->SecurityBox->setEnabled(sec.Enabled);
    UpdateActionItems();
}

void TRelaySensForm::UpdateActionItems()
{
    updating_ = true;
    for (int32_t i = 0; i < int32_t(choices_.size()); ++i) {
        choices_[size_t(i)]->setEnabled(model_->ChoiceEnabled(i));
        choices_[size_t(i)]->setChecked(model_->Selected() == i);
    }
    updating_ = false;
    images_->Update(model_->SensInputType(), {choices_.begin(), choices_.end()});
    const pugi::xml_document *doc = Prvek_ ? Prvek_->lngSoubor : nullptr;
    ui_->TimeEdit->setEnabled(model_->TimeOn());
    ui_->TimeLabel->setEnabled(model_->TimeOn());
    ui_->TimeSpinButton->setEnabled(model_->TimeOn());
    ui_->DelayEdit->setEnabled(model_->DelayOn());
    ui_->DelayLabel->setEnabled(model_->DelayOn());
    ui_->DelaySpinButton->setEnabled(model_->DelayOn());
    ui_->TimeLabel->setText(LngText(doc, model_->TimeLabelPath()));
    ui_->DelayLabel->setText(LngText(doc, model_->DelayLabelPath()));
    ui_->OKButton->setEnabled(model_->CanApply());
}

void TRelaySensForm::ActionIconsTimerTimer()
{
    iconsTimer_->stop();
    images_->Update(model_->SensInputType(), {choices_.begin(), choices_.end()});
    iconsTimer_->start();
}

bool TRelaySensForm::OKButtonClick()
{
    if (!TxRec_ || !model_->CanApply())
        return false;
    if (!times_->ValidateTimes())
        return false;
    if (SensObj_ && SensObj_->Parent && SensObj_->Parent->ZapisSnimacData(SensObj_, TxRec_) < 0)
        return false;
    model_->Flags.Enabled = ui_->EnableBox->isChecked();
    model_->Flags.Locked = ui_->LockBox->isChecked();
    model_->Flags.Security = ui_->SecurityBox->isChecked();
    model_->Flags.Ack = ui_->ACKBox->isChecked();
    model_->OnlyHold = ui_->OnlyHoldBox->isChecked();
    return model_->Apply(*TxRec_);
}

void TRelaySensForm::done(int r)
{
    iconsTimer_->stop();
    times_->Timer1()->stop();
    panel_.Free();
    QDialog::done(r);
}

int32_t TRelaySensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TRelaySensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
