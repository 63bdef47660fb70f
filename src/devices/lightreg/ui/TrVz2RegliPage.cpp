/*
 * Shows the settings of the regulator m_.VybranaRegli in combos, sliders and tick boxes and hands
 * the user's choices to cfg_. The constructor wires the widgets, Prepare fills captions and lists,
 * and only then can RegliPageUpdate select items by value from the state that cfg_.Read returns. A
 * choice runs from its signal through an On... handler and a setter to Changed, which marks the
 * regulator, refreshes the page and emits ShadowsChanged; EditCurve goes its own way. While the
 * page fills itself, the model's RegliCfgUpdateNow is set and those handlers return, so shown
 * values are not written back as choices.
 */
#include "devices/lightreg/ui/TrVz2RegliPage.h"

#include "base/ui/ControlHelpers.h"
#include "base/ui/WidgetFunctions.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "devices/lightreg/ui/TrVz2ProfileGroup.h"
#include "model/Element.h"
#include "ui_TrVz2RegliPage.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The list kind a set-value combo holds (its type, -1 none), kept as its tag.
constexpr const char *kTag = "tag";

// Replaces the whole list, including items ShowRow added. The selection afterwards means nothing
// until a refresh selects by value.
void Fill(QComboBox *combo, const TRegliItems &items)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto &[text, value] : items)
        combo->addItem(text, value);
}

// Selects the item of the value (none when no item has it); an open list belongs to the user.
void Select(QComboBox *combo, int32_t value)
{
    if (combo->view() && combo->view()->isVisible())
        return;
    // findData gives -1 for a value that is not listed, and index -1 clears the selection, so the
    // combo shows its placeholder rather than a wrong item.
    const int index = combo->findData(value);
    if (index != combo->currentIndex())
        combo->setCurrentIndex(index);
}

// Selects by position, for lists where the stored code is the item's place in the list; Select
// goes by the item's value instead.
void SelectIndex(QComboBox *combo, int index)
{
    if (combo->view() && combo->view()->isVisible())
        return;
    if (index != combo->currentIndex())
        combo->setCurrentIndex(index);
}

// Sets the range first, because the position is clamped to it: 255 on a bar of 0 to 200 stands at
// 200. Both setRange and setValue can emit valueChanged, so call this only while RegliCfgUpdateNow
// is set, or OnBar would take the move for a user's choice.
void SetBar(QSlider *bar, int32_t min, int32_t max, int32_t pos)
{
    if (bar->minimum() != min || bar->maximum() != max)
        bar->setRange(min, max);
    // The limits are read back from the bar, which keeps its maximum at or above its minimum;
    // std::clamp must not be given limits in the wrong order.
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

// Clears the page's guard however the refresh ends.
struct TGuard {
    bool &flag;
    explicit TGuard(bool &f) : flag(f) { flag = true; }
    // The flag goes to false, not back to its former value, so guards must not nest: an inner one
    // would let the handlers run during the rest of the outer refresh. RegliPageUpdate therefore
    // returns when the flag is already set.
    ~TGuard() { flag = false; }
    TGuard(const TGuard &) = delete;
    TGuard &operator=(const TGuard &) = delete;
};

} // namespace

// cfg_ is built from the model and the element's lngSoubor, or a null pointer when there is no
// element. The signals are connected last, so nothing done to the widgets here reaches a handler.
// The lists are still empty of the page's items when this ends; Prepare fills them.
TTrVz2RegliPage::TTrVz2RegliPage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVz2RegliPage>()), m_(model),
      cfg_(model, model.Prvek() && model.Prvek()->lngSoubor ? model.Prvek()->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    // The tag must tell what the list holds now. None makes ShowRow build the list the first time
    // a row asks for any other kind.
    ui_->RegliSetPointNormalCombo->setProperty(kTag, RegliList::None);
    ui_->RegliSetPointLowCombo->setProperty(kTag, RegliList::None);
    // The tag is the value passed to cfg_ when the box is ticked; an unticked box passes -1.
    ui_->RegliSmartStartLevelBox->setProperty(kTag, 1);
    ponButtons_ = new QButtonGroup(this);
    const std::pair<QRadioButton *, int> radios[] = {
        {ui_->RegliPONOffBox, RegliPon::Off},       {ui_->RegliPONLowBox, RegliPon::Low},
        {ui_->RegliPONNormalBox, RegliPon::Normal}, {ui_->RegliPONDimmBox, RegliPon::Dimm},
        {ui_->RegliPONAutoBox, RegliPon::Auto},     {ui_->RegliPONRestoreBox, RegliPon::Restore}};
    // Each radio button carries its power-on mode twice with the same number: OnPowerOn reads the
    // tag, while RegliPageUpdate compares the group's id with the mode to tick.
    for (const auto &[radio, tag] : radios) {
        radio->setProperty(kTag, tag);
        ponButtons_->addButton(radio, tag);
    }
    // The order matters: the label at index i shows cfg_.DebugText(i), for regulators 0 to 3.
    debugLabels_ = {ui_->DebugRegliCfgLabel, ui_->DebugRegli2CfgLabel, ui_->DebugRegli3CfgLabel,
                    ui_->DebugRegli4CfgLabel};
    // A byte the device holds that no item of its list names (a time code below the list's
    // shortest time, as a regulator never set up has) selects no item: the list shows a
    // question mark instead of standing empty.
    for (QComboBox *c : findChildren<QComboBox *>())
        if (!c->isEditable() && c->placeholderText().isEmpty())
            c->setPlaceholderText(QStringLiteral("?"));
    // The window's developer panel takes the labels when it has one.
    ui_->DebugRegliPanel->hide();
    // DropUnits deletes labels that Prepare fills only when DaliSensor is set, so this flag must
    // not change between here and Prepare.
    if (m_.DaliSensor)
        ArrangeForDali();
    else
        DropUnits();
    Connect();
}

