/*
 * Shows one dimmer channel's settings and carries the user's edits back into the shared setup
 * model. Bind must come first, because it stores the model and document that the other methods
 * use, fills the fixed captions and lists, and connects the controls. Show then paints a given
 * channel from the model, handing levels, ramps, modes and the DALI address to their own helpers.
 * In the other direction, handlers ask ShownChannel for the target at the moment of the event, so
 * the connections need not be remade when the page changes. The curve editor and DALI address
 * assignment run as dialogs and emit edited afterwards.
 */
#include "devices/dimmers/ui/DimmChannelPage.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/WidgetFunctions.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devices/dali/DaliAC.h"
#include "devices/dimmers/DimmCoding.h"
#include "devices/dimmers/DimmSetup2Model.h"
#include "devices/dimmers/ui/DimmPageHelpers.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "ui_DimmChannelPage.h"

#include <QAbstractItemView>
#include <QRadioButton>

#include <algorithm>
#include <utility>

using namespace DimmPage;

TDimmChannelPage::TDimmChannelPage(QWidget *parent) : QGroupBox(parent), ui_(std::make_unique<Ui::TDimmChannelPage>())
{
    ui_->setupUi(this);
}

// Defined here because deleting the Ui object through its unique_ptr needs the complete type,
// which comes from the generated header included above.
TDimmChannelPage::~TDimmChannelPage() = default;

// Call it once per page: a second call would append the combo items again and connect each control
// twice. The model is kept by address and captured by reference in the handlers, so it must
// outlive the page's use. The members are set before SetTexts and Connect because both read them.
void TDimmChannelPage::Bind(TDimmSetup2Model &model, const pugi::xml_document *doc, std::function<bool()> loading)
{
    model_ = &model;
    doc_ = doc;
    loading_ = std::move(loading);
    SetTexts();
    Connect();
}

QString TDimmChannelPage::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// A negative page number from the model falls back to channel 0, so handlers always have a channel
// index that is not negative.
int32_t TDimmChannelPage::ShownChannel() const
{
    const int32_t p = model_->Page();
    return p >= 0 ? p : 0;
}

void TDimmChannelPage::SetTexts()
{
    ui_->DaliAdresaButton->setText(L("Dimm/Config/D2DaliWriteAddr"));
    ui_->DaliAdresaButton->setToolTip(L("Dimm/Config/D2DaliWriteAddrHint"));
    ui_->DaliAdresaGroup->setTitle(L("Dimm/Config/D2DaliAddr"));
    setTitle(L("Config/Setting"));
    ui_->ChannelLabel->setText(L("Config/Label"));
    ui_->LevelGroup->setTitle(L("Dimm/Control/LevelTitle"));
    ui_->MinLevelLabel->setText(L("Dimm/Config/MinLevel"));
    ui_->MaxLevelLabel->setText(L("Regli/Config/MaxLevel"));
    ui_->LowLevelGroup->setTitle(L("Dimm/Config/LowLevelTime"));
    ui_->CurveEditBtn->setText(L("Regli/Config/EditCurve"));
    ui_->SlewRateGroup->setTitle(L("Dimm/Config/SlewRate"));
    ui_->ManualLabel->setText(L("Dimm/Config/Manual"));
    ui_->RiseLabel->setText(L("Dimm/Config/Rise"));
    ui_->DecayLabel->setText(L("Dimm/Config/Decay"));
    ui_->FadeLabel->setText(L("Dimm/Config/FadeTime"));
    ui_->FadeLabel->setToolTip(L("Dimm/Config/FadeTimeHint"));
    ui_->FadeTimeCombo->setToolTip(L("Dimm/Config/FadeTimeHint"));
    ui_->PwrOnBox->setText(L("Dimm/Config/PwrOnBox"));
    ui_->ChannelDisabledBox->setText(L("Dimm/Config/Disabled"));
    // A maximum level the list does not hold (a byte outside 1-200) is shown as unknown until the
    // installer picks a level.
    ui_->MaxLevelCombo->setPlaceholderText(QStringLiteral("?"));
    // Codes are added in ascending order, so an item's index equals its code. Both the handler,
    // which stores the index, and Show, which selects by the code, depend on this.
    for (int32_t code = 0; code < 16; ++code)
        ui_->ManualTimeCombo->addItem(RampCodeText(code), code);
    ui_->MinLevelForcedCombo->addItem(L("Dimm/Config/MinLevelSuppress"), 0);
    ui_->MinLevelForcedCombo->addItem(L("Dimm/Config/MinLevelIntensify"), 1);
    for (const auto &[text, value] : model_->Mode25ComboItems())
        ui_->Mode25Combo->addItem(text, value);
}

