#include "devices/lightreg/ui/TrVz2PirPage.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/TrVz2Profiles.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kTypedMs = 1500; // a typed value is taken after this pause

template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

void SetChecked(QCheckBox *box, bool on)
{
    if (box->isChecked() != on)
        box->setChecked(on);
}

// A trimmer crossed out: the time and threshold are not set on the device.
QPixmap TrimDisabledPicture()
{
    constexpr int kSize = 32;
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(225, 225, 225));
    p.drawEllipse(5, 5, 22, 22);
    p.drawLine(11, 21, 21, 11); // the screwdriver slot
    p.setPen(QPen(QColor(200, 40, 40), 3));
    p.drawLine(4, 4, 28, 28);
    return pm;
}

// Selects the item of the value, or none (-1) when the value is -1 or has no item.
void SelectValue(QComboBox *combo, int32_t value)
{
    if (combo->view() && combo->view()->isVisible())
        return; // not while the user has the list open
    if (value < 0)
        combo->setCurrentIndex(-1);
    else
        ComboSelectObject(combo, value);
}
} // namespace

TTrVz2PirPage::TTrVz2PirPage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), m_(model), cfg_(model), doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    setObjectName(QStringLiteral("PirPage"));
    ShowMessage = [this](const QString &text) { QMessageBox::warning(this, window()->windowTitle(), text); };
    if (!m_.DaliSensor) { // nothing is typed in the DALI light sensor's window
        changeTimer_ = new QTimer(this);
        changeTimer_->setObjectName(QStringLiteral("PirChangeTimer"));
        changeTimer_->setSingleShot(true);
        changeTimer_->setInterval(kTypedMs);
    }
    Build();
    Connect();
}

TTrVz2PirPage::~TTrVz2PirPage() = default;

QString TTrVz2PirPage::L(const QString &path) const { return LngText(doc_, path); }

QString TTrVz2PirPage::Caption() const { return L("Config/PresensSensor"); }

