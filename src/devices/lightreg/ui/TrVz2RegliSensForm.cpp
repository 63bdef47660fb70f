/*
 * Edits how one sensor input drives a light regulator's link, for two device generations that
 * share one form class. The constructor builds the controls from the model, connects them, then
 * attaches the sender's panel; from then on updateWidgets() sets the controls from the model and
 * the handlers write user edits back into it. An edit handler ignores changes while StateInit()
 * holds, takes typed text still waiting, writes the model and calls Changed(). The typed fields
 * share one single-shot timer, and its running state means that some text has not yet reached the
 * model. The first generation keeps the time group and its typed fields while the second deletes
 * them, so a set timeGroup_ also tells the generation.
 */
#include "devices/lightreg/ui/TrVz2RegliSensForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/LanguageTexts.h"
#include "devices/lightreg/TrVzRegliAction79.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "devices/lightreg/ui/TrVzRegliAction79Group.h"
#include "model/SensPanelModel.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "ui_TrVz2RegliSensForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include <algorithm>

using namespace TrVzRegli;

namespace {

// Values are matched against the items' data, not their positions. A negative value clears the
// selection, and so does a value the list lacks, because findData() then returns -1. The blocker
// keeps this programmatic change from emitting the combo's signals.
void select(QComboBox *combo, int value)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(value < 0 ? -1 : combo->findData(value));
}

// The dimm-time list offers the extended codes only where the regulators know them.
constexpr uint16_t kDimmTimeFlags = 0x370;
// These are the bits of kDimmTimeFlags without 0x300 (0x370 less 0x300 is 0x70). BuildTimes()
// fills the on side's dimm list with the full set and makes the other five lists with this one.
constexpr int32_t kCopyFlags = 0x70;

} // namespace

TTrVz2RegliSensForm::TTrVz2RegliSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TTrVz2RegliSensForm(TGeneration::Second, "TTrVz2RegliSensForm", Prvek, TxRec, SensObj, parent)
{
}

