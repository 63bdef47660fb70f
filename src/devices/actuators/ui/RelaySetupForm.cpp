#include "devices/actuators/ui/RelaySetupForm.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/SensPanelModel.h"
#include "ui_RelaySetupForm.h"

#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

namespace {
QString Hex6(int32_t id)
{
    return QStringLiteral("%1").arg(uint32_t(id) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}
} // namespace

TRelaySetupForm::TRelaySetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TRelaySetupForm>())
{
    ui_->setupUi(this);
    model_ = std::make_unique<TRelaySetupModel>(Prvek, Online, StartObjIndex);
    TRelaySetupModel &m = *model_;
    const pugi::xml_document *doc = Prvek ? Prvek->lngSoubor : nullptr;
    auto txt = [doc](const QString &path) { return LngText(doc, path); };
    auto t = [&](const char *path) { return txt(QLatin1String(path)); };

    ui_->OKButton->setText(t("Buttons/OK"));
    ui_->CancelButton->setText(t("Buttons/Cancel"));
    ui_->NamesGroup->setTitle(t("Relay/Config/Description"));
    ui_->ElementLabel->setText(t("Config/Element"));
    ui_->ManualBox->setTitle(t("Config/ManualBox"));
    ui_->ManProgBox->setText(t("Config/ManualProg"));
    ui_->ManControlBox->setText(t("Config/ManualControl"));
    ui_->SearchBox->setTitle(t("Config/SearchBox"));
    ui_->SearchModeLabel->setText(t("Config/SearchMode"));
    for (int32_t i = 0; i < 3; ++i)
        ui_->SearchCombo->addItem(txt(QStringLiteral("Config/SearchMode%1").arg(i)));
    ui_->RetrGroup->setTitle(t("RetrSens/RetrDeviceSetup"));
    ui_->RetrActiveBox->setText(t("RetrSens/Active"));
    ui_->RetrAutoBox->setText(t("RetrSens/Factory"));
    ui_->RetrGroupLabel->setText(t("RetrSens/Group"));
    ui_->RetrI1Radio->setText(t("RetrSens/Retr1"));
    ui_->RetrI2Radio->setText(t("RetrSens/Retr2"));
    ui_->RetrI3Radio->setText(t("RetrSens/Retr3"));
    ui_->StateBox->setTitle(t("Relay/Config/StateBox"));
    ui_->PwrOnBox->setTitle(t("Relay/Config/PwrOnBox"));
    ui_->ReadStateButton->setText(t("Relay/Config/ReadState"));
    for (int32_t i = 1; i <= 8; ++i)
        findChild<QLabel *>(QStringLiteral("Label%1").arg(i))->setText(txt(QStringLiteral("Config/Channel%1").arg(i)));
    ui_->WdtGroup->setTitle(t("Relay/Config/ObjWDTTitle") + QStringLiteral(" (") +
                            QString::number(TRelaySetupModel::OBJWDTTime) + QLatin1Char(' ') +
                            t("Config/TimeSettings/UnitMinutes5") + QLatin1Char(')'));
    ui_->WdtTypeLabel->setText(t("Relay/Config/ObjWDTType"));
    ui_->WdtTypeCombo->clear();
    ui_->WdtTypeCombo->addItem(t("Relay/Config/ObjWDTType2"), 2);
    ui_->WdtTypeCombo->addItem(t("Relay/Config/ObjWDTType3"), 3);

    auto box = [this](const char *prefix, int32_t i) {
        QString name = QLatin1String(prefix) + QString::number(i + 1);
        if (QLatin1String(prefix) == QLatin1String("WdtReleBox") && i > 0)
            name = QStringLiteral("CheckBox%1").arg(i + 1);
        return findChild<QCheckBox *>(name);
    };
    const int32_t count = int32_t(m.Outputs().size());
    if (count == 1) {
        for (const char *p : {"CurReleBox", "WdtReleBox", "PwrOnRele"})
            box(p, 0)->setMinimumWidth(100);
        box("CurReleBox", 0)->setText(t("Relay/State/RelayOn"));
        box("WdtReleBox", 0)->setText(t("Base/State/Enabled"));
        box("PwrOnRele", 0)->setText(t("Base/State/Enabled"));
    }

    // The device picture, when there is one.
    if (Prvek) {
        const int32_t variant = Prvek->MemBase.Mem.size() >= 14 ? Prvek->MemBase.Mem[13] : 0;
        const QString file = TSensPanelModel::GetDefImgFile(Prvek->ID, false, variant);
        if (!file.isEmpty() && QFileInfo::exists(file))
            ui_->Relay1Image->setPixmap(QPixmap(file).scaledToHeight(100, Qt::SmoothTransformation));
    }
    ui_->ManControlBox->setVisible(m.ManControlVisible());
    if (Prvek) {
        setWindowTitle(t("Config/Setting") + QStringLiteral(" - ") + Prvek->Nazev(63, false) + QStringLiteral(" (ID:") +
                       Hex6(Prvek->ID) + QLatin1Char(')'));
    }
    ui_->LabelEdit0->setText(m.DeviceName);
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &s) { model_->SetDeviceName(s); });

    // Per output.
    for (int32_t i = 0; i < 8; ++i) {
        QLineEdit *edit = findChild<QLineEdit *>(QStringLiteral("LabelEdit%1").arg(i + 1));
        QLabel *label = findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1));
        QCheckBox *state = box("CurReleBox", i), *pwr = box("PwrOnRele", i), *wdt = box("WdtReleBox", i);
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(label), static_cast<QWidget *>(state),
                           static_cast<QWidget *>(pwr), static_cast<QWidget *>(wdt)})
            w->setProperty("tag", i);
        const TRelaySetupModel::TOutput *o = m.Output(i);
        edit->setVisible(o);
        label->setVisible(o);
        state->setVisible(o);
        pwr->setVisible(o);
        wdt->setVisible(o);
        if (!o)
            continue;
        edit->setText(o->Name);
        StateInit = true;
        state->setChecked(o->On);
        StateInit = false;
        pwr->setChecked(o->PwrOn);
        pwr->setEnabled(o->Enabled);
        wdt->setChecked(o->Wdt);
        wdt->setEnabled(o->Enabled);
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &s) { model_->SetOutputName(i, s); });
        connect(state, &QCheckBox::clicked, this, [this, i](bool on) {
            if (StateInit)
                return;
            model_->SwitchOutput(i, on);
            readTimer_->start();
        });
        connect(pwr, &QCheckBox::clicked, this, [this, i](bool on) {
            model_->SetPwrOn(i, on);
            UpdateWdtControls();
        });
        connect(wdt, &QCheckBox::clicked, this, [this, i](bool on) {
            model_->SetWdt(i, on);
            UpdateWdtControls();
        });
    }
    ui_->WdtGroup->setVisible(m.OBJWDTAble());
    ui_->WdtTypeCombo->setCurrentIndex(ui_->WdtTypeCombo->findData(m.WdtType()));
    connect(ui_->WdtTypeCombo, &QComboBox::activated, this, [this](int index) {
        model_->SetWdtType(ui_->WdtTypeCombo->itemData(index).toInt());
        UpdateWdtControls();
    });

    // Byte 27 and retransmission.
    ui_->ManProgBox->setChecked(m.ManProg);
    ui_->ManControlBox->setChecked(m.ManControl);
    ui_->SearchCombo->setCurrentIndex(m.SearchIndex);
    connect(ui_->ManProgBox, &QCheckBox::clicked, this, [this](bool on) { model_->SetManProg(on); });
    connect(ui_->ManControlBox, &QCheckBox::clicked, this, [this](bool on) { model_->SetManControl(on); });
    connect(ui_->SearchCombo, &QComboBox::activated, this, [this](int index) { model_->SetSearchIndex(index); });
    ui_->RetrActiveBox->setChecked(m.RetrActive);
    ui_->RetrAutoBox->setChecked(m.RetrAuto);
    ShowRetr();
    connect(ui_->RetrActiveBox, &QCheckBox::clicked, this, [this](bool on) { model_->SetRetrActive(on); });
    connect(ui_->RetrAutoBox, &QCheckBox::clicked, this, [this](bool on) {
        model_->SetRetrAuto(on);
        if (!on && model_->RetrGroupID == 0)
            model_->SetRetrManual(1, model_->RetrID);
        ShowRetr();
    });
    auto retrChange = [this] {
        if (loading_ || !ui_->RetrGroupEdit->isEnabled())
            return;
        const int32_t id = ui_->RetrI2Radio->isChecked() ? 2 : ui_->RetrI3Radio->isChecked() ? 4 : 1;
        model_->SetRetrManual(ui_->RetrGroupEdit->value(), id);
    };
    connect(ui_->RetrGroupEdit, &QSpinBox::valueChanged, this, retrChange);
    for (QRadioButton *r : {ui_->RetrI1Radio, ui_->RetrI2Radio, ui_->RetrI3Radio})
        connect(r, &QRadioButton::clicked, this, retrChange);
    UpdateWdtControls();
    m.ChangeLabels = m.ChangeConfig = m.ChangeObjConfig = false;

    // States: read at once for the state command, polled otherwise; offline only what is known.
    readTimer_ = new QTimer(this);
    readTimer_->setObjectName(QStringLiteral("ObjReadTimer"));
    readTimer_->setInterval(100);
    connect(readTimer_, &QTimer::timeout, this, &TRelaySetupForm::ObjReadTimerTimer);
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, &TRelaySetupForm::StateBoxClick);
    ui_->ReadStateButton->setVisible(m.Online() && m.ReadButtonVisible());
    ui_->StatePowerMeasLabel->hide();
    if (!m.Online())
        ui_->StateBox->setEnabled(false);
    if (m.Online() && StartObjIndex > 99)
        StateBoxClick();
    else
        readTimer_->start();

    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        OKButtonClick();
        accept();
    });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    loading_ = false;
}