void TTrVz2PirPage::Build()
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);

    setupGroup_ = Named(new QGroupBox(this), "PirSetupGroup");
    auto *g = new QGridLayout(setupGroup_);
    trimBox_ = Named(new QCheckBox(setupGroup_), "TrimBox");
    g->addWidget(trimBox_, 0, 0, 1, 3);
    timeLabel_ = Named(new QLabel(setupGroup_), "TimeSetupLabel");
    timeCombo_ = Named(new QComboBox(setupGroup_), "PirTimeCombo");
    g->addWidget(timeLabel_, 1, 0);
    g->addWidget(timeCombo_, 1, 1, 1, 2);
    lightLabel_ = Named(new QLabel(setupGroup_), "LightSetupLabel");
    lightCombo_ = Named(new QComboBox(setupGroup_), "PirLightCombo");
    g->addWidget(lightLabel_, 2, 0);
    g->addWidget(lightCombo_, 2, 1, 1, 2);
    if (m_.DaliSensor) {
        // The time and threshold set on the device's own controls, framed beside the lists; the
        // picture of a disabled trimmer while the lists decide.
        auto trim = [&](const char *shape, const char *label, QLabel *&text, int row) {
            auto *frame = Named(new QFrame(setupGroup_), shape);
            frame->setFrameShape(QFrame::Box);
            auto *fl = new QHBoxLayout(frame);
            fl->setContentsMargins(4, 1, 4, 1);
            text = Named(new QLabel(frame), label);
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.0")));
            fl->addWidget(text);
            g->addWidget(frame, row, 3);
            return frame;
        };
        timeTrimShape_ = trim("PirTimeTrimShape", "PirTimeTrimLabel", timeTrimLabel_, 1);
        lightTrimShape_ = trim("PirLightTrimShape", "PirLightTrimLabel", lightTrimLabel_, 2);
        trimDisabledImage_ = Named(new QLabel(setupGroup_), "PirTrimDisabledImage");
        trimDisabledImage_->setPixmap(TrimDisabledPicture());
        trimDisabledImage_->setAlignment(Qt::AlignCenter);
        g->addWidget(trimDisabledImage_, 1, 3, 2, 1);
    } else {
        // The typed forms of time and threshold; the lists are what the user works with.
        timeEdit_ = Named(new QLineEdit(setupGroup_), "TimeEdit");
        lightEdit_ = Named(new QLineEdit(setupGroup_), "LightEdit");
        timeEdit_->hide();
        lightEdit_->hide();
    }
    modeLabel_ = Named(new QLabel(setupGroup_), "PirModeLabel");
    modeCombo_ = Named(new QComboBox(setupGroup_), "PirModeCombo");
    g->addWidget(modeLabel_, 3, 0);
    g->addWidget(modeCombo_, 3, 1, 1, 2);
    ponBox_ = Named(new QCheckBox(setupGroup_), "PirPONBox");
    g->addWidget(ponBox_, 4, 0, 1, 3);
    tcModeBox_ = Named(new QCheckBox(setupGroup_), "PirTCModeBox");
    g->addWidget(tcModeBox_, 5, 0, 1, 3);
    sensLabel_ = Named(new QLabel(setupGroup_), "PirSensLabel");
    sensTrack_ = Named(new QSlider(Qt::Horizontal, setupGroup_), "PirSensTrack");
    sensTrack_->setTickPosition(QSlider::TicksBelow);
    sensTrack_->setTickInterval(10);
    sensValueLabel_ = Named(new QLabel(setupGroup_), "PirSensValueLabel");
    sensValueLabel_->setMinimumWidth(28);
    sensValueLabel_->installEventFilter(this);
    g->addWidget(sensLabel_, 6, 0);
    g->addWidget(sensTrack_, 6, 1);
    g->addWidget(sensValueLabel_, 6, 2);
    presetRow_ = new QWidget(setupGroup_);
    // In the DALI light sensor's narrow middle panel the presets take two rows.
    QGridLayout *twoRows = m_.DaliSensor ? new QGridLayout(presetRow_) : nullptr;
    QLayout *pr = twoRows ? static_cast<QLayout *>(twoRows) : new QHBoxLayout(presetRow_);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->setSpacing(2);
    const char *presetNames[] = {"PirSensPreset1Btn", "PirSensPreset2Btn", "PirSensPreset3Btn", "PirSensPreset4Btn"};
    for (size_t i = 0; i < presets_.size(); ++i) {
        presets_[i] = Named(new QPushButton(presetRow_), presetNames[i]);
        presets_[i]->setAutoDefault(false);
        if (twoRows)
            twoRows->addWidget(presets_[i], int(i) / 2, int(i) % 2);
        else
            pr->addWidget(presets_[i]);
    }
    g->addWidget(presetRow_, 7, 0, 1, 3);
    insensLabel_ = Named(new QLabel(setupGroup_), "InsensLabel");
    sensEdit_ = Named(new QSpinBox(setupGroup_), "SensEdit");
    sensEdit_->setRange(0, 255);
    g->addWidget(insensLabel_, 8, 0);
    g->addWidget(sensEdit_, 8, 1);
    insensLabel_->hide();
    sensEdit_->hide();
    g->setColumnStretch(1, 1);
    left->addWidget(setupGroup_);

    // Base-memory byte 39: the off time of the motion LED and hiding it at start.
    bm39Panel_ = Named(new QWidget(this), "DebugPirBM39Panel");
    auto *bl = new QGridLayout(bm39Panel_);
    bl->setContentsMargins(0, 0, 0, 0);
    auto *bmLabel =
        Named(new QLabel(LngText(QStringLiteral("WindowTexts/PirOffTime")), bm39Panel_), "DebugPirOffTimeLabel");
    bm39OffTimeCombo_ = Named(new QComboBox(bm39Panel_), "DebugPirOffTimeCombo");
    const QStringList offTimes = cfg_.BM39OffTimeItems();
    for (int i = 0; i < offTimes.size(); ++i)
        bm39OffTimeCombo_->addItem(offTimes[i], i);
    ledHideBox_ = Named(new QCheckBox(LngText(QStringLiteral("WindowTexts/PirInitLedHide")), bm39Panel_),
                        "DebugPirInitLEDHideBox");
    bl->addWidget(bmLabel, 0, 0);
    bl->addWidget(bm39OffTimeCombo_, 0, 1);
    bl->addWidget(ledHideBox_, 1, 0, 1, 2);
    bl->setColumnStretch(2, 1);
    left->addWidget(bm39Panel_);

    // Transmission of the motion state: a group of its own, or in the DALI light sensor's window
    // a panel at the end of the settings group.
    QWidget *txHolder = nullptr;
    if (m_.DaliSensor) {
        txHolder = txPanel_ = Named(new QWidget(setupGroup_), "PirSetupTxPanel");
        txLabel_ = Named(new QLabel(txPanel_), "PirTxLabel");
    } else {
        txHolder = txGroup_ = Named(new QGroupBox(this), "PirTxGroup");
    }
    auto *tl = new QHBoxLayout(txHolder);
    if (txLabel_) {
        tl->setContentsMargins(0, 0, 0, 0);
        tl->addWidget(txLabel_);
    }
    txBox_ = Named(new QCheckBox(txHolder), "PirTxBox");
    txRepeatBox_ = Named(new QCheckBox(txHolder), "PirTxRepeatBox");
    txAckBox_ = Named(new QCheckBox(txHolder), "PirTxACKBox");
    tl->addWidget(txBox_);
    tl->addWidget(txRepeatBox_);
    tl->addWidget(txAckBox_);
    tl->addStretch(1);
    if (txPanel_)
        g->addWidget(txPanel_, 9, 0, 1, 4);
    else
        left->addWidget(txGroup_);

    // Developers: the enable bits of the three motion sensors and the raw shadows.
    debugPanel_ = Named(new QWidget(this), "DebugPirPanel");
    auto *dl = new QVBoxLayout(debugPanel_);
    dl->setContentsMargins(0, 0, 0, 0);
    auto *enRow = new QHBoxLayout;
    const char *enNames[] = {"PirEnabled0Box", "PirEnabled1Box", "PirEnabled2Box"};
    for (size_t i = 0; i < enBoxes_.size(); ++i) {
        enBoxes_[i] = Named(new QCheckBox(QStringLiteral("PIR_EN%1").arg(i), debugPanel_), enNames[i]);
        enRow->addWidget(enBoxes_[i]);
    }
    enRow->addStretch(1);
    dl->addLayout(enRow);
    debugLabel_ = Named(new QLabel(debugPanel_), "DebugPirCfgLabel");
    regDebugLabel_ = Named(new QLabel(debugPanel_), "DebugRegCfgLabel");
    for (QLabel *l : {debugLabel_, regDebugLabel_}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        dl->addWidget(l);
    }
    left->addWidget(debugPanel_);
    // The DALI light sensor's window shows the settings group in its middle panel, so what
    // remains of the page goes into one column under the developers' controls.
    QVBoxLayout *regColumn = m_.DaliSensor ? left : right;
    if (!m_.DaliSensor)
        left->addStretch(1);

    regGroup_ = Named(new QGroupBox(this), "RegControlGroup");
    auto *rl = new QVBoxLayout(regGroup_);
    tModeBox_ = Named(new QCheckBox(regGroup_), "PirTModeBox");
    rl->addWidget(tModeBox_);
    tabs_ = Named(new QTabBar(regGroup_), "RegControlTabSet");
    tabs_->setExpanding(false);
    tabs_->setDrawBase(true);
    rl->addWidget(tabs_);
    const char *names[2][10] = {
        {"ActOnGroup", "PIROnLabel", "PIROnCombo", "PIROnTimeLabel", "DimmTimeOnLabel", "DimmTimeOnCombo",
         "HighTimeOnLabel", "HighTimeOnCombo", "LowTimeOnLabel", "LowTimeOnCombo"},
        {"ActOffGroup", "PIROffLabel", "PIROffCombo", "PIROffTimeLabel", "DimmTimeOffLabel", "DimmTimeOffCombo",
         "HighTimeOffLabel", "HighTimeOffCombo", "LowTimeOffLabel", "LowTimeOffCombo"}};
    for (size_t k = 0; k < 2; ++k) {
        auto *box = Named(new QGroupBox(regGroup_), names[k][0]);
        (k == 0 ? actOnGroup_ : actOffGroup_) = box;
        auto *ag = new QGridLayout(box);
        TActLists &a = act_[k];
        a.modeLabel = Named(new QLabel(box), names[k][1]);
        a.mode = Named(new QComboBox(box), names[k][2]);
        a.timesLabel = Named(new QLabel(box), names[k][3]);
        a.dimmLabel = Named(new QLabel(box), names[k][4]);
        a.dimm = Named(new QComboBox(box), names[k][5]);
        a.highLabel = Named(new QLabel(box), names[k][6]);
        a.high = Named(new QComboBox(box), names[k][7]);
        a.lowLabel = Named(new QLabel(box), names[k][8]);
        a.low = Named(new QComboBox(box), names[k][9]);
        ag->addWidget(a.modeLabel, 0, 0);
        ag->addWidget(a.mode, 0, 1);
        ag->addWidget(a.timesLabel, 1, 0, 1, 2);
        ag->addWidget(a.dimmLabel, 2, 0);
        ag->addWidget(a.dimm, 2, 1);
        ag->addWidget(a.highLabel, 3, 0);
        ag->addWidget(a.high, 3, 1);
        ag->addWidget(a.lowLabel, 4, 0);
        ag->addWidget(a.low, 4, 1);
        ag->setColumnStretch(1, 1);
        rl->addWidget(box);
    }
    rl->addStretch(1);
    regColumn->addWidget(regGroup_);
    if (m_.DaliSensor) {
        left->addStretch(1);
        top->setStretchFactor(right, 0);
    }
}