void TDimmChannelPage::Connect()
{
    TDimmSetup2Model &m = *model_;
    connect(ui_->ChannelLabelEdit, &QLineEdit::textEdited, this,
            Edit([this, &m](const QString &s) { m.SetChannelName(ShownChannel(), s); }));
    // The first entry is a resting position, not a code. A pick at index 1 or above stores that
    // item's data, then the list returns to index 0 so the same code can be picked again. Setting
    // the index from code does not emit activated, so this does not call itself.
    connect(ui_->Mode25Combo, &QComboBox::activated, this, Edit([this, &m](int i) {
                if (i > 0)
                    m.SetMode25Code(ui_->Mode25Combo->itemData(i).toInt());
                ui_->Mode25Combo->setCurrentIndex(0);
                ui_->Mode25RadioGroup->setFocus();
            }));
    connect(ui_->PwrOnBox, &QCheckBox::clicked, this, Edit([this, &m](bool on) { m.SetPwrOnBox(ShownChannel(), on); }));
    // The lists that store their item's value in the shown channel.
    const struct {
        QComboBox *combo;
        void (TDimmSetup2Model::*set)(int32_t, int32_t);
    } lists[] = {{ui_->PWROnCombo, &TDimmSetup2Model::SetPwrOnValue},
                 {ui_->MinLevelForcedCombo, &TDimmSetup2Model::SetMinLevelForced},
                 {ui_->MinLevelCombo, &TDimmSetup2Model::SetMinLevel},
                 {ui_->MaxLevelCombo, &TDimmSetup2Model::SetMaxLevel},
                 {ui_->Timer2Combo, &TDimmSetup2Model::SetTimer2}};
    // The row is captured by copy because the table is local to Connect and is gone by the time a
    // handler runs; the widget pointer and setter inside it stay usable.
    for (const auto &l : lists)
        connect(l.combo, &QComboBox::activated, this,
                Edit([this, &m, l](int i) { (m.*l.set)(ShownChannel(), l.combo->itemData(i).toInt()); }));
    connect(ui_->ManualTimeCombo, &QComboBox::activated, this,
            Edit([this, &m](int i) { m.SetManualTime(ShownChannel(), std::max(i, 0)); }));
    for (QComboBox *list : {ui_->RiseTimeCombo, ui_->DecayTimeCombo, ui_->FadeTimeCombo})
        connect(list, &QComboBox::activated, this, Edit([this, list](int) { RampChosen(list); }));
    // Each pair of radio buttons stands for one bit: the button ending in 1 sets it, the one
    // ending in 0 clears it. The handlers use clicked, which setChecked does not emit, so painting
    // a channel in ShowModes never writes back to the model.
    const struct {
        QRadioButton *on;
        QRadioButton *off;
        int32_t bit;
    } modes[] = {{ui_->Mode27RadioGroup1, ui_->Mode27RadioGroup0, 7},
                 {ui_->Mode26RadioGroup1, ui_->Mode26RadioGroup0, 6},
                 {ui_->Mode25RadioGroup1, ui_->Mode25RadioGroup0, 5}};
    for (const auto &mode : modes) {
        const int32_t bit = mode.bit;
        connect(mode.on, &QRadioButton::clicked, this,
                Edit([this, &m, bit](bool) { m.SetModeBit(ShownChannel(), bit, true); }));
        connect(mode.off, &QRadioButton::clicked, this,
                Edit([this, &m, bit](bool) { m.SetModeBit(ShownChannel(), bit, false); }));
    }
    connect(ui_->ChannelDisabledBox, &QCheckBox::clicked, this,
            Edit([this, &m](bool ticked) { m.SetDisabled(ShownChannel(), ticked); }));
    connect(ui_->CurveEditBtn, &QPushButton::clicked, this, [this] { CurveEditBtnClick(); });
    connect(ui_->DaliAdresaButton, &QPushButton::clicked, this, [this] { DaliAdresaButtonClick(); });
}

