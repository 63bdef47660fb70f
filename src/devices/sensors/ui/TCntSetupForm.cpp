#include "devices/sensors/ui/TCntSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ValueFormat.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/ui/SetupWidgets.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TCntSetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

namespace {
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// The text with each "%" replaced by the next argument.
QString Fill(QString text, const QStringList &args)
{
    for (const QString &a : args) {
        const qsizetype at = text.indexOf(QLatin1Char('%'));
        if (at < 0)
            break;
        text.replace(at, 1, a);
    }
    return text;
}

void Select(QComboBox *c, int32_t value)
{
    const int i = value < 0 ? -1 : c->findData(value);
    if (c->currentIndex() != i)
        c->setCurrentIndex(i);
}

uint32_t Bits(float f)
{
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
} // namespace

TTCntSetupForm::TTCntSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTCntSetupForm>()),
      model_(std::make_unique<TTCntSetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    InputQuery = [this](const QString &caption, const QString &prompt, QString &text) {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = typed;
        return ok;
    };
    editTimer_ = new QTimer(this);
    editTimer_->setObjectName(QStringLiteral("EditTimer"));
    editTimer_->setSingleShot(true);
    editTimer_->setInterval(3000);
    connect(editTimer_, &QTimer::timeout, this, [this] {
        TakeTypedMultiplier();
        Changed();
    });
    SetTexts();
    for (int32_t i = 0; i < Counter::Objects; ++i)
        BuildObject(i);
    ConnectControls();
    ui_->PageControl->setCurrentWidget(ui_->ObjConfigTabSheet);
    InitDialog();
    StartStatePoll(100);
}

TTCntSetupForm::~TTCntSetupForm() = default;

QString TTCntSetupForm::T(const char *path) const { return LngText(doc_, QLatin1String(path)); }

void TTCntSetupForm::SetTexts()
{
    ui_->NamesGroup->setTitle(T("Config/Element"));
    ui_->ElementLabel->setText(T("Config/Label"));
    ui_->TemplateLabel->setText(T("TRDATA/ObjData/Presets/PresetsButton"));
    ui_->ManualBox->setTitle(T("Config/ManualBox"));
    ui_->ManProgBox->setText(T("Config/ManualProg"));
    ui_->ManControlBox->setText(T("Config/ManualControl"));
    ui_->ManControlBox->hide(); // its bit is kept as read
    ui_->SearchBox->setTitle(T("Config/SearchBox"));
    ui_->SearchModeLabel->setText(T("Config/SearchMode"));
    ui_->SearchCombo->setToolTip(T("Config/SearchMode"));
    FillSearchModeCombo(ui_->SearchCombo, doc_, ReadBaseEnOf(model_->Prvek()));
    ui_->RetrGroup->setTitle(T("RetrSens/RetrDeviceSetup"));
    ui_->RetrActiveBox->setText(T("RetrSens/Active"));
    ui_->RetrGroupCombo->setToolTip(T("RetrSens/Group"));
    ui_->PageControl->setTabText(0, T("Base/Config/Setting"));
    ui_->PageControl->setTabText(1, T("Config/StateControl"));
    ui_->ReadAllStateButton->setText(T("Base/State/ReadBtn"));
    ui_->ReadAllStateButton->setToolTip(T("State/ReadBtnHint"));

    // Presets: their texts name the ratio and unit they set.
    const QString electrical =
        Fill(T("T2CNT/Config/PresetElectrical"), {Counter::MultiplierText(-1000.0f), UnitCodeToStr(0x34, 3)}) +
        QStringLiteral(" - ") + T("T2CNT/Config/TwoTariffs");
    const QStringList presetTexts = {
        T("ObjData/Config/ProtocolCS"),
        T("ObjData/Config/ProtocolFactory"),
        T("T2CNT/Config/Preset01"),
        electrical,
        Fill(T("T2CNT/Config/PresetWater"), {Counter::MultiplierText(-4.0f), UnitCodeToStr(0x15, 3)}),
        Fill(T("T2CNT/Config/PresetWater"), {Counter::MultiplierText(-4000.0f), UnitCodeToStr(0x16, 3)})};
    const auto &presets = TTCntSetupModel::Presets();
    for (size_t k = 0; k < presets.size() && k < size_t(presetTexts.size()); ++k)
        ui_->TemplateCombo->addItem(presetTexts[qsizetype(k)], presets[k].Value);

    // Retransmission: the factory choice, then every group and retransmitter.
    retrItems_ = new TRetrComboModel(ui_->RetrGroupCombo);
    if (TZRF8Element *e = model_->Prvek()) {
        retrItems_->AddListed(RetrItem::Factory, TZRF8Element::RetrConfigToStr(e->GetRetrID(true, -1), true) +
                                                     QLatin1Char(' ') + T("RetrSens/Factory"));
        setWindowTitle(SetupWindowTitle(*e));
    }
    retrItems_->FillGroups();
    const int32_t value = model_->Base.RetrWordItem();
    // A word no item names is shown as such only while the repeater is on; switched off, the
    // disabled list shows the factory choice that switching it on takes.
    if (retrItems_->RowOf(value) < 0 && model_->RetrActive())
        retrItems_->InsertListed(1, value, QStringLiteral("??") + Hex(uint32_t(value), 5) + QStringLiteral("??"));
    ui_->RetrGroupCombo->setModel(retrItems_);
}