void TTrVz2PirPage::Connect()
{
    using B = TTrVz2PirCfg::TBit;
    auto box = [this](QCheckBox *b, B bit) {
        connect(b, &QCheckBox::clicked, this, [this, bit](bool on) { Edit([&] { cfg_.SetBit(bit, on); }); });
    };
    box(txBox_, B::Tx);
    box(txRepeatBox_, B::TxRepeat);
    box(txAckBox_, B::TxAck);
    box(enBoxes_[0], B::En0);
    box(enBoxes_[1], B::En1);
    box(enBoxes_[2], B::En2);
    box(trimBox_, B::Trim);
    box(tcModeBox_, B::SensTrim);
    box(ponBox_, B::PowerOn);
    connect(tModeBox_, &QCheckBox::clicked, this, [this](bool on) { Edit([&] { cfg_.SetTMode(on); }); });
    connect(modeCombo_, &QComboBox::activated, this, [this](int index) { Edit([&] { cfg_.SetModeItem(index); }); });
    connect(timeCombo_, &QComboBox::activated, this, [this] {
        // An added item in parentheses stands for a stored code the list does not offer.
        const int code = ComboGetObject(timeCombo_);
        Edit([&] { cfg_.SetTimeCode(code); });
    });
    connect(lightCombo_, &QComboBox::activated, this, [this] {
        const int code = ComboGetObject(lightCombo_);
        Edit([&] { cfg_.SetLightCode(code); });
    });
    connect(sensTrack_, &QSlider::valueChanged, this, [this](int pos) {
        if (!updating_ && sensTrack_->isEnabled())
            Edit([&] { cfg_.SetSensTrack(pos); });
    });
    for (QPushButton *b : presets_)
        connect(b, &QPushButton::clicked, this, [this, b] {
            const int tag = b->property("tag").toInt();
            Edit([&] { cfg_.SetSensPreset(tag); });
        });
    for (size_t k = 0; k < 2; ++k) {
        const bool off = k == 1;
        const TActLists &a = act_[k];
        connect(a.mode, &QComboBox::activated, this,
                [this, off, c = a.mode] { ReactionChanged(off, TPirReactField::Reaction, c); });
        connect(a.dimm, &QComboBox::activated, this,
                [this, off, c = a.dimm] { ReactionChanged(off, TPirReactField::DimmTime, c); });
        connect(a.high, &QComboBox::activated, this,
                [this, off, c = a.high] { ReactionChanged(off, TPirReactField::HighTime, c); });
        connect(a.low, &QComboBox::activated, this,
                [this, off, c = a.low] { ReactionChanged(off, TPirReactField::LowTime, c); });
    }
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (updating_ || index < 0)
            return;
        selectedTab_ = index;
        PirPageUpdate();
    });
    if (changeTimer_) {
        connect(sensEdit_, &QSpinBox::valueChanged, this, [this] { TypedChanged(); });
        connect(timeEdit_, &QLineEdit::textEdited, this, [this] { TypedChanged(); });
        connect(lightEdit_, &QLineEdit::textEdited, this, [this] { TypedChanged(); });
        connect(changeTimer_, &QTimer::timeout, this, [this] { TakeTyped(); });
        for (QWidget *w : std::initializer_list<QWidget *>{sensEdit_, timeEdit_, lightEdit_})
            w->installEventFilter(this);
    }
    auto bm39 = [this] {
        if (updating_ || m_.BM39 < 0)
            return;
        m_.SetBM39(cfg_.BM39FromControls(bm39OffTimeCombo_->currentIndex(), ledHideBox_->isChecked()));
    };
    connect(bm39OffTimeCombo_, &QComboBox::activated, this, bm39);
    connect(ledHideBox_, &QCheckBox::clicked, this, bm39);
}