// The order of the steps matters. Build() creates the controls that Connect() wires and sets
// sensPanel_ for panel_.Build(), while Connect() creates paramTimer_, which StartActionPictures()
// is given by value. InitDialog() comes last, when the model, controls and connections are in
// place.
TTrVz2RegliSensForm::TTrVz2RegliSensForm(TGeneration generation, const char *name, TZRF8Element *Prvek,
                                         TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TLinkWindowBase(Prvek, TxRec, SensObj, true, parent), ui_(std::make_unique<Ui::TTrVz2RegliSensForm>()),
      specialPart_(nullptr)
{
    ui_->setupUi(this);
    auto part = std::make_unique<TTrVzRegliSpecialPart>();
    // The plain pointer is taken before the move, which leaves part empty. The model owns the
    // special part from then on, so specialPart_ must not be used once model_ is gone.
    specialPart_ = part.get();
    model_ = std::make_unique<TTrVz2RegliSensModel>(generation, Prvek, TxRec, std::move(part));
    // The condition and sender-value lists name the sender's events as its panel does.
    specialPart_->Special().Context.SenderText = [this](int32_t n) {
        // The panel is looked up at each call rather than kept. Where none is found, the text is
        // an empty string.
        const TSensPanelModel *panel = TSensPanelModel::Of(SensObj_ ? SensObj_->Parent : nullptr);
        return panel ? panel->GetSensText(n) : QString();
    };
    setObjectName(QLatin1String(name));
    GuardElement(Prvek);
    GuardElement(SensObj ? SensObj->Parent : nullptr);
    Build();
    Connect();
    if (SensObj) {
        panel_.Build(SensObj, TxRec, sensPanel_, [this](void *, int32_t type, int32_t btns, TSensPanelBase *) {
            SensInputChanged(uint32_t(type), uint32_t(btns));
        });
    }
    StartActionPictures(this, panel_, [this] { UpdateActionPictures(model_->SensInputType()); }, {paramTimer_});
    InitDialog();
}

// The panel is freed in the destructor's body, before members are destroyed, so model_, which its
// callback reaches through SensInputChanged(), still exists at that point.
TTrVz2RegliSensForm::~TTrVz2RegliSensForm() { panel_.Free(); }

// Blocks until the dialog closes and returns 1 when it was accepted, 2 for any other ending. The
// form keeps pointers to the three arguments, so they must live as long as the call.
int32_t TTrVz2RegliSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TTrVz2RegliSensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

// Gathers the widgets of one side into a TSide, so that ConnectSide() and ShowSide() need no
// on/off cases of their own to find a control. The group title and level caption set here are
// starting values; ShowSide() replaces both from the page state.
void TTrVz2RegliSensForm::SetupSide(TSide &side, bool on)
{
    Ui::TTrVz2RegliSensForm &u = *ui_;
    side = on ? TSide{u.PIROnGroup,     u.PIROnCombo,     u.DimmTimeOnCombo, u.HighTimeOnCombo,
                      u.LowTimeOnCombo, u.PIROnModeLabel, u.DimmTimeOnLabel, u.HighTimeOnLabel,
                      u.LowTimeOnLabel, u.PIROnAutoLabel, u.PIROnNewLevel}
              : TSide{u.PIROffGroup,     u.PIROffCombo,     u.DimmTimeOffCombo, u.HighTimeOffCombo,
                      u.LowTimeOffCombo, u.PIROffModeLabel, u.DimmTimeOffLabel, u.HighTimeOffLabel,
                      u.LowTimeOffLabel, u.PIROffAutoLabel, u.PIROffNewLevel};
    side.Group->setTitle(Text(QStringLiteral("Regli/Control/SetOn")));
    side.ModeLabel->setText(Text(QStringLiteral("Regli/Control/RegliMode")));
    // The loop needs the mode constants to run without gaps from ModeNone to ModeDimm, with a
    // numbered text for each. The mode is stored as item data because select() searches by it and
    // ConnectSide() passes it to the model.
    for (int32_t m = ModeNone; m <= ModeDimm; ++m)
        side.Mode->addItem(Text(QStringLiteral("Regli/Control/RegliMode") + QString::number(m)), m);
    side.AutoLabel->setText(Text(QStringLiteral("Regli/Config/AutoTimes")));
    side.DimmLabel->setText(Text(QStringLiteral("Control/SetDimmTime")));
    side.NormalLabel->setText(Text(QStringLiteral("Regli/Control/SetHighTime")));
    side.LowLabel->setText(Text(QStringLiteral("Regli/Control/SetLowTime")));
    side.Level->setText(Text(QStringLiteral("Regli/Control/UseRecLevel")));
}

// BuildSides() has to run before BuildTimes(): it places the special group by the position of
// TimeGroup, which BuildTimes() deletes in the second generation, and it sets up the combos that
// BuildTimes() fills. BuildRest() comes last because its tab order names the groups the other
// steps create.
void TTrVz2RegliSensForm::Build()
{
    sensPanel_ = ui_->SensPanel;
    BuildActions();
    BuildSides();
    BuildTimes();
    BuildLevels();
    BuildRest();
}

// Left: the actions and the regulator boxes.
void TTrVz2RegliSensForm::BuildActions()
{
    const TTrVz2RegliSensModel &m = *model_;
    Ui::TTrVz2RegliSensForm &u = *ui_;
    actionGroup_ = u.ActionGroup;
    actionGroup_->setTitle(Text(QStringLiteral("Control/Action/Title")));
    std::vector<TActionItem> items;
    // The third field is the choice's index in Choices(), as items.size() is read before the new
    // entry is added: 0 for the first choice, 1 for the second.
    for (const TSensSetChoice &c : m.Choices())
        items.push_back(
            {c.Position, QStringLiteral("      ") + c.Caption.trimmed(), int32_t(items.size()), c.IconIndex});
    // Waiting text is taken before the action changes, so the model receives it under the action
    // it was typed for.
    BuildActionChoices(actionGroup_, u.ActionLayout, items, [this](int32_t id) {
        TakeTyped();
        model_->SelectAction(id);
        Changed();
    });
    u.StateBox->setTitle(Text(QStringLiteral("Control/Output/Title")));
    // Boxes fill two columns row by row: i = 3 lands in row 1, column 1 and is named CurReleBox4.
    // The position in outputs_ must stay equal to the index in Outputs(), since Connect() and
    // updateWidgets() use one index for both.
    for (size_t i = 0; i < m.Outputs().size(); ++i) {
        auto *box = new QCheckBox(m.Outputs()[i].Caption);
        box->setObjectName(QStringLiteral("CurReleBox%1").arg(i + 1));
        box->setProperty("tag", m.Outputs()[i].ObjIndex);
        u.StateBoxLayout->addWidget(box, int(i / 2), int(i % 2));
        outputs_.push_back(box);
    }
}

// Right: the on and off groups side by side, the allowed commands in the off group's place, the
// special functions.
void TTrVz2RegliSensForm::BuildSides()
{
    Ui::TTrVz2RegliSensForm &u = *ui_;
    SetupSide(on_, true);
    SetupSide(off_, false);
    allowedGroup_ = u.RegliModeDescGroup;
    allowedGroup_->setTitle(Text(QStringLiteral("Regli/Control/RegliModeDesc")));
    allowed_ = {u.RegliModeBox1, u.RegliModeBox2, u.RegliModeBox3, u.RegliModeBox4, u.RegliModeBox5};
    // Box i takes its caption from allowedModes[i] and its tick from Allowed[i] of the page state,
    // so this order must match the model's. The boxes only display: no handler is connected to
    // them.
    static constexpr std::array<int32_t, 5> allowedModes = {ModeAuto, ModeOff, ModeLow, ModeNormal, ModeDimm};
    for (size_t i = 0; i < allowedModes.size(); ++i)
        allowed_[i]->setText(Text(QStringLiteral("Regli/Control/RegliMode") + QString::number(allowedModes[i])));
    special_ = new TTrVzRegliSpecialGroup(specialPart_->Special());
    special_->setObjectName(QStringLiteral("SpecialPanel"));
    connect(special_, &TTrVzRegliSpecialGroup::Changed, this, [this] {
        if (StateInit())
            return;
        TakeTyped();
        // The special sides' coupling and offset are the model's special bytes, which the other
        // actions of the first layout write too.
        if (model_->SecondGeneration()) {
            // updateWidgets() copies these two values from the model back into the special part.
            // The model must therefore have them before the next update, or that update would put
            // the old ones back over the user's edit.
            model_->SetSpecialOn(specialPart_->Special().On);
            model_->SetSpecialOff(specialPart_->Special().Off);
        }
        Changed();
    });
    // The special group goes directly above the time group, whose index is looked up while that
    // widget still exists in both generations.
    u.RightLayout->insertWidget(u.RightLayout->indexOf(u.TimeGroup), special_);
}

void TTrVz2RegliSensForm::BuildTimes()
{
    const TTrVz2RegliSensModel &m = *model_;
    Ui::TTrVz2RegliSensForm &u = *ui_;
    // Time lists: one built, the others copied; the first generation's lists hold the four
    // timer actions, its times are typed in the time group.
    if (m.SecondGeneration()) {
        // Only this list is built from the device's abilities; the five others are derived from
        // it, so it has to be filled first.
        FillRegliTimeCombo(on_.Dimm, kDimmTimeFlags, m.Regli2Used());
        for (QComboBox *c : {on_.Normal, on_.Low, off_.Dimm, off_.Normal, off_.Low})
            CopyRegliTimeCombo(on_.Dimm, c, kCopyFlags);
        // Deleting the group also deletes the widgets inside it. timeGroup_ and the typed time
        // fields are left unset, so code that touches them must first test timeGroup_.
        delete u.TimeGroup;
    } else {
        // The item data is the bare timer action, 0 to 3, without a time. ConnectSide() adds the
        // time code before writing the model and ShowSide() strips it before selecting. The dimm
        // lists are left empty in this generation.
        for (QComboBox *c : {on_.Normal, on_.Low, off_.Normal, off_.Low})
            for (int32_t a = 0; a <= 3; ++a)
                c->addItem(Text(QStringLiteral("Regli/Control/SetXXXTime") + QString::number(a)), a);
        timeGroup_ = u.TimeGroup;
        timeGroup_->setTitle(Text(QStringLiteral("Control/TimeSettings/Title")));
        highTimeLabel_ = u.HighTimeNewLabel;
        highTimeLabel_->setText(Text(QStringLiteral("Regli/Control/SetHighTimeNew")));
        highTimeEdit_ = u.HighTimeEdit;
        highTimeDown_ = u.HighTimeSpinDown;
        highTimeUp_ = u.HighTimeSpinUp;
        lowTimeLabel_ = u.LowTimeNewLabel;
        lowTimeLabel_->setText(Text(QStringLiteral("Regli/Control/SetLowTimeNew")));
        lowTimeEdit_ = u.LowTimeEdit;
        lowTimeDown_ = u.LowTimeSpinDown;
        lowTimeUp_ = u.LowTimeSpinUp;
    }
}

void TTrVz2RegliSensForm::BuildLevels()
{
    const TTrVz2RegliSensModel &m = *model_;
    Ui::TTrVz2RegliSensForm &u = *ui_;
    levelGroup_ = u.LevelGroup;
    levelGroup_->setTitle(Text(QStringLiteral("Regli/Control/LevelTitle")));
    lightLabel_ = u.LightLevelLabel;
    lightLabel_->setText(Text(QStringLiteral("Regli/Control/LightLevel")));
    lightEdit_ = u.LightLevelEdit;
    lightDown_ = u.LightLevelDown;
    lightUp_ = u.LightLevelUp;
    lightUnit_ = u.LightLevelUnit;
    initLabel_ = u.InitLevelLabel;
    initLabel_->setText(Text(QStringLiteral("Regli/Control/InitLevel")));
    initCombo_ = u.InitLevelCombo;
    FillRegliLevelCombo(initCombo_, 7, m.DeviceFeatures());
    initTrack_ = u.InitLevelTrack;
    // The slider ends at DefaultLevel, so updateWidgets() cuts a larger level down for display
    // only.
    initTrack_->setRange(0, DefaultLevel);
    initBtn_ = u.InitLevelBtn;
    if (!m.SecondGeneration()) {
        // The first generation types the initial level.
        initEdit_ = u.InitLevelEdit;
        initDown_ = u.InitLevelDown;
        initUp_ = u.InitLevelUp;
        initUnit_ = u.InitLevelUnit;
    } else {
        // The second generation chooses the level by list, slider or button. These four widgets
        // are deleted and their members stay unset; the code that uses them runs only where
        // timeGroup_ is set.
        for (QWidget *w :
             std::initializer_list<QWidget *>{u.InitLevelEdit, u.InitLevelDown, u.InitLevelUp, u.InitLevelUnit})
            delete w;
    }
    useAV32b_ = u.LightUseAV32bRadio;
    useAV32b_->setText(Text(QStringLiteral("Regli/Control/UseAV32b")));
    useLCV_ = u.LightUseLCVRadio;
    useLCV_->setText(Text(QStringLiteral("Regli/Control/UseLCV")));
    rewriteBox_ = u.ActionSaveBox;
    rewriteBox_->setText(Text(QStringLiteral("Regli/Control/RewriteLevel")));
}

// The first layout's motion coupling and second-output offset, the record's flags, the buttons
// and the keyboard's order.
void TTrVz2RegliSensForm::BuildRest()
{
    const TTrVz2RegliSensModel &m = *model_;
    Ui::TTrVz2RegliSensForm &u = *ui_;
    couplingGroup_ = u.PirRegDisabledGroup;
    couplingCombo_ = u.PirRegDisabledCombo;
    offsetGroup_ = u.OffsetDisabledGroup;
    offsetCombo_ = u.OffsetDisabledCombo;
    // Each list gets the texts numbered 0, 1 and 2 in that order, so item index and value are the
    // same number. Connect() and updateWidgets() rely on this and pass the plain index.
    for (auto [g, c, path] : {std::tuple{couplingGroup_, couplingCombo_, QStringLiteral("Regli/Control/PirAction")},
                              std::tuple{offsetGroup_, offsetCombo_, QStringLiteral("Regli/Control/OutputOffset")}}) {
        g->setTitle(Text(path));
        for (int i = 0; i < 3; ++i)
            c->addItem(Text(path + QString::number(i)), i);
    }

    // One callback serves the different flags: each box hands over a pointer to the member of
    // TLinkRecordEdit it stands for, and the write goes through that pointer. Without a receiver a
    // null pointer is passed in place of lngSoubor.
    QGroupBox *flags = flagBoxes_.Build(receiver_ ? receiver_->lngSoubor : nullptr, this,
                                        [this](bool TLinkRecordEdit::*flag, bool on) {
                                            if (StateInit())
                                                return;
                                            TakeTyped();
                                            model_->Flags.*flag = on;
                                            Changed();
                                        });
    u.RightLayout->insertWidget(u.RightLayout->indexOf(u.ReadOnlyLabel), flags);
    readOnlyLabel_ = u.ReadOnlyLabel;
    readOnlyLabel_->setText(Text(QStringLiteral("Regli/Control/ReadOnlyRecord")));
    readOnlyLabel_->setVisible(m.ReadOnly());
    // The button row must exist before the tab order is put together, because the OK and Cancel
    // buttons are found there by object name.
    AddLinkButtonRow(u.RootLayout);
    if (receiver_)
        setWindowTitle(LinkWindowTitle(*receiver_));
    // The keyboard goes through the window in the order of its layout.
    std::vector<QWidget *> blocks{ActionChoices().begin(), ActionChoices().end()};
    blocks.insert(blocks.end(), outputs_.begin(), outputs_.end());
    // In the second generation timeGroup_ is unset, so the list handed to ChainTabOrder() then
    // holds a null entry.
    for (QWidget *w : std::initializer_list<QWidget *>{on_.Group, off_.Group, allowedGroup_, special_, timeGroup_,
                                                       levelGroup_, couplingGroup_, offsetGroup_, flags,
                                                       findChild<QWidget *>(QStringLiteral("OKButton")),
                                                       findChild<QWidget *>(QStringLiteral("CancelButton"))})
        blocks.push_back(w);
    ChainTabOrder(blocks);
}

// Connects one side's controls to the model. It listens to activated and clicked, which Qt emits
// for user action but not for setCurrentIndex() or setChecked(), so showing the model's state does
// not come back as an edit.
void TTrVz2RegliSensForm::ConnectSide(TSide &side, bool on)
{
    // Wraps a model write into a slot. The slot forwards whatever arguments the signal carries, so
    // one wrapper fits combos and check boxes alike. Waiting text goes into the model first,
    // otherwise the refresh after this edit could come while it is still untaken.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            TakeTyped();
            apply(v...);
            Changed();
        };
    };
    QComboBox *mode = side.Mode;
    connect(mode, &QComboBox::activated, this,
            edited([this, on, mode](int i) { model_->SetMode(on, mode->itemData(i).toInt()); }));
    connect(side.Level, &QCheckBox::clicked, this,
            edited([this, on](bool checked) { model_->SetLevelFromLink(on, checked); }));
    for (auto [combo, timer] : {std::pair{side.Dimm, TTimer::Dimm}, std::pair{side.Normal, TTimer::Normal},
                                std::pair{side.Low, TTimer::Low}}) {
        // Before C++20 a lambda cannot capture structured bindings, so combo and timer are copied
        // into plain locals.
        QComboBox *c = combo;
        const TTimer t = timer;
        connect(c, &QComboBox::activated, this, edited([this, on, c, t](int i) {
                    // In the first generation the item holds only an action. The time code the
                    // link already has is read from shadow 15 for the normal timer or 14 for the
                    // low one and joined to it, so choosing another action does not lose the typed
                    // time.
                    int32_t item = c->itemData(i).toInt();
                    // First generation: the action alone; a new time keeps the time code it has.
                    if (!model_->SecondGeneration())
                        item = TimeItem(item, model_->Shadow(t == TTimer::Normal ? 15 : 14));
                    model_->SetTime(on, t, item);
                }));
    }
}

