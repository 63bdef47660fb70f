/*
 * Runs the setup window of a light sensor: four pages and a developer panel over one settings
 * model, with a second model for the live state. A page puts its edits into the settings model and
 * emits Edited, which leads to Changed; updateWidgets then loads the pages from the model again. A
 * periodic poll calls StateTick, which refreshes only the live state and the PIR page. Typed
 * values wait on the timers of their pages, and leaving a page or confirming the window takes
 * those of the PIR and regulator pages early. While loading_ is not zero the controls are being
 * filled, and PirBoxClick ignores their signals.
 */
#include "devices/lightreg/ui/TrVzSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devices/lightreg/TrVz2Templates.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "devices/lightreg/ui/TrVzDevPanel.h"
#include "devices/lightreg/ui/TrVzLightPage.h"
#include "devices/lightreg/ui/TrVzPageHelpers.h"
#include "devices/lightreg/ui/TrVzPirPage.h"
#include "devices/lightreg/ui/TrVzRegliPage.h"
#include "devices/lightreg/ui/TrVzStatePage.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "ui_TrVzSetupForm.h"

#include <QInputDialog>
#include <QSignalBlocker>
#include <QTimer>

using M = TTrVzSetupModel;
using S = TTrVzStateModel;

// state_ is built over *model_, so the model must be constructed first. The pages need the sheets
// made by setupUi, and SetTexts comes before the load messages because those use the window's
// title.
TTRVZSetupForm::TTRVZSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTRVZSetupForm>()), prvek_(Prvek),
      model_(std::make_unique<M>(Prvek, Online)), state_(std::make_unique<S>(*model_))
{
    Q_UNUSED(StartObjIndex); // the window always opens on its state page
    ui_->setupUi(this);
    GuardElement(Prvek);
    statePage_ = Host<TTrVzStatePage>(ui_->StateSheet, *model_, *state_);
    pirPage_ = Host<TTrVzPirPage>(ui_->PIRSheet, *model_);
    lightPage_ = Host<TTrVzLightPage>(ui_->LightSheet, *model_);
    regliPage_ = Host<TTrVzRegliPage>(ui_->RegSheet, *model_);
    devPanel_ = new TTrVzDevPanel(*model_, *state_, this);
    ui_->FormLayout->addWidget(devPanel_);
    devPanel_->hide();
    // The keyboard goes through the pages before the buttons, the developer panel last.
    QWidget::setTabOrder(devPanel_->previousInFocusChain(), ui_->TemplateCombo);
    QWidget::setTabOrder(ui_->TemplateCombo, ui_->AdvanceBitBtn);
    QWidget::setTabOrder(ui_->AdvanceBitBtn, ui_->OKButton);
    QWidget::setTabOrder(ui_->OKButton, ui_->CancelButton);
    SetTexts();
    ConnectControls();
    FillTemplates();
    // Online, the configuration memory is read again: the module version shown on the state page
    // follows it.
    if (prvek_ && Online) {
        // StateTick opens the memory viewer only once this state is back at Read, so after this
        // request the viewer waits for the new reading.
        prvek_->MemConfig.State = MemState::ReadRequested;
        DeviceWork::Left();
    }
    InitDialog();
    // Shown one after another once the window is initialised; the state poll starts only after the
    // last of them.
    for (const QString &message : model_->LoadMessages())
        Prompt().Ask(TPromptKind::Warning, windowTitle(), message, TPromptAnswer::Ok);
    StartStatePoll(S::TimerMs);
}

TTRVZSetupForm::~TTRVZSetupForm() = default;

QString TTRVZSetupForm::L(const char *path) const
{
    return LngText(prvek_ ? prvek_->lngSoubor : nullptr, QLatin1String(path));
}

// Builds a page over the given models inside its sheet. The sheet becomes the page's parent and so
// owns it, and it must already have a layout from the form. P needs a constructor taking the
// models and then the parent, and an Edited signal.
template <typename P, typename... Models>
P *TTRVZSetupForm::Host(QWidget *sheet, Models &...models)
{
    auto *page = new P(models..., sheet);
    sheet->layout()->addWidget(page);
    connect(page, &P::Edited, this, [this] {
        // A typed value held to what its field allows is told on the hint line.
        SetNote(model_->TypedNote);
        Changed();
    });
    return page;
}

// The timers belong to the pages; the window asks them whether a typed value is still waiting.
QTimer *TTRVZSetupForm::PirChangeTimer() const { return pirPage_->ChangeTimer(); }
QTimer *TTRVZSetupForm::RegliChangeTimer() const { return regliPage_->ChangeTimer(); }
QTimer *TTRVZSetupForm::ControlChangeTimer() const { return statePage_->ChangeTimer(); }