void TTrVz2PirPage::FillTimeList()
{
    timeCombo_->clear();
    for (const auto &[text, code] : TTrVz2PirCfg::TimeItems(AppSetup.DbgMode))
        timeCombo_->addItem(text, code);
    timeCombo_->setProperty("tag", 1547);
}

void TTrVz2PirPage::Prepare()
{
    updating_ = true;
    setupGroup_->setTitle(L("Config/Parameters"));
    ponBox_->setText(L("RxPir/Config/PIRPOn"));
    trimBox_->setText(L("RxPir/Config/TrimSetup") + QStringLiteral(" (TIME,LIGHT)"));
    trimBox_->setVisible(cfg_.TrimBoxVisible());
    lightLabel_->setText(L("Config/PIRLight"));
    timeLabel_->setText(L("Config/PIRTimer"));
    tcModeBox_->setText(L("RxPir/Config/TrimSetup") + QStringLiteral(" (SENS)"));
    tcModeBox_->setVisible(cfg_.SensTrimBoxVisible());
    insensLabel_->setText(L("RxPir/Config/PIRInsensitivity"));
    sensLabel_->setText(L("RxPir/Config/PIRSensitivity"));
    ApplyTrackRange();

    const auto presets = cfg_.Presets();
    for (size_t i = 0; i < presets.size(); ++i) {
        presets_[i]->setProperty("tag", presets[i].Tag);
        presets_[i]->setText(QString::number(presets[i].Number) + QStringLiteral(": ") + L(presets[i].Path));
        presets_[i]->setToolTip(LngTextDef(doc_, presets[i].Path + QStringLiteral("Hint"), QString()));
        // The buttons share one row in proportion to their captions (two rows share columns).
        if (auto *row = qobject_cast<QHBoxLayout *>(presetRow_->layout()))
            row->setStretch(int(i), int(presets_[i]->text().size()));
    }

    modeLabel_->setText(L("Config/PIRMode"));
    modeCombo_->clear();
    modeCombo_->addItem(L("Config/PIRModeA"), 0);
    modeCombo_->addItem(L("Config/PIRModeB"), 1);
    bm39Panel_->setVisible(cfg_.BM39PanelVisible());
    if (m_.BM39 >= 0) {
        bm39OffTimeCombo_->setCurrentIndex(m_.BM39 & 0x3F);
        SetChecked(ledHideBox_, (m_.BM39 & 0x80) != 0);
    }

    regGroup_->setTitle(L("Config/RegControl"));
    tModeBox_->setText(L("Config/PIRTM"));
    tModeBox_->setVisible(cfg_.TModeAllowed());
    actOnGroup_->setTitle(L("Config/PIROn"));
    actOffGroup_->setTitle(L("Config/PIROff"));
    for (TActLists &a : act_) {
        a.modeLabel->setText(L("Control/RegliMode"));
        a.mode->clear();
        for (int i = 0; i <= 5; ++i)
            a.mode->addItem(L(QStringLiteral("Control/RegliMode%1").arg(i)), i);
        a.timesLabel->setText(L("Regli/Config/AutoTimes"));
        a.dimmLabel->setText(L("Control/SetDimmTime"));
        a.highLabel->setText(L("Control/SetHighTime"));
        a.lowLabel->setText(L("Control/SetLowTime"));
        for (QComboBox *c : {a.dimm, a.high, a.low}) {
            c->clear();
            for (int i = 0; i <= 2; ++i)
                c->addItem(L(QStringLiteral("Control/SetXXXTime%1").arg(i)), i);
        }
        a.dimmLabel->setVisible(cfg_.DimmTimeVisible());
        a.dimm->setVisible(cfg_.DimmTimeVisible());
    }
    if (txGroup_)
        txGroup_->setTitle(L("Base/Config/TxSetup"));
    else
        txLabel_->setText(L("Base/Config/TxSetup"));
    txBox_->setText(L("Base/Config/Tx"));
    txRepeatBox_->setText(L("Base/Config/Repeat"));
    txAckBox_->setText(L("Base/Config/Ack"));

    FillTimeList();
    lightCombo_->clear();
    for (const auto &[text, code] : TTrVz2PirCfg::LightItems())
        lightCombo_->addItem(text, code);
    debugPanel_->setVisible(IsDbgFcnEnabled());
    updating_ = false;
}