// Wires the controls both sides share, then the typed fields. BuildTimes() must have run, since
// timeGroup_ decides whether the first generation's fields are connected.
void TTrVz2RegliSensForm::Connect()
{
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            TakeTyped();
            apply(v...);
            Changed();
        };
    };
    ConnectSide(on_, true);
    ConnectSide(off_, false);
    for (size_t i = 0; i < outputs_.size(); ++i)
        connect(outputs_[i], &QCheckBox::clicked, this,
                edited([this, i](bool checked) { model_->SetOutput(int32_t(i), checked); }));
    connect(initCombo_, &QComboBox::activated, this,
            edited([this](int i) { model_->SetInitLevel(initCombo_->itemData(i).toInt()); }));
    // Unlike clicked and activated, valueChanged also fires when code moves the slider.
    // updateWidgets() therefore has to block the slider's signals while setting it.
    connect(initTrack_, &QSlider::valueChanged, this, edited([this](int v) { model_->SetInitLevel(v); }));
    connect(initBtn_, &QToolButton::clicked, this, edited([this](bool) { model_->NextInitLevel(); }));
    connect(lightUp_, &QToolButton::clicked, this, edited([this](bool) { model_->StepLight(1); }));
    connect(lightDown_, &QToolButton::clicked, this, edited([this](bool) { model_->StepLight(-1); }));
    connect(rewriteBox_, &QCheckBox::clicked, this, edited([this](bool checked) { model_->SetRewrite(checked); }));
    connect(useAV32b_, &QRadioButton::clicked, this, edited([this](bool) { model_->SetUseLCV(false); }));
    connect(useLCV_, &QRadioButton::clicked, this, edited([this](bool) { model_->SetUseLCV(true); }));
    connect(couplingCombo_, &QComboBox::activated, this, edited([this](int i) { model_->SetCoupling(i); }));
    connect(offsetCombo_, &QComboBox::activated, this, edited([this](int i) { model_->SetOffset(i); }));

    paramTimer_ = new QTimer(this);
    paramTimer_->setObjectName(QStringLiteral("ParametrTimer"));
    // Each typed change restarts the timer, so the text is taken 1.5 seconds after the last one
    // and half-typed numbers are not read at every key.
    paramTimer_->setSingleShot(true);
    paramTimer_->setInterval(1500);
    // A single-shot timer is no longer active when timeout arrives, so TakeTyped() would return at
    // once here; the texts are read directly instead. The same inactive state lets updateWidgets()
    // write the model's values back into the edits.
    connect(paramTimer_, &QTimer::timeout, this, [this] {
        // A text that is no number changes nothing; the page shows the old value again.
        TakeTypedTexts();
        Changed();
    });
    if (timeGroup_) {
        for (QLineEdit *e : {highTimeEdit_, lowTimeEdit_, initEdit_}) {
            // textEdited reports only the user's typing, not setText(), so a refresh of the page
            // does not start the timer.
            connect(e, &QLineEdit::textEdited, this, [this] { paramTimer_->start(); });
            // editingFinished also comes when an edit loses focus without a change. The timer
            // check drops that case, and also the one where another handler has already taken the
            // text.
            connect(e, &QLineEdit::editingFinished, this, [this] {
                if (!paramTimer_->isActive())
                    return;
                TakeTyped();
                Changed();
            });
        }
        connect(highTimeUp_, &QToolButton::clicked, this,
                edited([this](bool) { model_->StepTime(TTimer::Normal, 1); }));
        connect(highTimeDown_, &QToolButton::clicked, this,
                edited([this](bool) { model_->StepTime(TTimer::Normal, -1); }));
        connect(lowTimeUp_, &QToolButton::clicked, this, edited([this](bool) { model_->StepTime(TTimer::Low, 1); }));
        connect(lowTimeDown_, &QToolButton::clicked, this, edited([this](bool) { model_->StepTime(TTimer::Low, -1); }));
        connect(initUp_, &QToolButton::clicked, this, edited([this](bool) { model_->StepInitLevel(1); }));
        connect(initDown_, &QToolButton::clicked, this, edited([this](bool) { model_->StepInitLevel(-1); }));
    }
    connect(lightEdit_, &QLineEdit::textEdited, this, [this] { paramTimer_->start(); });
    connect(lightEdit_, &QLineEdit::editingFinished, this, [this] {
        if (!paramTimer_->isActive())
            return;
        TakeTyped();
        Changed();
    });
}

