#include "devices/lightreg/ui/TrVz2SetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/WidgetFunctions.h"
#include "base/ui/ControlHelpers.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devices/dali/DaliAC.h"
#include "devices/dali/ui/DaliACWidgets.h"
#include "devices/dali/ui/DaliCfgOpeners.h"
#include "devices/lightreg/TrVz2Apply.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "devices/lightreg/TrVz2RegliCfg.h"
#include "devices/lightreg/ui/TrVz2DevPanel.h"
#include "devices/lightreg/ui/TrVz2LightPage.h"
#include "devices/lightreg/ui/TrVz2PirPage.h"
#include "devices/lightreg/ui/TrVz2ProfileGroup.h"
#include "devices/lightreg/ui/TrVz2RegliPage.h"
#include "devices/lightreg/ui/TrVz2StatePage.h"
#include "devtools/CfgRecUI.h"
#include "devtools/ui/CfgRecSetupForm.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include "ui_TrVz2SetupForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

TTrVz2LoadLog StartedLog()
{
    TTrVz2LoadLog log;
    log.Add(LngText(QStringLiteral("DevTools/Steps/Start")));
    return log;
}

// The hourglass while the window loads and prepares its pages.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

TTRVZ2SetupForm::TTRVZ2SetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TTRVZ2SetupForm(Prvek, Online, StartObjIndex, parent, false)
{
}

TTRVZ2SetupForm::TTRVZ2SetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent,
                                 bool DaliSensorWindow)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTRVZ2SetupForm>()), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    const TWaitCursor wait;
    TTrVz2LoadLog log = StartedLog();
    model_ = std::make_unique<TTrVz2SetupModel>(Prvek, Online, StartObjIndex, DaliSensorWindow);
    ui_->setupUi(this);
    GuardElement(Prvek);
    ui_->DevProfileGroup->Bind(model_.get());
    ui_->BaseGroups->Bind(&model_->Base, doc_, true);
    // The retransmission is one 24-bit word here, its list led by the device's factory word.
    const QString factory = Prvek ? TZRF8Element::RetrConfigToStr(Prvek->GetRetrID(true, -1), true) + QLatin1Char(' ') +
                                        L("RetrSens/Factory")
                                  : QString();
    ui_->BaseGroups->UseRetrWord(
        factory, [DaliSensorWindow](int32_t word) { return TTrVz2RegliCfg::RetrInsertedText(word, DaliSensorWindow); });

    // The pages, each over the model in its sheet:
    pirPage_ = Host<TTrVz2PirPage>(ui_->PIRSheet);
    lightPage_ = Host<TTrVz2LightPage>(ui_->LightSheet);
    regliPage_ = Host<TTrVz2RegliPage>(ui_->RegSheet);
    ui_->DebugPravyPanelLayout->addWidget(regliPage_->DebugPanel());
    regliPage_->DebugPanel()->show();
    statePage_ = Host<TTrVz2StatePage>(ui_->StateSheet);
    // The state page's developer readings and its developer transmit button on a page of their
    // own, shown in developer mode: under the states they made the window taller than a small
    // screen.
    if (auto *debug = statePage_->findChild<QGroupBox *>(QStringLiteral("DebugStateGroup"))) {
        debugSheet_ = new QWidget(ui_->PageControl);
        debugSheet_->setObjectName(QStringLiteral("DebugSheet"));
        auto *layout = new QVBoxLayout(debugSheet_);
        if (auto *tx = statePage_->findChild<QPushButton *>(QStringLiteral("DebugTxPirBtn")))
            layout->addWidget(tx, 0, Qt::AlignLeft);
        layout->addWidget(debug);
        layout->addStretch(1);
        ui_->PageControl->addTab(debugSheet_, debug->title());
        ui_->PageControl->setTabVisible(ui_->PageControl->indexOf(debugSheet_), IsDbgModeEnabled());
    }
    // The state page's light readings feed the light page's balance; the light page's rows of the
    // developers' light grid go into the state page's grid; its read button reads as the state
    // page's does.
    connect(statePage_, &TTrVz2StatePage::LightMeasured, lightPage_, &TTrVz2LightPage::LightMeasured);
    connect(lightPage_, &TTrVz2LightPage::DebugLightGridSet, this,
            [this](int row, const QString &name, const QString &value) {
                statePage_->DebugLightGridSet(row, name, value);
            });
    connect(lightPage_, &TTrVz2LightPage::ReadStateRequested, this, [this] { statePage_->ReadStateButtonClick(); });
    devPanel_ = new TTrVz2DevPanel(*model_, ui_->DebugPravyPanel);
    ui_->DebugPravyPanel->layout()->addWidget(devPanel_);
    // The developer panel scrolls where the screen leaves it less room than it would like.
    debugScroll_ = new QScrollArea(this);
    debugScroll_->setObjectName(QStringLiteral("DebugPravyScroll"));
    debugScroll_->setFrameShape(QFrame::NoFrame);
    debugScroll_->setWidgetResizable(true);
    delete ui_->FormLayout->replaceWidget(ui_->DebugPravyPanel, debugScroll_);
    debugScroll_->setWidget(ui_->DebugPravyPanel);
    ui_->DebugPravyPanel->hide();
    debugScroll_->hide();

    ConnectControls();
    Showing(log);
    // The DALI light sensor's window lays the frame out its own way first, then initialises
    // itself (its kept size and place under its own name, fitted to its own layout).
    if (!DaliSensorWindow)
        InitDialog();
}

