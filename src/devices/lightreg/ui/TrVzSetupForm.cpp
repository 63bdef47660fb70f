#include "devices/lightreg/ui/TrVzSetupForm.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/DeviceWindows.h"
#include "devconfig/ui/BaseSetupGroups.h"
#include "devices/lightreg/TrVz2Templates.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using M = TTrVzSetupModel;
using S = TTrVzStateModel;

namespace {

template <class T>
T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text && !edit->hasFocus())
        edit->setText(text);
}

// Selects the index unless the list is open.
void SelectIndex(QComboBox *combo, int index)
{
    if (combo->view()->isVisible())
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

void SetChecked(QAbstractButton *b, bool on)
{
    const QSignalBlocker block(b);
    b->setChecked(on);
}

void SetSlider(QSlider *s, int v)
{
    const QSignalBlocker block(s);
    s->setValue(v);
}

QToolButton *Arrow(Qt::ArrowType type, const QString &name)
{
    auto *b = named(new QToolButton, name);
    b->setArrowType(type);
    b->setAutoRepeat(true);
    return b;
}

// A display-only radio button: it shows a state and takes no clicks.
QRadioButton *Indicator(const QString &text, const QString &name)
{
    auto *r = named(new QRadioButton(text), name);
    r->setAutoExclusive(false);
    r->setAttribute(Qt::WA_TransparentForMouseEvents);
    r->setFocusPolicy(Qt::NoFocus);
    return r;
}

QProgressBar *Bar(int max, const QString &name, Qt::Orientation o = Qt::Horizontal)
{
    auto *b = named(new QProgressBar, name);
    b->setRange(0, max);
    b->setTextVisible(false);
    b->setOrientation(o);
    if (o == Qt::Horizontal)
        b->setMaximumHeight(12);
    else
        b->setFixedWidth(14);
    return b;
}

void Led(QLabel *l, const QString &text, const char *colour)
{
    l->setText(text);
    l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; padding: 1px 6px; border-radius: 3px; }")
                         .arg(QLatin1String(colour)));
}

} // namespace

TTRVZSetupForm::TTRVZSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TDeviceDialog(parent), prvek_(Prvek), model_(std::make_unique<M>(Prvek, Online)),
      state_(std::make_unique<S>(*model_))
{
    Q_UNUSED(StartObjIndex); // the window always opens on its state page
    setObjectName(QStringLiteral("TTRVZSetupForm"));
    GuardElement(Prvek);
    auto timer = [this](const char *name, int ms, void (TTRVZSetupForm::*slot)()) {
        auto *t = named(new QTimer(this), QLatin1String(name));
        t->setSingleShot(true);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, slot);
        return t;
    };
    pirTimer_ = timer("PirChangeTimer", M::ChangeTimerMs, &TTRVZSetupForm::PirChangeTimerTimer);
    regliTimer_ = timer("RegliChangeTimer", M::ChangeTimerMs, &TTRVZSetupForm::RegliChangeTimerTimer);
    controlTimer_ = timer("ControlChangeTimer", S::ControlTimerMs, &TTRVZSetupForm::ControlChangeTimerTimer);
    Build();
    // Online, the configuration memory is read again: the module version shown on the state page
    // follows it.
    if (prvek_ && Online) {
        prvek_->MemConfig.State = MemState::ReadRequested;
        DeviceWork::Left();
    }
    InitDialog();
    for (const QString &message : model_->LoadMessages())
        Prompt().Ask(TPromptKind::Warning, windowTitle(), message, TPromptAnswer::Ok);
    StartStatePoll(S::TimerMs);
}

TTRVZSetupForm::~TTRVZSetupForm() = default;

QString TTRVZSetupForm::L(const char *path) const
{
    return LngText(prvek_ ? prvek_->lngSoubor : nullptr, QLatin1String(path));
}

// A transmission group: its three boxes (transmit, repeat, acknowledge) in a row or a column under
// their names, their texts found under prefix.
QGroupBox *TTRVZSetupForm::TxGroup(const char *title, const char *name, const QString &prefix,
                                   const std::array<const char *, 3> &boxNames, std::array<QCheckBox *, 3> &boxes,
                                   bool row) const
{
    auto *tx = named(new QGroupBox(L(title)), QLatin1String(name));
    QBoxLayout *l = row ? static_cast<QBoxLayout *>(new QHBoxLayout(tx)) : new QVBoxLayout(tx);
    const char *texts[] = {"Config/Tx", "Config/Repeat", "Config/Ack"};
    for (size_t i = 0; i < 3; ++i) {
        const QString path = prefix + QLatin1String(texts[i]);
        boxes[i] =
            named(new QCheckBox(LngText(prvek_ ? prvek_->lngSoubor : nullptr, path)), QLatin1String(boxNames[i]));
        l->addWidget(boxes[i]);
    }
    return tx;
}

// ---------------------------------------------------------------------------------------------
// Building