// Takes typed text early, before another edit or the writing of the record, and does nothing when
// none is waiting.
void TTrVz2RegliSensForm::TakeTyped()
{
    if (!paramTimer_ || !paramTimer_->isActive())
        return;
    // The timer is stopped before the texts are read. TakeTypedTexts() may move the focus, which
    // can make another edit report editingFinished; that handler then finds the timer stopped and
    // returns.
    paramTimer_->stop();
    TakeTypedTexts();
}

// Reads the typed fields together, because the shared timer does not tell which one was edited.
// The caller calls Changed() where the page is to show the result.
void TTrVz2RegliSensForm::TakeTypedTexts()
{
    // A value held to what its field allows is told on the hint line, until the next typed one.
    QStringList notes;
    QString note;
    if (model_->SetTypedLight(lightEdit_->text(), lightLabel_->text(), &note))
        notes << note;
    if (timeGroup_) {
        // A time that does not parse is selected in its edit and its byte stays.
        for (auto [edit, label, timer] : {std::tuple{highTimeEdit_, highTimeLabel_, TTimer::Normal},
                                          std::tuple{lowTimeEdit_, lowTimeLabel_, TTimer::Low}}) {
            // updateWidgets() disables a time edit whose timer does not use the link's time or
            // whose record is read-only. Text in such an edit is not written to the model.
            if (!edit->isEnabled())
                continue;
            if (model_->SetTypedTime(timer, edit->text(), label->text(), &note)) {
                notes << note;
                continue;
            }
            // If both times fail to parse, the low time is handled last and ends up with the
            // focus.
            edit->selectAll();
            edit->setFocus();
        }
        if (model_->SetTypedInitLevel(initEdit_->text(), initLabel_->text(), &note))
            notes << note;
    }
    // Empty notes are dropped so that they leave no blank lines. If none remain, the hint is set
    // to an empty text.
    notes.removeAll(QString());
    SetNote(notes.join(QLatin1Char('\n')));
}