TTRVZ2SetupForm::~TTRVZ2SetupForm() = default;

QString TTRVZ2SetupForm::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

TTrVz2ProfileGroup *TTRVZ2SetupForm::ProfileGroup() const { return ui_->DevProfileGroup; }
QTabWidget *TTRVZ2SetupForm::PageControl() const { return ui_->PageControl; }
QWidget *TTRVZ2SetupForm::RegSheet() const { return ui_->RegSheet; }

QWidget *TTRVZ2SetupForm::Sheet(TTrVz2Page page) const
{
    switch (page) {
    case TTrVz2Page::State:
        return ui_->StateSheet;
    case TTrVz2Page::Element:
        return ui_->ElementSheet;
    case TTrVz2Page::PIR:
        return ui_->PIRSheet;
    case TTrVz2Page::Light:
        return ui_->LightSheet;
    case TTrVz2Page::Reg1:
        return ui_->RegSheet1;
    case TTrVz2Page::Reg2:
        return ui_->RegSheet2;
    case TTrVz2Page::Reg3:
        return ui_->RegSheet3;
    case TTrVz2Page::Reg4:
        return ui_->RegSheet4;
    }
    return nullptr;
}

template <typename P>
P *TTRVZ2SetupForm::Host(QWidget *sheet)
{
    auto *page = new P(*model_, sheet);
    sheet->layout()->addWidget(page);
    connect(page, &P::ShadowsChanged, this, [this, page] {
        RefreshPages(page);
        Changed();
    });
    return page;
}

void TTRVZ2SetupForm::ConnectControls()
{
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &s) {
        if (StateInit())
            return;
        model_->SetDeviceName(s);
        Changed();
    });
    connect(ui_->BaseGroups, &TBaseSetupGroups::edited, this, [this] {
        model_->ChangeConfig = true;
        Changed();
    });
    connect(ui_->DevProfileGroup, &TTrVz2ProfileGroup::ShadowsChanged, this, [this] {
        RefreshPages(ui_->DevProfileGroup);
        Changed();
    });
    connect(ui_->PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    connect(devPanel_, &TTrVz2DevPanel::ShadowsChanged, this, [this] {
        RefreshPages(devPanel_);
        Changed();
    });
    connect(devPanel_, &TTrVz2DevPanel::Edited, this, [this] { Changed(); });
    connect(ui_->CfgRecListBtn, &QPushButton::clicked, this, [this] { CfgRecListBtnClick(); });
    connect(ui_->DALICfgBtn, &QPushButton::clicked, this, [this] { DALICfgBtnClick(); });
    // The controller's power-on controls change its configuration at once; Cancel puts it back.
    auto daliChange = [this](QWidget *sender) {
        TDALIAC *ac = model_->DaliAC();
        if (!ac || !GrDaliAcCfgChange(*ac, sender, ui_->DALICfgGroup))
            return;
        model_->ChangeObjDaliAC = true;
        GrDaliAcCfgUpdate(*ac, ui_->DALICfgGroup);
        Changed();
    };
    connect(ui_->DaliPOnSmartBox, &QCheckBox::clicked, this, [=, this] { daliChange(ui_->DaliPOnSmartBox); });
    connect(ui_->DaliPOnModeCombo, &QComboBox::activated, this, [=, this] { daliChange(ui_->DaliPOnModeCombo); });
    connect(ui_->DaliPOnLevelCombo, &QComboBox::activated, this, [=, this] { daliChange(ui_->DaliPOnLevelCombo); });
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] { AdvanceBitBtnClick(); });
}