TTrVz2RegliPage::~TTrVz2RegliPage() = default;

QWidget *TTrVz2RegliPage::DebugPanel() const { return ui_->DebugRegliPanel; }

// The other window lists its numbers with their units: no unit labels beside them.
void TTrVz2RegliPage::DropUnits()
{
    // Goes through the addresses of the ui_ members so that each pointer can be nulled along with
    // its label. Deleting a label also takes it out of its parent and layout.
    for (QLabel **unit :
         {&ui_->HystUnitLabel, &ui_->StepIntervalUnitLabel, &ui_->RiseTimeUnitLabel, &ui_->DecayTimeUnitLabel}) {
        delete *unit;
        *unit = nullptr;
    }
}

// The DALI light sensor's window has its middle panel beside the pages: there the set values span
// the page above the two columns, and the ramps go under the outputs, so the page is narrow
// enough for a small screen and still low enough.
void TTrVz2RegliPage::ArrangeForDali()
{
    // removeWidget only takes the group out of the layout and leaves the widget alive, so it can
    // be put in elsewhere. Each group goes in at position 1, as the second entry of its new
    // layout.
    ui_->RegliLeftLayout->removeWidget(ui_->RegliValueGroup);
    ui_->RegliPageLayout->insertWidget(1, ui_->RegliValueGroup);
    ui_->RegliRightLayout->removeWidget(ui_->RegliDimmSetupGroup);
    ui_->RegliLeftLayout->insertWidget(1, ui_->RegliDimmSetupGroup);
    ui_->RegliParamLayout->removeWidget(ui_->RegliLightSensCombo);
    // Row 2, column 1, one row high and two columns wide.
    ui_->RegliParamLayout->addWidget(ui_->RegliLightSensCombo, 2, 1, 1, 2);
}

