#include "devices/lightreg/ui/TrVz2RegliPage.h"

#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "devices/lightreg/ui/TrVz2ProfileGroup.h"
#include "model/Element.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The list kind a set-value combo holds (its type, -1 none), kept as its tag.
constexpr const char *kTag = "tag";

QComboBox *MakeCombo(QWidget *parent, const char *name, int contentsLength)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Long lists are never measured item by item.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(contentsLength);
    c->setMaxVisibleItems(20);
    return c;
}

QLabel *MakeLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QSlider *MakeBar(QWidget *parent, const char *name, int min, int max)
{
    auto *b = new QSlider(Qt::Horizontal, parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(min, max);
    b->setMinimumWidth(120);
    return b;
}

template <class T>
T *Make(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QGroupBox *MakeGroup(QWidget *parent, const char *name)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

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
    const int index = combo->findData(value);
    if (index != combo->currentIndex())
        combo->setCurrentIndex(index);
}

void SelectIndex(QComboBox *combo, int index)
{
    if (combo->view() && combo->view()->isVisible())
        return;
    if (index != combo->currentIndex())
        combo->setCurrentIndex(index);
}

void SetBar(QSlider *bar, int32_t min, int32_t max, int32_t pos)
{
    if (bar->minimum() != min || bar->maximum() != max)
        bar->setRange(min, max);
    bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

// Clears the page's guard however the refresh ends.
struct TGuard {
    bool &flag;
    explicit TGuard(bool &f) : flag(f) { flag = true; }
    ~TGuard() { flag = false; }
    TGuard(const TGuard &) = delete;
    TGuard &operator=(const TGuard &) = delete;
};

} // namespace

TTrVz2RegliPage::TTrVz2RegliPage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), m_(model),
      cfg_(model, model.Prvek() && model.Prvek()->lngSoubor ? model.Prvek()->lngSoubor : nullptr)
{
    setObjectName(QStringLiteral("RegliPage"));
    Build();
    Connect();
}