void TTRVZSetupForm::SetTexts()
{
    // Titled as every device window (kind, name, ID): a window, and the boxes it shows, is never
    // without a caption.
    if (prvek_)
        setWindowTitle(SetupWindowTitle(*prvek_));
    ui_->ElementBox->setTitle(L("Config/Element"));
    ui_->ElementLabel->setText(L("Config/Label"));
    ui_->LabelEdit0->setText(model_->DeviceName);
    ui_->BaseGroups->Bind(&model_->Base, prvek_ ? prvek_->lngSoubor : nullptr, true);
    // The device has no retransmitter settings.
    if (auto *retr = ui_->BaseGroups->findChild<QGroupBox *>(QStringLiteral("RetrGroup")))
        retr->hide();
    QTabWidget *pages = ui_->PageControl;
    // The texts go by position, so the form's sheets must stay in the order state, PIR, light and
    // regulator.
    pages->setTabText(0, L("Config/StateControl"));
    pages->setTabText(1, L("Config/PresensSensor"));
    pages->setTabText(2, L("Light/Config/Title"));
    pages->setTabText(3, L("Regli/Config/Title"));
    ui_->AdvanceBitBtn->setText(L("Buttons/Advance"));
    const bool dbg = AppSetup.DbgMode != 0;
    // Without the debug mode the developer panel cannot be unfolded from the window, because this
    // button is what calls AdvanceClick.
    ui_->AdvanceBitBtn->setVisible(dbg);
    ui_->TemplateCombo->setVisible(dbg);
}

void TTRVZSetupForm::ConnectControls()
{
    // textEdited reports the user's typing only, so loading the name in updateWidgets does not
    // mark the labels as changed.
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &t) {
        model_->DeviceName = t;
        model_->ChangeLabels = true;
    });
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        model_->ChangeConfig = true;
        Changed();
    });
    // Leaving a page takes what was typed on it.
    connect(ui_->PageControl, &QTabWidget::currentChanged, this, [this] {
        // The signal comes after the switch and does not tell which page was left, so both timers
        // are checked; an idle one means nothing is waiting there.
        if (PirChangeTimer()->isActive())
            PirChangeTimerTimer();
        if (RegliChangeTimer()->isActive())
            RegliChangeTimerTimer();
    });
    connect(pirPage_, &TTrVzPirPage::BoxClicked, this, &TTRVZSetupForm::PirBoxClick);
    // The developer panel's enables and the PIR page's boxes share one handler, which reads both
    // places whichever was clicked.
    connect(devPanel_, &TTrVzDevPanel::EnablesClicked, this, &TTRVZSetupForm::PirBoxClick);
    connect(devPanel_, &TTrVzDevPanel::Edited, this, &TTRVZSetupForm::Changed);
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] { AdvanceClick(); });
    connect(ui_->TemplateCombo, &QComboBox::activated, this, &TTRVZSetupForm::TemplateActivated);
}

// Templates of the device's family, kept in the program's template list.
void TTRVZSetupForm::FillTemplates()
{
    // Takes the top byte of the 24-bit code: 0x123456 gives 0x12. Without an element the family is
    // 0. The value is kept for the templates created later.
    family_ = prvek_ ? (prvek_->GetFC(0xFFFFFF) >> 16) & 0xFF : 0;
    const QSignalBlocker block(ui_->TemplateCombo);
    FillTemplateCombo(ui_->TemplateCombo, TrVz2Template::FamilyTexts(DeviceTemplateList(), family_));
}