void TTrVz2RegliPage::Connect()
{
    // activated comes only from the user, so selections made by a refresh do not end up in
    // OnCombo. RegliTypeDimmCombo is left out because the refresh fixes it at one type and
    // disables it.
    const std::pair<QComboBox *, TRegliCtl> combos[] = {
        {ui_->RegliTypeNormalCombo, TRegliCtl::TypeNormal},
        {ui_->RegliTypeLowCombo, TRegliCtl::TypeLow},
        {ui_->RegliSetPointDimmCombo, TRegliCtl::SetPointDimm},
        {ui_->RegliSetPointNormalCombo, TRegliCtl::SetPointNormal},
        {ui_->RegliSetPointLowCombo, TRegliCtl::SetPointLow},
        {ui_->RegliTimeDimmCombo, TRegliCtl::TimeDimm},
        {ui_->RegliTimeNormalCombo, TRegliCtl::TimeNormal},
        {ui_->RegliTimeLowCombo, TRegliCtl::TimeLow},
        {ui_->RegliTimeLowPreloadCombo, TRegliCtl::TimeLowPreload},
        {ui_->RegliAutoModeCombo, TRegliCtl::AutoMode},
        {ui_->RegliLightSensCombo, TRegliCtl::LightSens},
        {ui_->RegliOutMinLevelCombo, TRegliCtl::OutMinLevel},
        {ui_->RegliOutDMinLevelCombo, TRegliCtl::OutDMinLevel},
        {ui_->RegliOffTimeCombo, TRegliCtl::OffTime},
        {ui_->RegliOffLightCombo, TRegliCtl::OffLight},
        {ui_->RegliOutMaxLevelCombo, TRegliCtl::OutMaxLevel},
        {ui_->RegliOutOffsetCombo, TRegliCtl::OutOffset},
        {ui_->RegliStartLevelCombo, TRegliCtl::StartLevel},
    };
    // The init captures copy the widget pointer and the control, so the lambda does not depend on
    // this local table, which is gone by the time a signal arrives.
    for (const auto &[combo, ctl] : combos)
        connect(combo, &QComboBox::activated, this, [this, c = combo, k = ctl](int) { OnCombo(c, k); });
    // Some bars have a control of their own, such as SetPointNormalBar, because their position is
    // handed over separately from the combo's item value. Where combo and bar share a control, as
    // with SetPointDimm, both pass the same kind of number.
    const std::pair<QSlider *, TRegliCtl> bars[] = {
        {ui_->RegliSetPointDimmBar, TRegliCtl::SetPointDimm},
        {ui_->RegliSetPointNormalBar, TRegliCtl::SetPointNormalBar},
        {ui_->RegliSetPointLowBar, TRegliCtl::SetPointLowBar},
        {ui_->RegliOutMinLevelBar, TRegliCtl::OutMinLevel},
        {ui_->RegliOutMaxLevelBar, TRegliCtl::OutMaxLevel},
        {ui_->RegliOutOffsetBar, TRegliCtl::OutOffsetBar},
        {ui_->RegliStartLevelBar, TRegliCtl::StartLevel},
    };
    // valueChanged also fires when the code moves the bar, unlike activated on the combos, so
    // OnBar relies on RegliCfgUpdateNow to tell the two apart.
    for (const auto &[bar, ctl] : bars)
        connect(bar, &QSlider::valueChanged, this, [this, b = bar, k = ctl](int) { OnBar(b, k); });
    for (QComboBox *c : {ui_->RegliHysterezeCombo, ui_->RegliStepIntervalCombo, ui_->RegliTransmitPeriodCombo})
        connect(c, &QComboBox::activated, this, [this](int) { OnParams(); });
    for (QComboBox *c : {ui_->RiseTimeCombo, ui_->DecayTimeCombo})
        connect(c, &QComboBox::activated, this, [this](int) { OnRamps(); });
    connect(ponButtons_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) { OnPowerOn(b); });
    for (QCheckBox *b : {ui_->RegliPONAutoDimmBox, ui_->RegliPONAutoNormalBox, ui_->RegliPONAutoLowBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { OnPowerOnAuto(b); });
    for (QCheckBox *b : {ui_->RegliTxBox, ui_->RegliTxRepeatBox, ui_->RegliTxAckBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { OnTx(b); });
    connect(ui_->RegliSmartStartLevelBox, &QCheckBox::clicked, this, [this](bool ticked) {
        if (m_.RegliCfgUpdateNow)
            return;
        Changed(
            ui_->RegliSmartStartLevelBox,
            cfg_.Set(TRegliCtl::SmartStartLevel, ticked ? ui_->RegliSmartStartLevelBox->property(kTag).toInt() : -1));
    });
    connect(ui_->RegliTemplateCombo, &QComboBox::activated, this, [this](int index) { OnTemplate(index); });
    connect(ui_->RegliEditCurveNormalBtn, &QPushButton::clicked, this, [this] { EditCurve(false); });
    connect(ui_->RegliEditCurveLowBtn, &QPushButton::clicked, this, [this] { EditCurve(true); });
}

// ---- Preparation ----

void TTrVz2RegliPage::Prepare()
{
    // Keeps a page refresh from running halfway through, while some lists are still empty or hold
    // old items. Running Prepare again is possible; it leaves the selections to the next
    // RegliPageUpdate.
    const TGuard guard(m_.RegliCfgUpdateNow);
    ui_->RegliTemplateLabel->setText(T("Base/Config/ConfigProfile"));
    ui_->RegliValueGroup->setTitle(T("Regli/Config/WantedLevel"));
    ui_->RegliSetPointLabel->setText(T("Regli/Config/WantedLevel"));
    ui_->RegliModeLabel->setText(T("Regli/State/Mode"));
    ui_->RegliModeDimmLabel->setText(T("Regli/State/ModeDimm"));
    ui_->RegliModeNormalLabel->setText(T("Regli/State/ModeNormal"));
    ui_->RegliModeLowLabel->setText(T("Regli/State/ModeLow"));
    ui_->RegliTypeLabel->setText(T("Regli/Config/RegType"));
    for (QComboBox *c : {ui_->RegliTypeDimmCombo, ui_->RegliTypeNormalCombo, ui_->RegliTypeLowCombo})
        Fill(c, cfg_.TypeItems());
    Fill(ui_->RegliSetPointDimmCombo, cfg_.SetPointLevelItems());
    KeepSetPointWidths();
    ui_->RegliEditCurveNormalBtn->setText(T("Regli/Config/EditCurve"));
    ui_->RegliEditCurveLowBtn->setText(T("Regli/Config/EditCurve"));
    ui_->RegliTimeLabel->setText(T("Regli/Config/AutoTimes"));
    ui_->RegliTimeLowPreloadLabel->setText(T("Regli/Config/LowTimePreload"));
    Fill(ui_->RegliTimeDimmCombo, cfg_.TimeItems(TRegliTimeList::Dimm));
    Fill(ui_->RegliTimeNormalCombo, cfg_.TimeItems(TRegliTimeList::Normal));
    Fill(ui_->RegliTimeLowCombo, cfg_.TimeItems(TRegliTimeList::Low));
    Fill(ui_->RegliTimeLowPreloadCombo, cfg_.TimeItems(TRegliTimeList::Preload));
    Fill(ui_->RegliOffTimeCombo, cfg_.TimeItems(TRegliTimeList::Off));
    ui_->RegliAutoSetupGroup->setTitle(T("Regli/Config/AutoSetup"));
    Fill(ui_->RegliAutoModeCombo, cfg_.AutoModeItems());
    ui_->RegliParamGroup->setTitle(T("Regli/Config/Parametrs"));
    ui_->HystLabel->setText(T("Regli/Config/Hysteresis"));
    Fill(ui_->RegliHysterezeCombo, cfg_.HysteresisItems());
    Fill(ui_->RegliStepIntervalCombo, cfg_.StepIntervalItems());
    ui_->StepIntervalLabel->setText(T("Regli/Config/StepPeriod"));
    // Without DaliSensor these four labels were deleted and their pointers nulled by DropUnits, so
    // they must not be touched outside this branch.
    if (m_.DaliSensor) {
        ui_->HystUnitLabel->setText(cfg_.HysteresisUnit());
        for (QLabel *unit : {ui_->StepIntervalUnitLabel, ui_->RiseTimeUnitLabel, ui_->DecayTimeUnitLabel})
            unit->setText(QStringLiteral("s"));
    }
    ui_->RegliLightSensLabel->setText(T("Regli/Config/LightMeas"));
    Fill(ui_->RegliLightSensCombo, cfg_.LightSensItems());
    ui_->RegliLightSensLabel->setVisible(cfg_.LightSensShown());
    ui_->RegliLightSensCombo->setVisible(cfg_.LightSensShown());
    ui_->RegliDimmSetupGroup->setTitle(T("Regli/Config/DimmSetup"));
    ui_->RiseTimeLabel->setText(cfg_.RiseCaption());
    ui_->DecayTimeLabel->setText(cfg_.DecayCaption());
    Fill(ui_->RiseTimeCombo, cfg_.RampItems());
    Fill(ui_->DecayTimeCombo, cfg_.RampItems());
    PrepareOutputs();
    PreparePowerOnAndTx();
}

// The set-value lists of the normal and low rows hold light values, curves or levels by the
// regulator's type: each is as wide as the widest of them from the start, so showing another
// regulator or type neither cuts a text nor widens the window.
void TTrVz2RegliPage::KeepSetPointWidths()
{
    // Gathers the light values, curves and levels into one list that serves only to measure the
    // width; the user does not get to see it.
    TRegliItems all = cfg_.LuxItems();
    all.emplace_back(TTrVz2RegliCfg::LuxItemText(255), 255); // an unlisted value, as the row adds it
    for (const TRegliItems &more : {cfg_.CurveItems(), cfg_.SetPointLevelItems()})
        all.insert(all.end(), more.begin(), more.end());
    for (QComboBox *combo : {ui_->RegliSetPointNormalCombo, ui_->RegliSetPointLowCombo}) {
        Fill(combo, all);
        // Takes the larger of the present minimum and the measured need, so a repeated Prepare can
        // widen the field but not narrow it.
        combo->setMinimumWidth(std::max(combo->minimumWidth(), FieldWidthNeeded(*combo)));
        // The row's own list comes with its first showing.
        Fill(combo, {});
        // The list has just been emptied, so the tag has to say so. If it still said Lux from an
        // earlier showing, ShowRow would find nothing to rebuild and the combo would stay empty.
        combo->setProperty(kTag, RegliList::None);
    }
}

// The outputs' captions and lists.
void TTrVz2RegliPage::PrepareOutputs()
{
    ui_->RegliOutputGroup->setTitle(T("Regli/Config/Outputs"));
    ui_->RegliOutMinLevelLabel->setText(T("Regli/Config/MinLevel"));
    ui_->RegliOutMinLevelLabel->setToolTip(cfg_.Hint("Regli/Config/MinLevelHint"));
    Fill(ui_->RegliOutMinLevelCombo, cfg_.MinLevelItems());
    ui_->RegliOutDMinLevelLabel->setText(cfg_.DMinCaption());
    ui_->RegliOutDMinLevelLabel->setToolTip(cfg_.DMinHint());
    ui_->RegliOutDMinLevelCombo->setToolTip(cfg_.DMinHint());
    Fill(ui_->RegliOutDMinLevelCombo, cfg_.DMinLevelItems());
    // Hidden until a refresh: ShowOutputs shows the label and combo again when the regulator's
    // state asks for them.
    ui_->RegliOutDMinLevelLabel->hide();
    ui_->RegliOutDMinLevelCombo->hide();
    ui_->RegliOutMaxLevelLabel->setText(T("Regli/Config/MaxLevel"));
    Fill(ui_->RegliOutMaxLevelCombo, cfg_.MaxLevelItems());
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->RegliOutMaxLevelLabel, ui_->RegliOutMaxLevelCombo,
                                                       ui_->RegliOutMaxLevelBar})
        w->setVisible(cfg_.MaxLevelShown());
    ui_->RegliOutOffsetLabel->setText(T("Regli/Config/OffsetLevel"));
    Fill(ui_->RegliOutOffsetCombo, cfg_.OffsetItems());
    ui_->RegliStartLevelLabel->setText(T("Regli/Control/InitLevel"));
    Fill(ui_->RegliStartLevelCombo, cfg_.StartLevelItems());
    ui_->RegliSmartStartLevelBox->setText(cfg_.SmartStartCaption());
    if (m_.Regli29Used)
        ui_->RegliSmartStartLevelBox->setToolTip(cfg_.Hint("Regli/Config/SmartInitLevelHint"));
    ui_->RegliOffTimeLabel->setText(T("Regli/Config/OffTime"));
    ui_->RegliOffLightLabel->setText(T("Regli/Config/Off"));
    Fill(ui_->RegliOffLightCombo, cfg_.OffLightItems());
}