void TTrVz2RegliPage::Build()
{
    auto *page = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    RegliTemplateLabel = MakeLabel(this, "RegliTemplateLabel");
    RegliTemplateCombo = MakeCombo(this, "RegliTemplateCombo", 40);
    top->addWidget(RegliTemplateLabel);
    top->addWidget(RegliTemplateCombo, 1);
    page->addLayout(top);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    // The DALI light sensor's window has its middle panel beside the pages: there the set values
    // span the page above the two columns, and the ramps go under the outputs, so the page is
    // narrow enough for a small screen and still low enough.
    const bool narrow = m_.DaliSensor;

    // Set values: one row per level, the dimm level always fixed.
    RegliValueGroup = MakeGroup(this, "RegliValueGroup");
    auto *vg = new QGridLayout(RegliValueGroup);
    RegliModeLabel = MakeLabel(RegliValueGroup, "RegliModeLabel");
    RegliTypeLabel = MakeLabel(RegliValueGroup, "RegliTypeLabel");
    RegliSetPointLabel = MakeLabel(RegliValueGroup, "RegliSetPointLabel");
    RegliTimeLabel = MakeLabel(RegliValueGroup, "RegliTimeLabel");
    vg->addWidget(RegliModeLabel, 0, 0);
    vg->addWidget(RegliTypeLabel, 0, 1);
    vg->addWidget(RegliSetPointLabel, 0, 2, 1, 2);
    vg->addWidget(RegliTimeLabel, 0, 5);
    RegliModeDimmLabel = MakeLabel(RegliValueGroup, "RegliModeDimmLabel");
    RegliModeNormalLabel = MakeLabel(RegliValueGroup, "RegliModeNormalLabel");
    RegliModeLowLabel = MakeLabel(RegliValueGroup, "RegliModeLowLabel");
    RegliTypeDimmCombo = MakeCombo(RegliValueGroup, "RegliTypeDimmCombo", 10);
    RegliTypeNormalCombo = MakeCombo(RegliValueGroup, "RegliTypeNormalCombo", 10);
    RegliTypeLowCombo = MakeCombo(RegliValueGroup, "RegliTypeLowCombo", 10);
    RegliSetPointDimmCombo = MakeCombo(RegliValueGroup, "RegliSetPointDimmCombo", 12);
    RegliSetPointNormalCombo = MakeCombo(RegliValueGroup, "RegliSetPointNormalCombo", 12);
    RegliSetPointLowCombo = MakeCombo(RegliValueGroup, "RegliSetPointLowCombo", 12);
    RegliSetPointNormalCombo->setProperty(kTag, RegliList::None);
    RegliSetPointLowCombo->setProperty(kTag, RegliList::None);
    RegliSetPointDimmBar = MakeBar(RegliValueGroup, "RegliSetPointDimmBar", 0, 200);
    RegliSetPointNormalBar = MakeBar(RegliValueGroup, "RegliSetPointNormalBar", 15, 248);
    RegliSetPointLowBar = MakeBar(RegliValueGroup, "RegliSetPointLowBar", 15, 248);
    RegliEditCurveNormalBtn = Make<QPushButton>(RegliValueGroup, "RegliEditCurveNormalBtn");
    RegliEditCurveLowBtn = Make<QPushButton>(RegliValueGroup, "RegliEditCurveLowBtn");
    RegliTimeDimmCombo = MakeCombo(RegliValueGroup, "RegliTimeDimmCombo", 10);
    RegliTimeNormalCombo = MakeCombo(RegliValueGroup, "RegliTimeNormalCombo", 10);
    RegliTimeLowCombo = MakeCombo(RegliValueGroup, "RegliTimeLowCombo", 10);
    const std::array<QWidget *, 6> rows[3] = {{RegliModeDimmLabel, RegliTypeDimmCombo, RegliSetPointDimmCombo,
                                               RegliSetPointDimmBar, nullptr, RegliTimeDimmCombo},
                                              {RegliModeNormalLabel, RegliTypeNormalCombo, RegliSetPointNormalCombo,
                                               RegliSetPointNormalBar, RegliEditCurveNormalBtn, RegliTimeNormalCombo},
                                              {RegliModeLowLabel, RegliTypeLowCombo, RegliSetPointLowCombo,
                                               RegliSetPointLowBar, RegliEditCurveLowBtn, RegliTimeLowCombo}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            if (rows[r][size_t(c)])
                vg->addWidget(rows[r][size_t(c)], r + 1, c);
    vg->setColumnStretch(3, 1);
    if (narrow)
        page->addWidget(RegliValueGroup);
    else
        left->addWidget(RegliValueGroup);
    page->addLayout(columns, 1);

    // Outputs: label, list and (where there is one) bar per row.
    RegliOutputGroup = MakeGroup(this, "RegliOutputGroup");
    auto *og = new QGridLayout(RegliOutputGroup);
    int row = 0;
    auto outRow = [&](QLabel *&label, const char *labelName, QComboBox *&combo, const char *comboName,
                      QSlider **bar = nullptr, const char *barName = nullptr, int min = 0, int max = 200) {
        label = MakeLabel(RegliOutputGroup, labelName);
        combo = MakeCombo(RegliOutputGroup, comboName, 16);
        og->addWidget(label, row, 0);
        og->addWidget(combo, row, 1);
        if (bar) {
            *bar = MakeBar(RegliOutputGroup, barName, min, max);
            og->addWidget(*bar, row, 2);
        }
        ++row;
    };
    outRow(RegliOutMinLevelLabel, "RegliOutMinLevelLabel", RegliOutMinLevelCombo, "RegliOutMinLevelCombo",
           &RegliOutMinLevelBar, "RegliOutMinLevelBar");
    outRow(RegliOutDMinLevelLabel, "RegliOutDMinLevelLabel", RegliOutDMinLevelCombo, "RegliOutDMinLevelCombo");
    outRow(RegliOffTimeLabel, "RegliOffTimeLabel", RegliOffTimeCombo, "RegliOffTimeCombo");
    outRow(RegliOffLightLabel, "RegliOffLightLabel", RegliOffLightCombo, "RegliOffLightCombo");
    outRow(RegliOutMaxLevelLabel, "RegliOutMaxLevelLabel", RegliOutMaxLevelCombo, "RegliOutMaxLevelCombo",
           &RegliOutMaxLevelBar, "RegliOutMaxLevelBar", 0, 127);
    outRow(RegliOutOffsetLabel, "RegliOutOffsetLabel", RegliOutOffsetCombo, "RegliOutOffsetCombo", &RegliOutOffsetBar,
           "RegliOutOffsetBar", 0, 201);
    outRow(RegliStartLevelLabel, "RegliStartLevelLabel", RegliStartLevelCombo, "RegliStartLevelCombo",
           &RegliStartLevelBar, "RegliStartLevelBar");
    RegliSmartStartLevelBox = Make<QCheckBox>(RegliOutputGroup, "RegliSmartStartLevelBox");
    RegliSmartStartLevelBox->setProperty(kTag, 1);
    og->addWidget(RegliSmartStartLevelBox, row, 1, 1, 2);
    og->setColumnStretch(2, 1);
    left->addWidget(RegliOutputGroup);

    RegliAutoSetupGroup = MakeGroup(this, "RegliAutoSetupGroup");
    auto *ag = new QGridLayout(RegliAutoSetupGroup);
    RegliAutoModeCombo = MakeCombo(RegliAutoSetupGroup, "RegliAutoModeCombo", 24);
    RegliTimeLowPreloadLabel = MakeLabel(RegliAutoSetupGroup, "RegliTimeLowPreloadLabel");
    RegliTimeLowPreloadCombo = MakeCombo(RegliAutoSetupGroup, "RegliTimeLowPreloadCombo", 10);
    ag->addWidget(RegliAutoModeCombo, 0, 0, 1, 2);
    ag->addWidget(RegliTimeLowPreloadLabel, 1, 0);
    ag->addWidget(RegliTimeLowPreloadCombo, 1, 1);
    right->addWidget(RegliAutoSetupGroup);

    RegliParamGroup = MakeGroup(this, "RegliParamGroup");
    auto *pg = new QGridLayout(RegliParamGroup);
    HystLabel = MakeLabel(RegliParamGroup, "HystLabel");
    RegliHysterezeCombo = MakeCombo(RegliParamGroup, "RegliHysterezeCombo", 6);
    StepIntervalLabel = MakeLabel(RegliParamGroup, "StepIntervalLabel");
    RegliStepIntervalCombo = MakeCombo(RegliParamGroup, "RegliStepIntervalCombo", 6);
    RegliLightSensLabel = MakeLabel(RegliParamGroup, "RegliLightSensLabel");
    RegliLightSensCombo = MakeCombo(RegliParamGroup, "RegliLightSensCombo", 14);
    pg->addWidget(HystLabel, 0, 0);
    pg->addWidget(RegliHysterezeCombo, 0, 1);
    pg->addWidget(StepIntervalLabel, 1, 0);
    pg->addWidget(RegliStepIntervalCombo, 1, 1);
    pg->addWidget(RegliLightSensLabel, 2, 0);
    pg->addWidget(RegliLightSensCombo, 2, 1, 1, m_.DaliSensor ? 2 : 1);
    if (m_.DaliSensor) {
        HystUnitLabel = MakeLabel(RegliParamGroup, "HystUnitLabel");
        StepIntervalUnitLabel = MakeLabel(RegliParamGroup, "StepIntervalUnitLabel");
        pg->addWidget(HystUnitLabel, 0, 2);
        pg->addWidget(StepIntervalUnitLabel, 1, 2);
    }
    right->addWidget(RegliParamGroup);

    RegliDimmSetupGroup = MakeGroup(this, "RegliDimmSetupGroup");
    auto *dg = new QGridLayout(RegliDimmSetupGroup);
    RiseTimeLabel = MakeLabel(RegliDimmSetupGroup, "RiseTimeLabel");
    RiseTimeCombo = MakeCombo(RegliDimmSetupGroup, "RiseTimeCombo", 6);
    DecayTimeLabel = MakeLabel(RegliDimmSetupGroup, "DecayTimeLabel");
    DecayTimeCombo = MakeCombo(RegliDimmSetupGroup, "DecayTimeCombo", 6);
    dg->addWidget(RiseTimeLabel, 0, 0);
    dg->addWidget(RiseTimeCombo, 0, 1);
    dg->addWidget(DecayTimeLabel, 1, 0);
    dg->addWidget(DecayTimeCombo, 1, 1);
    if (m_.DaliSensor) {
        RiseTimeUnitLabel = MakeLabel(RegliDimmSetupGroup, "RiseTimeUnitLabel");
        DecayTimeUnitLabel = MakeLabel(RegliDimmSetupGroup, "DecayTimeUnitLabel");
        dg->addWidget(RiseTimeUnitLabel, 0, 2);
        dg->addWidget(DecayTimeUnitLabel, 1, 2);
    }
    (narrow ? left : right)->addWidget(RegliDimmSetupGroup);
    left->addStretch(1);

    RegliPONGroup = MakeGroup(this, "RegliPONGroup");
    auto *pong = new QGridLayout(RegliPONGroup);
    ponButtons_ = new QButtonGroup(this);
    const std::pair<QRadioButton **, const char *> radios[] = {
        {&RegliPONOffBox, "RegliPONOffBox"},       {&RegliPONLowBox, "RegliPONLowBox"},
        {&RegliPONNormalBox, "RegliPONNormalBox"}, {&RegliPONDimmBox, "RegliPONDimmBox"},
        {&RegliPONAutoBox, "RegliPONAutoBox"},     {&RegliPONRestoreBox, "RegliPONRestoreBox"}};
    const int tags[] = {RegliPon::Off,  RegliPon::Low,  RegliPon::Normal,
                        RegliPon::Dimm, RegliPon::Auto, RegliPon::Restore};
    for (int i = 0; i < 6; ++i) {
        *radios[i].first = Make<QRadioButton>(RegliPONGroup, radios[i].second);
        (*radios[i].first)->setProperty(kTag, tags[i]);
        ponButtons_->addButton(*radios[i].first, tags[i]);
        pong->addWidget(*radios[i].first, i / 3, i % 3);
    }
    RegliPONAutoDimmBox = Make<QCheckBox>(RegliPONGroup, "RegliPONAutoDimmBox");
    RegliPONAutoNormalBox = Make<QCheckBox>(RegliPONGroup, "RegliPONAutoNormalBox");
    RegliPONAutoLowBox = Make<QCheckBox>(RegliPONGroup, "RegliPONAutoLowBox");
    pong->addWidget(RegliPONAutoDimmBox, 2, 0);
    pong->addWidget(RegliPONAutoNormalBox, 2, 1);
    pong->addWidget(RegliPONAutoLowBox, 2, 2);
    right->addWidget(RegliPONGroup);

    RegLiTxGroup = MakeGroup(this, "RegLiTxGroup");
    auto *tg = new QGridLayout(RegLiTxGroup);
    RegliTxBox = Make<QCheckBox>(RegLiTxGroup, "RegliTxBox");
    RegliTxRepeatBox = Make<QCheckBox>(RegLiTxGroup, "RegliTxRepeatBox");
    RegliTxAckBox = Make<QCheckBox>(RegLiTxGroup, "RegliTxAckBox");
    TransmitPeriodLabel = MakeLabel(RegLiTxGroup, "TransmitPeriodLabel");
    RegliTransmitPeriodCombo = MakeCombo(RegLiTxGroup, "RegliTransmitPeriodCombo", 6);
    TransmitPeriodUnitLabel = MakeLabel(RegLiTxGroup, "TransmitPeriodUnitLabel");
    tg->addWidget(RegliTxBox, 0, 0);
    tg->addWidget(RegliTxRepeatBox, 0, 1);
    tg->addWidget(RegliTxAckBox, 0, 2);
    tg->addWidget(TransmitPeriodLabel, 1, 0);
    tg->addWidget(RegliTransmitPeriodCombo, 1, 1);
    tg->addWidget(TransmitPeriodUnitLabel, 1, 2);
    right->addWidget(RegLiTxGroup);
    right->addStretch(1);

    // Developer labels: the window's developer panel takes the panel when it has one.
    debugPanel_ = new QWidget(this);
    debugPanel_->setObjectName(QStringLiteral("DebugRegliPanel"));
    auto *dbg = new QVBoxLayout(debugPanel_);
    dbg->setContentsMargins(0, 0, 0, 0);
    const char *debugNames[] = {"DebugRegliCfgLabel", "DebugRegli2CfgLabel", "DebugRegli3CfgLabel",
                                "DebugRegli4CfgLabel"};
    for (size_t i = 0; i < 4; ++i) {
        debugLabels_[i] = MakeLabel(debugPanel_, debugNames[i]);
        debugLabels_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The 32 bytes wrap rather than widen the developer panel beyond a small screen.
        debugLabels_[i]->setWordWrap(true);
        dbg->addWidget(debugLabels_[i]);
    }
    debugPanel_->hide();
    page->addWidget(debugPanel_);
}

void TTrVz2RegliPage::Connect()
{
    const std::pair<QComboBox *, TRegliCtl> combos[] = {
        {RegliTypeNormalCombo, TRegliCtl::TypeNormal},
        {RegliTypeLowCombo, TRegliCtl::TypeLow},
        {RegliSetPointDimmCombo, TRegliCtl::SetPointDimm},
        {RegliSetPointNormalCombo, TRegliCtl::SetPointNormal},
        {RegliSetPointLowCombo, TRegliCtl::SetPointLow},
        {RegliTimeDimmCombo, TRegliCtl::TimeDimm},
        {RegliTimeNormalCombo, TRegliCtl::TimeNormal},
        {RegliTimeLowCombo, TRegliCtl::TimeLow},
        {RegliTimeLowPreloadCombo, TRegliCtl::TimeLowPreload},
        {RegliAutoModeCombo, TRegliCtl::AutoMode},
        {RegliLightSensCombo, TRegliCtl::LightSens},
        {RegliOutMinLevelCombo, TRegliCtl::OutMinLevel},
        {RegliOutDMinLevelCombo, TRegliCtl::OutDMinLevel},
        {RegliOffTimeCombo, TRegliCtl::OffTime},
        {RegliOffLightCombo, TRegliCtl::OffLight},
        {RegliOutMaxLevelCombo, TRegliCtl::OutMaxLevel},
        {RegliOutOffsetCombo, TRegliCtl::OutOffset},
        {RegliStartLevelCombo, TRegliCtl::StartLevel},
    };
    for (const auto &[combo, ctl] : combos)
        connect(combo, &QComboBox::activated, this, [this, c = combo, k = ctl](int) { OnCombo(c, k); });
    const std::pair<QSlider *, TRegliCtl> bars[] = {
        {RegliSetPointDimmBar, TRegliCtl::SetPointDimm},  {RegliSetPointNormalBar, TRegliCtl::SetPointNormalBar},
        {RegliSetPointLowBar, TRegliCtl::SetPointLowBar}, {RegliOutMinLevelBar, TRegliCtl::OutMinLevel},
        {RegliOutMaxLevelBar, TRegliCtl::OutMaxLevel},    {RegliOutOffsetBar, TRegliCtl::OutOffsetBar},
        {RegliStartLevelBar, TRegliCtl::StartLevel},
    };
    for (const auto &[bar, ctl] : bars)
        connect(bar, &QSlider::valueChanged, this, [this, b = bar, k = ctl](int) { OnBar(b, k); });
    for (QComboBox *c : {RegliHysterezeCombo, RegliStepIntervalCombo, RegliTransmitPeriodCombo})
        connect(c, &QComboBox::activated, this, [this](int) { OnParams(); });
    for (QComboBox *c : {RiseTimeCombo, DecayTimeCombo})
        connect(c, &QComboBox::activated, this, [this](int) { OnRamps(); });
    connect(ponButtons_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton *b) { OnPowerOn(b); });
    for (QCheckBox *b : {RegliPONAutoDimmBox, RegliPONAutoNormalBox, RegliPONAutoLowBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { OnPowerOnAuto(b); });
    for (QCheckBox *b : {RegliTxBox, RegliTxRepeatBox, RegliTxAckBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { OnTx(b); });
    connect(RegliSmartStartLevelBox, &QCheckBox::clicked, this, [this](bool ticked) {
        if (m_.RegliCfgUpdateNow)
            return;
        Changed(RegliSmartStartLevelBox,
                cfg_.Set(TRegliCtl::SmartStartLevel, ticked ? RegliSmartStartLevelBox->property(kTag).toInt() : -1));
    });
    connect(RegliTemplateCombo, &QComboBox::activated, this, [this](int index) { OnTemplate(index); });
    connect(RegliEditCurveNormalBtn, &QPushButton::clicked, this, [this] { EditCurve(false); });
    connect(RegliEditCurveLowBtn, &QPushButton::clicked, this, [this] { EditCurve(true); });
}

// ---- Preparation ----

void TTrVz2RegliPage::Prepare()
{
    const TGuard guard(m_.RegliCfgUpdateNow);
    RegliTemplateLabel->setText(T("Base/Config/ConfigProfile"));
    RegliValueGroup->setTitle(T("Regli/Config/WantedLevel"));
    RegliSetPointLabel->setText(T("Regli/Config/WantedLevel"));
    RegliModeLabel->setText(T("Regli/State/Mode"));
    RegliModeDimmLabel->setText(T("Regli/State/ModeDimm"));
    RegliModeNormalLabel->setText(T("Regli/State/ModeNormal"));
    RegliModeLowLabel->setText(T("Regli/State/ModeLow"));
    RegliTypeLabel->setText(T("Regli/Config/RegType"));
    for (QComboBox *c : {RegliTypeDimmCombo, RegliTypeNormalCombo, RegliTypeLowCombo})
        Fill(c, cfg_.TypeItems());
    Fill(RegliSetPointDimmCombo, cfg_.SetPointLevelItems());
    RegliEditCurveNormalBtn->setText(T("Regli/Config/EditCurve"));
    RegliEditCurveLowBtn->setText(T("Regli/Config/EditCurve"));
    RegliTimeLabel->setText(T("Regli/Config/AutoTimes"));
    RegliTimeLowPreloadLabel->setText(T("Regli/Config/LowTimePreload"));
    Fill(RegliTimeDimmCombo, cfg_.TimeItems(TRegliTimeList::Dimm));
    Fill(RegliTimeNormalCombo, cfg_.TimeItems(TRegliTimeList::Normal));
    Fill(RegliTimeLowCombo, cfg_.TimeItems(TRegliTimeList::Low));
    Fill(RegliTimeLowPreloadCombo, cfg_.TimeItems(TRegliTimeList::Preload));
    Fill(RegliOffTimeCombo, cfg_.TimeItems(TRegliTimeList::Off));
    RegliAutoSetupGroup->setTitle(T("Regli/Config/AutoSetup"));
    Fill(RegliAutoModeCombo, cfg_.AutoModeItems());
    RegliParamGroup->setTitle(T("Regli/Config/Parametrs"));
    HystLabel->setText(T("Regli/Config/Hysteresis"));
    Fill(RegliHysterezeCombo, cfg_.HysteresisItems());
    Fill(RegliStepIntervalCombo, cfg_.StepIntervalItems());
    StepIntervalLabel->setText(T("Regli/Config/StepPeriod"));
    if (m_.DaliSensor) {
        HystUnitLabel->setText(cfg_.HysteresisUnit());
        for (QLabel *unit : {StepIntervalUnitLabel, RiseTimeUnitLabel, DecayTimeUnitLabel})
            unit->setText(QStringLiteral("s"));
    }
    RegliLightSensLabel->setText(T("Regli/Config/LightMeas"));
    Fill(RegliLightSensCombo, cfg_.LightSensItems());
    RegliLightSensLabel->setVisible(cfg_.LightSensShown());
    RegliLightSensCombo->setVisible(cfg_.LightSensShown());
    RegliDimmSetupGroup->setTitle(T("Regli/Config/DimmSetup"));
    RiseTimeLabel->setText(cfg_.RiseCaption());
    DecayTimeLabel->setText(cfg_.DecayCaption());
    Fill(RiseTimeCombo, cfg_.RampItems());
    Fill(DecayTimeCombo, cfg_.RampItems());
    RegliOutputGroup->setTitle(T("Regli/Config/Outputs"));
    RegliOutMinLevelLabel->setText(T("Regli/Config/MinLevel"));
    RegliOutMinLevelLabel->setToolTip(cfg_.Hint("Regli/Config/MinLevelHint"));
    Fill(RegliOutMinLevelCombo, cfg_.MinLevelItems());
    RegliOutDMinLevelLabel->setText(cfg_.DMinCaption());
    RegliOutDMinLevelLabel->setToolTip(cfg_.DMinHint());
    RegliOutDMinLevelCombo->setToolTip(cfg_.DMinHint());
    Fill(RegliOutDMinLevelCombo, cfg_.DMinLevelItems());
    RegliOutDMinLevelLabel->hide();
    RegliOutDMinLevelCombo->hide();
    RegliOutMaxLevelLabel->setText(T("Regli/Config/MaxLevel"));
    Fill(RegliOutMaxLevelCombo, cfg_.MaxLevelItems());
    for (QWidget *w :
         std::initializer_list<QWidget *>{RegliOutMaxLevelLabel, RegliOutMaxLevelCombo, RegliOutMaxLevelBar})
        w->setVisible(cfg_.MaxLevelShown());
    RegliOutOffsetLabel->setText(T("Regli/Config/OffsetLevel"));
    Fill(RegliOutOffsetCombo, cfg_.OffsetItems());
    RegliStartLevelLabel->setText(T("Regli/Control/InitLevel"));
    Fill(RegliStartLevelCombo, cfg_.StartLevelItems());
    RegliSmartStartLevelBox->setText(cfg_.SmartStartCaption());
    if (m_.Regli29Used)
        RegliSmartStartLevelBox->setToolTip(cfg_.Hint("Regli/Config/SmartInitLevelHint"));
    RegliOffTimeLabel->setText(T("Regli/Config/OffTime"));
    RegliOffLightLabel->setText(T("Regli/Config/Off"));
    Fill(RegliOffLightCombo, cfg_.OffLightItems());
    RegliPONGroup->setTitle(T("Regli/Config/PwrState"));
    RegliPONOffBox->setText(T("Regli/State/ModeOff"));
    RegliPONLowBox->setText(T("Regli/State/ModeLow"));
    RegliPONNormalBox->setText(T("Regli/State/ModeNormal"));
    RegliPONDimmBox->setText(T("Regli/State/ModeDimm"));
    RegliPONAutoBox->setText(T("Regli/State/ModeAuto"));
    RegliPONRestoreBox->setText(T("Regli/Config/PwrStateRestore"));
    RegliPONAutoDimmBox->setText(QStringLiteral("+ ") + T("Regli/State/DimmTime"));
    RegliPONAutoNormalBox->setText(QStringLiteral("+ ") + T("Regli/State/HighTime"));
    RegliPONAutoLowBox->setText(QStringLiteral("+ ") + T("Regli/State/LowTime"));
    RegLiTxGroup->setTitle(T("Regli/Config/TxSetup"));
    RegliTxBox->setText(T("Config/Tx"));
    RegliTxRepeatBox->setText(T("Config/Repeat"));
    RegliTxAckBox->setText(T("Config/Ack"));
    Fill(RegliTransmitPeriodCombo, cfg_.TransmitPeriodItems());
    TransmitPeriodUnitLabel->setText(QStringLiteral("min"));
    if (cfg_.TransmitPeriodShown()) {
        TransmitPeriodLabel->setText(T("Regli/Config/RepeatPeriod"));
    } else {
        TransmitPeriodLabel->setText(T("Regli/Config/SendPeriod"));
        TransmitPeriodLabel->hide();
        TransmitPeriodUnitLabel->hide();
        RegliTransmitPeriodCombo->hide();
    }
}

// ---- Refresh ----

void TTrVz2RegliPage::ShowRow(const TRegliValueRow &row, QComboBox *combo, QSlider *bar, QPushButton *curveBtn)
{
    // A list is rebuilt only when the row's type asks for another kind of list.
    if (combo->property(kTag).toInt() != row.List) {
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
        combo->setProperty(kTag, row.List);
    }
    bar->setVisible(row.BarVisible);
    curveBtn->setVisible(row.CurveBtnVisible);
    switch (row.List) {
    case RegliList::Lux:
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
    if (m_.RegliCfgUpdateNow)
        return;
    const TGuard guard(m_.RegliCfgUpdateNow);
    const int32_t n = m_.VybranaRegli;
    for (size_t i = 0; i < debugLabels_.size(); ++i)
        debugLabels_[i]->setText(cfg_.DebugText(int32_t(i)));
    // The profiles of this regulator; the current setting first, shown without values.
    FillRegliProfileCombo(m_, n, RegliTemplateCombo, true);
    const TRegliPageState s = cfg_.Read(n);
    for (QGroupBox *g : {RegliValueGroup, RegliAutoSetupGroup, RegliDimmSetupGroup, RegliPONGroup, RegliParamGroup,
                         RegliOutputGroup, RegLiTxGroup})
        g->setVisible(s.GroupsVisible);

    Select(RegliTypeDimmCombo, 2);
    RegliTypeDimmCombo->setEnabled(false);
    Select(RegliSetPointDimmCombo, s.DimmValue);
    SetBar(RegliSetPointDimmBar, 0, 200, s.DimmValue);
    Select(RegliTimeDimmCombo, s.DimmTime);
    RegliTimeDimmCombo->setVisible(s.DimmTimeVisible);

    Select(RegliTypeNormalCombo, s.Normal.Type);
    RegliTypeNormalCombo->setEnabled(s.Normal.TypeEnabled);
    ShowRow(s.Normal, RegliSetPointNormalCombo, RegliSetPointNormalBar, RegliEditCurveNormalBtn);
    Select(RegliTimeNormalCombo, s.Normal.Time);
    Select(RegliTypeLowCombo, s.Low.Type);
    RegliTypeLowCombo->setEnabled(s.Low.TypeEnabled);
    ShowRow(s.Low, RegliSetPointLowCombo, RegliSetPointLowBar, RegliEditCurveLowBtn);
    Select(RegliTimeLowCombo, s.Low.Time);

    Select(RegliAutoModeCombo, s.AutoMode);
    Select(RegliTimeLowPreloadCombo, s.Preload);
    RegliTimeLowPreloadCombo->setVisible(s.PreloadVisible);
    RegliTimeLowPreloadLabel->setVisible(s.PreloadVisible);

    SelectCode(RegliHysterezeCombo, s.Hysteresis);
    SelectIndex(RegliStepIntervalCombo, s.StepIndex);
    if (!cfg_.L2())
        SelectIndex(RegliTransmitPeriodCombo, s.PeriodIndex);
    Select(RegliLightSensCombo, s.LightSens);
    RegliLightSensCombo->setEnabled(s.LightSensEnabled);

    RegliPONGroup->setEnabled(s.PonEnabled);
    for (QAbstractButton *b : ponButtons_->buttons())
        b->setEnabled(s.PonEnabled);
    for (QRadioButton *b : {RegliPONOffBox, RegliPONLowBox, RegliPONNormalBox, RegliPONAutoBox, RegliPONRestoreBox})
        b->setVisible(s.PonEnabled);
    RegliPONDimmBox->setVisible(s.PonDimmVisible);
    // A mode no button stands for leaves every button unticked.
    ponButtons_->setExclusive(false);
    for (QAbstractButton *b : ponButtons_->buttons())
        b->setChecked(ponButtons_->id(b) == s.PonTicked);
    ponButtons_->setExclusive(true);
    RegliPONAutoDimmBox->setChecked(s.PonAutoDimm);
    RegliPONAutoNormalBox->setChecked(s.PonAutoNormal);
    RegliPONAutoLowBox->setChecked(s.PonAutoLow);
    for (QCheckBox *b : {RegliPONAutoDimmBox, RegliPONAutoNormalBox, RegliPONAutoLowBox})
        b->setVisible(s.PonAutoBoxesVisible);

    Select(RegliOutMinLevelCombo, s.MinLevel);
    SetBar(RegliOutMinLevelBar, 0, 200, s.MinLevel);
    Select(RegliOutDMinLevelCombo, s.DMinLevel);
    RegliOutDMinLevelCombo->setVisible(s.DMinVisible);
    RegliOutDMinLevelLabel->setVisible(s.DMinVisible);
    Select(RegliOffTimeCombo, s.OffTime);
    Select(RegliOffLightCombo, s.OffLight);
    for (QWidget *w : std::initializer_list<QWidget *>{RegliOffTimeCombo, RegliOffTimeLabel, RegliOffLightCombo,
                                                       RegliOffLightLabel}) {
        w->setEnabled(s.OffVisible);
        w->setVisible(s.OffVisible);
    }
    Select(RegliOutMaxLevelCombo, s.MaxLevel);
    SetBar(RegliOutMaxLevelBar, 0, 127, s.MaxLevel);
    RegliOutMaxLevelCombo->setEnabled(s.MaxEnabled);
    RegliOutMaxLevelLabel->setEnabled(s.MaxEnabled);
    RegliOutMaxLevelBar->setVisible(s.MaxEnabled);
    SetBar(RegliOutOffsetBar, 0, 201, s.OffsetBar);
    Select(RegliOutOffsetCombo, s.Offset);
    Select(RegliStartLevelCombo, s.StartLevel);
    SetBar(RegliStartLevelBar, 0, 200, s.StartLevel);
    RegliStartLevelCombo->setEnabled(s.StartEnabled);
    RegliStartLevelLabel->setEnabled(s.StartEnabled);
    RegliStartLevelBar->setVisible(s.StartEnabled);
    RegliSmartStartLevelBox->setChecked(s.SmartStart);
    RegliSmartStartLevelBox->setVisible(s.SmartStartVisible);
    SelectCode(RiseTimeCombo, s.Rise);
    SelectCode(DecayTimeCombo, s.Decay);

    RegliTxBox->setChecked(s.Tx);
    RegliTxBox->setEnabled(s.TxEnabled);
    RegliTxRepeatBox->setChecked(s.Repeat);
    RegliTxAckBox->setChecked(s.Ack);
    RegliTxRepeatBox->setEnabled(s.RepeatAckEnabled);
    RegliTxAckBox->setEnabled(s.RepeatAckEnabled);
    for (QWidget *w :
         std::initializer_list<QWidget *>{TransmitPeriodLabel, TransmitPeriodUnitLabel, RegliTransmitPeriodCombo})
        w->setVisible(s.PeriodVisible);
}

// ---- Changes ----

int32_t TTrVz2RegliPage::CodeOf(const QComboBox *combo) const
{
    if (combo->currentIndex() < 0)
        return -1;
    return m_.DaliSensor ? combo->currentIndex() : combo->currentData().toInt();
}

void TTrVz2RegliPage::SelectCode(QComboBox *combo, int32_t code) const
{
    if (m_.DaliSensor)
        SelectIndex(combo, code);
    else
        Select(combo, code);
}

void TTrVz2RegliPage::Changed(QWidget *sender, bool wrote)
{
    if (!wrote)
        return;
    m_.ChangeObjRegLiX[size_t(m_.VybranaRegli)] = true;
    RegliPageUpdate();
    if (!m_.DaliSensor && sender && sender->isVisible())
        sender->setFocus();
    emit ShadowsChanged();
}

void TTrVz2RegliPage::OnCombo(QComboBox *combo, TRegliCtl ctl)
{
    if (m_.RegliCfgUpdateNow || combo->currentIndex() < 0)
        return;
    Changed(combo, cfg_.Set(ctl, combo->currentData().toInt()));
}

void TTrVz2RegliPage::OnBar(QSlider *bar, TRegliCtl ctl)
{
    if (m_.RegliCfgUpdateNow)
        return;
    Changed(bar, cfg_.Set(ctl, bar->value()));
}

void TTrVz2RegliPage::OnParams()
{
    if (m_.RegliCfgUpdateNow || RegliHysterezeCombo->currentIndex() < 0 || RegliStepIntervalCombo->currentIndex() < 0)
        return;
    Changed(qobject_cast<QWidget *>(sender()),
            cfg_.SetParams(CodeOf(RegliHysterezeCombo), RegliStepIntervalCombo->currentIndex(),
                           std::max(RegliTransmitPeriodCombo->currentIndex(), 0)));
}

void TTrVz2RegliPage::OnRamps()
{
    if (m_.RegliCfgUpdateNow || RiseTimeCombo->currentIndex() < 0 || DecayTimeCombo->currentIndex() < 0)
        return;
    Changed(qobject_cast<QWidget *>(sender()), cfg_.SetRamps(CodeOf(RiseTimeCombo), CodeOf(DecayTimeCombo)));
}

void TTrVz2RegliPage::OnPowerOn(QAbstractButton *button)
{
    if (m_.RegliCfgUpdateNow)
        return;
    const int32_t v = button->isChecked() ? button->property(kTag).toInt() : RegliPon::None;
    Changed(button, cfg_.SetPowerOn(v, RegliPONAutoDimmBox->isChecked(), RegliPONAutoNormalBox->isChecked(),
                                    RegliPONAutoLowBox->isChecked()));
}

void TTrVz2RegliPage::OnPowerOnAuto(QCheckBox *box)
{
    if (m_.RegliCfgUpdateNow)
        return;
    Changed(box, cfg_.SetPowerOnAutoTimes(RegliPONAutoBox->isChecked(), RegliPONAutoDimmBox->isChecked(),
                                          RegliPONAutoNormalBox->isChecked(), RegliPONAutoLowBox->isChecked()));
}

void TTrVz2RegliPage::OnTx(QCheckBox *box)
{
    if (m_.RegliCfgUpdateNow)
        return;
    Changed(box, cfg_.SetTx(RegliTxBox->isChecked(), RegliTxRepeatBox->isChecked(), RegliTxAckBox->isChecked()));
}

void TTrVz2RegliPage::OnTemplate(int index)
{
    if (m_.RegliCfgUpdateNow || index < 0)
        return;
    // Item values are unsigned profile words.
    Changed(RegliTemplateCombo,
            TrVz2Profiles::ApplyRegliProfile(m_, m_.VybranaRegli, RegliTemplateCombo->itemData(index).toUInt()));
}

void TTrVz2RegliPage::EditCurve(bool low)
{
    const int32_t a = cfg_.CurveArgument(low);
    if (a >= 0) {
        const int32_t edited = m_.DaliSensor
                                   ? EditRegulationCurve(this, m_.Prvek(), m_.CfgRec, a, cfg_.DaliCurveEditMode())
                                   : EditRegulationCurve(this, m_.Prvek(), m_.CfgRec, a);
        if (edited)
            m_.ChangeCfgRec = true;
    }
    RegliPageUpdate();
}
