/*
 * Runs the window over a pulse counter's settings, with TTCntSetupModel holding the values.
 * Control handlers write to the model and then call Changed(), while updateWidgets copies the
 * model back into the controls. A typed multiplier takes a longer way: it waits for editTimer_,
 * with editObject_ naming its input, and a refusal stays in multiplierError_ until CheckInput
 * returns it. The read and set buttons act through the model and restart the state poll, in which
 * PollStates decides when the shown states stop counting as old.
 */
#include "devices/sensors/ui/TCntSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ValueFormat.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/sensors/ui/TCntChannelPage.h"
#include "devices/sensors/ui/TCntPageHelpers.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_TCntSetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace CntPage;

namespace {
// Pads with zeros up to the given number of digits and does not cut longer values: 0x1A2 with 5
// digits gives "001A2".
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }
} // namespace

// The order of the steps matters. SetTexts creates retrItems_, the loop creates pages_, and
// ConnectControls and updateWidgets dereference both, so they have to come later. A null element
// is accepted here and leaves doc_ null.
TTCntSetupForm::TTCntSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTCntSetupForm>()),
      model_(std::make_unique<TTCntSetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    // The caller's text changes only on OK; a cancelled query leaves it as it was passed in.
    InputQuery = [this](const QString &caption, const QString &prompt, QString &text) {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = typed;
        return ok;
    };
    // Starting a running QTimer begins its interval again, so the 3 seconds count from the last
    // edit of the multiplier and not from the first.
    editTimer_ = new QTimer(this);
    editTimer_->setObjectName(QStringLiteral("EditTimer"));
    editTimer_->setSingleShot(true);
    editTimer_->setInterval(3000);
    connect(editTimer_, &QTimer::timeout, this, [this] {
        TakeTypedMultiplier();
        Changed();
    });
    SetTexts();
    // The lambda is called when a control's signal arrives, so a page sees the window's loading
    // state of that moment and not the one at construction.
    for (int32_t i = 0; i < Counter::Objects; ++i)
        pages_[size_t(i)] = std::make_unique<TCntChannelPage>(i, i == 0 ? ui_->Obj0CfgGroup : ui_->Obj1CfgGroup,
                                                              i == 0 ? ui_->Obj0StateGroup : ui_->Obj1StateGroup,
                                                              *model_, doc_, [this] { return StateInit(); });
    ConnectControls();
    // The tab widget's currentChanged is already connected, so this line can run Changed() if the
    // form was laid out with another page in front.
    ui_->PageControl->setCurrentWidget(ui_->ObjConfigTabSheet);
    InitDialog();
    StartStatePoll(100);
}

// Defined here because the header only forward-declares the form and page classes, and unique_ptr
// needs the complete types to delete them.
TTCntSetupForm::~TTCntSetupForm() = default;

QString TTCntSetupForm::T(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// Meant to run once, from the constructor: it appends to TemplateCombo and creates a new
// retrItems_, so a second call would list the presets twice.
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
    // Texts and presets are paired by position, so this list must keep the order of
    // TTCntSetupModel::Presets(). The loop below ends with the shorter of the two, which means a
    // preset added without a text does not appear.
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
    // The factory choice is added before the groups so that it takes row 0, the row updateWidgets
    // falls back to while the repeater is off.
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

// The edits and combos are connected through textEdited, clicked and activated, which Qt emits for
// user actions only. When updateWidgets sets the same controls from code, these handlers do not
// run, so showing the model cannot change it.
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
    // The item's data, not its row, identifies the preset. When ApplyPreset returns true, the
    // focus moves to the first input's name.
    connect(ui_->TemplateCombo, &QComboBox::activated, this, Edited([this](int index) {
                if (model_->ApplyPreset(ui_->TemplateCombo->itemData(index).toInt()))
                    pages_[0]->FocusName();
            }));
    connect(ui_->ReadAllStateButton, &QPushButton::clicked, this, [this] {
        model_->ReadStates();
        StartStatePoll(100);
        Changed();
    });
    // The read button shows on the state page only, so a change of page needs a refresh.
    connect(ui_->PageControl, &QTabWidget::currentChanged, this, [this] { Changed(); });
    for (int32_t i = 0; i < Counter::Objects; ++i)
        ConnectPage(i);
    // Without this, a pending timeout could still take the typed text after the dialog has
    // finished.
    connect(this, &QDialog::finished, this, [this] { editTimer_->stop(); });
}