// Shared by the rise, decay and fade lists; the item's value alone tells the model what was
// chosen. Without a current item the data is invalid, and converting it would give 0 and store
// that as if it had been picked, hence the early return.
void TDimmChannelPage::RampChosen(QComboBox *list)
{
    const QVariant v = list->currentData();
    if (!v.isValid())
        return;
    model_->SetRampItem(ShownChannel(), v.toInt());
}

// Opens only with DefV3 set and a curve selector that is not negative, and gives up quietly when
// the editor cannot load the curve. The model is told of a new curve only if the dialog was
// accepted and WriteCrv succeeded. The edited signal goes out after a cancelled dialog too; only
// the early returns skip it.
void TDimmChannelPage::CurveEditBtnClick()
{
    const int32_t c = ShownChannel();
    if (!model_->DefV3 || model_->CurveSelector(c) < 0)
        return;
    TTRVZCurveEditForm editor(window());
    if (editor.SetAndLoadCrv(model_->Prvek(), &model_->CfgRec, model_->CurveSelector(c), model_->CurveMode()) < 0)
        return;
    editor.SetLabels(QString(), QString());
    editor.SetInputLabels(QString(), QString(), QString());
    // The output limits depend on the channel, so they are taken from the model for the same
    // channel whose curve was loaded.
    const auto [lo, hi] = model_->CurveLimits(c);
    editor.SetOutputLimits(lo, hi);
    if (editor.exec() == QDialog::Accepted && editor.WriteCrv(model_->CfgRec))
        model_->CurveWritten();
    emit edited();
}

void TDimmChannelPage::DaliAdresaButtonClick()
{
    // The channel is read once, before the question is shown, so the address goes to the channel
    // the user was asked about.
    const int32_t c = ShownChannel();
    if (!model_->Online() || !model_->Dali().DaliAddrButtonEnabled(c))
        return;
    TZRF8Element *e = model_->Prvek();
    const QString title = window()->windowTitle();
    QString ask = L("Dimm/Config/D2DaliAsk");
    // Without an element the placeholder is replaced by an empty text, so the user never sees a
    // raw %model.
    ask.replace(QStringLiteral("%model"),
                e ? e->GetFormCaption(doc_, QString(), true, false, false, QStringLiteral(" - ")) : QString());
    // Only an explicit Yes goes on; Cancel is the preset answer, and any other reply leaves the
    // addresses untouched.
    if (Prompt().Ask(TPromptKind::QuestionCancel, title, ask, TPromptAnswer::Cancel) != TPromptAnswer::Yes)
        return;
    model_->Dali().AssignDaliAddress(c);
    // Emitted before the follow-up warning, so directly connected slots have run by the time that
    // prompt waits for an answer.
    emit edited();
    if (model_->Dali().HasDaliACObj()) {
        QString warn = L("Dimm/Config/D2DaliAsk2");
        warn.replace(QStringLiteral("%n"),
                     QStringLiteral("\r>>>> ") + L("Dimm/Config/D2SearchBtn") + QStringLiteral(" <<<<"));
        Prompt().Ask(TPromptKind::Warning, title, warn, TPromptAnswer::Ok);
    }
}

// Paints from the model without changing it. The channel number indexes the name array directly,
// so the caller must pass an existing channel, not a negative page number.
void TDimmChannelPage::Show(int32_t c)
{
    const TDimmSetup2Model &m = *model_;
    const bool a = m.ChannelOn(c);
    // The page gives way only when diagnostics are both open and available; if they are open but
    // unavailable, it stays visible.
    setVisible(!m.DiagOpen() || !m.DiagAvailable());
    SetTextKept(ui_->ChannelLabelEdit, m.JmenoKanalu[size_t(c)]);
    ui_->ChannelLabelEdit->setEnabled(a);
    ShowLevels(c);
    ui_->SlewRateGroup->setEnabled(a);
    const TDimmSetup2Model::TCfg &s = m.Cfg(c);
    // The manual time is the low four bits of byte 2, which is also the item index: 0x2A gives
    // item 10. The upper bits belong to something else and must not reach the combo.
    if (ui_->ManualTimeCombo->currentIndex() != (s[2] & 0x0F))
        ui_->ManualTimeCombo->setCurrentIndex(s[2] & 0x0F);
    ShowRamps(c);

    ui_->PwrOnBox->setEnabled(a);
    // Bit 5 of byte 1 holds the tick, so 0x20 shows it set and 0x1F shows it clear.
    ui_->PwrOnBox->setChecked(s[1] & 0x20);
    FillLevelCombo(ui_->PWROnCombo, nullptr, nullptr, m.PwrOnComboVisible(c), m.PwrOnComboEnabled(c), m.PwrOnValue(c),
                   m.PwrOnFlags(c));
    SelectData(ui_->PWROnCombo, m.PwrOnValue(c));

    // The box means disabled, so its tick is the inverse of ChannelOn. It is not greyed out with
    // the other controls, which leaves a way to switch the channel back on.
    ui_->ChannelDisabledBox->setChecked(!a);
    ui_->ChannelDisabledBox->setVisible(m.DisabledVisible(c));
    ShowModes(c);
    ShowDaliAddress(c);

    // The output voltages of a 0-10 V channel, with beta functions.
    const QString voltage = m.VoltageText(c);
    ui_->ModeVoltageLabel->setVisible(!voltage.isEmpty());
    SetLabelKept(ui_->ModeVoltageLabel, voltage);
}

