/*
 * Binds the controls of a setup dialog to a TTR2SetupModel in both directions. A user's edit
 * passes through the wrapper built in ConnectControls(), which calls a model setter and then
 * Changed(), while updateWidgets() copies the model back into the controls. The constructor fills
 * the texts and connects the signals before InitDialog(), and starts the state polling only when
 * the model is online. On OK, WriteSettings() calls the model's Apply(), whereas a click on a
 * state box calls SwitchState() at once.
 */
#include "devices/actuators/ui/TR2SetupForm.h"

#include "devconfig/ui/SetupWidgets.h"
#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/SensPanelModel.h"
#include "ui_TR2SetupForm.h"

#include <QFileInfo>
#include <QPixmap>

namespace {
// QLineEdit::setText() moves the cursor to the end and drops the undo history even when the text
// is the same. A refresh that runs while the user types must therefore leave a matching field
// alone.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
} // namespace

// doc_ is a borrowed pointer to the element's language document and stays null without an element,
// so the document has to live as long as texts are looked up through it.
TTR2SetupForm::TTR2SetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTR2SetupForm>()),
      model_(std::make_unique<TTR2SetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // These three still receive texts or check states below, but ConnectControls() gives them no
    // handler, so they stay hidden.
    ui_->PlaceButton->hide();
    ui_->TxRele3->hide();
    ui_->TxRele4->hide();
    SetTexts();
    ConnectControls();
    InitDialog();
    // Online the states are read at once and polled until they are in; offline the boxes show
    // what is known and cannot switch.
    if (model_->Online()) {
        model_->RequestStates();
        StartStatePoll();
    }
}

TTR2SetupForm::~TTR2SetupForm() = default;

// Finds a numbered box by object name, so Box("TxRele", 3) yields TxRele3. Callers use the result
// without a null test: prefix and number must match a name in the .ui file.
QCheckBox *TTR2SetupForm::Box(const char *name, int32_t n) const
{
    return findChild<QCheckBox *>(QLatin1String(name) + QString::number(n));
}

void TTR2SetupForm::SetTexts()
{
    auto l = [this](const char *path) { return LngText(doc_, QLatin1String(path)); };
    ui_->ElementBox->setTitle(l("Config/Element"));
    ui_->ElementLabel->setText(l("Config/Label"));
    ui_->ManProgBox->setText(l("Config/ManualProg"));
    ui_->SearchModeLabel->setText(l("Config/SearchMode"));
    // The rows carry the search index as item data. updateWidgets() and the activated handler both
    // go through that data, so the row order is free to differ from the index.
    FillSearchModeCombo(ui_->SearchCombo, doc_, ReadBaseEnOf(model_->Prvek()));
    ui_->RetrGroup->setTitle(l("RetrSens/RetrDeviceSetup"));
    ui_->RetrActiveBox->setText(l("RetrSens/Active"));
    ui_->RetrAutoBox->setText(l("RetrSens/Factory"));
    ui_->RetrGroupLabel->setText(l("RetrSens/Group"));
    ui_->RetrI1Radio->setText(l("RetrSens/Retr1"));
    ui_->RetrI2Radio->setText(l("RetrSens/Retr2"));
    ui_->RetrI3Radio->setText(l("RetrSens/Retr3"));
    ui_->Input1Group->setTitle(l("TR2/Config/Input1"));
    ui_->Input2Group->setTitle(l("TR2/Config/Input2"));
    ui_->Output1Group->setTitle(l("TR2/Config/Output1"));
    ui_->Output2Group->setTitle(l("TR2/Config/Output2"));
    // Control names count from 1, the model's channels from 0. Numbers 1 and 2 are inputs, 3 and 4
    // relays.
    for (int32_t n = 1; n <= TTR2SetupModel::Channels; ++n) {
        findChild<QLabel *>(QStringLiteral("LabelLabel%1").arg(n))->setText(l("Config/Label"));
        Box("CurReleBox", n)->setText(l("Config/State"));
    }
    // The kind's own captions: other kinds' boxes of the same names mean other things.
    for (int32_t n : {1, 2}) {
        Box("TxInput", n)->setText(l("TR2/Config/TxBox"));
        Box("ACKInput", n)->setText(l("TR2/Config/Ack"));
        Box("RepeatInput", n)->setText(l("TR2/Config/Repeat"));
    }
    for (int32_t n : {3, 4}) {
        Box("TxRele", n)->setText(l("TR2/Config/TxBox"));
        Box("PwrOnRele", n)->setText(l("TR2/Config/PwrOnBox"));
    }
    ui_->PlaceButton->setText(l("Buttons/Place"));
    if (TZRF8Element *e = model_->Prvek()) {
        setWindowTitle(SetupWindowTitle(*e));
        const QString file = TSensPanelModel::GetDefImgFile(e->ID);
        // With no picture file the label keeps what the .ui file gave it; scaledToHeight() keeps
        // the aspect ratio at 100 pixels high.
        if (!file.isEmpty() && QFileInfo::exists(file))
            ui_->Relay1Image->setPixmap(QPixmap(file).scaledToHeight(100, Qt::SmoothTransformation));
    }
}