void TTrVz2PirPage::ApplyTrackRange()
{
    const TPirSensRange r = cfg_.SensTrackRange(!insensLabel_->isHidden());
    const bool was = updating_;
    updating_ = true;
    sensTrack_->setRange(r.Min, r.Max);
    sensTrack_->setToolTip(QStringLiteral("%1..%2").arg(r.SelMin).arg(r.SelMax));
    updating_ = was;
}

void TTrVz2PirPage::PirPageUpdate()
{
    updating_ = true;
    view_ = cfg_.View(selectedTab_, !insensLabel_->isHidden());
    const TTrVz2PirView &v = view_;
    debugLabel_->setText(v.DebugCfg);
    regDebugLabel_->setText(cfg_.RegDebugTexts().join(QLatin1Char('\n')));

    if (timeCombo_->property("tag").toInt() != 1547)
        FillTimeList();
    SetChecked(trimBox_, v.Trim);
    if (timeEdit_ && timeEdit_->text() != v.TimeText)
        timeEdit_->setText(v.TimeText);
    if (lightEdit_ && lightEdit_->text() != v.LightText)
        lightEdit_->setText(v.LightText);
    if (timeTrimLabel_) {
        timeTrimLabel_->setText(v.TrimTimeText);
        lightTrimLabel_->setText(v.TrimLightText);
        timeTrimShape_->setVisible(v.Trim);
        lightTrimShape_->setVisible(v.Trim);
        trimDisabledImage_->setVisible(!v.Trim);
    }
    if (v.TimeCode >= 0 && timeCombo_->findData(v.TimeCode) < 0)
        timeCombo_->addItem(TTrVz2PirCfg::ExtraTimeText(v.TimeCode), v.TimeCode);
    SelectValue(timeCombo_, v.TimeCode);
    SelectValue(lightCombo_, v.LightCode);
    for (QWidget *w : std::initializer_list<QWidget *>{timeLabel_, timeCombo_, lightLabel_, lightCombo_})
        w->setEnabled(v.TimeLightEnabled);
    timeLabel_->setText(L(v.TimeLabelPath));

    SetChecked(tcModeBox_, v.SensTrim);
    tcModeBox_->setVisible(v.SensTrimVisible);
    for (QWidget *w : std::initializer_list<QWidget *>{sensEdit_, insensLabel_, sensLabel_, sensTrack_, sensValueLabel_,
                                                       presets_[0], presets_[1], presets_[2], presets_[3]})
        w->setEnabled(v.SensEnabled);
    if (sensEdit_->value() != v.SensValue)
        sensEdit_->setValue(v.SensValue);
    sensTrack_->setValue(v.SensPosition);
    sensValueLabel_->setText(QString::number(v.SensPosition));
    const QString sensStyle = v.SensOutsideSelection ? QStringLiteral("color: red;") : QString();
    if (sensValueLabel_->styleSheet() != sensStyle)
        sensValueLabel_->setStyleSheet(sensStyle);

    if (!modeCombo_->view()->isVisible())
        modeCombo_->setCurrentIndex(v.ModeItem);
    modeCombo_->setEnabled(v.ModeEnabled);
    modeLabel_->setEnabled(v.ModeEnabled);

    SetChecked(ponBox_, v.PowerOn);
    ponBox_->setVisible(v.PowerOnVisible);
    for (size_t i = 0; i < enBoxes_.size(); ++i)
        SetChecked(enBoxes_[i], v.PirEn[i]);

    (txGroup_ ? static_cast<QWidget *>(txGroup_) : txPanel_)->setVisible(v.TxVisible);
    SetChecked(txBox_, v.Tx);
    txBox_->setEnabled(v.TxEnabled);
    SetChecked(txRepeatBox_, v.TxRepeat);
    SetChecked(txAckBox_, v.TxAck);
    txRepeatBox_->setEnabled(v.TxFlagsEnabled);
    txAckBox_->setEnabled(v.TxFlagsEnabled);
    txRepeatBox_->setVisible(v.TxRepeatVisible);

    regGroup_->setVisible(v.RegControlVisible);
    SetChecked(tModeBox_, v.TMode);
    tModeBox_->setToolTip(v.TModeHint);
    tModeBox_->setVisible(v.TModeVisible);
    tModeBox_->setProperty("tag", v.TMode ? v.Mode : -1);

    // Tabs: all regulators (or the only one), then one per active regulator.
    for (int32_t t = 0; t < v.TabCount; ++t) {
        // The regulator tabs read as the window's regulator sheets do.
        const QString text = t == 0 && v.Tab0All ? L("TRVZ/RxPir/Config/RegControlAll")
                                                 : TrVz2Profiles::RegTabCaption(m_, std::max(t, 1) - 1, v.ActiveRegli);
        if (t >= tabs_->count())
            tabs_->addTab(text);
        else if (tabs_->tabText(t) != text)
            tabs_->setTabText(t, text);
    }
    while (tabs_->count() > v.TabCount)
        tabs_->removeTab(tabs_->count() - 1);
    tabs_->updateGeometry();
    selectedTab_ = v.SelectedTab;
    tabs_->setCurrentIndex(selectedTab_);
    tabs_->setProperty("tag", selectedTab_);

    for (size_t k = 0; k < 2; ++k) {
        const TPirReaction &r = k == 0 ? v.On : v.Off;
        const TActLists &a = act_[k];
        SelectValue(a.mode, r.Reaction);
        SelectValue(a.dimm, r.DimmTime);
        SelectValue(a.high, r.HighTime);
        SelectValue(a.low, r.LowTime);
    }
    actOnGroup_->setEnabled(v.ActOnEnabled);
    actOffGroup_->setVisible(v.ActOffVisible);
    actOffGroup_->setEnabled(v.ActOffEnabled);

    if (changeTimer_)
        changeTimer_->stop();
    updating_ = false;
}