// The window's showing, in the order the pages rely on: captions and item lists first, then the
// element's data, then the page refreshes, the first page and the state reading.
void TTRVZ2SetupForm::Showing(TTrVz2LoadLog &log)
{
    TTrVz2SetupModel &m = *model_;
    m.ShowCfgMem = false;
    ui_->PageControl->setCurrentWidget(ui_->StateSheet);

    // Loading is done: objects whose configuration length is off were still loaded.
    for (const TTrVz2SetupModel::TLoadWarning &w : m.LoadWarnings())
        ShowWarning(w.CaptionPath, w.TextPath);

    ShowElementTexts(log);
    ShowDaliCfg(log);
    PreparePages(log);

    // The element's data and the change flags as the loading left them.
    ui_->LabelEdit0->setText(m.DeviceName);
    if (auto *prog = ui_->BaseGroups->findChild<QCheckBox *>(QStringLiteral("ManProgBox")))
        prog->setEnabled(m.Base.ManProg || m.HasFeature(0x10000));
    ui_->BaseGroups->Show();
    log.Add(LngText(QStringLiteral("DevTools/Steps/Languages")));

    // The motion and light pages, then the profiles with the regulator page.
    PirPageUpdate();
    // From now on each state redraw lets the motion page follow the trimmers and MODE the device
    // reports.
    connect(statePage_, &TTrVz2StatePage::PirStateShown, pirPage_, &TTrVz2PirPage::StateShown);
    lightPage_->LightPageUpdate();
    DevProfileRegUpdate();
    devPanel_->DaliACPanelUpdate();
    log.Add(LngText(QStringLiteral("DevTools/Steps/Graphics")));

    // Developer controls.
    const bool dbgMode = IsDbgModeEnabled();
    ui_->AdvanceBitBtn->setVisible(dbgMode);
    ui_->TemplateCombo->setVisible(dbgMode);
    devPanel_->AttachTemplates(ui_->TemplateCombo);
    StartStatePoll(TTrVz2SetupModel::TimerMs);
    log.Add(LngText(QStringLiteral("DevTools/Steps/Done")));

    loadSteps_ = log.Entries();
    ui_->LogList->addItems(loadSteps_);
    ui_->LogList->setVisible(IsDbgFcnEnabled());

    const TTrVz2Page first = m.StartPage();
    if (first >= TTrVz2Page::Reg1) {
        // A regulator's placeholder: the regulator page moves into its place (or into the last
        // one in use when that regulator is not).
        DevProfileRegUpdate(int32_t(first) - int32_t(TTrVz2Page::Reg1));
    } else {
        ui_->PageControl->setCurrentWidget(Sheet(first));
    }
    PageControlChange();
    // Opened on the state page online: every state is read at once.
    if (m.ReadStatesAtOpen())
        statePage_->ReadStateButtonClick();
}

// The title, the element settings' captions, the retransmitter, the profiles' captions and the
// configuration-record manager.
void TTRVZ2SetupForm::ShowElementTexts(TTrVz2LoadLog &log)
{
    TTrVz2SetupModel &m = *model_;
    TZRF8Element *e = m.Prvek();
    if (e)
        setWindowTitle(SetupWindowTitle(*e));
    ui_->AdvanceBitBtn->setText(L("Buttons/Advance"));

    // Element settings: the name, manual options, search mode.
    ui_->ElementBox->setTitle(L("Config/Element"));
    ui_->ElementLabel->setText(L("Config/Label"));
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->ElementSheet), L("Base/Config/Setting"));

    // The retransmitter, only where the device repeats.
    if (auto *retr = ui_->BaseGroups->findChild<QGroupBox *>(QStringLiteral("RetrGroup")))
        retr->setVisible(e && e->IsFWParam(0x200));
    log.Add(LngText(QStringLiteral("DevTools/Steps/RetrGeneral")));
    log.Add(LngText(QStringLiteral("DevTools/Steps/RetrGroups")));

    ui_->DevProfileGroup->SetCaptions();

    // The configuration-record manager: with second-layout regulators, its button for beta,
    // developer or debug mode.
    ui_->CfgRecPanel->setVisible(m.Regli2Used);
    const bool recButton = m.Regli2Used && (IsBetaFcnEnabled() || IsDbgFcnEnabled() || IsDbgModeEnabled());
    ui_->CfgRecListBtn->setVisible(recButton);
    if (recButton) {
        const TZRF8CfgRecUI texts;
        ui_->CfgRecListBtn->setText(texts.getText(71, 0, QString()));
        ui_->CfgRecListBtn->setToolTip(texts.getText(72, 0, QString()));
    }
}

