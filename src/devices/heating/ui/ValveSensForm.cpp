/*
 * Adapts the shared level link window to the valve drive. The constructor hands a valve model to
 * the base window, renames and relabels the shared controls, connects the valve's own ones and
 * calls Init last. User changes go through OnUser into the model's setters, and UpdateParams shows
 * the view the model derives from them.
 */
#include "devices/heating/ui/ValveSensForm.h"

#include "base/Codings.h"
#include "model/LinkRecord.h"
#include "ui_LevelSensForm.h"

#include <QSignalBlocker>

TValveSensForm::TValveSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLevelSensForm(Prvek, TxRec, SensObj, std::make_unique<TValveSensModel>(Prvek, TxRec),
                     QStringLiteral("TValveSensForm"), parent)
{
    // The valve's names of the shared controls.
    ui_->TimeGroup->setObjectName(QStringLiteral("ParamsGroup"));
    ui_->VAL2CheckBox->setObjectName(QStringLiteral("Level2CheckBox"));
    ui_->Time2Label->setObjectName(QStringLiteral("Timer2Label"));
    ui_->Time2Edit->setObjectName(QStringLiteral("Timer2Edit"));
    ui_->TimeGroup->setTitle(Text("Base/Config/Parameters"));
    ui_->LevelGroupBox->setTitle(Text("Control/LevelTitle"));
    ui_->VAL2CheckBox->setText(Text("Valve/Control/LowLevelUse"));
    ui_->Level2notimeCheckBox->setText(Text("Valve/Control/LowLevelNoTime"));
    ui_->Level2LabelLabel->setText(Text("Valve/Control/LowLevel"));
    ui_->Time2Label->setText(Text("Valve/Control/LowTimer"));
    ui_->SlewRateGroup->hide();

    // The lambdas hold a plain pointer; the model itself was handed to the base window by the
    // constructor call above.
    TValveSensModel *m = &Model();
    connect(ui_->Level1TrackBar, &QSlider::valueChanged, this, [this, m](int v) { OnUser([&] { m->SetLevel(v); }); });
    connect(ui_->Level2TrackBar, &QSlider::valueChanged, this, [this, m](int v) { OnUser([&] { m->SetLevel2(v); }); });
    connect(ui_->VAL2CheckBox, &QCheckBox::clicked, this,
            [this, m](bool on) { OnUser([&] { m->SetLevel2Used(on); }); });
    connect(ui_->Level2notimeCheckBox, &QCheckBox::clicked, this,
            [this, m](bool on) { OnUser([&] { m->SetNoTime(on); }); });
    Init();
}

void TValveSensForm::UpdateParams()
{
    const TValveSensModel &m = Model();
    const TValveSensModel::TView &v = m.View();
    {
        // setValue would emit valueChanged and come back through OnUser as if the user had moved
        // the slider. The blockers last only to the end of this block.
        const QSignalBlocker b1(ui_->Level1TrackBar);
        ui_->Level1TrackBar->setValue(v.Level);
        const QSignalBlocker b2(ui_->Level2TrackBar);
        ui_->Level2TrackBar->setValue(v.Level2);
    }
    for (QWidget *w : {static_cast<QWidget *>(ui_->Level1TrackBar), static_cast<QWidget *>(ui_->Level1Label)})
        w->setEnabled(v.LevelEnabled);
    const QString caption = Text(v.LevelCaptionPath);
    if (ui_->Level1LabelLabel->text() != caption)
        ui_->Level1LabelLabel->setText(caption);
    ui_->Level1Label->setText(v.LevelText);
    // The channel's range beside a level; a level step runs over the whole scale.
    ui_->Level1MinLabel->setText(LevelToStr(v.LevelRange ? m.MinLevel : 0));
    ui_->Level1MaxLabel->setText(LevelToStr(v.LevelRange ? m.MaxLevel : 200));
    ui_->Level2MinLabel->setText(LevelToStr(m.MinLevel));
    ui_->Level2MaxLabel->setText(LevelToStr(m.MaxLevel));

    ui_->VAL2CheckBox->setVisible(v.Level2BoxVisible);
    ui_->VAL2CheckBox->setChecked(v.Level2BoxChecked);
    ui_->Level2notimeCheckBox->setVisible(v.NoTimeVisible);
    ui_->Level2notimeCheckBox->setEnabled(v.NoTimeEnabled);
    ui_->Level2notimeCheckBox->setChecked(v.NoTimeChecked);
    ui_->Level2Panel->setVisible(v.Level2PanelVisible);
    ui_->Level2TrackBar->setEnabled(v.Level2Enabled);
    ui_->Level2Label->setText(v.Level2Text);
}

int32_t TValveSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    // The record's own element takes precedence; the passed one serves only when the record has
    // none.
    TValveSensForm form(TxRec.Prvek ? TxRec.Prvek : &Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