// The power-on state's and the transmission's captions and lists.
void TTrVz2RegliPage::PreparePowerOnAndTx()
{
    ui_->RegliPONGroup->setTitle(T("Regli/Config/PwrState"));
    ui_->RegliPONOffBox->setText(T("Regli/State/ModeOff"));
    ui_->RegliPONLowBox->setText(T("Regli/State/ModeLow"));
    ui_->RegliPONNormalBox->setText(T("Regli/State/ModeNormal"));
    ui_->RegliPONDimmBox->setText(T("Regli/State/ModeDimm"));
    ui_->RegliPONAutoBox->setText(T("Regli/State/ModeAuto"));
    ui_->RegliPONRestoreBox->setText(T("Regli/Config/PwrStateRestore"));
    ui_->RegliPONAutoDimmBox->setText(QStringLiteral("+ ") + T("Regli/State/DimmTime"));
    ui_->RegliPONAutoNormalBox->setText(QStringLiteral("+ ") + T("Regli/State/HighTime"));
    ui_->RegliPONAutoLowBox->setText(QStringLiteral("+ ") + T("Regli/State/LowTime"));
    ui_->RegLiTxGroup->setTitle(T("Regli/Config/TxSetup"));
    ui_->RegliTxBox->setText(T("Config/Tx"));
    ui_->RegliTxRepeatBox->setText(T("Config/Repeat"));
    ui_->RegliTxAckBox->setText(T("Config/Ack"));
    Fill(ui_->RegliTransmitPeriodCombo, cfg_.TransmitPeriodItems());
    ui_->TransmitPeriodUnitLabel->setText(QStringLiteral("min"));
    if (cfg_.TransmitPeriodShown()) {
        ui_->TransmitPeriodLabel->setText(T("Regli/Config/RepeatPeriod"));
    } else {
        ui_->TransmitPeriodLabel->setText(T("Regli/Config/SendPeriod"));
        ui_->TransmitPeriodLabel->hide();
        ui_->TransmitPeriodUnitLabel->hide();
        ui_->RegliTransmitPeriodCombo->hide();
    }
}