void TTRVZ2SetupForm::ShowDaliCfg(TTrVz2LoadLog &log)
{
    TTrVz2SetupModel &m = *model_;
    log.Add(LngText(QStringLiteral("DevTools/Steps/Dali")));
    ui_->DALICfgBtn->setText(LngText(QStringLiteral("Dimm/Config/D2SearchBtn")));
    ui_->DALICfgBtn->setToolTip(LngText(QStringLiteral("Dimm/Config/D2SearchBtnHint")));
    const bool dali = m.HasFeature(0x8000000);
    // The power-on controls show the controller object's configuration: a sensor whose firmware
    // knows DALI but that has no controller object has nothing to show in them.
    const bool controller = dali && m.DaliAC() && m.DaliAC()->HasDaliACObj();
    // The button only where the program can open the DALI window.
    const bool button = dali && HasDaliCfgOpener();
    ui_->DALICfgGroup->setVisible(controller || button);
    ui_->DALICfgBtn->setVisible(button);
    ui_->DALICfgBtn->setEnabled(dali);
    ui_->DaliPOnSmartBox->setVisible(controller);
    ui_->DaliPOnLevelGroup->setVisible(controller);
    if (controller)
        GrDaliAcCfgUpdate(*m.DaliAC(), ui_->DALICfgGroup);
}

// The pages' tab captions and each page's captions and lists.
void TTRVZ2SetupForm::PreparePages(TTrVz2LoadLog &log)
{
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->StateSheet), L("Config/StateControl"));
    statePage_->Prepare();
    log.Add(LngText(QStringLiteral("DevTools/Steps/StateProfiles")));
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->PIRSheet), L("Config/PresensSensor"));
    pirPage_->Prepare();
    log.Add(LngText(QStringLiteral("DevTools/Steps/Pir")));
    ui_->PageControl->setTabText(ui_->PageControl->indexOf(ui_->LightSheet), L("Light/Config/Title"));
    lightPage_->Prepare();
    log.Add(LngText(QStringLiteral("DevTools/Steps/Light")));
    regliPage_->Prepare();
    log.Add(LngText(QStringLiteral("DevTools/Steps/Regli")));
}

void TTRVZ2SetupForm::RefreshPages(const QObject *except)
{
    // Rearranging the regulator tabs moves the regulator page from one tab to another, which
    // would take the keyboard focus from the control just edited.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // Each hosted page but the one that changed the shadows refreshes, in the showing's order.
    if (except != pirPage_)
        PirPageUpdate();
    if (except != lightPage_ && lightPage_)
        lightPage_->LightPageUpdate();
    // The profiles and the regulator tabs follow the shadows last.
    DevProfileRegUpdate();
    if (focus && focus != QApplication::focusWidget() && isAncestorOf(focus) && focus->isVisible())
        focus->setFocus();
}

void TTRVZ2SetupForm::PirPageUpdate()
{
    if (!pirPage_)
        return;
    pirPage_->PirPageUpdate();
    // The motion page's tab is there only while the motion object is enabled.
    QTabWidget *tabs = ui_->PageControl;
    tabs->setTabVisible(tabs->indexOf(ui_->PIRSheet), pirPage_->SheetVisible());
}

void TTRVZ2SetupForm::DevProfileRegUpdate() { DevProfileRegUpdate(-2); }