void TTR2SetupForm::ConnectControls()
{
    // Builds a slot from a model setter. The generic argument list lets the same wrapper serve
    // signals that carry a text, a bool, an index or nothing.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            // The setter runs before Changed(), so that a refresh started by it already sees the
            // new value.
            apply(v...);
            Changed();
        };
    };
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetDeviceName(s); }));
    for (int32_t i = 0; i < TTR2SetupModel::Channels; ++i) {
        const int32_t n = i + 1;
        connect(findChild<QLineEdit *>(QStringLiteral("LabelEdit%1").arg(n)), &QLineEdit::textEdited, this,
                edited([this, i](const QString &s) { model_->SetChannelName(i, s); }));
        // CurReleBoxClick: the channel is switched at once and its answer polled.
        connect(Box("CurReleBox", n), &QCheckBox::clicked, this, edited([this, i](bool on) {
                    model_->SwitchState(i, on);
                    StartStatePoll();
                }));
        if (TTR2SetupModel::IsInput(i)) {
            connect(Box("TxInput", n), &QCheckBox::clicked, this, edited([this, i](bool on) { model_->SetTx(i, on); }));
            connect(Box("ACKInput", n), &QCheckBox::clicked, this,
                    edited([this, i](bool on) { model_->SetAck(i, on); }));
            connect(Box("RepeatInput", n), &QCheckBox::clicked, this,
                    edited([this, i](bool on) { model_->SetRepeat(i, on); }));
        } else {
            connect(Box("PwrOnRele", n), &QCheckBox::clicked, this,
                    edited([this, i](bool on) { model_->SetPwrOn(i, on); }));
        }
    }
    connect(ui_->ManProgBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetManProg(on); }));
    // QComboBox::activated fires only on the user's choice, so selecting a row in updateWidgets()
    // does not come back as an edit.
    connect(ui_->SearchCombo, &QComboBox::activated, this,
            edited([this](int index) { model_->SetSearchIndex(ui_->SearchCombo->itemData(index).toInt()); }));
    connect(ui_->RetrActiveBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetRetrActive(on); }));
    connect(ui_->RetrAutoBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetRetrAuto(on); }));
    // RetrChange: the group edit and the radios, while the manual choice is shown.
    auto retrChange = edited([this] {
        // While automatic, the same controls show the factory values, and QSpinBox::valueChanged
        // also fires when code sets a value. Without this test those values would replace the
        // stored manual choice.
        if (model_->Base.RetrAuto)
            return;
        // The radios stand for 1, 2 and 4, not 1 to 3; updateWidgets() maps them back the same
        // way. The first one is the fallback.
        const int32_t id = ui_->RetrI2Radio->isChecked() ? 2 : ui_->RetrI3Radio->isChecked() ? 4 : 1;
        model_->SetRetrManual(ui_->RetrGroupEdit->value(), id);
    });
    connect(ui_->RetrGroupEdit, &QSpinBox::valueChanged, this, [retrChange](int) { retrChange(); });
    for (QRadioButton *r : {ui_->RetrI1Radio, ui_->RetrI2Radio, ui_->RetrI3Radio})
        connect(r, &QRadioButton::clicked, this, [retrChange] { retrChange(); });
}