// The combo works as a menu: row 0 stores the present settings as a new template, and a higher row
// applies the template it names. The selection is cleared at the end in every case, so the list
// never claims that a template is still in force.
void TTRVZSetupForm::TemplateActivated(int index)
{
    QComboBox *combo = ui_->TemplateCombo;
    if (index == 0) {
        bool ok = false;
        const QString description =
            QInputDialog::getText(this, LngText(QStringLiteral("LightTemplates/CreateTitle")),
                                  LngText(QStringLiteral("LightTemplates/CreatePrompt")), QLineEdit::Normal,
                                  LngText(QStringLiteral("LightTemplates/CreateDefault")), &ok);
        // Cancelling the question leaves the template list untouched.
        if (ok) {
            const QStringList texts =
                TrVz2Template::Create(DeviceTemplateList(), family_, TrVz2Template::EntryText(*model_, description));
            const QSignalBlocker block(combo);
            FillTemplateCombo(combo, texts);
            Prompt().Ask(TPromptKind::Information, windowTitle(), LngText(QStringLiteral("LightTemplates/Created")),
                         TPromptAnswer::Ok);
        }
    } else if (index > 0) {
        const TrVz2Template::TApplied applied = TrVz2Template::Apply(*model_, TemplateComboText(combo, index));
        // The pages are redrawn before the message, so the applied values already show behind it.
        Changed();
        Prompt().Ask(TPromptKind::Information, windowTitle(), TemplateUsedText(applied), TPromptAnswer::Ok);
    }
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------------------------
// Showing

void TTRVZSetupForm::updateWidgets()
{
    // A counter and not a flag: if one load runs inside another, it returns to zero only when the
    // outermost ends.
    ++loading_;
    TrVzPage::SetTextKept(ui_->LabelEdit0, model_->DeviceName);
    ui_->BaseGroups->Show();
    ShowPirPage();
    lightPage_->Show();
    regliPage_->Show();
    ShowDeviceState();
    statePage_->ControlGroupUpdate();
    --loading_;
}

void TTRVZSetupForm::ShowPirPage()
{
    // One reading of the model feeds both the page and the panel, so their boxes cannot disagree.
    const M::TPirPage p = model_->PirPage();
    pirPage_->Show(p);
    devPanel_->ShowEnables(p.Enables);
}

void TTRVZSetupForm::ShowDeviceState()
{
    model_->UpdateVerzeSlave();
    // The states are worked out once and given to both views, which therefore show the same
    // moment.
    const S::TPirState ps = state_->PirState();
    const S::TRegliState rs = state_->RegliState();
    const bool buttons = state_->ButtonsEnabled();
    statePage_->ShowStates(ps, rs, buttons);
    devPanel_->ShowStates(ps, rs, buttons);
}

// ---------------------------------------------------------------------------------------------
// Edits

void TTRVZSetupForm::PirChangeTimerTimer() { pirPage_->ChangeTimerTimer(); }

void TTRVZSetupForm::RegliChangeTimerTimer() { regliPage_->ChangeTimerTimer(); }

void TTRVZSetupForm::ControlChangeTimerTimer() { statePage_->ChangeTimerTimer(); }

void TTRVZSetupForm::PirBoxClick()
{
    // Loading the boxes can emit the same signals as a click; without this test a redraw would be
    // written back as an edit.
    if (loading_)
        return;
    // The set is gathered from two places, the page's boxes first and then the panel's enables
    // filled into the same structure, before the model gets it whole.
    M::TPirBoxes b = pirPage_->Boxes();
    devPanel_->FillEnables(b);
    model_->PirBoxClick(b);
    Changed();
}

void TTRVZSetupForm::AdvanceClick()
{
    // Unfold runs before the panel appears and Fold after it is hidden; adjustSize comes after
    // setVisible so that the panel counts in the new size.
    wide_ = !wide_;
    if (wide_)
        Unfold();
    devPanel_->setVisible(wide_);
    if (wide_)
        adjustSize();
    else
        Fold();
}

// Advances the state model to nowMs, then redraws only what follows the device. The light and
// regulator pages and the name are left alone, so a tick does not disturb typing there.
void TTRVZSetupForm::StateTick(int64_t nowMs)
{
    state_->Tick(nowMs);
    ++loading_;
    ShowDeviceState();
    // The PIR page follows the device's trimmers while nothing typed waits there.
    if (!PirChangeTimer()->isActive())
        ShowPirPage();
    --loading_;
    // The wish to see the memory stays set over as many ticks as the reading takes. It is cleared
    // before the viewer is scheduled, so one request opens one viewer.
    if (model_->ShowCfgMem && prvek_ && prvek_->MemConfig.State == MemState::Read) {
        model_->ShowCfgMem = false;
        // Opened after the tick: a modal window never runs inside the state timer.
        QTimer::singleShot(0, this, [this] {
            // Tested again because this runs later, from the event loop; with the window as
            // context the call is dropped if the window is gone by then.
            if (prvek_)
                ShowMemoryViewer(prvek_->MemConfig.Mem, 0);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog's steps

QString TTRVZSetupForm::CheckInput()
{
    // ApplyTyped runs only when something is waiting. If it fails, the faulty field gets the focus
    // and the message is returned before the regulator's values are touched.
    if (PirChangeTimer()->isActive() && !pirPage_->ApplyTyped()) {
        pirPage_->FocusInvalid();
        return LngText(QStringLiteral("RxPir/Config/InvalidValue"));
    }
    // The regulator's typed values are taken without a refusal, so this page returns no message.
    if (RegliChangeTimer()->isActive())
        RegliChangeTimerTimer();
    return QString();
}

QString TTRVZSetupForm::WriteSettings(const TWriteProgress &)
{
    // The model is applied in a single call, so there are no steps to report to the progress
    // argument.
    model_->Apply();
    return QString();
}

bool TTRVZSetupForm::PollStates()
{
    StateTick(int64_t(Clock().msec()));
    return false; // followed for as long as the window shows
}

int32_t TTRVZSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    // Returns 1 for OK and 2 for any other closing. Prvek is kept by pointer and must outlive the
    // call.
    TTRVZSetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