// ---- Refresh ----

void TTrVz2RegliPage::ShowRow(const TRegliValueRow &row, QComboBox *combo, QSlider *bar, QPushButton *curveBtn)
{
    // A list is rebuilt only when the row's type asks for another kind of list.
    if (combo->property(kTag).toInt() != row.List) {
        // For a kind without a list the combo is emptied, so no item of the former kind can still
        // be chosen.
        switch (row.List) {
        case RegliList::Lux:
            Fill(combo, cfg_.LuxItems());
            break;
        case RegliList::Curve:
            Fill(combo, cfg_.CurveItems());
            break;
        case RegliList::Level:
            Fill(combo, cfg_.SetPointLevelItems());
            break;
        default:
            Fill(combo, {});
            break;
        }
        // Recorded with every rebuild, so that refreshes of the same kind keep the list, including
        // light values added below.
        combo->setProperty(kTag, row.List);
    }
    bar->setVisible(row.BarVisible);
    curveBtn->setVisible(row.CurveBtnVisible);
    switch (row.List) {
    case RegliList::Lux:
        // A light value missing from the list gets an item of its own, or Select would find
        // nothing. If 255 is not listed, findData gives -1, the item is added at the top or the
        // end, and Select picks it; the next refresh finds it there and adds no second one.
        if (row.AddLuxItem && combo->findData(row.Select) < 0) {
            const QSignalBlocker block(combo);
            if (row.AddLuxItemTop)
                combo->insertItem(0, TTrVz2RegliCfg::LuxItemText(row.Select), row.Select);
            else
                combo->addItem(TTrVz2RegliCfg::LuxItemText(row.Select), row.Select);
        }
        Select(combo, row.Select);
        SetBar(bar, row.BarMin, row.BarMax, row.BarPos);
        break;
    case RegliList::Curve:
        Select(combo, row.Select);
        // The same button opens an existing curve or creates one, so its picture and caption
        // follow CurveExists on every refresh.
        SetBitBtnGlyph(curveBtn, row.CurveExists ? QStringLiteral("BTN_SET") : QStringLiteral("BTN_ADD"), 2, QString());
        curveBtn->setText(row.CurveExists ? T("Regli/Config/EditCurve") : T("Regli/Config/CreateCurve"));
        break;
    case RegliList::Level:
        Select(combo, row.Select);
        SetBar(bar, row.BarMin, row.BarMax, row.BarPos);
        break;
    default:
        break;
    }
}

