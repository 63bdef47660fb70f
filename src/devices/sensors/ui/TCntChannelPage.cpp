/*
 * Shows one of the two inputs of a counter device on two group boxes given by the caller, one for
 * settings and one for state. User actions on most settings go straight into the shared
 * TTCntSetupModel through Edit(), while typed multipliers and the two set buttons are passed on as
 * signals. ShowConfig() and ShowState() carry the model's values back to the widgets. The handlers
 * listen to signals that Qt emits for user actions only, so this refresh does not write to the
 * model again.
 */
#include "devices/sensors/ui/TCntChannelPage.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ValueFormat.h"
#include "devices/sensors/CounterSetupModel.h"
#include "devices/sensors/ui/TCntPageHelpers.h"
#include "ui_TCntChannelPage.h"
#include "ui_TCntChannelState.h"

#include <QSignalBlocker>
#include <QComboBox>
#include <cstring>
#include <utility>

using namespace CntPage;

namespace {
// The bit pattern of a float, so that multipliers can be kept and compared exactly as integers:
// 1.0 gives 0x3F800000.
uint32_t Bits(float f)
{
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
} // namespace

// The model and the document are not owned and must outlive the page. i is 0 or 1 and selects the
// input in every call to the model.
TCntChannelPage::TCntChannelPage(int32_t i, QGroupBox *settings, QGroupBox *state, TTCntSetupModel &model,
                                 const pugi::xml_document *doc, std::function<bool()> loading)
    : ui_(std::make_unique<Ui::TCntChannelPage>()), state_(std::make_unique<Ui::TCntChannelState>()), i_(i),
      model_(model), doc_(doc), loading_(std::move(loading))
{
    // The controls are created inside the caller's boxes, which own them as Qt children;
    // everything below needs them to exist.
    ui_->setupUi(settings);
    state_->setupUi(state);
    const QString title = T(i == 0 ? "Base/Config/Channel1" : "Base/Config/Channel2");
    for (QGroupBox *group : {settings, state}) {
        group->setProperty("tag", 100 * (i + 1));
        group->setTitle(title);
    }
    Name();
    SetTexts();
    FillConditionTexts();
    Connect();
    // What only a counter has (when to count, what to send, the unit) stays in its place for an
    // input that is a contact or off, with no selection and disabled; a dash says so instead of
    // an empty box.
    for (QComboBox *c : CounterOnly())
        c->setPlaceholderText(QStringLiteral("-"));
}

// The multiplier is not among these, because ShowConfig() hides it when it does not apply instead
// of showing a dash.
std::vector<QComboBox *> TCntChannelPage::CounterOnly() const
{
    return {ui_->ConditionCombo, ui_->SendCombo, ui_->PrefixCombo, ui_->UnitCombo};
}

// Defined here, where both Ui types are complete, as the unique_ptrs need them for deletion.
TCntChannelPage::~TCntChannelPage() = default;

QString TCntChannelPage::T(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// The controls are named "Obj<i>" + their name, and tagged 100 * (i + 1) + their number.
void TCntChannelPage::Name()
{
    // For the second input i_ is 1: the name edit gets the prefix "Obj1" and the tag 210.
    const QString prefix = QStringLiteral("Obj%1").arg(i_);
    // Some numbers occur in both boxes, such as 20 for ModeCombo and InputGroup, so a tag alone
    // does not identify a control; the name does.
    const std::pair<QWidget *, int32_t> tagged[] = {{ui_->NameEdit, 10},
                                                    {ui_->ModeCombo, 20},
                                                    {ui_->ConditionCombo, 21},
                                                    {ui_->SendCombo, 22},
                                                    {ui_->MultiplierCombo, 23},
                                                    {ui_->PrefixCombo, 24},
                                                    {ui_->UnitCombo, 25},
                                                    {ui_->TransmissionCombo, 26},
                                                    {ui_->RepeatBox, 27},
                                                    {ui_->AckBox, 28},
                                                    {state_->NameLabel, 11},
                                                    {state_->InputGroup, 20},
                                                    {state_->InputStateLabel, 22},
                                                    {state_->CounterGroup, 30},
                                                    {state_->CountEdit, 32},
                                                    {state_->SetCountButton, 33},
                                                    {state_->QuantityLabel, 34},
                                                    {state_->QuantityEdit, 36},
                                                    {state_->SetQuantityButton, 37}};
    for (const auto &[w, tag] : tagged) {
        // The prefix is put before the present name, so this must run once per page; a second run
        // would double it.
        w->setObjectName(prefix + w->objectName());
        w->setProperty("tag", 100 * (i_ + 1) + tag);
    }
    for (QWidget *w : {ui_->NameCaption, ui_->MultiplierCaption, ui_->UnitCaption, ui_->TransmissionCaption})
        w->setObjectName(prefix + w->objectName());
}

void TCntChannelPage::SetTexts()
{
    // The texts are written from this page's side: on the first page own is IN1 and other is IN2.
    const QString own = i_ == 0 ? QStringLiteral("IN1") : QStringLiteral("IN2");
    const QString other = i_ == 0 ? QStringLiteral("IN2") : QStringLiteral("IN1");
    ui_->NameCaption->setText(T("Config/Label"));
    ui_->NameEdit->setToolTip(T("Base/Config/Label"));
    // The item data, not the list position, is what goes to the model. The two counter modes, 4
    // and 6, differ in the input named: on the first page 4 names IN1 and 6 names IN2.
    ui_->ModeCombo->addItem(QStringLiteral(" -"), 0);
    ui_->ModeCombo->addItem(Fill(T("Counter/Config/ModeContact"), {own}), 1);
    ui_->ModeCombo->addItem(Fill(T("Counter/Config/ModeCounter"), {own}), 4);
    ui_->ModeCombo->addItem(Fill(T("Counter/Config/ModeCounter"), {other}), 6);
    ui_->SendCombo->addItem(T("Counter/Config/SendCount"), 0);
    ui_->SendCombo->addItem(T("Counter/Config/SendCompValue"), 1);
    ui_->MultiplierCaption->setText(T("Counter/Config/Multiplier"));
    // Item 0 is a slot for the current multiplier. ShowConfig() overwrites its text and bits, so
    // the fixed choices have to start at item 1.
    ui_->MultiplierCombo->addItem(QStringLiteral("-"), 0u);
    for (float m : {1.0f, 10.0f, -1000.0f, -100.0f, -4.0f, -4000.0f})
        ui_->MultiplierCombo->addItem(Counter::MultiplierText(m), Bits(m));
    ui_->UnitCaption->setText(T("Counter/Config/Unit"));
    // Prefix codes use the top three bits of a byte, 0x00 to 0xE0 in steps of 0x20, which makes
    // eight items. The unit codes below use the low five bits, so the two do not overlap.
    for (int32_t p = 0; p <= 0xE0; p += 0x20) {
        const QString text = UnitCodeToStr(uint8_t(p), 2);
        ui_->PrefixCombo->addItem(text.isEmpty() ? QStringLiteral("-") : text, p);
    }
    for (int32_t u = 0; u < 32; ++u) {
        const QString text = UnitCodeToStr(uint8_t(u), 1);
        // Codes without a text are left out, except 0, which stands for no unit. The list position
        // can therefore differ from the code, and the code is read from the item data.
        if (u == 0 || !text.isEmpty())
            ui_->UnitCombo->addItem(text.isEmpty() ? QStringLiteral("-") : text, u);
    }
    ui_->TransmissionCaption->setText(T("Counter/Config/Transmission"));
    QComboBox *tx = ui_->TransmissionCombo;
    const QString dp = QString(DecimalSeparator());
    tx->addItem(T("Base/Config/TxDisabled"), 0);
    const QString spacing = T("Base/Config/TxSpacingWitRepeat");
    // The four spacings carry 0x10, 0x50, 0x90 and 0xD0: the low six bits are the same and the top
    // two count from 0 to 3.
    tx->addItem(Fill(spacing, {QStringLiteral("7") + dp + QStringLiteral("5 s"), QStringLiteral("75 s")}), 16);
    tx->addItem(Fill(spacing, {QStringLiteral("15 s"), QStringLiteral("150 s")}), 80);
    tx->addItem(Fill(spacing, {QStringLiteral("30 s"), QStringLiteral("5 min")}), 144);
    tx->addItem(Fill(spacing, {QStringLiteral("1 min"), QStringLiteral("10 min")}), 208);
    ui_->RepeatBox->setText(T("Base/Config/Repeat"));
    ui_->AckBox->setText(T("Base/Config/Ack"));
    state_->InputGroup->setTitle(T("Base/Config/Input"));
    state_->CounterGroup->setTitle(T("Counter/State/CounterState"));
    state_->SetCountButton->setText(T("Counter/State/SetCount"));
    state_->QuantityLabel->setText(T("Counter/State/ComputeValue"));
    state_->SetQuantityButton->setText(T("Counter/State/SetCount"));
}

// Called from the constructor and from each ShowConfig(); the input name kept as a property on the
// combo makes the repeated calls cheap.
void TCntChannelPage::FillConditionTexts()
{
    QComboBox *c = ui_->ConditionCombo;
    const QString input = QStringLiteral("IN%1").arg(model_.ConditionInput(i_));
    // The texts name the input that is not counted; they change only with it.
    if (c->property("input").toString() == input)
        return;
    c->setProperty("input", input);
    const QSignalBlocker block(c);
    // Read before clear(), which drops the selection. The three items keep their order, so the old
    // index still fits; on the first fill it is -1 and nothing gets selected.
    const int keep = c->currentIndex();
    c->clear();
    c->addItem(T("Counter/Config/CountAlways"), 4);
    c->addItem(Fill(T("Counter/Config/CountWhenPasive"), {input}), 8);
    c->addItem(Fill(T("Counter/Config/CountWhenActive"), {input}), 12);
    c->setCurrentIndex(keep);
}

void TCntChannelPage::Connect()
{
    TTCntSetupModel &m = model_;
    const int32_t i = i_;
    // textEdited is not emitted by setText(), so ShowConfig() can refresh the name without storing
    // it again.
    connect(ui_->NameEdit, &QLineEdit::textEdited, this, Edit([&m, i](const QString &s) { m.SetChannelName(i, s); }));
    // The lists that store their item's value in the input.
    const struct {
        QComboBox *combo;
        void (TTCntSetupModel::*set)(int32_t, int32_t);
    } lists[] = {{ui_->ModeCombo, &TTCntSetupModel::SetModeValue},
                 {ui_->ConditionCombo, &TTCntSetupModel::SetConditionValue},
                 {ui_->SendCombo, &TTCntSetupModel::SetSendValue},
                 {ui_->PrefixCombo, &TTCntSetupModel::SetPrefixValue},
                 {ui_->UnitCombo, &TTCntSetupModel::SetUnitValue},
                 {ui_->TransmissionCombo, &TTCntSetupModel::SetTransmissionValue}};
    // Each handler copies its list entry, because the array is gone when Connect() returns.
    // activated comes from a choice by the user and not from setCurrentIndex().
    for (const auto &l : lists)
        connect(l.combo, &QComboBox::activated, this,
                Edit([&m, i, l](int k) { (m.*l.set)(i, l.combo->itemData(k).toInt()); }));
    // clicked is used instead of toggled, because setChecked() in ShowConfig() would emit toggled
    // as well.
    connect(ui_->RepeatBox, &QCheckBox::clicked, this, Edit([&m, i](bool on) { m.SetRepeat(i, on); }));
    connect(ui_->AckBox, &QCheckBox::clicked, this, Edit([&m, i](bool on) { m.SetAck(i, on); }));
    // A listed multiplier is taken at once; typed text after 3 s or when the combo is left.
    QComboBox *multiplier = ui_->MultiplierCombo;
    connect(multiplier, &QComboBox::activated, this, Edit([this, &m, i, multiplier](int k) {
                // Emitted before the model is changed, so a directly connected listener runs while
                // the old multiplier is still stored.
                emit multiplierChosen();
                m.SetMultiplierBits(i, multiplier->itemData(k).toUInt());
            }));
    // The combo must be editable, or lineEdit() is null. Typed text is not parsed here; the page
    // only reports it, and MultiplierText() hands out the text.
    connect(multiplier->lineEdit(), &QLineEdit::textEdited, this, &TCntChannelPage::multiplierTyped);
    connect(multiplier->lineEdit(), &QLineEdit::editingFinished, this, &TCntChannelPage::multiplierLeft);
    connect(state_->SetCountButton, &QPushButton::clicked, this, &TCntChannelPage::setCountClicked);
    connect(state_->SetQuantityButton, &QPushButton::clicked, this, &TCntChannelPage::setQuantityClicked);
}

QString TCntChannelPage::MultiplierText() const { return ui_->MultiplierCombo->currentText(); }

void TCntChannelPage::FocusName() { ui_->NameEdit->setFocus(); }

// Brings all settings controls in line with the model. keepTyped leaves the multiplier's text
// alone while the user is still writing it.
void TCntChannelPage::ShowConfig(bool keepTyped)
{
    const TTCntSetupModel &m = model_;
    const int32_t i = i_;
    // Setting the same text again would move the cursor to the end while the user types.
    if (ui_->NameEdit->text() != m.ChannelNames[size_t(i)])
        ui_->NameEdit->setText(m.ChannelNames[size_t(i)]);
    // Each bit locks a group: 1 the mode, 2 the condition, 4 what is sent and the multiplier, 8
    // prefix and unit. With 5 the mode, the send choice and the multiplier are disabled.
    const int32_t locks = m.Locks(i);
    // Modes above 3 are the counting ones; contact and off disable the counter settings whatever
    // the locks say.
    const bool counter = m.Mode(i) > 3;
    // Has to come before the condition is selected, since it may clear and refill that list.
    FillConditionTexts();
    Select(ui_->ModeCombo, m.ModeValue(i));
    ui_->ModeCombo->setEnabled(!(locks & 1));
    Select(ui_->ConditionCombo, m.ConditionValue(i));
    ui_->ConditionCombo->setEnabled(counter && !(locks & 2));
    Select(ui_->SendCombo, m.SendValue(i));
    ui_->SendCombo->setEnabled(counter && !(locks & 4));
    QComboBox *multiplier = ui_->MultiplierCombo;
    multiplier->setVisible(m.MultiplierVisible(i));
    // After 10 is picked at index 2, the index is not 0, so slot 0 takes over the stored value and
    // is selected; the fixed choices stay as they were. If slot 0 already shows the stored bits,
    // nothing is touched.
    if (m.MultiplierVisible(i) && !keepTyped &&
        (multiplier->itemData(0).toUInt() != m.MultiplierBits(i) || multiplier->currentIndex() != 0)) {
        const QSignalBlocker block(multiplier);
        multiplier->setItemText(0, Counter::MultiplierText(m.Multiplier(i)));
        multiplier->setItemData(0, m.MultiplierBits(i));
        multiplier->setCurrentIndex(0);
    }
    multiplier->setEnabled(counter && !(locks & 4));
    Select(ui_->PrefixCombo, m.PrefixValue(i));
    Select(ui_->UnitCombo, m.UnitValue(i));
    ui_->PrefixCombo->setEnabled(counter && !(locks & 8));
    ui_->UnitCombo->setEnabled(counter && !(locks & 8));
    Select(ui_->TransmissionCombo, m.TransmissionValue(i));
    ui_->RepeatBox->setVisible(m.RepeatAckVisible(i));
    ui_->AckBox->setVisible(m.RepeatAckVisible(i));
    ui_->RepeatBox->setChecked(m.Repeat(i));
    ui_->AckBox->setChecked(m.Ack(i));
}

// Refreshes the state box. It can be called repeatedly: texts and colour are set again only where
// they would change, apart from the short labels.
void TCntChannelPage::ShowState()
{
    const TTCntSetupModel &m = model_;
    const TTCntSetupModel::TStateView v = m.StateView(i_);
    state_->NameLabel->setText(m.ChannelNames[size_t(i_)]);
    state_->InputGroup->setVisible(v.HasState);
    state_->CounterGroup->setVisible(v.HasState && v.Counting);
    QLabel *input = state_->InputStateLabel;
    const int stateKind = int(v.Input);
    // The kind is stored plus one, because a property not yet set reads as 0. A first state of
    // kind 0 thus still counts as a change and gets its colour.
    const bool stateChanged = input->property("stateKind").toInt() != stateKind + 1;
    input->setProperty("stateKind", stateKind + 1);
    QPalette pal = input->palette();
    switch (v.Input) {
    case TTCntSetupModel::TInputState::Passive:
        input->setText(T("Counter/State/InputIsPasive"));
        pal.setColor(QPalette::Window, QColor(0x60, 0xC0, 0x60));
        break;
    case TTCntSetupModel::TInputState::Active:
        input->setText(T("Counter/State/InputIsActive"));
        pal.setColor(QPalette::Window, QColor(0xE0, 0x50, 0x50));
        break;
    case TTCntSetupModel::TInputState::Undetermined:
        input->setText(QStringLiteral("?"));
        pal.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
        break;
    }
    // Setting a palette causes a style update and a repaint, so it is done only for a new kind of
    // state.
    if (stateChanged)
        input->setPalette(pal);
    const QString count = Fill(T("Counter/State/PulseCount"), {QString::number(v.Count)});
    if (state_->CountEdit->text() != count)
        state_->CountEdit->setText(count);
    // The whole unit code is passed with 3 here, while the lists ask for the prefix with 2 and the
    // unit with 1.
    const QString quantity = v.Quantity + QLatin1Char(' ') + UnitCodeToStr(uint8_t(v.QuantityUnit), 3);
    if (state_->QuantityEdit->text() != quantity)
        state_->QuantityEdit->setText(quantity);
    state_->SetCountButton->setEnabled(v.SetCountEnabled);
    state_->SetQuantityButton->setEnabled(v.SetQuantityEnabled);
    // Whether a value may be set now decides enabling; without a connection the buttons are hidden
    // altogether.
    state_->SetCountButton->setVisible(m.Online());
    state_->SetQuantityButton->setVisible(m.Online());
}