// The level group and the low-level time.
void TDimmChannelPage::ShowLevels(int32_t c)
{
    const TDimmSetup2Model &m = *model_;
    const TDimmSetup2Model::TCfg &s = m.Cfg(c);
    const bool a = m.ChannelOn(c);
    ui_->LevelGroup->setEnabled(a);
    FillLevelCombo(ui_->MinLevelCombo, nullptr, ui_->MinLevelLabel, true, a, s[4], 3);
    // With DefV3 the maximum level comes from byte 5 and the low-level time from byte 6, offered
    // as codes 129 to 254. Otherwise the maximum is shown as a fixed, disabled 200, and the time
    // is asked from the model, with a range from 1 to 0xFFFF.
    if (m.DefV3) {
        FillLevelCombo(ui_->MaxLevelCombo, nullptr, ui_->MaxLevelLabel, true, a, s[5], 2);
        FillTimeCodeCombo(ui_->Timer2Combo, 129, 254, s[6], QStringLiteral("-"));
    } else {
        FillLevelCombo(ui_->MaxLevelCombo, nullptr, ui_->MaxLevelLabel, true, false, 200, 2);
        FillTimeCodeCombo(ui_->Timer2Combo, 1, 0xFFFF, m.Timer2Value(c), QStringLiteral("-"));
    }
    ui_->LowLevelGroup->setEnabled(a);
    ui_->Timer2Combo->setEnabled(a);

    ui_->MinLevelForcedCombo->setVisible(m.MinLevelForcedVisible(c));
    if (m.MinLevelForcedVisible(c)) {
        // The two items were added in SetTexts. Their captions are built afresh from the language
        // text on each pass, so one channel's wording does not carry over into the next.
        ui_->MinLevelForcedCombo->setItemText(0, m.MinLevelForcedText(c, L("Dimm/Config/MinLevelSuppress")));
        ui_->MinLevelForcedCombo->setItemText(1, m.MinLevelForcedText(c, L("Dimm/Config/MinLevelIntensify")));
        ui_->MinLevelForcedCombo->setCurrentIndex(m.MinLevelForcedItem(c));
        ui_->MinLevelForcedCombo->setEnabled(m.MinLevelForcedEnabled(c));
    }
    ui_->CurveEditBtn->setVisible(m.CurveEditVisible());
    ui_->CurveEditBtn->setEnabled(a);
}

void TDimmChannelPage::ShowRamps(int32_t c)
{
    // The model's ramp flags do not depend on the channel here; the Enabled bit is added for a
    // channel that is on. FillRampCombos then turns byte 3 into the contents of the three lists.
    const uint32_t flags = uint32_t(model_->RampFlags()) | (model_->ChannelOn(c) ? DimmRamp::Enabled : 0u);
    const TRampCombos r = FillRampCombos(model_->Cfg(c)[3], flags, IsDbgFcnEnabled());
    // The rows hold references into r, so r has to stay alive until the loop ends.
    const struct {
        const TRampList &list;
        QComboBox *combo;
        QLabel *label;
    } lists[] = {{r.Rise, ui_->RiseTimeCombo, ui_->RiseLabel},
                 {r.Decay, ui_->DecayTimeCombo, ui_->DecayLabel},
                 {r.Fade, ui_->FadeTimeCombo, ui_->FadeLabel}};
    for (const auto &l : lists) {
        std::vector<std::pair<QString, int32_t>> items;
        for (const TRampComboItem &i : l.list.Items)
            items.push_back({i.Text, i.Value});
        SetItems(l.combo, items);
        l.combo->setVisible(l.list.Visible);
        l.label->setVisible(l.list.Visible);
        // While the user has the drop-down open, the selection is left alone, so a repaint does
        // not move it under the pointer.
        if (l.list.Visible && !l.combo->view()->isVisible())
            SelectData(l.combo, l.list.Select);
        // When SetEnabled is false, the combos and labels keep the enabled state they had from an
        // earlier pass.
        if (r.SetEnabled) {
            l.combo->setEnabled(l.list.Enabled);
            l.label->setEnabled(l.list.Enabled);
        }
    }
}