void TTRVZ2SetupForm::DevProfileRegUpdate(int32_t wanted)
{
    if (regRefreshing_)
        return;
    regRefreshing_ = true;
    TTrVz2SetupModel &m = *model_;
    QTabWidget *tabs = ui_->PageControl;
    const int32_t A = m.ActiveRegliCount();
    const std::array<QWidget *, 4> holders{ui_->RegSheet1, ui_->RegSheet2, ui_->RegSheet3, ui_->RegSheet4};

    // The regulator wanted: the active regulator tab's, at most the last one in use.
    int32_t T = wanted;
    if (T < -1) {
        T = -1;
        QWidget *active = tabs->currentWidget();
        if (active == ui_->RegSheet)
            T = regSheetTag_;
        for (int32_t i = 0; i < 4; ++i)
            if (active == holders[size_t(i)])
                T = i;
    }
    if (T >= A)
        T = A - 1;

    // Moving the regulator page switches pages: those changes are only counted down.
    pageTag_ = 100;
    tabs->setEnabled(false);
    int32_t regIndex = tabs->indexOf(ui_->RegSheet);
    if (T >= 0 && T <= 3 && (T != regSheetTag_ || !tabs->isTabVisible(regIndex))) {
        tabs->setTabVisible(regIndex, false);
        QWidget *holder = holders[size_t(T)];
        const QString caption = tabs->tabText(tabs->indexOf(holder));
        tabs->removeTab(regIndex);
        regIndex = tabs->insertTab(tabs->indexOf(holder), ui_->RegSheet, caption);
        tabs->setTabVisible(tabs->indexOf(holder), false);
        tabs->setTabVisible(regIndex, true);
    }
    tabs->setTabVisible(tabs->indexOf(ui_->RegSheet), A >= 1 && T >= 0);
    for (int32_t i = 0; i < 4; ++i)
        tabs->setTabVisible(tabs->indexOf(holders[size_t(i)]), A >= i + 1 && T != i);
    if (T >= 0 && (tabs->currentWidget() != ui_->RegSheet || regSheetTag_ != T)) {
        regSheetTag_ = T;
        SetControlTag(ui_->RegSheet, T);
        m.VybranaRegli = T;
        tabs->setCurrentWidget(ui_->RegSheet);
    }
    // Captions: the regulator's number, its name alone when it is the only one in use.
    auto caption = [&](QWidget *sheet, int32_t g) {
        const int index = tabs->indexOf(sheet);
        const QString text = TrVz2Profiles::RegTabCaption(m, g, A);
        if (tabs->tabText(index) != text)
            tabs->setTabText(index, text);
    };
    caption(ui_->RegSheet, regSheetTag_);
    for (int32_t i = 0; i < 4; ++i)
        caption(holders[size_t(i)], i);
    tabs->setEnabled(true);
    pageTag_ = 0;

    ui_->DevProfileGroup->DevProfileRegPartUpdate(A);
    // The regulator page shows the regulator of the tab it stands in.
    if (regliPage_)
        regliPage_->RegliPageUpdate();
    regRefreshing_ = false;
}

void TTRVZ2SetupForm::PageControlChange()
{
    if (pageTag_ > 0) {
        --pageTag_;
        return;
    }
    QWidget *active = ui_->PageControl->currentWidget();
    const bool regulator = active == ui_->RegSheet || active == ui_->RegSheet1 || active == ui_->RegSheet2 ||
                           active == ui_->RegSheet3 || active == ui_->RegSheet4;
    if (regulator)
        DevProfileRegUpdate();
}

void TTRVZ2SetupForm::AdvanceBitBtnClick()
{
    QWidget *panel = ui_->DebugPravyPanel;
    const bool show = panel->isHidden();
    if (show)
        Unfold();
    panel->setVisible(show);
    debugScroll_->setVisible(show);
    if (isVisible()) {
        layout()->activate();
        if (show) {
            // The panel's texts follow the page shown: wide enough for every page with it, within
            // the room a window takes; moved left as far as its right edge needs to stay on its
            // screen.
            SizeForEveryPage();
            if (const QScreen *s = screen()) {
                const QRect avail = s->availableGeometry();
                const QRect frame = frameGeometry();
                if (frame.right() > avail.right())
                    move(std::max(avail.left(), frame.left() - (frame.right() - avail.right())), y());
            }
        } else {
            Fold();
        }
    }
    if (lightPage_)
        lightPage_->LightPageUpdate();
}