void TTR2SetupForm::updateWidgets()
{
    const TTR2SetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    for (int32_t i = 0; i < TTR2SetupModel::Channels; ++i) {
        const int32_t n = i + 1;
        const TTR2SetupModel::TChannel &c = m.Channel(i);
        // Output groups are numbered from 1 again: channel index 2 gives n = 3 and so
        // Output1Group.
        QGroupBox *group =
            findChild<QGroupBox *>(TTR2SetupModel::IsInput(i) ? QStringLiteral("Input%1Group").arg(n)
                                                              : QStringLiteral("Output%1Group").arg(n - 2));
        group->setEnabled(c.Exists);
        SetTextKept(findChild<QLineEdit *>(QStringLiteral("LabelEdit%1").arg(n)), c.Name);
        QCheckBox *state = Box("CurReleBox", n);
        state->setChecked(c.On);
        state->setEnabled(m.Online());
        if (TTR2SetupModel::IsInput(i)) {
            Box("TxInput", n)->setChecked(c.Tx);
            Box("ACKInput", n)->setChecked(c.Ack);
            Box("RepeatInput", n)->setChecked(c.Repeat);
        } else {
            Box("TxRele", n)->setChecked(c.Tx);
            Box("PwrOnRele", n)->setChecked(c.PwrOn);
        }
    }
    ui_->ManProgBox->setChecked(m.Base.ManProg);
    // findData() returns -1 for an index the combo lacks, which leaves it without a selection.
    ui_->SearchCombo->setCurrentIndex(ui_->SearchCombo->findData(m.Base.SearchIndex));

    // Retransmission: the factory choice of the ID while automatic, the last manual one otherwise.
    ui_->RetrActiveBox->setChecked(m.Base.RetrActive);
    ui_->RetrAutoBox->setChecked(m.Base.RetrAuto);
    const bool manual = !m.Base.RetrAuto;
    const int32_t id = manual ? m.Base.RetrID : m.FactoryRetrID();
    // The minimum goes before the value. A factory group of 0 would be raised to 1 if the manual
    // minimum still applied.
    ui_->RetrGroupEdit->setMinimum(manual ? 1 : 0);
    ui_->RetrGroupEdit->setValue(manual ? m.Base.RetrGroupID : m.FactoryGroup());
    ui_->RetrI1Radio->setChecked(id == 1);
    ui_->RetrI2Radio->setChecked(id == 2);
    ui_->RetrI3Radio->setChecked(id == 4);
    for (QWidget *w : {static_cast<QWidget *>(ui_->RetrGroupEdit), static_cast<QWidget *>(ui_->RetrGroupLabel),
                       static_cast<QWidget *>(ui_->RetrI1Radio), static_cast<QWidget *>(ui_->RetrI2Radio),
                       static_cast<QWidget *>(ui_->RetrI3Radio)})
        w->setEnabled(manual);
}

// Runs one polling round and passes on the model's answer whether all states are in. The note is
// set before returning, so the last round shows its refusals too.
bool TTR2SetupForm::PollStates()
{
    const bool all = model_->PollStates();
    // A channel's command or read that the device refused or did not answer.
    SetNote(model_->StateNote());
    return all;
}

QString TTR2SetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

// Blocks until the window closes. Returns 1 for OK and 2 for any other way of closing.
int32_t TTR2SetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TTR2SetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