void TTrVz2RegliPage::RegliPageUpdate()
{
    // A refresh is already running or the lists are being prepared. Going on would also clear the
    // flag too early, since the guard below resets it when it ends.
    if (m_.RegliCfgUpdateNow)
        return;
    const TGuard guard(m_.RegliCfgUpdateNow);
    const int32_t n = m_.VybranaRegli;
    for (size_t i = 0; i < debugLabels_.size(); ++i)
        debugLabels_[i]->setText(cfg_.DebugText(int32_t(i)));
    // The profiles of this regulator; the current setting first, shown without values.
    FillRegliProfileCombo(m_, n, ui_->RegliTemplateCombo, true);
    // One reading of the regulator's state feeds all the rows below, so they agree with each other
    // even where one setting decides whether another is shown.
    const TRegliPageState s = cfg_.Read(n);
    for (QGroupBox *g : {ui_->RegliValueGroup, ui_->RegliAutoSetupGroup, ui_->RegliDimmSetupGroup, ui_->RegliPONGroup,
                         ui_->RegliParamGroup, ui_->RegliOutputGroup, ui_->RegLiTxGroup})
        g->setVisible(s.GroupsVisible);

    // The dimm row has a fixed type, the item with value 2, which the user can see but not change.
    Select(ui_->RegliTypeDimmCombo, 2);
    ui_->RegliTypeDimmCombo->setEnabled(false);
    Select(ui_->RegliSetPointDimmCombo, s.DimmValue);
    SetBar(ui_->RegliSetPointDimmBar, 0, 200, s.DimmValue);
    Select(ui_->RegliTimeDimmCombo, s.DimmTime);
    ui_->RegliTimeDimmCombo->setVisible(s.DimmTimeVisible);

    Select(ui_->RegliTypeNormalCombo, s.Normal.Type);
    ui_->RegliTypeNormalCombo->setEnabled(s.Normal.TypeEnabled);
    ShowRow(s.Normal, ui_->RegliSetPointNormalCombo, ui_->RegliSetPointNormalBar, ui_->RegliEditCurveNormalBtn);
    Select(ui_->RegliTimeNormalCombo, s.Normal.Time);
    Select(ui_->RegliTypeLowCombo, s.Low.Type);
    ui_->RegliTypeLowCombo->setEnabled(s.Low.TypeEnabled);
    ShowRow(s.Low, ui_->RegliSetPointLowCombo, ui_->RegliSetPointLowBar, ui_->RegliEditCurveLowBtn);
    Select(ui_->RegliTimeLowCombo, s.Low.Time);

    Select(ui_->RegliAutoModeCombo, s.AutoMode);
    Select(ui_->RegliTimeLowPreloadCombo, s.Preload);
    ui_->RegliTimeLowPreloadCombo->setVisible(s.PreloadVisible);
    ui_->RegliTimeLowPreloadLabel->setVisible(s.PreloadVisible);

    // The hysteresis and ramp lists go through SelectCode, because their code is a position with
    // DaliSensor and an item value otherwise; the step interval is a position in both cases.
    SelectCode(ui_->RegliHysterezeCombo, s.Hysteresis);
    SelectIndex(ui_->RegliStepIntervalCombo, s.StepIndex);
    if (!cfg_.L2())
        SelectIndex(ui_->RegliTransmitPeriodCombo, s.PeriodIndex);
    Select(ui_->RegliLightSensCombo, s.LightSens);
    ui_->RegliLightSensCombo->setEnabled(s.LightSensEnabled);

    ui_->RegliPONGroup->setEnabled(s.PonEnabled);
    for (QAbstractButton *b : ponButtons_->buttons())
        b->setEnabled(s.PonEnabled);
    for (QRadioButton *b : {ui_->RegliPONOffBox, ui_->RegliPONLowBox, ui_->RegliPONNormalBox, ui_->RegliPONAutoBox,
                            ui_->RegliPONRestoreBox})
        b->setVisible(s.PonEnabled);
    ui_->RegliPONDimmBox->setVisible(s.PonDimmVisible);
    // A mode no button stands for leaves every button unticked.
    ponButtons_->setExclusive(false);
    // An exclusive group refuses to untick its ticked button, which is why exclusiveness is off
    // during this loop. When PonTicked matches no id, all buttons end up unticked. setChecked does
    // not emit buttonClicked, so OnPowerOn is not called.
    for (QAbstractButton *b : ponButtons_->buttons())
        b->setChecked(ponButtons_->id(b) == s.PonTicked);
    // Back on for the user's clicks, so that ticking one mode unticks the former one.
    ponButtons_->setExclusive(true);
    ui_->RegliPONAutoDimmBox->setChecked(s.PonAutoDimm);
    ui_->RegliPONAutoNormalBox->setChecked(s.PonAutoNormal);
    ui_->RegliPONAutoLowBox->setChecked(s.PonAutoLow);
    for (QCheckBox *b : {ui_->RegliPONAutoDimmBox, ui_->RegliPONAutoNormalBox, ui_->RegliPONAutoLowBox})
        b->setVisible(s.PonAutoBoxesVisible);

    ShowOutputs(s);
    SelectCode(ui_->RiseTimeCombo, s.Rise);
    SelectCode(ui_->DecayTimeCombo, s.Decay);

    ui_->RegliTxBox->setChecked(s.Tx);
    ui_->RegliTxBox->setEnabled(s.TxEnabled);
    ui_->RegliTxRepeatBox->setChecked(s.Repeat);
    ui_->RegliTxAckBox->setChecked(s.Ack);
    ui_->RegliTxRepeatBox->setEnabled(s.RepeatAckEnabled);
    ui_->RegliTxAckBox->setEnabled(s.RepeatAckEnabled);
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->TransmitPeriodLabel, ui_->TransmitPeriodUnitLabel,
                                                       ui_->RegliTransmitPeriodCombo})
        w->setVisible(s.PeriodVisible);
}