void TTCntSetupForm::BuildObject(int32_t i)
{
    TObjControls &c = obj_[size_t(i)];
    const QString own = i == 0 ? QStringLiteral("IN1") : QStringLiteral("IN2");
    const QString other = i == 0 ? QStringLiteral("IN2") : QStringLiteral("IN1");
    const int32_t code = 100 * (i + 1);
    auto named = [i, code](QWidget *w, const char *name, int32_t tag) {
        w->setObjectName(QStringLiteral("Obj%1").arg(i) + QLatin1String(name));
        w->setProperty("tag", code + tag);
    };
    auto combo = [&](const char *name, int32_t tag) {
        auto *cb = new QComboBox;
        named(cb, name, tag);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return cb;
    };

    QGroupBox *cfg = i == 0 ? ui_->Obj0CfgGroup : ui_->Obj1CfgGroup;
    cfg->setProperty("tag", code);
    cfg->setTitle(T(i == 0 ? "Base/Config/Channel1" : "Base/Config/Channel2"));
    auto *form = new QFormLayout(cfg);
    c.Name = new QLineEdit;
    named(c.Name, "NameEdit", 10);
    c.Name->setMaxLength(32);
    c.Name->setToolTip(T("Base/Config/Label"));
    form->addRow(T("Config/Label"), c.Name);
    c.Mode = combo("ModeCombo", 20);
    c.Mode->addItem(QStringLiteral(" -"), 0);
    c.Mode->addItem(Fill(T("Counter/Config/ModeContact"), {own}), 1);
    c.Mode->addItem(Fill(T("Counter/Config/ModeCounter"), {own}), 4);
    c.Mode->addItem(Fill(T("Counter/Config/ModeCounter"), {other}), 6);
    form->addRow(c.Mode);
    c.Condition = combo("ConditionCombo", 21);
    form->addRow(c.Condition);
    c.Send = combo("SendCombo", 22);
    c.Send->addItem(T("Counter/Config/SendCount"), 0);
    c.Send->addItem(T("Counter/Config/SendCompValue"), 1);
    form->addRow(c.Send);
    c.Multiplier = combo("MultiplierCombo", 23);
    c.Multiplier->setEditable(true);
    c.Multiplier->setInsertPolicy(QComboBox::NoInsert);
    c.Multiplier->addItem(QStringLiteral("-"), 0u);
    for (float m : {1.0f, 10.0f, -1000.0f, -100.0f, -4.0f, -4000.0f})
        c.Multiplier->addItem(Counter::MultiplierText(m), Bits(m));
    form->addRow(T("Counter/Config/Multiplier"), c.Multiplier);
    c.Prefix = combo("PrefixCombo", 24);
    for (int32_t p = 0; p <= 0xE0; p += 0x20) {
        const QString text = UnitCodeToStr(uint8_t(p), 2);
        c.Prefix->addItem(text.isEmpty() ? QStringLiteral("-") : text, p);
    }
    c.Unit = combo("UnitCombo", 25);
    for (int32_t u = 0; u < 32; ++u) {
        const QString text = UnitCodeToStr(uint8_t(u), 1);
        if (u == 0 || !text.isEmpty())
            c.Unit->addItem(text.isEmpty() ? QStringLiteral("-") : text, u);
    }
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(c.Prefix);
    unitRow->addWidget(c.Unit);
    unitRow->addStretch(1);
    form->addRow(T("Counter/Config/Unit"), unitRow);
    c.Transmission = combo("TransmissionCombo", 26);
    const QString dp = QString(DecimalSeparator());
    c.Transmission->addItem(T("Base/Config/TxDisabled"), 0);
    const QString spacing = T("Base/Config/TxSpacingWitRepeat");
    c.Transmission->addItem(Fill(spacing, {QStringLiteral("7") + dp + QStringLiteral("5 s"), QStringLiteral("75 s")}),
                            16);
    c.Transmission->addItem(Fill(spacing, {QStringLiteral("15 s"), QStringLiteral("150 s")}), 80);
    c.Transmission->addItem(Fill(spacing, {QStringLiteral("30 s"), QStringLiteral("5 min")}), 144);
    c.Transmission->addItem(Fill(spacing, {QStringLiteral("1 min"), QStringLiteral("10 min")}), 208);
    form->addRow(T("Counter/Config/Transmission"), c.Transmission);
    c.Repeat = new QCheckBox(T("Base/Config/Repeat"));
    named(c.Repeat, "RepeatBox", 27);
    c.Ack = new QCheckBox(T("Base/Config/Ack"));
    named(c.Ack, "AckBox", 28);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(c.Repeat);
    boxes->addWidget(c.Ack);
    boxes->addStretch(1);
    form->addRow(boxes);
    BuildObjectState(i, cfg->title());
    FillConditionTexts(i);
}