void TDimmChannelPage::ShowModes(int32_t c)
{
    const TDimmSetup2Model &m = *model_;
    const struct {
        TDimmSetup2Model::TModeGroup g;
        QGroupBox *box;
        QRadioButton *r0, *r1;
    } groups[] = {{m.Mode27(c), ui_->Mode27RadioGroup, ui_->Mode27RadioGroup0, ui_->Mode27RadioGroup1},
                  {m.Mode26(c), ui_->Mode26RadioGroup, ui_->Mode26RadioGroup0, ui_->Mode26RadioGroup1},
                  {m.Mode25(c), ui_->Mode25RadioGroup, ui_->Mode25RadioGroup0, ui_->Mode25RadioGroup1}};
    for (const auto &g : groups) {
        g.box->setVisible(g.g.Visible);
        // A hidden group is skipped entirely and keeps its old captions and choice; they are
        // refreshed when it becomes visible again.
        if (!g.g.Visible)
            continue;
        g.box->setTitle(LngText(doc_, g.g.Caption));
        g.r0->setText(LngText(doc_, g.g.Items[0]));
        QString t1 = LngText(doc_, g.g.Items[1]);
        // Only the Mode25 group of family 0x2D gets the suffix, added to the translated text
        // because it is not part of the language path.
        if (g.box == ui_->Mode25RadioGroup && m.Family() == 0x2D)
            t1 += m.Mode25ItemSuffix();
        g.r1->setText(t1);
        (g.g.Item > 0 ? g.r1 : g.r0)->setChecked(true);
        // Disabling the group box also disables the radio buttons inside it, so they need no calls
        // of their own. An item of 0 or below has selected the first button, anything above it the
        // second.
        g.box->setEnabled(m.ChannelOn(c));
    }
    ui_->Mode25Combo->setVisible(m.Mode25ComboVisible(c));
    // Puts the list back on its resting entry, except while it is open, when a reset would disturb
    // the user's pick.
    if (!ui_->Mode25Combo->view()->isVisible() && ui_->Mode25Combo->currentIndex() != 0)
        ui_->Mode25Combo->setCurrentIndex(0);
}

// Two similarly named controls are involved: DaliAdresaBtn displays the channel's address, while
// DaliAdresaButton starts the assignment. Nothing inside the group is updated while it is hidden.
void TDimmChannelPage::ShowDaliAddress(int32_t c)
{
    const TDimmSetup2Model &m = *model_;
    ui_->DaliAdresaGroup->setVisible(m.DaliAddrGroupVisible(c));
    if (!m.DaliAddrGroupVisible(c))
        return;
    const TDimmSetup2Dali &dali = m.Dali();
    // The DALI object may be absent; the address is then shown as empty instead of being read
    // through a null pointer.
    ui_->DaliAdresaBtn->setText(dali.DaliAC() ? dali.DaliAC()->GetDAbyAppCh(c, 2) : QString());
    ui_->DaliAdresaButton->setVisible(dali.DaliAddrButtonVisible(c));
    ui_->DaliAdresaButton->setEnabled(dali.DaliAddrButtonEnabled(c));
    // The model's hint applies only to the channel that DaliAdresace names. For other channels the
    // standard hint is set again, otherwise the tooltip of the channel painted before would
    // remain.
    ui_->DaliAdresaButton->setToolTip(dali.DaliAdresace == c ? dali.DaliAddrHint()
                                                             : L("Dimm/Config/D2DaliWriteAddrHint"));
}