void TTrVz2PirPage::StateShown()
{
    if (updating_ || (changeTimer_ && changeTimer_->isActive()))
        return;
    if (cfg_.View(selectedTab_, !insensLabel_->isHidden()) == view_)
        return;
    PirPageUpdate();
}

void TTrVz2PirPage::Edit(const std::function<void()> &change)
{
    if (updating_)
        return;
    const auto before = m_.NastaveniRegLi;
    change();
    PirPageUpdate();
    if (m_.NastaveniRegLi != before)
        emit ShadowsChanged();
}

void TTrVz2PirPage::ReactionChanged(bool off, TPirReactField field, QComboBox *combo)
{
    const int32_t value = ComboGetObject(combo);
    const int32_t tab = selectedTab_;
    Edit([&] { cfg_.SetReaction(tab, off, field, value); });
}

void TTrVz2PirPage::TypedChanged()
{
    if (updating_)
        return;
    m_.ChangeObjPIR = true;
    changeTimer_->start();
}

void TTrVz2PirPage::TakeTyped()
{
    changeTimer_->stop();
    if (!cfg_.ApplyTyped(lightEdit_->text(), timeEdit_->text(), sensEdit_->value()))
        ShowMessage(LngText(doc_, QStringLiteral("RxPir/Config/InvalidValue")));
    PirPageUpdate();
}

void TTrVz2PirPage::ToggleRawSensitivity()
{
    const bool show = insensLabel_->isHidden();
    insensLabel_->setVisible(show);
    sensEdit_->setVisible(show);
    if (m_.DaliSensor)
        return; // the raw value is only shown: the range and the page stay as they are
    ApplyTrackRange();
    PirPageUpdate();
}

bool TTrVz2PirPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sensValueLabel_ && event->type() == QEvent::MouseButtonDblClick) {
        ToggleRawSensitivity();
        return true;
    }
    // Leaving a typed field while its pause runs takes the value at once.
    if (event->type() == QEvent::FocusOut && changeTimer_ && changeTimer_->isActive() &&
        (watched == sensEdit_ || watched == timeEdit_ || watched == lightEdit_))
        TakeTyped();
    return QWidget::eventFilter(watched, event);
}