// The state page's group of object i: its name, the input's state, the count and the quantity
// with the buttons that set them.
void TTCntSetupForm::BuildObjectState(int32_t i, const QString &title)
{
    TObjControls &c = obj_[size_t(i)];
    const int32_t code = 100 * (i + 1);
    auto named = [i, code](QWidget *w, const char *name, int32_t tag) {
        w->setObjectName(QStringLiteral("Obj%1").arg(i) + QLatin1String(name));
        w->setProperty("tag", code + tag);
    };
    QGroupBox *st = i == 0 ? ui_->Obj0StateGroup : ui_->Obj1StateGroup;
    st->setProperty("tag", code);
    st->setTitle(title);
    auto *col = new QVBoxLayout(st);
    c.NameLabel = new QLabel;
    named(c.NameLabel, "NameLabel", 11);
    col->addWidget(c.NameLabel);
    c.InputGroup = new QGroupBox(T("Base/Config/Input"));
    named(c.InputGroup, "InputGroup", 20);
    auto *in = new QHBoxLayout(c.InputGroup);
    c.InputState = new QLabel;
    named(c.InputState, "InputStateLabel", 22);
    c.InputState->setMinimumWidth(90);
    c.InputState->setAlignment(Qt::AlignCenter);
    c.InputState->setAutoFillBackground(true);
    in->addWidget(c.InputState);
    in->addStretch(1);
    col->addWidget(c.InputGroup);
    c.CounterGroup = new QGroupBox(T("Counter/State/CounterState"));
    named(c.CounterGroup, "CounterGroup", 30);
    auto *cg = new QGridLayout(c.CounterGroup);
    c.Count = new QLineEdit;
    named(c.Count, "CountEdit", 32);
    c.Count->setReadOnly(true);
    c.SetCount = new QPushButton(T("Counter/State/SetCount"));
    named(c.SetCount, "SetCountButton", 33);
    c.QuantityLabel = new QLabel(T("Counter/State/ComputeValue"));
    named(c.QuantityLabel, "QuantityLabel", 34);
    c.Quantity = new QLineEdit;
    named(c.Quantity, "QuantityEdit", 36);
    c.Quantity->setReadOnly(true);
    c.SetQuantity = new QPushButton(T("Counter/State/SetCount"));
    named(c.SetQuantity, "SetQuantityButton", 37);
    cg->addWidget(c.Count, 0, 0, 1, 2);
    cg->addWidget(c.SetCount, 0, 2);
    cg->addWidget(c.QuantityLabel, 1, 0);
    cg->addWidget(c.Quantity, 1, 1);
    cg->addWidget(c.SetQuantity, 1, 2);
    col->addWidget(c.CounterGroup);
    col->addStretch(1);
}

void TTCntSetupForm::FillConditionTexts(int32_t i)
{
    QComboBox *c = obj_[size_t(i)].Condition;
    const QString input = QStringLiteral("IN%1").arg(model_->ConditionInput(i));
    // The texts name the input that is not counted; they change only with it.
    if (c->property("input").toString() == input)
        return;
    c->setProperty("input", input);
    const QSignalBlocker block(c);
    const int keep = c->currentIndex();
    c->clear();
    c->addItem(T("Counter/Config/CountAlways"), 4);
    c->addItem(Fill(T("Counter/Config/CountWhenPasive"), {input}), 8);
    c->addItem(Fill(T("Counter/Config/CountWhenActive"), {input}), 12);
    c->setCurrentIndex(keep);
}