// The generation is passed as a constructor argument because the base constructor already builds
// the controls by it. A virtual call made there would not reach this class.
TTrVzRegliSensForm::TTrVzRegliSensForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TTrVz2RegliSensForm(TGeneration::First, "TTrVzRegliSensForm", Prvek, TxRec, SensObj, parent)
{
}

// Same result codes as the second generation's call: 1 for accepted, otherwise 2.
int32_t TTrVzRegliSensForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TTrVzRegliSensForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

// Runs when the sender's panel reports a new input type or button mask. Unlike the edit handlers
// it does not test StateInit(), so a report made during start-up still reaches the model.
void TTrVz2RegliSensForm::SensInputChanged(uint32_t ASensInputType, uint32_t ABtnMask)
{
    model_->SensInputChanged(ASensInputType, ABtnMask);
    Changed();
}

// Shows one side from its page state. A negative mode or time leaves its list without a selection.
void TTrVz2RegliSensForm::ShowSide(TSide &side, const TRegliSideState &s, bool dimmRows)
{
    side.Group->setVisible(s.Visible);
    side.Group->setTitle(Text(s.CaptionPath));
    side.Group->setEnabled(s.Enabled);
    select(side.Mode, s.Mode);
    side.Mode->setEnabled(s.ModeEnabled);
    side.ModeLabel->setEnabled(s.ModeEnabled);
    select(side.Dimm, s.DimmTime);
    // The first generation's timer lists hold the actions alone; the time is typed beside them.
    const bool second = model_->SecondGeneration();
    // First generation values carry the action above the low eight bits, and the lists know only
    // the action: 0x0205 >> 8 gives 2, which selects the item with data 2. The second generation's
    // lists hold the whole value, and a negative one passes unshifted.
    select(side.Normal, second || s.NormalTime < 0 ? s.NormalTime : s.NormalTime >> 8);
    select(side.Low, second || s.LowTime < 0 ? s.LowTime : s.LowTime >> 8);
    side.DimmLabel->setVisible(dimmRows);
    side.Dimm->setVisible(dimmRows);
    side.Level->setText(Text(s.LevelPath));
    side.Level->setChecked(s.Level.Checked);
    side.Level->setEnabled(s.Level.Enabled);
}