void TTRVZ2SetupForm::showEvent(QShowEvent *event)
{
    TDeviceDialog::showEvent(event);
    if (!sized_) {
        sized_ = true;
        SizeForEveryPage();
    }
}

void TTRVZ2SetupForm::SizeForEveryPage()
{
    QTabWidget *pages = ui_->PageControl;
    QWidget *page = pages->currentWidget();
    const int32_t reg = regSheetTag_;
    // What the pages would like and what they cannot do without: within its screen the window
    // takes the first, and never less than the second.
    QSize need = size();
    QSize least = minimumSizeHint();
    QSet<QTabBar *> done;
    const std::function<void()> walk = [&] {
        for (QTabBar *bar : findChildren<QTabBar *>()) {
            if (done.contains(bar) || !bar->isVisibleTo(this))
                continue;
            done.insert(bar);
            const int was = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i) || !bar->isTabEnabled(i))
                    continue;
                bar->setCurrentIndex(i);
                // The page lays itself out as shown: the layouts its refresh asked for first.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                layout()->activate();
                need = need.expandedTo(sizeHint());
                least = least.expandedTo(minimumSizeHint());
                walk();
            }
            // The regulator tabs move the regulator page about: the pages' bar is put back below.
            if (bar != pages->tabBar())
                bar->setCurrentIndex(was);
        }
    };
    walk();
    if (page == ui_->RegSheet)
        DevProfileRegUpdate(reg);
    else
        pages->setCurrentWidget(page);
    layout()->activate();
    need = need.boundedTo(WindowRoom(*this)).expandedTo(least).expandedTo(minimumSizeHint());
    if (need != size())
        resize(need);
}

void TTRVZ2SetupForm::CfgRecListBtnClick()
{
    TTrVz2SetupModel &m = *model_;
    // The manager edits the window's record list; only a change of the memory marks it.
    if (!ShowCfgRecSetupForm(m.Prvek(), m.CfgRec, 257, this))
        return;
    m.ChangeCfgRec = true;
    RefreshPages();
    Changed();
}

void TTRVZ2SetupForm::DALICfgBtnClick()
{
    TTrVz2SetupModel &m = *model_;
    if (!m.Prvek())
        return;
    // The DALI light sensor keeps its controller's configuration as a shadow that OK writes:
    // the DALI window only opens, there is no controller copy to restore or take again.
    if (m.DaliSensor) {
        OpenDaliCfg(m.Prvek(), m.Online(), this);
        return;
    }
    TDALIAC *ac = m.DaliAC();
    if (!ac)
        return;
    // The DALI window works on the controller as it was; what it writes becomes the new start,
    // which Cancel here no longer undoes.
    ac->ShadowDaliAcCfgRestore();
    m.ChangeObjDaliAC = false;
    OpenDaliCfg(m.Prvek(), m.Online(), this);
    ac->ShadowDaliAcCfgCreate();
    GrDaliAcCfgUpdate(*ac, ui_->DALICfgGroup);
    Changed();
}

void TTRVZ2SetupForm::ShowWarning(const QString &captionPath, const QString &textPath)
{
    auto text = [this](const QString &path, const QString &empty) {
        if (path.isEmpty())
            return empty;
        return path.startsWith(QLatin1Char(' ')) ? path : LngText(doc_, path);
    };
    Prompt().Ask(TPromptKind::Warning, text(captionPath, windowTitle()), text(textPath, QStringLiteral("!")),
                 TPromptAnswer::Ok);
}

void TTRVZ2SetupForm::updateWidgets()
{
    // Only the element settings are the frame's own controls; the pages map themselves.
    ui_->BaseGroups->Show();
}

QString TTRVZ2SetupForm::WriteSettings(const TWriteProgress &)
{
    // Every changed shadow into its object; nothing at all when the records do not fit.
    return TrVz2Apply(*model_);
}

bool TTRVZ2SetupForm::PollStates()
{
    statePage_->StateGrafikaTimerTimer();
    devPanel_->ShowCfgMemViewer();
    return false;
}

void TTRVZ2SetupForm::done(int r)
{
    TDeviceDialog::done(r);
    // Closed with any result: an uncommitted change of the DALI controller's configuration is
    // put back.
    if (!isVisible())
        model_->Close();
}

int32_t TTRVZ2SetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TTRVZ2SetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