void TTRVZSetupForm::Build()
{
    // Titled as every device window (kind, name, ID): a window, and the boxes it shows, is never
    // without a caption.
    if (prvek_)
        setWindowTitle(SetupWindowTitle(*prvek_));
    auto *outer = new QHBoxLayout(this);
    auto *main = new QVBoxLayout;
    outer->addLayout(main, 1);

    auto *elementBox = named(new QGroupBox(L("Config/Element")), QStringLiteral("ElementBox"));
    auto *elementLayout = new QHBoxLayout(elementBox);
    auto *nameCol = new QVBoxLayout;
    nameCol->addWidget(named(new QLabel(L("Config/Label")), QStringLiteral("ElementLabel")));
    labelEdit_ = named(new QLineEdit(model_->DeviceName), QStringLiteral("LabelEdit0"));
    labelEdit_->setMaxLength(32);
    nameCol->addWidget(labelEdit_);
    nameCol->addStretch(1);
    elementLayout->addLayout(nameCol, 1);
    baseGroups_ = named(new TBaseSetupGroups, QStringLiteral("BaseGroups"));
    baseGroups_->Bind(&model_->Base, prvek_ ? prvek_->lngSoubor : nullptr, true);
    // The device has no retransmitter settings.
    if (auto *retr = baseGroups_->findChild<QGroupBox *>(QStringLiteral("RetrGroup")))
        retr->hide();
    elementLayout->addWidget(baseGroups_, 2);
    main->addWidget(elementBox);
    connect(labelEdit_, &QLineEdit::textEdited, this, [this](const QString &t) {
        model_->DeviceName = t;
        model_->ChangeLabels = true;
    });
    connect(baseGroups_, &TBaseSetupGroups::edited, this, [this] {
        model_->ChangeConfig = true;
        Changed();
    });

    pages_ = named(new QTabWidget, QStringLiteral("PageControl"));
    pages_->addTab(BuildStatePage(), L("Config/StateControl"));
    pages_->addTab(BuildPirPage(), L("Config/PresensSensor"));
    pages_->addTab(BuildLightPage(), L("Light/Config/Title"));
    pages_->addTab(BuildRegliPage(), L("Regli/Config/Title"));
    pages_->widget(0)->setObjectName(QStringLiteral("StateSheet"));
    pages_->widget(1)->setObjectName(QStringLiteral("PIRSheet"));
    pages_->widget(2)->setObjectName(QStringLiteral("LightSheet"));
    pages_->widget(3)->setObjectName(QStringLiteral("RegSheet"));
    main->addWidget(pages_, 1);
    // Leaving a page takes what was typed on it.
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        if (pirTimer_->isActive())
            PirChangeTimerTimer();
        if (regliTimer_->isActive())
            RegliChangeTimerTimer();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(named(new QLabel, QStringLiteral("HintLabel")), 1);
    templateCombo_ = named(new QComboBox, QStringLiteral("TemplateCombo"));
    templateCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    templateCombo_->setMinimumContentsLength(16);
    buttons->addWidget(templateCombo_);
    advanceBtn_ = named(new QPushButton(L("Buttons/Advance")), QStringLiteral("AdvanceBitBtn"));
    advanceBtn_->setAutoDefault(false);
    buttons->addWidget(advanceBtn_);
    buttons->addWidget(named(new QPushButton, QStringLiteral("OKButton")));
    auto *cancel = named(new QPushButton, QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
    const bool dbg = AppSetup.DbgMode != 0;
    advanceBtn_->setVisible(dbg);
    templateCombo_->setVisible(dbg);
    connect(advanceBtn_, &QPushButton::clicked, this, [this] { AdvanceClick(); });

    // Templates of the device's family, kept in the program's template list.
    const int32_t family = prvek_ ? (prvek_->GetFC(0xFFFFFF) >> 16) & 0xFF : 0;
    templateCombo_->addItem(QStringLiteral("New templates"));
    templateCombo_->addItems(TrVz2Template::FamilyTexts(DeviceTemplateList(), family));
    templateCombo_->setCurrentIndex(-1);
    connect(templateCombo_, &QComboBox::activated, this, [this, family](int index) {
        if (index == 0) {
            bool ok = false;
            const QString description = QInputDialog::getText(this, QStringLiteral("Creating new template"),
                                                              QStringLiteral("Put description of teplate"),
                                                              QLineEdit::Normal, QStringLiteral("My setting"), &ok);
            if (ok) {
                const QStringList texts =
                    TrVz2Template::Create(DeviceTemplateList(), family, TrVz2Template::EntryText(*model_, description));
                const QSignalBlocker block(templateCombo_);
                templateCombo_->clear();
                templateCombo_->addItem(QStringLiteral("New templates"));
                templateCombo_->addItems(texts);
                Prompt().Ask(TPromptKind::Information, windowTitle(), QStringLiteral("New template created."),
                             TPromptAnswer::Ok);
            }
        } else if (index > 0) {
            TrVz2Template::Apply(*model_, templateCombo_->itemText(index));
            Changed();
            Prompt().Ask(TPromptKind::Information, windowTitle(), QStringLiteral("Template used."), TPromptAnswer::Ok);
        }
        const QSignalBlocker block(templateCombo_);
        templateCombo_->setCurrentIndex(-1);
    });

    devPanel_ = BuildDevPanel();
    outer->addWidget(devPanel_);
    devPanel_->hide();
}

QWidget *TTRVZSetupForm::BuildPirPage()
{
    auto *page = new QWidget;
    auto *cols = new QHBoxLayout(page);
    auto *setup = named(new QGroupBox(L("Config/Parameters")), QStringLiteral("PirSetupGroup"));
    auto *g = new QGridLayout(setup);
    trimBox_ =
        named(new QCheckBox(L("RxPir/Config/TrimSetup") + QStringLiteral(" (TIME,LIGHT)")), QStringLiteral("TrimBox"));
    g->addWidget(trimBox_, 0, 0, 1, 4);
    timeSetupLabel_ = named(new QLabel(L("Config/PIRTimer")), QStringLiteral("TimeSetupLabel"));
    timeEdit_ = named(new QLineEdit, QStringLiteral("TimeEdit"));
    timeDown_ = Arrow(Qt::DownArrow, QStringLiteral("TimeSpinDown"));
    timeUp_ = Arrow(Qt::UpArrow, QStringLiteral("TimeSpinUp"));
    g->addWidget(timeSetupLabel_, 1, 0);
    g->addWidget(timeEdit_, 1, 1);
    g->addWidget(timeDown_, 1, 2);
    g->addWidget(timeUp_, 1, 3);
    lightEdit_ = named(new QLineEdit, QStringLiteral("LightEdit"));
    lightDown_ = Arrow(Qt::DownArrow, QStringLiteral("LightSpinDown"));
    lightUp_ = Arrow(Qt::UpArrow, QStringLiteral("LightSpinUp"));
    g->addWidget(named(new QLabel(L("Config/PIRLight")), QStringLiteral("LightSetupLabel")), 2, 0);
    g->addWidget(lightEdit_, 2, 1);
    g->addWidget(lightDown_, 2, 2);
    g->addWidget(lightUp_, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("lx")), 2, 4);
    tcModeBox_ =
        named(new QCheckBox(L("RxPir/Config/TrimSetup") + QStringLiteral(" (SENS)")), QStringLiteral("PirTCModeBox"));
    g->addWidget(tcModeBox_, 3, 0, 1, 4);
    insensLabel_ = named(new QLabel(L("Config/PIRInsensitivity")), QStringLiteral("InsensLabel"));
    sensEdit_ = named(new QLineEdit, QStringLiteral("SensEdit"));
    g->addWidget(insensLabel_, 4, 0);
    g->addWidget(sensEdit_, 4, 1);
    g->addWidget(named(new QLabel(L("Config/PIRMode")), QStringLiteral("PirModeLabel")), 5, 0);
    pirModeCombo_ = named(new QComboBox, QStringLiteral("PirModeCombo"));
    pirModeCombo_->addItems({L("Config/PIRModeA"), L("Config/PIRModeB")});
    g->addWidget(pirModeCombo_, 5, 1, 1, 3);
    ponBox_ = named(new QCheckBox(L("RxPir/Config/PIRPOn")), QStringLiteral("PirPONBox"));
    g->addWidget(ponBox_, 6, 0, 1, 4);
    g->setRowStretch(7, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(setup, 1);
    left->addWidget(TxGroup("Base/Config/TxSetup", "PirTxGroup", QStringLiteral("Base/"),
                            {"PirTxBox", "PirTxRepeatBox", "PirTxACKBox"}, pirTx_, true));
    cols->addLayout(left, 1);

    auto *reg = named(new QGroupBox(L("Config/RegControl")), QStringLiteral("RegControlGroup"));
    auto *rl = new QVBoxLayout(reg);
    tModeBox_ = named(new QCheckBox(L("Config/PIRTM")), QStringLiteral("PirTModeBox"));
    rl->addWidget(tModeBox_);
    auto actionGroup = [this](const char *caption, const char *name, std::array<QComboBox *, 3> &combos,
                              const char *suffix) {
        auto *box = named(new QGroupBox(L(caption)), QLatin1String(name));
        auto *gl = new QGridLayout(box);
        const char *labels[] = {"Control/RegliMode", "Control/SetLowTime", "Control/SetHighTime"};
        // One list of time actions serves both time lists.
        const char *prefixes[] = {"Control/RegliMode", "Control/SetXXXTime", "Control/SetXXXTime"};
        const char *names[] = {"PIR%1Combo", "LowTime%1Combo", "HighTime%1Combo"};
        const int counts[] = {6, 3, 3};
        for (int i = 0; i < 3; ++i) {
            gl->addWidget(new QLabel(L(labels[i])), i, 0);
            auto *c = named(new QComboBox, QString::fromLatin1(names[i]).arg(QLatin1String(suffix)));
            for (int k = 0; k < counts[i]; ++k)
                c->addItem(
                    LngText(prvek_ ? prvek_->lngSoubor : nullptr, QLatin1String(prefixes[i]) + QString::number(k)));
            gl->addWidget(c, i, 1);
            combos[size_t(i)] = c;
        }
        return box;
    };
    actOnGroup_ = actionGroup("Config/PIROn", "ActOnGroup", onCombos_, "On");
    actOffGroup_ = actionGroup("Config/PIROff", "ActOffGroup", offCombos_, "Off");
    rl->addWidget(actOnGroup_);
    rl->addWidget(actOffGroup_);
    rl->addStretch(1);
    cols->addWidget(reg, 1);

    for (QLineEdit *e : {timeEdit_, lightEdit_, sensEdit_}) {
        connect(e, &QLineEdit::textEdited, this, [this] {
            model_->ChangeObjPIR = true;
            pirTimer_->start();
        });
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (pirTimer_->isActive())
                PirChangeTimerTimer();
        });
    }
    for (QCheckBox *b : {trimBox_, tcModeBox_, ponBox_})
        connect(b, &QCheckBox::clicked, this, [this] {
            if (loading_)
                return;
            model_->SetTrimBoxes(trimBox_->isChecked(), tcModeBox_->isChecked(), ponBox_->isChecked());
            Changed();
        });
    auto pirClick = [this] { PirBoxClick(); };
    connect(pirModeCombo_, &QComboBox::activated, this, pirClick);
    for (size_t i = 0; i < 3; ++i) {
        connect(onCombos_[i], &QComboBox::activated, this, pirClick);
        connect(offCombos_[i], &QComboBox::activated, this, pirClick);
        connect(pirTx_[i], &QCheckBox::clicked, this, pirClick);
    }
    connect(tModeBox_, &QCheckBox::clicked, this, pirClick);
    auto step = [this](QToolButton *b, void (M::*fn)(int32_t), int32_t dir) {
        connect(b, &QToolButton::clicked, this, [this, fn, dir] {
            if (pirTimer_->isActive())
                PirChangeTimerTimer();
            ((*model_).*fn)(dir);
            Changed();
        });
    };
    step(timeDown_, &M::StepPirTime, -1);
    step(timeUp_, &M::StepPirTime, +1);
    step(lightDown_, &M::StepPirLight, -1);
    step(lightUp_, &M::StepPirLight, +1);
    return page;
}