// The page's signals do not say which input they come from, so the handlers that need it capture
// i.
void TTCntSetupForm::ConnectPage(int32_t i)
{
    TCntChannelPage *page = pages_[size_t(i)].get();
    connect(page, &TCntChannelPage::edited, this, [this] { Changed(); });
    // A listed multiplier is taken at once; typed text after 3 s or when the combo is left.
    connect(page, &TCntChannelPage::multiplierChosen, this, [this] {
        // A pending timeout would put the typed text over the listed choice, and an earlier
        // refusal no longer describes what the field holds.
        editTimer_->stop();
        multiplierError_.clear();
    });
    connect(page, &TCntChannelPage::multiplierTyped, this, [this, i] {
        editObject_ = i;
        // The tag is 23 for input 0 and 123 for input 1. TakeTypedMultiplier goes by editObject_
        // and does not read it.
        editTimer_->setProperty("tag", 100 * i + 23);
        editTimer_->start();
    });
    connect(page, &TCntChannelPage::multiplierLeft, this, [this] {
        // Once the timer has fired, the text has been judged already, so leaving the field does
        // not check it again.
        if (editTimer_->isActive()) {
            editTimer_->stop();
            TakeTypedMultiplier();
            Changed();
        }
    });
    connect(page, &TCntChannelPage::setCountClicked, this, [this, i] { SetCountClick(i); });
    connect(page, &TCntChannelPage::setQuantityClicked, this, [this, i] { SetQuantityClick(i); });
}

// Does nothing and returns true when no text is pending. Blank text counts as accepted and leaves
// the model's multiplier alone. After a refusal editObject_ keeps its value, so updateWidgets
// leaves the typed text in place to be corrected. The callers here ignore the result and rely on
// multiplierError_.
bool TTCntSetupForm::TakeTypedMultiplier()
{
    const int32_t i = editObject_;
    if (i < 0 || i >= Counter::Objects)
        return true;
    const QString text = pages_[size_t(i)]->MultiplierText();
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
    // Setting a text moves the cursor to its end, so an equal text is left alone; otherwise typing
    // in the middle of the name would be disturbed.
    if (ui_->LabelEdit0->text() != m.DeviceName)
        ui_->LabelEdit0->setText(m.DeviceName);
    Select(ui_->TemplateCombo, m.ShadowWizard);
    ui_->ManProgBox->setChecked(m.Base.ManProg);
    ui_->ManControlBox->setChecked(m.Base.ManControl);
    // -1 (no mode of the three) is the entry of the device's own byte.
    if (const int search = ui_->SearchCombo->findData(m.Base.SearchIndex); ui_->SearchCombo->currentIndex() != search)
        ui_->SearchCombo->setCurrentIndex(search);
    ui_->RetrActiveBox->setChecked(m.RetrActive());
    // With the repeater off, a word that no row names shows row 0. With it on, the row stays -1
    // and the combo shows no choice, unless SetTexts listed that word.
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
        // While the timer runs, all shown pages keep their multiplier text; after a refusal only
        // the page of editObject_ does.
        pages_[size_t(i)]->ShowConfig(editTimer_->isActive() || editObject_ == i);
        differs |= m.ConfigDiffers(i);
        pages_[size_t(i)]->ShowState();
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

// Asks for a new count, offering the model's text as the starting value. Cancelling, or having no
// InputQuery, changes nothing.
void TTCntSetupForm::SetCountClick(int32_t i)
{
    QString text = model_->CountPromptText(i);
    if (!InputQuery ||
        !InputQuery(T("Counter/Config/ChangeCountValue"), T("Counter/Config/ChangeCountValueInput"), text))
        return;
    bool ok = false;
    // Parsing into 64 bits lets a number that is too large be recognised instead of wrapped:
    // 4294967295 is accepted and 4294967296 gets the warning, as does text that is no number.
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

// Works like SetCountClick, except that the model converts the typed quantity into a count. No
// result means the text gave no usable count, and the counter stays untouched.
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

// Takes text still waiting for the timer, so that confirming within 3 seconds of typing does not
// lose it. A refusal from an earlier attempt is returned again until it is cleared.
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

// oldStates_ only goes from true to false here. One input that meets the conditions is enough, and
// later polls then skip the loop.
bool TTCntSetupForm::PollStates()
{
    // The states shown are recent once a configuration is as in the device and its state came
    // less than 5 s ago.
    for (int32_t i = 0; i < Counter::Objects && oldStates_; ++i) {
        const TZRF8Object *o = model_->Prvek() ? model_->Prvek()->ObjectOfIndex(i) : nullptr;
        // Times are in days, so the factor 86400 turns the difference into seconds: 0.00005 days
        // are 4.32 s and pass, 0.0001 days are 8.64 s and do not. A time of 0 does not count as a
        // reading.
        if (o && model_->HasObject(i) && o->MemConfigState == MemState::Read && o->MemStateState == MemState::Read &&
            o->MemStateTime > 0 && (Clock().now() - o->MemStateTime) * 86400.0 < 5.0)
            oldStates_ = false;
    }
    // The poll runs for as long as the window shows.
    return false;
}

// Returns 1 when the dialog was accepted and 2 for any other way of closing. The call blocks until
// then, and the element must outlive it.
int32_t TTCntSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TTCntSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