void TTCntSetupForm::ConnectControls()
{
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            Edited([this](const QString &s) { model_->SetDeviceName(s); }));
    connect(ui_->ManProgBox, &QCheckBox::clicked, this, Edited([this](bool on) { model_->SetManProg(on); }));
    connect(ui_->ManControlBox, &QCheckBox::clicked, this, Edited([this](bool on) { model_->SetManControl(on); }));
    connect(ui_->SearchCombo, &QComboBox::activated, this,
            Edited([this](int index) { model_->SetSearchIndex(ui_->SearchCombo->itemData(index).toInt()); }));
    connect(ui_->RetrActiveBox, &QCheckBox::clicked, this, Edited([this](bool on) { model_->SetRetrActive(on); }));
    connect(ui_->RetrGroupCombo, &QComboBox::activated, this,
            Edited([this](int row) { model_->SetRetrItem(retrItems_->ValueAt(row)); }));
    connect(ui_->TemplateCombo, &QComboBox::activated, this, Edited([this](int index) {
                if (model_->ApplyPreset(ui_->TemplateCombo->itemData(index).toInt()))
                    obj_[0].Name->setFocus();
            }));
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, [this] {
        model_->ReadStates();
        StartStatePoll(100);
        Changed();
    });
    connect(ui_->PageControl, &QTabWidget::currentChanged, this, [this] { Changed(); });
    for (int32_t i = 0; i < Counter::Objects; ++i) {
        TObjControls &c = obj_[size_t(i)];
        connect(c.Name, &QLineEdit::textEdited, this,
                Edited([this, i](const QString &s) { model_->SetChannelName(i, s); }));
        auto value = [](QComboBox *cb, int index) { return cb->itemData(index).toInt(); };
        connect(c.Mode, &QComboBox::activated, this,
                Edited([this, i, c, value](int k) { model_->SetModeValue(i, value(c.Mode, k)); }));
        connect(c.Condition, &QComboBox::activated, this,
                Edited([this, i, c, value](int k) { model_->SetConditionValue(i, value(c.Condition, k)); }));
        connect(c.Send, &QComboBox::activated, this,
                Edited([this, i, c, value](int k) { model_->SetSendValue(i, value(c.Send, k)); }));
        connect(c.Prefix, &QComboBox::activated, this,
                Edited([this, i, c, value](int k) { model_->SetPrefixValue(i, value(c.Prefix, k)); }));
        connect(c.Unit, &QComboBox::activated, this,
                Edited([this, i, c, value](int k) { model_->SetUnitValue(i, value(c.Unit, k)); }));
        connect(c.Transmission, &QComboBox::activated, this,
                Edited([this, i, c, value](int k) { model_->SetTransmissionValue(i, value(c.Transmission, k)); }));
        connect(c.Repeat, &QCheckBox::clicked, this, Edited([this, i](bool on) { model_->SetRepeat(i, on); }));
        connect(c.Ack, &QCheckBox::clicked, this, Edited([this, i](bool on) { model_->SetAck(i, on); }));
        // A listed multiplier is taken at once; typed text after 3 s or when the combo is left.
        connect(c.Multiplier, &QComboBox::activated, this, Edited([this, i, c](int k) {
                    editTimer_->stop();
                    multiplierError_.clear();
                    model_->SetMultiplierBits(i, c.Multiplier->itemData(k).toUInt());
                }));
        connect(c.Multiplier->lineEdit(), &QLineEdit::textEdited, this, [this, i] {
            editObject_ = i;
            editTimer_->setProperty("tag", 100 * i + 23);
            editTimer_->start();
        });
        connect(c.Multiplier->lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (editTimer_->isActive()) {
                editTimer_->stop();
                TakeTypedMultiplier();
                Changed();
            }
        });
        connect(c.SetCount, &QPushButton::clicked, this, [this, i] { SetCountClick(i); });
        connect(c.SetQuantity, &QPushButton::clicked, this, [this, i] { SetQuantityClick(i); });
    }
    connect(this, &QDialog::finished, this, [this] { editTimer_->stop(); });
}