QWidget *TTRVZSetupForm::BuildLightPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->addWidget(TxGroup("Light/Config/TxSetup", "LightTxGroup", QStringLiteral("Base/"),
                         {"LightTxBox", "LightTxRepeatBox", "LightTxAckBox"}, lightTx_, true));
    for (QCheckBox *b : lightTx_)
        connect(b, &QCheckBox::clicked, this, [this] {
            if (loading_)
                return;
            model_->LightBoxClick(lightTx_[0]->isChecked(), lightTx_[1]->isChecked(), lightTx_[2]->isChecked());
            Changed();
        });
    l->addStretch(1);
    return page;
}

QWidget *TTRVZSetupForm::BuildRegliPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto editRow = [this](QGridLayout *g, int row, const char *label, const QString &name, QLineEdit *&edit,
                          const char *unit, int32_t cfgByte, bool time) {
        auto *lab = new QLabel(L(label));
        edit = named(new QLineEdit, name);
        edit->setMaximumWidth(90);
        auto *down = Arrow(Qt::DownArrow, name + QStringLiteral("Down"));
        auto *up = Arrow(Qt::UpArrow, name + QStringLiteral("Up"));
        g->addWidget(lab, row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(down, row, 2);
        g->addWidget(up, row, 3);
        g->addWidget(new QLabel(QLatin1String(unit)), row, 4);
        connect(edit, &QLineEdit::textEdited, this, [this] {
            model_->ChangeObjRegLi = true;
            regliTimer_->start();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (regliTimer_->isActive())
                RegliChangeTimerTimer();
        });
        for (const auto &bd : {std::pair{down, -1}, std::pair{up, +1}})
            connect(bd.first, &QToolButton::clicked, this, [this, cfgByte, time, dir = bd.second] {
                if (regliTimer_->isActive())
                    RegliChangeTimerTimer();
                if (cfgByte == 5)
                    model_->StepInitLevel(dir);
                else if (time)
                    model_->StepRegliTime(cfgByte, dir);
                else
                    model_->StepRegliLight(cfgByte, dir);
                Changed();
            });
        return lab;
    };

    // Wanted light levels: normal, low and switch-off, each with its bar.
    auto *value = named(new QGroupBox(L("Regli/Config/WantedLevel")), QStringLiteral("RegliValueGroup"));
    auto *vg = new QGridLayout(value);
    const char *levelLabels[] = {"Regli/Config/Normal", "Regli/Config/Low", "Regli/Config/Off"};
    const char *levelNames[] = {"LightValueEdit", "LightValueLowEdit", "LightValueLowOffEdit"};
    const char *barNames[] = {"LightValueBar", "LightValueLowBar", "LightValueLowOffBar"};
    const int32_t levelBytes[] = {4, 3, 6};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QWidget;
        auto *rg = new QGridLayout(row);
        rg->setContentsMargins(0, 0, 0, 0);
        editRow(rg, 0, levelLabels[i], QLatin1String(levelNames[i]), levelEdits_[size_t(i)], "lx", levelBytes[i],
                false);
        auto *bar = named(new QSlider(Qt::Horizontal), QLatin1String(barNames[i]));
        bar->setRange(16, 248);
        rg->addWidget(bar, 1, 0, 1, 5);
        levelBars_[size_t(i)] = bar;
        levelRows_[size_t(i)] = row;
        vg->addWidget(row, i, 0);
        const int32_t cfgByte = levelBytes[i];
        connect(bar, &QSlider::valueChanged, this, [this, cfgByte](int v) {
            if (loading_)
                return;
            if (regliTimer_->isActive())
                RegliChangeTimerTimer();
            model_->RegliLightTrack(cfgByte, v);
            Changed();
        });
    }
    offTimeRow_ = new QWidget;
    auto *og = new QGridLayout(offTimeRow_);
    og->setContentsMargins(0, 0, 0, 0);
    editRow(og, 0, "Regli/Config/OffTime", QStringLiteral("OffTimeEdit"), offTimeEdit_, "", 7, true);
    vg->addWidget(offTimeRow_, 3, 0);
    grid->addWidget(value, 0, 0, 2, 1);

    // Parameters.
    auto *param = named(new QGroupBox(L("Regli/Config/Parametrs")), QStringLiteral("RegliParamGroup"));
    auto *pg = new QGridLayout(param);
    hystCombo_ = named(new QComboBox, QStringLiteral("RegliHysterezeCombo"));
    hystCombo_->addItems(model_->HysteresisItems());
    hystUnit_ = new QLabel(model_->HysteresisUnit());
    pg->addWidget(new QLabel(L("Regli/Config/Hysteresis")), 0, 0);
    pg->addWidget(hystCombo_, 0, 1);
    pg->addWidget(hystUnit_, 0, 2);
    stepCombo_ = named(new QComboBox, QStringLiteral("RegliStepIntervalCombo"));
    stepCombo_->addItems({QStringLiteral("0,5"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
    pg->addWidget(new QLabel(L("Regli/Config/StepPeriod")), 1, 0);
    pg->addWidget(stepCombo_, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("s")), 1, 2);
    periodCombo_ = named(new QComboBox, QStringLiteral("RegliTransmitPeriodCombo"));
    periodCombo_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10")});
    periodLabel_ = named(new QLabel(L("Regli/Config/RepeatPeriod")), QStringLiteral("TransmitPeriodLabel"));
    periodUnit_ = named(new QLabel(QStringLiteral("min")), QStringLiteral("TransmitPeriodUnitLabel"));
    pg->addWidget(periodLabel_, 2, 0);
    pg->addWidget(periodCombo_, 2, 1);
    pg->addWidget(periodUnit_, 2, 2);
    grid->addWidget(param, 0, 1);

    ponGroup_ = named(new QGroupBox(L("Regli/Config/PwrState")), QStringLiteral("RegliPONGroup"));
    auto *ponl = new QGridLayout(ponGroup_);
    const char *ponTexts[] = {"Regli/State/ModeOff", "Regli/State/ModeAuto", "Regli/State/ModeLow",
                              "Regli/State/ModeNormal", "Regli/Config/PwrStateRestore"};
    for (int i = 0; i < 5; ++i) {
        ponRadios_[size_t(i)] = named(new QRadioButton(L(ponTexts[i])), QStringLiteral("RegliPON%1").arg(i));
        ponl->addWidget(ponRadios_[size_t(i)], i / 2, i % 2);
        connect(ponRadios_[size_t(i)], &QRadioButton::clicked, this, [this] { RegliBoxClick(); });
    }
    grid->addWidget(ponGroup_, 1, 1);

    auto *out = named(new QGroupBox(L("Regli/Config/Outputs")), QStringLiteral("RegliOutputGroup"));
    auto *outl = new QGridLayout(out);
    outl->addWidget(named(new QLabel(L("Regli/Config/MinLevel")), QStringLiteral("MinLevelLabelLabel")), 0, 0);
    minLevelBar_ = named(new QSlider(Qt::Horizontal), QStringLiteral("MinLevelBar"));
    minLevelBar_->setRange(0, 200);
    minLevelLabel_ = named(new QLabel, QStringLiteral("MinLevelLabel"));
    outl->addWidget(minLevelBar_, 0, 1, 1, 3);
    outl->addWidget(minLevelLabel_, 0, 4);
    outl->addWidget(named(new QLabel(L("Regli/Config/OffsetLevel")), QStringLiteral("OffsetLevelLabelLabel")), 1, 0);
    offsetBar_ = named(new QSlider(Qt::Horizontal), QStringLiteral("OffsetLevelBar"));
    offsetBar_->setRange(0, 199);
    offsetLabel_ = named(new QLabel, QStringLiteral("OffsetLevelLabel"));
    outl->addWidget(offsetBar_, 1, 1, 1, 3);
    outl->addWidget(offsetLabel_, 1, 4);
    editRow(outl, 2, "Control/InitLevel", QStringLiteral("InitLevelEdit"), initLevelEdit_, "%", 5, false);
    grid->addWidget(out, 2, 0);
    for (QSlider *b : {minLevelBar_, offsetBar_})
        connect(b, &QSlider::valueChanged, this, [this] { RegliBoxClick(); });

    auto *dimm = named(new QGroupBox(L("Regli/Config/DimmSetup")), QStringLiteral("RegDimmSetupGroup"));
    auto *dl = new QGridLayout(dimm);
    const bool newer = model_->VerzeSlave > 65;
    dl->addWidget(
        named(new QLabel(newer ? L("Config/Rise") + QStringLiteral("/") + L("Config/Decay") : L("Config/Rise")),
              QStringLiteral("RiseTimeLabel")),
        0, 0);
    dl->addWidget(named(new QLabel(newer ? L("Config/Manual") : L("Config/Decay")), QStringLiteral("DecayTimeLabel")),
                  1, 0);
    const QStringList ramps = {QStringLiteral("< 5"), QStringLiteral("5"),  QStringLiteral("10"), QStringLiteral("15"),
                               QStringLiteral("20"),  QStringLiteral("25"), QStringLiteral("31"), QStringLiteral("36"),
                               QStringLiteral("41"),  QStringLiteral("46"), QStringLiteral("51"), QStringLiteral("56"),
                               QStringLiteral("60"),  QStringLiteral("66"), QStringLiteral("71"), QStringLiteral("76")};
    riseCombo_ = named(new QComboBox, QStringLiteral("RiseTimeCombo"));
    decayCombo_ = named(new QComboBox, QStringLiteral("DecayTimeCombo"));
    riseCombo_->addItems(ramps);
    decayCombo_->addItems(ramps);
    dl->addWidget(riseCombo_, 0, 1);
    dl->addWidget(new QLabel(QStringLiteral("s")), 0, 2);
    dl->addWidget(decayCombo_, 1, 1);
    dl->addWidget(new QLabel(QStringLiteral("s")), 1, 2);
    grid->addWidget(dimm, 2, 1);

    auto *autoGroup = named(new QGroupBox(L("Regli/Config/AutoSetup")), QStringLiteral("RegAutoSetupGroup"));
    auto *al = new QGridLayout(autoGroup);
    lowLeaveBox_ = named(new QComboBox, QStringLiteral("LowLeaveBox"));
    lowLeaveBox_->addItems({L("Regli/Config/AutoFull"), L("Regli/Config/AutoLeave")});
    if (model_->LowLeaveItemCount() > 2)
        lowLeaveBox_->addItem(L("Regli/Config/AutoOff"));
    al->addWidget(lowLeaveBox_, 0, 0, 1, 5);
    editRow(al, 1, "Control/SetHighTime", QStringLiteral("HighTimeEdit"), highTimeEdit_, "", 10, true);
    editRow(al, 2, "Control/SetLowTime", QStringLiteral("LowTimeEdit"), lowTimeEdit_, "", 9, true);
    preloadLabel_ =
        editRow(al, 3, "Regli/Config/LowTimePreload", QStringLiteral("LowTimePreloadEdit"), preloadEdit_, "", 11, true);
    preloadDown_ = autoGroup->findChild<QToolButton *>(QStringLiteral("LowTimePreloadEditDown"));
    preloadUp_ = autoGroup->findChild<QToolButton *>(QStringLiteral("LowTimePreloadEditUp"));
    grid->addWidget(autoGroup, 3, 0);

    grid->addWidget(TxGroup("Regli/Config/TxSetup", "RegLiTxGroup", QString(),
                            {"RegliTxBox", "RegliTxRepeatBox", "RegliTxAckBox"}, regliTx_, false),
                    3, 1);
    for (QCheckBox *b : regliTx_)
        connect(b, &QCheckBox::clicked, this, [this] { RegliBoxClick(); });
    grid->setRowStretch(4, 1);
    for (QComboBox *c : {hystCombo_, stepCombo_, periodCombo_, riseCombo_, decayCombo_, lowLeaveBox_})
        connect(c, &QComboBox::activated, this, [this] { RegliBoxClick(); });
    return page;
}

QWidget *TTRVZSetupForm::BuildStatePage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    auto *pir = named(new QGroupBox(L("RxPir/Config/PresensSensor")), QStringLiteral("StatePirGroup"));
    auto *pl = new QVBoxLayout(pir);
    motionLed_ = named(new QLabel, QStringLiteral("PirStateLed"));
    pl->addWidget(motionLed_);
    const char *errs[] = {"RxPir/State/Pir0Err", "RxPir/State/Pir1Err", "RxPir/State/Pir2Err"};
    for (size_t i = 0; i < 3; ++i) {
        pirErr_[i] = named(new QLabel(L(errs[i])), QStringLiteral("StatePir%1ErrLabel").arg(i));
        pirErr_[i]->setStyleSheet(QStringLiteral("color: red;"));
        pl->addWidget(pirErr_[i]);
    }
    timeLeftBar_ = Bar(65, QStringLiteral("PirTimeLeftBar"));
    pl->addWidget(timeLeftBar_);
    pl->addStretch(1);
    grid->addWidget(pir, 0, 0);

    auto *light = named(new QGroupBox(L("Light/State/ActualLevel")), QStringLiteral("StateLightGroup"));
    auto *ll = new QVBoxLayout(light);
    lightLed_ = named(new QLabel, QStringLiteral("LightStateLed"));
    ll->addWidget(lightLed_);
    actualLabel_ = named(new QLabel, QStringLiteral("ActualLightLabel"));
    ll->addWidget(actualLabel_);
    actualBar_ = Bar(248, QStringLiteral("ActualLightBar"));
    ll->addWidget(actualBar_);
    lightErr_ = named(new QLabel(L("Light/State/LightErr")), QStringLiteral("StateLightErrLabel"));
    lightErr_->setStyleSheet(QStringLiteral("color: red;"));
    ll->addWidget(lightErr_);
    ll->addStretch(1);
    grid->addWidget(light, 0, 1);

    auto *wanted = named(new QGroupBox(L("Regli/Config/WantedLevel")), QStringLiteral("StateWantedGroup"));
    auto *wl = new QVBoxLayout(wanted);
    const char *levels[] = {"Regli/State/ModeOff", "Regli/State/ModeLow", "Regli/State/ModeNormal"};
    for (size_t i = 0; i < 3; ++i) {
        levelRadios_[i] = Indicator(L(levels[i]), QStringLiteral("StateLevel%1Radio").arg(i));
        wl->addWidget(levelRadios_[i]);
    }
    wantedLabel_ = named(new QLabel, QStringLiteral("WantedLevelLabel"));
    wantedBar_ = Bar(248, QStringLiteral("WantedLevelBar"));
    wl->addWidget(wantedLabel_);
    wl->addWidget(wantedBar_);
    wl->addStretch(1);
    grid->addWidget(wanted, 0, 2);

    auto *mode = named(new QGroupBox(L("Regli/State/ActualMode")), QStringLiteral("StateModeGroup"));
    auto *ml = new QVBoxLayout(mode);
    const char *modes[] = {"Regli/State/ModeAuto", "Regli/State/ModeManual", "Regli/State/ModeDimm"};
    auto *modeRow = new QHBoxLayout;
    for (size_t i = 0; i < 3; ++i) {
        modeRadios_[i] = Indicator(L(modes[i]), QStringLiteral("StateMode%1Radio").arg(i));
        modeRow->addWidget(modeRadios_[i]);
    }
    ml->addLayout(modeRow);
    timerGroup_ = named(new QGroupBox, QStringLiteral("StateTimerGroup"));
    timerGroup_->setFlat(true);
    auto *tl = new QGridLayout(timerGroup_);
    tl->setContentsMargins(0, 0, 0, 0);
    highTimeLeft_ = named(new QLabel, QStringLiteral("HighTimeLeftLabel"));
    lowTimeLeft_ = named(new QLabel, QStringLiteral("LowTimeLeftLabel"));
    tl->addWidget(new QLabel(L("Regli/State/HighTime")), 0, 0);
    tl->addWidget(highTimeLeft_, 0, 1);
    tl->addWidget(new QLabel(L("Regli/State/LowTime")), 1, 0);
    tl->addWidget(lowTimeLeft_, 1, 1);
    ml->addWidget(timerGroup_);
    dimmGroup_ = named(new QGroupBox, QStringLiteral("StateDimmGroup"));
    dimmGroup_->setFlat(true);
    auto *dml = new QHBoxLayout(dimmGroup_);
    dml->setContentsMargins(0, 0, 0, 0);
    dimmLabel_ = named(new QLabel, QStringLiteral("DimmLevelLabel"));
    dml->addWidget(new QLabel(L("Regli/State/ModeDimm")));
    dml->addWidget(dimmLabel_, 1);
    ml->addWidget(dimmGroup_);
    auto *pirCtl = new QHBoxLayout;
    pirControlBox_ = named(new QCheckBox, QStringLiteral("PirRegDisabledBox"));
    pirControlBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pirControlBox_->setFocusPolicy(Qt::NoFocus);
    pirControlLabel_ = named(new QLabel(L("Regli/State/PirRegDisabled")), QStringLiteral("PirRegDisabledLabel"));
    pirRegOnBtn_ = named(new QPushButton(QStringLiteral("ON")), QStringLiteral("PirRegDisabledOnButton"));
    pirRegOnBtn_->setToolTip(L("Regli/State/PirRegDisabledYes"));
    pirRegOffBtn_ = named(new QPushButton(QStringLiteral("OFF")), QStringLiteral("PirRegDisabledOffButton"));
    pirRegOffBtn_->setToolTip(L("Regli/State/PirRegDisabledNo"));
    pirCtl->addWidget(pirControlBox_);
    pirCtl->addWidget(pirControlLabel_, 1);
    pirCtl->addWidget(pirRegOnBtn_);
    pirCtl->addWidget(pirRegOffBtn_);
    ml->addLayout(pirCtl);
    grid->addWidget(mode, 1, 0, 1, 2);

    auto *outGroup = named(new QGroupBox(L("Regli/State/ActualOut")), QStringLiteral("StateRegliOutGroup"));
    auto *ol = new QGridLayout(outGroup);
    const char *outs[] = {"Regli/State/Out1", "Regli/State/Out2"};
    for (size_t i = 0; i < 2; ++i) {
        outBars_[i] = Bar(200, QStringLiteral("OutLevel%1Bar").arg(i + 1), Qt::Vertical);
        outBars_[i]->setMinimumHeight(60);
        outLabels_[i] = named(new QLabel, QStringLiteral("OutLevel%1Label").arg(i + 1));
        ol->addWidget(new QLabel(L(outs[i])), 0, int(i));
        ol->addWidget(outBars_[i], 1, int(i), Qt::AlignHCenter);
        ol->addWidget(outLabels_[i], 2, int(i));
    }
    offsetPicture_ = named(new QLabel(QStringLiteral("⊘")), QStringLiteral("StateOutOffsetDisabledImage"));
    offsetPicture_->setToolTip(L("Regli/State/OffsetDisabled"));
    ol->addWidget(offsetPicture_, 1, 2);
    offsetOnBtn_ = named(new QPushButton(QStringLiteral("+")), QStringLiteral("StateOutOffsetDisabledON"));
    offsetOnBtn_->setToolTip(L("Regli/State/OffsetDisabledNo"));
    offsetOffBtn_ = named(new QPushButton(QStringLiteral("-")), QStringLiteral("StateOutOffsetDisabledOff"));
    offsetOffBtn_->setToolTip(L("Regli/State/OffsetDisabledYes"));
    ol->addWidget(offsetOnBtn_, 2, 2);
    ol->addWidget(offsetOffBtn_, 2, 3);
    grid->addWidget(outGroup, 0, 3);

    controlGroup_ = named(new QGroupBox(L("Regli/State/Control")), QStringLiteral("ControlGroup"));
    auto *cl = new QGridLayout(controlGroup_);
    cl->addWidget(new QLabel(L("Regli/Control/RegliMode")), 0, 0);
    ctlMode_ = named(new QComboBox, QStringLiteral("ControlRegModeCombo"));
    for (int k = 0; k < 6; ++k)
        ctlMode_->addItem(
            LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("Regli/Control/RegliMode%1").arg(k)));
    cl->addWidget(ctlMode_, 0, 1, 1, 2);
    // The group stands beside the mode group: its lists show their texts in the width the
    // window has (the full text drops down).
    ctlMode_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ctlMode_->setMinimumContentsLength(10);
    const char *timeLabels[] = {"Regli/Control/SetLowTime", "Regli/Control/SetHighTime"};
    const char *timePrefixes[] = {"Control/SetXXXTime", "Control/SetXXXTime"};
    const char *comboNames[] = {"ControlLowTimeCombo", "ControlHighTimeCombo"};
    const char *editNames[] = {"ControlLowTimeEdit", "ControlHighTimeEdit"};
    for (size_t i = 0; i < 2; ++i) {
        cl->addWidget(new QLabel(L(timeLabels[i])), 1 + int(i), 0);
        ctlTimeCombos_[i] = named(new QComboBox, QLatin1String(comboNames[i]));
        for (int k = 0; k < 4; ++k)
            ctlTimeCombos_[i]->addItem(
                LngText(prvek_ ? prvek_->lngSoubor : nullptr, QLatin1String(timePrefixes[i]) + QString::number(k)));
        cl->addWidget(ctlTimeCombos_[i], 1 + int(i), 1);
        ctlTimeRows_[i] = new QWidget;
        auto *rl = new QHBoxLayout(ctlTimeRows_[i]);
        rl->setContentsMargins(0, 0, 0, 0);
        ctlTimeEdits_[i] = named(new QLineEdit, QLatin1String(editNames[i]));
        ctlTimeEdits_[i]->setMaximumWidth(80);
        auto *down = Arrow(Qt::DownArrow, QLatin1String(editNames[i]) + QStringLiteral("Down"));
        auto *up = Arrow(Qt::UpArrow, QLatin1String(editNames[i]) + QStringLiteral("Up"));
        rl->addWidget(ctlTimeEdits_[i]);
        rl->addWidget(down);
        rl->addWidget(up);
        cl->addWidget(ctlTimeRows_[i], 1 + int(i), 2);
        const auto which = i == 0 ? S::TControlValue::LowTime : S::TControlValue::HighTime;
        for (const auto &bd : {std::pair{down, -1}, std::pair{up, +1}})
            connect(bd.first, &QToolButton::clicked, this, [this, which, dir = bd.second] {
                if (controlTimer_->isActive())
                    ControlChangeTimerTimer();
                state_->StepControl(which, dir);
                Changed();
            });
    }
    ctlUserVal_ = named(new QCheckBox(L("Regli/State/UseNewLevel")), QStringLiteral("ControlUserValBox"));
    cl->addWidget(ctlUserVal_, 3, 0, 1, 3);
    ctlOwnRow_ = new QWidget;
    auto *own = new QGridLayout(ctlOwnRow_);
    own->setContentsMargins(0, 0, 0, 0);
    ctlOutEdit_ = named(new QLineEdit, QStringLiteral("ControlRegOutEdit"));
    ctlLightEdit_ = named(new QLineEdit, QStringLiteral("ControlRegLightEdit"));
    ctlLightBar_ = named(new QSlider(Qt::Horizontal), QStringLiteral("ControlRegLightBar"));
    ctlLightBar_->setRange(16, 248);
    const std::pair<QLineEdit *, S::TControlValue> ownEdits[] = {{ctlOutEdit_, S::TControlValue::Out},
                                                                 {ctlLightEdit_, S::TControlValue::Light}};
    const char *units[] = {"%", "lx"};
    for (int i = 0; i < 2; ++i) {
        QLineEdit *e = ownEdits[i].first;
        e->setMaximumWidth(80);
        auto *down = Arrow(Qt::DownArrow, e->objectName() + QStringLiteral("Down"));
        auto *up = Arrow(Qt::UpArrow, e->objectName() + QStringLiteral("Up"));
        own->addWidget(e, i, 0);
        own->addWidget(down, i, 1);
        own->addWidget(up, i, 2);
        own->addWidget(new QLabel(QLatin1String(units[i])), i, 3);
        const S::TControlValue which = ownEdits[i].second;
        for (const auto &bd : {std::pair{down, -1}, std::pair{up, +1}})
            connect(bd.first, &QToolButton::clicked, this, [this, which, dir = bd.second] {
                if (controlTimer_->isActive())
                    ControlChangeTimerTimer();
                state_->StepControl(which, dir);
                Changed();
            });
    }
    own->addWidget(ctlLightBar_, 2, 0, 1, 4);
    cl->addWidget(ctlOwnRow_, 4, 0, 1, 3);
    goBtn_ = named(new QPushButton(QStringLiteral("Go")), QStringLiteral("ControlGoButton"));
    readBtn_ = named(new QPushButton(L("Buttons/Read")), QStringLiteral("ReadStateButton"));
    readBtn_->setToolTip(L("Base/State/ReadBtnHint"));
    for (QPushButton *b : {goBtn_, readBtn_})
        b->setAutoDefault(false);
    auto *goRow = new QHBoxLayout;
    goRow->addWidget(readBtn_);
    goRow->addStretch(1);
    goRow->addWidget(goBtn_);
    cl->addLayout(goRow, 5, 0, 1, 3);
    grid->addWidget(controlGroup_, 1, 2, 2, 2);

    identGroup_ = named(new QGroupBox(L("Regli/State/Identification")), QStringLiteral("IdentGroup"));
    auto *il = new QGridLayout(identGroup_);
    identTime_ = named(new QSpinBox, QStringLiteral("IdentTimeSpin"));
    identTime_->setRange(5, 120);
    identTime_->setSingleStep(5);
    identTime_->setValue(10);
    identTime_->setSuffix(QStringLiteral(" s"));
    identGo_ = named(new QPushButton(QStringLiteral("▶")), QStringLiteral("IdentGoBitBtn"));
    identStop_ = named(new QPushButton(QStringLiteral("■")), QStringLiteral("IdentStopBitBtn"));
    for (QPushButton *b : {identGo_, identStop_})
        b->setAutoDefault(false);
    il->addWidget(identTime_, 0, 0, 1, 2);
    il->addWidget(identGo_, 1, 0);
    il->addWidget(identStop_, 1, 1);
    il->setRowStretch(2, 1);
    grid->addWidget(identGroup_, 2, 0, 1, 2);
    // Two rows of groups side by side: with the device's groups above the pages the window keeps
    // within a small screen's height.
    grid->setRowStretch(3, 1);

    connect(ctlMode_, &QComboBox::activated, this, [this] { ControlBoxClick(); });
    for (QComboBox *c : ctlTimeCombos_)
        connect(c, &QComboBox::activated, this, [this] { ControlBoxClick(); });
    connect(ctlUserVal_, &QCheckBox::clicked, this, [this] { ControlBoxClick(); });
    connect(ctlLightBar_, &QSlider::valueChanged, this, [this] { ControlBoxClick(); });
    for (QLineEdit *e : {ctlOutEdit_, ctlLightEdit_, ctlTimeEdits_[0], ctlTimeEdits_[1]}) {
        connect(e, &QLineEdit::textEdited, this, [this] { controlTimer_->start(); });
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (controlTimer_->isActive())
                ControlChangeTimerTimer();
        });
    }
    const std::pair<QPushButton *, S::TButton> commands[] = {{goBtn_, S::TButton::Go},
                                                             {identGo_, S::TButton::IdentGo},
                                                             {identStop_, S::TButton::IdentStop},
                                                             {pirRegOnBtn_, S::TButton::PirRegDisabledOn},
                                                             {pirRegOffBtn_, S::TButton::PirRegDisabledOff},
                                                             {offsetOnBtn_, S::TButton::OffsetAllowed},
                                                             {offsetOffBtn_, S::TButton::OffsetForbidden}};
    for (const auto &[b, button] : commands) {
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, button = button] { Send(button); });
    }
    connect(readBtn_, &QPushButton::clicked, this, [this] {
        state_->ReadStates(int64_t(Clock().msec()));
        Changed();
    });
    return page;
}