TRelaySetupForm::~TRelaySetupForm() = default;

void TRelaySetupForm::ShowRetr()
{
    const bool manual = !ui_->RetrAutoBox->isChecked();
    loading_ = true;
    const int32_t group = manual ? model_->RetrGroupID : model_->FactoryGroup();
    const int32_t id = manual ? model_->RetrID : model_->FactoryRetrID();
    ui_->RetrGroupEdit->setMinimum(manual ? 1 : 0);
    ui_->RetrGroupEdit->setValue(group);
    ui_->RetrI1Radio->setChecked(id == 1);
    ui_->RetrI2Radio->setChecked(id == 2);
    ui_->RetrI3Radio->setChecked(id == 4);
    for (QWidget *w : {static_cast<QWidget *>(ui_->RetrGroupEdit), static_cast<QWidget *>(ui_->RetrGroupLabel),
                       static_cast<QWidget *>(ui_->RetrI1Radio), static_cast<QWidget *>(ui_->RetrI2Radio),
                       static_cast<QWidget *>(ui_->RetrI3Radio)})
        w->setEnabled(manual);
    loading_ = false;
}

void TRelaySetupForm::UpdateWdtControls()
{
    const bool on = model_->WdtTypeVisible();
    ui_->WdtTypeLabel->setVisible(on);
    ui_->WdtTypeCombo->setVisible(on);
}

void TRelaySetupForm::StateBoxClick()
{
    model_->RequestStates();
    readTimer_->start();
}

void TRelaySetupForm::ObjReadTimerTimer()
{
    StateInit = true;
    const bool all = model_->PollStates();
    for (const TRelaySetupModel::TOutput &o : model_->Outputs())
        if (QCheckBox *b = findChild<QCheckBox *>(QStringLiteral("CurReleBox%1").arg(o.Index + 1)))
            b->setChecked(o.On);
    const QString power = model_->PowerText();
    ui_->StatePowerMeasLabel->setText(power);
    ui_->StatePowerMeasLabel->setVisible(!power.isEmpty());
    StateInit = false;
    if (all)
        readTimer_->stop();
}

void TRelaySetupForm::OKButtonClick() { model_->Apply(); }

int32_t TRelaySetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TRelaySetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