// Sets the controls from one Page() snapshot of the model. It must not set off the edit handlers,
// hence the blockers around the changes that could emit connected signals. Some later steps
// override earlier ones, so their order counts.
void TTrVz2RegliSensForm::updateWidgets()
{
    const TTrVz2RegliSensModel &m = *model_;
    const TRegliPage g = m.Page();
    ShowActionChoices([&m](int32_t i) { return m.ChoiceEnabled(i); }, m.SelectedPosition(), m.SensInputType());
    for (size_t i = 0; i < outputs_.size(); ++i) {
        outputs_[i]->setChecked(m.Outputs()[i].Checked);
        outputs_[i]->setEnabled(!m.ReadOnly());
    }

    ShowSide(on_, g.On, g.DimmRowsVisible);
    ShowSide(off_, g.Off, g.DimmRowsVisible);
    // The first layout's coupling lists take the automatic-times captions' room.
    for (TSide *side : {&on_, &off_})
        side->AutoLabel->setVisible(!g.CouplingVisible);
    allowedGroup_->setVisible(g.AllowedVisible);
    for (size_t i = 0; i < allowed_.size(); ++i)
        allowed_[i]->setChecked(g.Allowed[i]);

    levelGroup_->setVisible(g.LevelGroupVisible);
    for (QWidget *w :
         {static_cast<QWidget *>(lightLabel_), static_cast<QWidget *>(lightEdit_), static_cast<QWidget *>(lightUp_),
          static_cast<QWidget *>(lightDown_), static_cast<QWidget *>(lightUnit_)}) {
        w->setVisible(g.LightVisible);
        w->setEnabled(g.LightInUse);
    }
    // While the timer runs, the edit holds text the model has not seen, and setting it now would
    // wipe what the user is typing.
    if (!paramTimer_->isActive())
        lightEdit_->setText(g.LightText);
    for (QWidget *w : {static_cast<QWidget *>(initLabel_), static_cast<QWidget *>(initCombo_)}) {
        w->setVisible(g.InitVisible);
        w->setEnabled(g.InitInUse);
    }
    // A level not in use is shown as an empty list rather than as a value without effect.
    select(initCombo_, g.InitInUse ? m.DOSV() : -1);
    {
        // Without the blocker, the slider's handler would write the value back. A level above
        // DefaultLevel is drawn at the slider's end, and the model would then lose its real value
        // to the cut one.
        const QSignalBlocker block(initTrack_);
        initTrack_->setValue(std::min<int>(m.DOSV(), DefaultLevel));
    }
    for (QWidget *w : {static_cast<QWidget *>(initTrack_), static_cast<QWidget *>(initBtn_)}) {
        w->setVisible(g.InitInLightRow);
        w->setEnabled(g.InitInUse);
    }
    useAV32b_->setVisible(g.RadiosVisible);
    useLCV_->setVisible(g.RadiosVisible);
    useAV32b_->setChecked(!m.UseLCV());
    useLCV_->setChecked(m.UseLCV());
    rewriteBox_->setVisible(g.Rewrite.Visible);
    rewriteBox_->setEnabled(g.Rewrite.Enabled);
    rewriteBox_->setChecked(g.Rewrite.Checked);

    special_->setVisible(g.SpecialVisible);
    // The first generation's 0x79 keeps its own eight bits; the model's special bytes are then
    // the coupling and offset of byte 9.
    TTrVzRegliSpecial::TLayout layout = TTrVzRegliSpecial::TLayout::Older;
    // The special part gets the model's current values and the layout is chosen before Refresh(),
    // so the group is drawn from up-to-date data. The first generation skips the copy and keeps
    // the Older layout.
    if (m.SecondGeneration()) {
        specialPart_->Special().On = m.SpecialOn();
        specialPart_->Special().Off = m.SpecialOff();
        layout = m.SecondLayout() ? TTrVzRegliSpecial::TLayout::Second : TTrVzRegliSpecial::TLayout::First;
    }
    special_->Refresh(g.SpecialVisible ? m.Fnc() : 0, layout);
    special_->setEnabled(!m.ReadOnly());
    couplingGroup_->setVisible(g.CouplingVisible);
    offsetGroup_->setVisible(g.OffsetVisible);
    if (timeGroup_) {
        // First generation: the typed times of the timers that start with the link's time.
        for (auto [edit, label, up, down, inUse, text] :
             {std::tuple{highTimeEdit_, highTimeLabel_, highTimeUp_, highTimeDown_, g.NormalTimeInUse,
                         g.NormalTimeText},
              std::tuple{lowTimeEdit_, lowTimeLabel_, lowTimeUp_, lowTimeDown_, g.LowTimeInUse, g.LowTimeText}}) {
            for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(label), static_cast<QWidget *>(up),
                               static_cast<QWidget *>(down)})
                w->setEnabled(inUse && !m.ReadOnly());
            if (!paramTimer_->isActive())
                edit->setText(text);
        }
        timeGroup_->setVisible(g.On.Visible || g.Off.Visible);
        for (QWidget *w : {static_cast<QWidget *>(initEdit_), static_cast<QWidget *>(initUp_),
                           static_cast<QWidget *>(initDown_), static_cast<QWidget *>(initUnit_)}) {
            w->setVisible(g.InitVisible);
            w->setEnabled(g.InitInUse);
        }
        if (!paramTimer_->isActive())
            initEdit_->setText(g.InitText);
        // The first generation types its level, so the list, slider and button are hidden here.
        // This has to follow the general code above, which may just have made them visible.
        for (QWidget *w :
             {static_cast<QWidget *>(initCombo_), static_cast<QWidget *>(initTrack_), static_cast<QWidget *>(initBtn_)})
            w->setVisible(false);
    }
    for (auto [combo, index] : {std::pair{couplingCombo_, g.Coupling}, std::pair{offsetCombo_, g.Offset}}) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    }

    flagBoxes_.Show(m.Flags, m.SecurityBox(), m.AckBox());
    // Read-only has the last word: ShowSide() has just enabled or disabled the side groups by page
    // state, so this must stay after it. Disabling a group also disables the controls inside it.
    if (m.ReadOnly())
        for (QWidget *w : {static_cast<QWidget *>(on_.Group), static_cast<QWidget *>(off_.Group),
                           static_cast<QWidget *>(levelGroup_), static_cast<QWidget *>(couplingGroup_),
                           static_cast<QWidget *>(offsetGroup_)})
            w->setEnabled(false);
}

// A read-only record is reported first; the check of the chosen action is reached only when the
// record can be changed.
QString TTrVz2RegliSensForm::LinkBlocker() const
{
    if (model_->ReadOnly())
        return Text("Regli/Control/ReadOnlyRecord");
    return BlockText(ChoiceLinkBlock(*model_));
}

// The result is true even for text that does not parse: the model then keeps its old value and the
// caller is not held up.
bool TTrVz2RegliSensForm::TakeTypedInput()
{
    TakeTyped();
    return true;
}

// Apply() sees only what is in the model, so waiting typed text has to be taken before this call.
// TxRec_ must not be null.
bool TTrVz2RegliSensForm::WriteRecord() { return model_->Apply(*TxRec_); }

// Reads TxRec_ as it stands, so it shows the new contents only after WriteRecord() has filled it.
void TTrVz2RegliSensForm::RecordWritten()
{
    // The link debugging setting shows the first generation's written record.
    if (!model_->SecondGeneration())
        ShowWrittenLinkRecord(windowTitle(), *TxRec_);
}