// Part of RegliPageUpdate and dependent on its guard: the SetBar calls here can emit valueChanged,
// which would otherwise write the shown levels back.
void TTrVz2RegliPage::ShowOutputs(const TRegliPageState &s)
{
    Select(ui_->RegliOutMinLevelCombo, s.MinLevel);
    SetBar(ui_->RegliOutMinLevelBar, 0, 200, s.MinLevel);
    Select(ui_->RegliOutDMinLevelCombo, s.DMinLevel);
    ui_->RegliOutDMinLevelCombo->setVisible(s.DMinVisible);
    ui_->RegliOutDMinLevelLabel->setVisible(s.DMinVisible);
    Select(ui_->RegliOffTimeCombo, s.OffTime);
    Select(ui_->RegliOffLightCombo, s.OffLight);
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->RegliOffTimeCombo, ui_->RegliOffTimeLabel,
                                                       ui_->RegliOffLightCombo, ui_->RegliOffLightLabel}) {
        w->setEnabled(s.OffVisible);
        w->setVisible(s.OffVisible);
    }
    Select(ui_->RegliOutMaxLevelCombo, s.MaxLevel);
    // This bar ends at 127, not at 200 like the minimum and start level bars; a larger value
    // leaves it at 127.
    SetBar(ui_->RegliOutMaxLevelBar, 0, 127, s.MaxLevel);
    ui_->RegliOutMaxLevelCombo->setEnabled(s.MaxEnabled);
    ui_->RegliOutMaxLevelLabel->setEnabled(s.MaxEnabled);
    ui_->RegliOutMaxLevelBar->setVisible(s.MaxEnabled);
    // The offset bar has its own position, OffsetBar, on a scale of 0 to 201, while the combo
    // selects by the value in Offset.
    SetBar(ui_->RegliOutOffsetBar, 0, 201, s.OffsetBar);
    Select(ui_->RegliOutOffsetCombo, s.Offset);
    Select(ui_->RegliStartLevelCombo, s.StartLevel);
    SetBar(ui_->RegliStartLevelBar, 0, 200, s.StartLevel);
    ui_->RegliStartLevelCombo->setEnabled(s.StartEnabled);
    ui_->RegliStartLevelLabel->setEnabled(s.StartEnabled);
    ui_->RegliStartLevelBar->setVisible(s.StartEnabled);
    ui_->RegliSmartStartLevelBox->setChecked(s.SmartStart);
    ui_->RegliSmartStartLevelBox->setVisible(s.SmartStartVisible);
}

// ---- Changes ----

int32_t TTrVz2RegliPage::CodeOf(const QComboBox *combo) const
{
    // No item is selected, as when the device holds a value that is not listed; -1 stands for "no
    // code".
    if (combo->currentIndex() < 0)
        return -1;
    // With DaliSensor the code is the item's position, otherwise the value the item carries.
    // SelectCode is the reverse and must follow the same rule, or a shown code would be written
    // back as another one.
    return m_.DaliSensor ? combo->currentIndex() : combo->currentData().toInt();
}

// Code 3 selects the fourth item with DaliSensor, and otherwise the item whose value is 3.
void TTrVz2RegliPage::SelectCode(QComboBox *combo, int32_t code) const
{
    if (m_.DaliSensor)
        SelectIndex(combo, code);
    else
        Select(combo, code);
}

// The common end of the page's edits. wrote is the setter's result; when it is false, nothing is
// marked, refreshed or announced.
void TTrVz2RegliPage::Changed(QWidget *sender, bool wrote)
{
    if (!wrote)
        return;
    // Marks only the chosen regulator as changed. VybranaRegli is used as an index here, so it
    // must be a valid regulator number and not negative.
    m_.ChangeObjRegLiX[size_t(m_.VybranaRegli)] = true;
    // Comes before the focus and the signal: one setting can change what others show, and the
    // refresh may hide the sender. Its guard has ended by the time ShadowsChanged goes out, so a
    // listener can refresh the page again.
    RegliPageUpdate();
    if (!m_.DaliSensor && sender && sender->isVisible())
        sender->setFocus();
    emit ShadowsChanged();
}