bool TTCntSetupForm::TakeTypedMultiplier()
{
    const int32_t i = editObject_;
    if (i < 0 || i >= Counter::Objects)
        return true;
    const QString text = obj_[size_t(i)].Multiplier->currentText();
    if (text.trimmed().isEmpty() || model_->SetTypedMultiplier(i, text)) {
        multiplierError_.clear();
        editObject_ = -1;
        return true;
    }
    multiplierError_ = T("Counter/Config/BadMultiplier");
    return false;
}

void TTCntSetupForm::updateWidgets()
{
    const TTCntSetupModel &m = *model_;
    if (ui_->LabelEdit0->text() != m.DeviceName)
        ui_->LabelEdit0->setText(m.DeviceName);
    Select(ui_->TemplateCombo, m.ShadowWizard);
    ui_->ManProgBox->setChecked(m.Base.ManProg);
    ui_->ManControlBox->setChecked(m.Base.ManControl);
    // -1 (no mode of the three) is the entry of the device's own byte.
    if (const int search = ui_->SearchCombo->findData(m.Base.SearchIndex); ui_->SearchCombo->currentIndex() != search)
        ui_->SearchCombo->setCurrentIndex(search);
    ui_->RetrActiveBox->setChecked(m.RetrActive());
    int row = retrItems_->RowOf(m.Base.RetrWordItem());
    if (row < 0 && !m.RetrActive())
        row = 0;
    if (ui_->RetrGroupCombo->currentIndex() != row)
        ui_->RetrGroupCombo->setCurrentIndex(row);
    ui_->RetrGroupCombo->setEnabled(m.RetrActive());

    const bool statePage = ui_->PageControl->currentWidget() == ui_->ObjStateTabSheet;
    bool differs = false;
    for (int32_t i = 0; i < Counter::Objects; ++i) {
        const bool present = m.HasObject(i);
        (i == 0 ? ui_->Obj0CfgGroup : ui_->Obj1CfgGroup)->setVisible(present);
        (i == 0 ? ui_->Obj0StateGroup : ui_->Obj1StateGroup)->setVisible(present);
        if (!present)
            continue;
        ShowObjectConfig(i);
        differs |= m.ConfigDiffers(i);
        ShowObjectState(i);
    }
    QString warning;
    if (differs)
        warning = T("State/DifferentSettings");
    if (oldStates_)
        warning += (warning.isEmpty() ? QString() : QStringLiteral("   ")) + T("Base/State/OldStates");
    ui_->CmdWarningPanel->setText(warning);
    ui_->CmdWarningPanel->setVisible(!warning.isEmpty());
    ui_->ReadAllStateButton->setVisible(m.Online() && statePage);
}

void TTCntSetupForm::ShowObjectConfig(int32_t i)
{
    const TTCntSetupModel &m = *model_;
    TObjControls &c = obj_[size_t(i)];
    if (c.Name->text() != m.ChannelNames[size_t(i)])
        c.Name->setText(m.ChannelNames[size_t(i)]);
    const int32_t locks = m.Locks(i);
    const bool counter = m.Mode(i) > 3;
    FillConditionTexts(i);
    Select(c.Mode, m.ModeValue(i));
    c.Mode->setEnabled(!(locks & 1));
    Select(c.Condition, m.ConditionValue(i));
    c.Condition->setEnabled(counter && !(locks & 2));
    Select(c.Send, m.SendValue(i));
    c.Send->setEnabled(counter && !(locks & 4));
    c.Multiplier->setVisible(m.MultiplierVisible(i));
    if (m.MultiplierVisible(i) && !editTimer_->isActive() && editObject_ != i &&
        (c.Multiplier->itemData(0).toUInt() != m.MultiplierBits(i) || c.Multiplier->currentIndex() != 0)) {
        const QSignalBlocker block(c.Multiplier);
        c.Multiplier->setItemText(0, Counter::MultiplierText(m.Multiplier(i)));
        c.Multiplier->setItemData(0, m.MultiplierBits(i));
        c.Multiplier->setCurrentIndex(0);
    }
    c.Multiplier->setEnabled(counter && !(locks & 4));
    Select(c.Prefix, m.PrefixValue(i));
    Select(c.Unit, m.UnitValue(i));
    c.Prefix->setEnabled(counter && !(locks & 8));
    c.Unit->setEnabled(counter && !(locks & 8));
    Select(c.Transmission, m.TransmissionValue(i));
    c.Repeat->setVisible(m.RepeatAckVisible(i));
    c.Ack->setVisible(m.RepeatAckVisible(i));
    c.Repeat->setChecked(m.Repeat(i));
    c.Ack->setChecked(m.Ack(i));
}