QWidget *TTRVZSetupForm::BuildDevPanel()
{
    auto *panel = named(new QWidget, QStringLiteral("DebugPanel"));
    panel->setMinimumWidth(290);
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    auto *enables = new QHBoxLayout;
    for (size_t i = 0; i < 3; ++i) {
        pirEnables_[i] =
            named(new QCheckBox(QStringLiteral("PIR_EN%1").arg(i)), QStringLiteral("PirEnabled%1Box").arg(i));
        enables->addWidget(pirEnables_[i]);
        connect(pirEnables_[i], &QCheckBox::clicked, this, [this] { PirBoxClick(); });
    }
    l->addLayout(enables);
    pirGrid_ = named(new QTableWidget(14, 2), QStringLiteral("PirStateGrid"));
    pirGrid_->horizontalHeader()->hide();
    pirGrid_->verticalHeader()->hide();
    pirGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    pirGrid_->verticalHeader()->setDefaultSectionSize(pirGrid_->fontMetrics().height() + 4);
    pirGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(pirGrid_, 1);
    for (QLabel **lab : {&pirDebug_, &lightDebug_, &regliDebug_, &cmdDebug_}) {
        *lab = new QLabel;
        (*lab)->setWordWrap(true);
        (*lab)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->addWidget(*lab);
    }
    pirDebug_->setObjectName(QStringLiteral("PirDebugLabel"));
    lightDebug_->setObjectName(QStringLiteral("LightDebugLabel"));
    regliDebug_->setObjectName(QStringLiteral("RegliDebugLabel"));
    cmdDebug_->setObjectName(QStringLiteral("CmdDebugLabel"));
    fcCombo_ = named(new QComboBox, QStringLiteral("ControlFcCombo"));
    fcCombo_->addItems({QStringLiteral("0x00 = REG2 + save"), QStringLiteral("0x10 = REG2"),
                        QStringLiteral("0x20 = REG1"), QStringLiteral("0x30 = ON+OFF"), QStringLiteral("0x40 = ON"),
                        QStringLiteral("0x50 = OFF"), QStringLiteral("0x60 = ON/OFF"),
                        QStringLiteral("0x70 = ??? SCENE"), QStringLiteral("0x80 = ON pri OFF"),
                        QStringLiteral("0x90 = SLAVE")});
    fcCombo_->setCurrentIndex(3);
    uniCombo_ = named(new QComboBox, QStringLiteral("ControlUni0Combo"));
    uniCombo_->addItems({QStringLiteral("0x18 = Short ON1"), QStringLiteral("0x14 = Short OFF1"),
                         QStringLiteral("0x12 = Short ON2"), QStringLiteral("0x11 = Short OFF2")});
    l->addWidget(fcCombo_);
    l->addWidget(uniCombo_);
    connect(fcCombo_, &QComboBox::currentTextChanged, this, [this](const QString &t) { state_->SetFunctionCode(t); });
    connect(uniCombo_, &QComboBox::currentTextChanged, this, [this](const QString &t) { state_->SetButtonCode(t); });
    auto *row = new QHBoxLayout;
    readBtn2_ = named(new QPushButton(L("Buttons/Read")), QStringLiteral("ReadStateButton2"));
    cfgMemBtn_ = named(new QPushButton(QStringLiteral("CFG MEM")), QStringLiteral("ShowCfgMemButton"));
    for (QPushButton *b : {readBtn2_, cfgMemBtn_}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    l->addLayout(row);
    connect(readBtn2_, &QPushButton::clicked, this, [this] {
        state_->ReadStates(int64_t(Clock().msec()));
        Changed();
    });
    connect(cfgMemBtn_, &QPushButton::clicked, this, [this] {
        if (model_->Online() && prvek_) {
            prvek_->MemConfig.State = MemState::ReadRequested;
            DeviceWork::Left();
        }
        model_->ShowCfgMem = true;
    });
    return panel;
}

// ---------------------------------------------------------------------------------------------
// Showing

void TTRVZSetupForm::updateWidgets()
{
    ++loading_;
    SetTextKept(labelEdit_, model_->DeviceName);
    baseGroups_->Show();
    ShowPirPage();
    ShowLightPage();
    ShowRegliPage();
    ShowDeviceState();
    ControlGroupUpdate();
    --loading_;
}

void TTRVZSetupForm::ShowPirPage()
{
    const M::TPirPage p = model_->PirPage();
    SetChecked(trimBox_, p.Trim);
    // Typed values waiting for the pause stay as typed.
    if (!pirTimer_->isActive()) {
        SetTextKept(timeEdit_, p.TimeText);
        SetTextKept(lightEdit_, p.LightText);
        SetTextKept(sensEdit_, QString::number(p.Sens));
    }
    for (QWidget *w :
         {static_cast<QWidget *>(timeEdit_), static_cast<QWidget *>(lightEdit_), static_cast<QWidget *>(timeDown_),
          static_cast<QWidget *>(timeUp_), static_cast<QWidget *>(lightDown_), static_cast<QWidget *>(lightUp_)})
        w->setEnabled(p.TimeLightEnabled);
    SetChecked(tcModeBox_, p.TCMode);
    tcModeBox_->setVisible(p.TCModeVisible);
    sensEdit_->setEnabled(p.SensEnabled);
    insensLabel_->setEnabled(p.SensEnabled);
    SelectIndex(pirModeCombo_, p.ModeItem);
    timeSetupLabel_->setText(L(p.TimeSetupLabel.toLatin1().constData()));
    SetChecked(ponBox_, p.PON);
    ponBox_->setVisible(p.PONVisible);
    for (size_t i = 0; i < 3; ++i)
        SetChecked(pirEnables_[i], p.Enables[i]);
    SetChecked(pirTx_[0], p.Tx);
    SetChecked(pirTx_[1], p.Repeat);
    SetChecked(pirTx_[2], p.Ack);
    pirTx_[0]->setEnabled(p.TxEnabled);
    pirTx_[1]->setEnabled(p.RepeatAckEnabled);
    pirTx_[2]->setEnabled(p.RepeatAckEnabled);
    SetChecked(tModeBox_, p.TMode);
    tModeBox_->setVisible(p.TModeVisible);
    tModeBox_->setToolTip(p.TModeHint);
    for (size_t i = 0; i < 3; ++i) {
        SelectIndex(onCombos_[i], p.On[i]);
        SelectIndex(offCombos_[i], p.Off[i]);
    }
    actOnGroup_->setEnabled(p.ActOnEnabled);
    actOffGroup_->setVisible(p.ActOffVisible);
    actOffGroup_->setEnabled(p.ActOffEnabled);
}

void TTRVZSetupForm::ShowLightPage()
{
    const M::TTxBoxes t = model_->LightPage();
    SetChecked(lightTx_[0], t.Tx);
    SetChecked(lightTx_[1], t.Repeat);
    SetChecked(lightTx_[2], t.Ack);
    lightTx_[0]->setEnabled(t.TxEnabled);
    lightTx_[1]->setEnabled(t.RepeatAckEnabled);
    lightTx_[2]->setEnabled(t.RepeatAckEnabled);
}

void TTRVZSetupForm::ShowRegliPage()
{
    const M::TRegliPage p = model_->RegliPage();
    SetChecked(regliTx_[0], p.Tx.Tx);
    SetChecked(regliTx_[1], p.Tx.Repeat);
    SetChecked(regliTx_[2], p.Tx.Ack);
    regliTx_[0]->setEnabled(p.Tx.TxEnabled);
    regliTx_[1]->setEnabled(p.Tx.RepeatAckEnabled);
    regliTx_[2]->setEnabled(p.Tx.RepeatAckEnabled);
    for (QWidget *w : {static_cast<QWidget *>(periodLabel_), static_cast<QWidget *>(periodUnit_),
                       static_cast<QWidget *>(periodCombo_)})
        w->setVisible(p.PeriodVisible);
    SelectIndex(hystCombo_, p.Hyst);
    SelectIndex(stepCombo_, p.Step);
    SelectIndex(periodCombo_, p.Period);
    ponGroup_->setEnabled(p.PONEnabled);
    for (size_t i = 0; i < 5; ++i)
        SetChecked(ponRadios_[i], int(i) == p.PON);
    SetSlider(minLevelBar_, p.MinLevel);
    minLevelLabel_->setText(p.MinLevelText);
    SetSlider(offsetBar_, p.OffsetBar);
    offsetLabel_->setText(p.OffsetText);
    SelectIndex(riseCombo_, p.Rise);
    SelectIndex(decayCombo_, p.Decay);
    SelectIndex(lowLeaveBox_, p.LowLeave);
    for (QWidget *w : {static_cast<QWidget *>(preloadLabel_), static_cast<QWidget *>(preloadEdit_),
                       static_cast<QWidget *>(preloadDown_), static_cast<QWidget *>(preloadUp_)})
        if (w)
            w->setEnabled(p.PreloadEnabled);
    const std::array<int32_t, 3> codes = {p.Normal, p.Low, p.Off};
    const std::array<QString, 3> texts = {p.NormalText, p.LowText, p.OffText};
    if (!regliTimer_->isActive()) {
        for (size_t i = 0; i < 3; ++i)
            SetTextKept(levelEdits_[i], texts[i]);
        SetTextKept(initLevelEdit_, p.InitLevelText);
        SetTextKept(offTimeEdit_, p.OffTimeText);
        SetTextKept(lowTimeEdit_, p.LowTimeText);
        SetTextKept(highTimeEdit_, p.NormalTimeText);
        SetTextKept(preloadEdit_, p.PreloadText);
    }
    for (size_t i = 0; i < 3; ++i)
        SetSlider(levelBars_[i], codes[i]);
    levelRows_[2]->setVisible(p.OffControlsVisible);
    offTimeRow_->setVisible(p.OffControlsVisible);
}

void TTRVZSetupForm::ShowDeviceState()
{
    model_->UpdateVerzeSlave();
    const S::TPirState ps = state_->PirState();
    for (size_t i = 0; i < 3; ++i)
        pirErr_[i]->setVisible(ps.SensorFailed[i]);
    lightErr_->setVisible(ps.LightSensorFailed);
    timeLeftBar_->setVisible(ps.TimeLeftVisible);
    timeLeftBar_->setValue(std::min(ps.TimeLeftCode, 65));
    timeLeftBar_->setToolTip(ps.TimeLeftHint);
    pirDebug_->setText(ps.DebugText);
    lightDebug_->setText(state_->LightDebugText());
    for (size_t r = 0; r < ps.Grid.size() && int(r) < pirGrid_->rowCount(); ++r)
        for (int c = 0; c < 2; ++c) {
            const QString &t = c == 0 ? ps.Grid[r].first : ps.Grid[r].second;
            QTableWidgetItem *item = pirGrid_->item(int(r), c);
            if (!item)
                pirGrid_->setItem(int(r), c, new QTableWidgetItem(t));
            else if (item->text() != t)
                item->setText(t);
        }

    const S::TRegliState rs = state_->RegliState();
    regliDebug_->setText(rs.DebugText);
    cmdDebug_->setText(state_->LastCommandText);
    if (rs.Valid) {
        Led(motionLed_, L(rs.Motion ? "State/PIROn" : "State/PIROff"), rs.Motion ? "red" : "lime");
        Led(lightLed_, L(rs.LightHigh ? "State/PIRLightHigh" : "State/PIRLightLow"),
            rs.LightHigh ? "deepskyblue" : "yellow");
        for (size_t i = 0; i < 3; ++i)
            SetChecked(levelRadios_[i], !rs.Dimm && rs.Level == int32_t(i));
        SetChecked(modeRadios_[0], !rs.Dimm && rs.Auto);
        SetChecked(modeRadios_[1], !rs.Dimm && !rs.Auto);
        SetChecked(modeRadios_[2], rs.Dimm);
        dimmGroup_->setVisible(rs.Dimm);
        timerGroup_->setVisible(!rs.Dimm);
        dimmLabel_->setText(rs.DimmText);
        const QString range = L("Regli/Config/MinLevel") + QStringLiteral(": ") +
                              TrVzSetup::HalfPercentText(rs.MinLevel) + QStringLiteral(" - 100 %");
        for (size_t i = 0; i < 2; ++i) {
            outBars_[i]->setValue(std::min(rs.Out[i], 200));
            outBars_[i]->setToolTip(range);
            outLabels_[i]->setText(rs.OutText[i]);
        }
        SetChecked(pirControlBox_, rs.PirControlForbidden);
        offsetPicture_->setVisible(rs.OffsetForbidden);
        highTimeLeft_->setText(rs.NormalTimeText);
        lowTimeLeft_->setText(rs.LowTimeText);
        wantedLabel_->setVisible(rs.WantedVisible);
        wantedBar_->setVisible(rs.WantedVisible);
        wantedLabel_->setText(rs.WantedText);
        wantedBar_->setValue(std::min(rs.Wanted, 248));
        actualLabel_->setText(rs.ActualText);
        actualBar_->setValue(rs.ActualCode);
        pirControlBox_->setVisible(rs.PirControlBoxVisible);
        pirControlLabel_->setVisible(rs.PirControlBoxVisible);
        pirRegOnBtn_->setVisible(rs.PirRegDisabledOnVisible);
        pirRegOffBtn_->setVisible(rs.PirRegDisabledOffVisible);
        offsetOnBtn_->setVisible(rs.OffsetButtonsVisible);
        offsetOffBtn_->setVisible(rs.OffsetButtonsVisible);
    } else if (motionLed_->text().isEmpty()) {
        Led(motionLed_, QStringLiteral("?"), "lightgray");
        Led(lightLed_, QStringLiteral("?"), "lightgray");
        wantedLabel_->hide();
        wantedBar_->hide();
        dimmGroup_->hide();
        offsetPicture_->hide();
        for (QWidget *w : {static_cast<QWidget *>(pirControlBox_), static_cast<QWidget *>(pirControlLabel_),
                           static_cast<QWidget *>(pirRegOnBtn_), static_cast<QWidget *>(pirRegOffBtn_),
                           static_cast<QWidget *>(offsetOnBtn_), static_cast<QWidget *>(offsetOffBtn_)})
            w->setVisible(model_->VerzeSlave > 66);
    }
    const bool buttons = state_->ButtonsEnabled();
    for (QWidget *w :
         {static_cast<QWidget *>(readBtn_), static_cast<QWidget *>(readBtn2_), static_cast<QWidget *>(goBtn_),
          static_cast<QWidget *>(pirRegOnBtn_), static_cast<QWidget *>(pirRegOffBtn_),
          static_cast<QWidget *>(offsetOnBtn_), static_cast<QWidget *>(offsetOffBtn_)})
        w->setEnabled(buttons);
    // The read button also tries again after a read was given up.
    if (model_->Online() && !buttons)
        for (int32_t i = 0; i < S::Objects; ++i)
            if (state_->ReadGivenUp(i))
                readBtn_->setEnabled(true);
}

void TTRVZSetupForm::ControlGroupUpdate()
{
    const S::TControl c = state_->Control();
    controlGroup_->setEnabled(c.Enabled);
    identGroup_->setEnabled(c.Enabled);
    goBtn_->setVisible(c.Enabled);
    SelectIndex(ctlMode_, c.Mode);
    SetChecked(ctlUserVal_, c.UserVal);
    ctlOwnRow_->setVisible(c.UserVal);
    SetSlider(ctlLightBar_, c.Light);
    if (!controlTimer_->isActive()) {
        SetTextKept(ctlLightEdit_, c.LightText);
        SetTextKept(ctlOutEdit_, c.OutText);
        for (size_t i = 0; i < 2; ++i)
            SetTextKept(ctlTimeEdits_[i], c.TimeText[i]);
    }
    for (size_t i = 0; i < 2; ++i) {
        SelectIndex(ctlTimeCombos_[i], c.TimeItem[i]);
        ctlTimeRows_[i]->setVisible(c.TimeEditVisible[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Edits

void TTRVZSetupForm::PirChangeTimerTimer()
{
    pirTimer_->stop();
    if (!model_->ApplyPirEdits(lightEdit_->text(), timeEdit_->text(), sensEdit_->text())) {
        Prompt().Ask(TPromptKind::Warning, windowTitle(), LngText(QStringLiteral("RxPir/Config/InvalidValue")),
                     TPromptAnswer::Ok);
        lightEdit_->setFocus();
        lightEdit_->selectAll();
        return;
    }
    Changed();
}

void TTRVZSetupForm::PirBoxClick()
{
    if (loading_)
        return;
    M::TPirBoxes b;
    b.ModeItem = pirModeCombo_->currentIndex();
    for (size_t i = 0; i < 3; ++i) {
        b.On[i] = onCombos_[i]->currentIndex();
        b.Off[i] = offCombos_[i]->currentIndex();
        b.Enables[i] = pirEnables_[i]->isChecked();
    }
    b.TMode = tModeBox_->isChecked();
    b.Tx = pirTx_[0]->isChecked();
    b.Repeat = pirTx_[1]->isChecked();
    b.Ack = pirTx_[2]->isChecked();
    model_->PirBoxClick(b);
    Changed();
}

M::TRegliEdits TTRVZSetupForm::RegliEdits() const
{
    M::TRegliEdits e;
    e.InitLevel = initLevelEdit_->text();
    e.Normal = levelEdits_[0]->text();
    e.Low = levelEdits_[1]->text();
    e.Off = levelEdits_[2]->text();
    e.Preload = preloadEdit_->text();
    e.OffTime = offTimeEdit_->text();
    e.NormalTime = highTimeEdit_->text();
    e.LowTime = lowTimeEdit_->text();
    return e;
}

void TTRVZSetupForm::RegliChangeTimerTimer()
{
    regliTimer_->stop();
    model_->ApplyRegliEdits(RegliEdits());
    Changed();
}

void TTRVZSetupForm::RegliBoxClick()
{
    if (loading_)
        return;
    M::TRegliBoxes b;
    b.Hyst = std::max(hystCombo_->currentIndex(), 0);
    b.Step = std::max(stepCombo_->currentIndex(), 0);
    b.Period = std::max(periodCombo_->currentIndex(), 0);
    for (size_t i = 0; i < 5; ++i)
        if (ponRadios_[i]->isChecked())
            b.PON = int32_t(i);
    b.MinLevel = minLevelBar_->value();
    b.OffsetBar = offsetBar_->value();
    b.Rise = std::max(riseCombo_->currentIndex(), 0);
    b.Decay = std::max(decayCombo_->currentIndex(), 0);
    b.LowLeave = lowLeaveBox_->currentIndex();
    b.Tx = regliTx_[0]->isChecked();
    b.Repeat = regliTx_[1]->isChecked();
    b.Ack = regliTx_[2]->isChecked();
    // What was typed is taken first, without mapping the page again over the choice just made.
    if (regliTimer_->isActive()) {
        regliTimer_->stop();
        model_->ApplyRegliEdits(RegliEdits());
    }
    model_->RegliBoxClick(b);
    Changed();
}

void TTRVZSetupForm::ControlChangeTimerTimer()
{
    controlTimer_->stop();
    state_->ApplyControlEdits(ctlOutEdit_->text(), ctlLightEdit_->text(), ctlTimeEdits_[0]->text(),
                              ctlTimeEdits_[1]->text());
    Changed();
}

void TTRVZSetupForm::ControlBoxClick()
{
    if (loading_)
        return;
    state_->ControlBoxClick(ctlMode_->currentIndex(), ctlTimeCombos_[0]->currentIndex(),
                            ctlTimeCombos_[1]->currentIndex(), ctlUserVal_->isChecked(), ctlLightBar_->value());
    Changed();
}

void TTRVZSetupForm::Send(TTrVzStateModel::TButton button)
{
    if (controlTimer_->isActive())
        ControlChangeTimerTimer();
    state_->Send(button, identTime_->value(), int64_t(Clock().msec()));
    Changed();
}

void TTRVZSetupForm::AdvanceClick()
{
    wide_ = !wide_;
    devPanel_->setVisible(wide_);
    adjustSize();
}

void TTRVZSetupForm::StateTick(int64_t nowMs)
{
    state_->Tick(nowMs);
    ++loading_;
    ShowDeviceState();
    // The PIR page follows the device's trimmers while nothing typed waits there.
    if (!pirTimer_->isActive())
        ShowPirPage();
    --loading_;
    if (model_->ShowCfgMem && prvek_ && prvek_->MemConfig.State == MemState::Read) {
        model_->ShowCfgMem = false;
        // Opened after the tick: a modal window never runs inside the state timer.
        QTimer::singleShot(0, this, [this] {
            if (prvek_)
                ShowMemoryViewer(prvek_->MemConfig.Mem, 0);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog's steps

QString TTRVZSetupForm::CheckInput()
{
    if (pirTimer_->isActive()) {
        pirTimer_->stop();
        if (!model_->ApplyPirEdits(lightEdit_->text(), timeEdit_->text(), sensEdit_->text())) {
            lightEdit_->setFocus();
            lightEdit_->selectAll();
            return LngText(QStringLiteral("RxPir/Config/InvalidValue"));
        }
    }
    if (regliTimer_->isActive())
        RegliChangeTimerTimer();
    return QString();
}

QString TTRVZSetupForm::WriteSettings(const TWriteProgress &)
{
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
    TTRVZSetupForm form(&Prvek, Online, StartObjIndex, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