void TTrVz2RegliPage::OnCombo(QComboBox *combo, TRegliCtl ctl)
{
    if (m_.RegliCfgUpdateNow || combo->currentIndex() < 0)
        return;
    // Passes the item's value, not its position, so the order of the items can change without
    // changing what is written.
    Changed(combo, cfg_.Set(ctl, combo->currentData().toInt()));
}

void TTrVz2RegliPage::OnBar(QSlider *bar, TRegliCtl ctl)
{
    // Without this return a refresh could alter the setting: a stored 255 moves a bar of 0 to 200
    // to 200, and that 200 would be written as if the user had chosen it.
    if (m_.RegliCfgUpdateNow)
        return;
    Changed(bar, cfg_.Set(ctl, bar->value()));
}

void TTrVz2RegliPage::OnParams()
{
    // The three parameters are written together, so hysteresis and step interval both need a
    // selected item. The transmit period may have none and then counts as position 0.
    if (m_.RegliCfgUpdateNow || ui_->RegliHysterezeCombo->currentIndex() < 0 ||
        ui_->RegliStepIntervalCombo->currentIndex() < 0)
        return;
    // sender() is the combo whose signal is being handled. Called outside a signal it is null, and
    // Changed then leaves the focus alone.
    Changed(qobject_cast<QWidget *>(sender()),
            cfg_.SetParams(CodeOf(ui_->RegliHysterezeCombo), ui_->RegliStepIntervalCombo->currentIndex(),
                           std::max(ui_->RegliTransmitPeriodCombo->currentIndex(), 0)));
}

void TTrVz2RegliPage::OnRamps()
{
    // Rise and decay are written as a pair. While either shows the question mark it has no code to
    // pass, so nothing is written until both have an item.
    if (m_.RegliCfgUpdateNow || ui_->RiseTimeCombo->currentIndex() < 0 || ui_->DecayTimeCombo->currentIndex() < 0)
        return;
    Changed(qobject_cast<QWidget *>(sender()), cfg_.SetRamps(CodeOf(ui_->RiseTimeCombo), CodeOf(ui_->DecayTimeCombo)));
}

void TTrVz2RegliPage::OnPowerOn(QAbstractButton *button)
{
    if (m_.RegliCfgUpdateNow)
        return;
    // The mode is the button's tag. The three auto-time ticks go along, so cfg_ gets the whole
    // power-on setting in one call.
    const int32_t v = button->isChecked() ? button->property(kTag).toInt() : RegliPon::None;
    Changed(button, cfg_.SetPowerOn(v, ui_->RegliPONAutoDimmBox->isChecked(), ui_->RegliPONAutoNormalBox->isChecked(),
                                    ui_->RegliPONAutoLowBox->isChecked()));
}

void TTrVz2RegliPage::OnPowerOnAuto(QCheckBox *box)
{
    if (m_.RegliCfgUpdateNow)
        return;
    // The auto times are passed with the state of the auto button, not with the mode itself, so
    // ticking one of them does not choose another mode.
    Changed(box,
            cfg_.SetPowerOnAutoTimes(ui_->RegliPONAutoBox->isChecked(), ui_->RegliPONAutoDimmBox->isChecked(),
                                     ui_->RegliPONAutoNormalBox->isChecked(), ui_->RegliPONAutoLowBox->isChecked()));
}

void TTrVz2RegliPage::OnTx(QCheckBox *box)
{
    if (m_.RegliCfgUpdateNow)
        return;
    // All three ticks are passed whichever one was clicked, as the setter takes the transmission
    // setting as a whole.
    Changed(box, cfg_.SetTx(ui_->RegliTxBox->isChecked(), ui_->RegliTxRepeatBox->isChecked(),
                            ui_->RegliTxAckBox->isChecked()));
}

void TTrVz2RegliPage::OnTemplate(int index)
{
    if (m_.RegliCfgUpdateNow || index < 0)
        return;
    // Item values are unsigned profile words.
    Changed(ui_->RegliTemplateCombo,
            TrVz2Profiles::ApplyRegliProfile(m_, m_.VybranaRegli, ui_->RegliTemplateCombo->itemData(index).toUInt()));
}

void TTrVz2RegliPage::EditCurve(bool low)
{
    // A negative argument means there is no curve to open for this row; the editor is skipped and
    // only the refresh below runs.
    const int32_t a = cfg_.CurveArgument(low);
    if (a >= 0) {
        const int32_t edited = m_.DaliSensor
                                   ? EditRegulationCurve(this, m_.Prvek(), m_.CfgRec, a, cfg_.DaliCurveEditMode())
                                   : EditRegulationCurve(this, m_.Prvek(), m_.CfgRec, a);
        // Set only when the editor reports a change. The editor works on CfgRec, so the flag for
        // that record is raised, not the regulator's own as in Changed.
        if (edited)
            m_.ChangeCfgRec = true;
    }
    // Refreshes even when nothing was edited; after a new curve this is what turns the button from
    // creating to editing.
    RegliPageUpdate();
}