void TTCntSetupForm::ShowObjectState(int32_t i)
{
    const TTCntSetupModel &m = *model_;
    TObjControls &c = obj_[size_t(i)];
    const TTCntSetupModel::TStateView v = m.StateView(i);
    c.NameLabel->setText(m.ChannelNames[size_t(i)]);
    c.InputGroup->setVisible(v.HasState);
    c.CounterGroup->setVisible(v.HasState && v.Counting);
    const int stateKind = int(v.Input);
    const bool stateChanged = c.InputState->property("stateKind").toInt() != stateKind + 1;
    c.InputState->setProperty("stateKind", stateKind + 1);
    QPalette pal = c.InputState->palette();
    switch (v.Input) {
    case TTCntSetupModel::TInputState::Passive:
        c.InputState->setText(T("Counter/State/InputIsPasive"));
        pal.setColor(QPalette::Window, QColor(0x60, 0xC0, 0x60));
        break;
    case TTCntSetupModel::TInputState::Active:
        c.InputState->setText(T("Counter/State/InputIsActive"));
        pal.setColor(QPalette::Window, QColor(0xE0, 0x50, 0x50));
        break;
    case TTCntSetupModel::TInputState::Undetermined:
        c.InputState->setText(QStringLiteral("?"));
        pal.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
        break;
    }
    if (stateChanged)
        c.InputState->setPalette(pal);
    const QString count = Fill(T("Counter/State/PulseCount"), {QString::number(v.Count)});
    if (c.Count->text() != count)
        c.Count->setText(count);
    const QString quantity = v.Quantity + QLatin1Char(' ') + UnitCodeToStr(uint8_t(v.QuantityUnit), 3);
    if (c.Quantity->text() != quantity)
        c.Quantity->setText(quantity);
    c.SetCount->setEnabled(v.SetCountEnabled);
    c.SetQuantity->setEnabled(v.SetQuantityEnabled);
    c.SetCount->setVisible(m.Online());
    c.SetQuantity->setVisible(m.Online());
}

void TTCntSetupForm::SetCountClick(int32_t i)
{
    QString text = model_->CountPromptText(i);
    if (!InputQuery ||
        !InputQuery(T("Counter/Config/ChangeCountValue"), T("Counter/Config/ChangeCountValueInput"), text))
        return;
    bool ok = false;
    const qulonglong n = text.trimmed().toULongLong(&ok, 10);
    if (!ok || n > 0xFFFFFFFFull) {
        multiplierError_.clear();
        Prompt().Ask(TPromptKind::Warning, T("Counter/Config/ChangeCountValue"), T("Counter/Config/BadCount"),
                     TPromptAnswer::Ok);
        return;
    }
    model_->SetCount(i, uint32_t(n));
    StartStatePoll(100);
    Changed();
}

void TTCntSetupForm::SetQuantityClick(int32_t i)
{
    QString text = model_->QuantityPromptText(i);
    if (!InputQuery ||
        !InputQuery(T("Counter/Config/ChangeCountValue"), T("Counter/Config/ChangeCountAnalogInput"), text))
        return;
    const std::optional<uint32_t> n = model_->CountForQuantity(i, text);
    if (!n) {
        Prompt().Ask(TPromptKind::Warning, T("Counter/Config/ChangeCountValue"), T("Counter/Config/BadCount"),
                     TPromptAnswer::Ok);
        return;
    }
    model_->SetCount(i, *n);
    StartStatePoll(100);
    Changed();
}

QString TTCntSetupForm::CheckInput()
{
    if (editTimer_->isActive()) {
        editTimer_->stop();
        TakeTypedMultiplier();
    }
    return multiplierError_;
}

QString TTCntSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

bool TTCntSetupForm::PollStates()
{
    // The states shown are recent once a configuration is as in the device and its state came
    // less than 5 s ago.
    for (int32_t i = 0; i < Counter::Objects && oldStates_; ++i) {
        const TZRF8Object *o = model_->Prvek() ? model_->Prvek()->ObjectOfIndex(i) : nullptr;
        if (o && model_->HasObject(i) && o->MemConfigState == MemState::Read && o->MemStateState == MemState::Read &&
            o->MemStateTime > 0 && (Clock().now() - o->MemStateTime) * 86400.0 < 5.0)
            oldStates_ = false;
    }
    // The poll runs for as long as the window shows.
    return false;
}

int32_t TTCntSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TTCntSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
