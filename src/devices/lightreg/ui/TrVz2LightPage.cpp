#include "devices/lightreg/ui/TrVz2LightPage.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/ui/LightCalibGroup.h"
#include "devices/lightreg/ui/TrVz2CorrTableGroup.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

using namespace TrVz2Light;

namespace {
template <class W>
W *Named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

void SetChecked(QCheckBox *box, bool on)
{
    if (box->isChecked() != on)
        box->setChecked(on);
}

QLabel *Panel(QWidget *parent, const char *name)
{
    auto *l = Named(new QLabel(parent), QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(70);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

constexpr int kCalibWidth = 360;
} // namespace

TTrVz2LightPage::TTrVz2LightPage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), m_(model), cfg_(model), doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    setObjectName(QStringLiteral("LightPage"));
    InputQuery = [this](const QString &caption, const QString &prompt, QString &text) {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = typed;
        return ok;
    };
    Build();
    Connect();
    HostCorrTable(*this, m_);
}

TTrVz2LightPage::~TTrVz2LightPage() = default;

QString TTrVz2LightPage::L(const QString &path) const { return LngText(doc_, path); }

QString TTrVz2LightPage::Caption() const { return L("Light/Config/Title"); }

void TTrVz2LightPage::Build()
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    top->addLayout(left, 3);
    top->addLayout(right, 2);

    sensGroup_ = Named(new QGroupBox(this), QStringLiteral("LightSensGroup"));
    auto *sl = new QVBoxLayout(sensGroup_);
    auto *source = new QHBoxLayout;
    sensLabel_ = Named(new QLabel(sensGroup_), QStringLiteral("LightSensLabel"));
    sensCombo_ = Named(new QComboBox(sensGroup_), QStringLiteral("LightSensCombo"));
    source->addWidget(sensLabel_);
    source->addWidget(sensCombo_, 1);
    sl->addLayout(source);
    auto *g = new QGridLayout;
    sl->addLayout(g);
    // The DALI light sensor's window keeps the environment and side-light corrections (LCORR3,
    // then LCORR2) in a group of their own.
    QGridLayout *g2 = nullptr;
    if (m_.DaliSensor) {
        sensGroup2_ = Named(new QGroupBox(this), QStringLiteral("LightSensGroup2"));
        g2 = new QGridLayout(sensGroup2_);
        g2->setColumnStretch(2, 1);
    }
    const char *suffix[] = {"", "1", "2", "3"};
    for (size_t i = 0; i < rows_.size(); ++i) {
        TMulRowWidgets &r = rows_[i];
        const bool second = g2 && i >= 2;
        QWidget *owner = second ? static_cast<QWidget *>(sensGroup2_) : sensGroup_;
        const QString base = QStringLiteral("LightSensMul") + QLatin1String(suffix[i]);
        r.label = Named(new QLabel(owner), base + QStringLiteral("Label"));
        r.label->setWordWrap(true);
        r.edit = Named(new QLineEdit(owner), base + QStringLiteral("Edit"));
        r.edit->setReadOnly(true);
        r.edit->setMaximumWidth(80);
        // Room for the widest value ("32.000 x") wherever the row stands.
        r.edit->setMinimumWidth(std::min(80, r.edit->fontMetrics().horizontalAdvance(QStringLiteral("32.000 x")) + 12));
        r.track = Named(new QSlider(Qt::Horizontal, owner), base + QStringLiteral("Track"));
        r.track->setRange(0, i == 2 ? Mul2TrackMax : MulTrackMax);
        r.def = Named(new QPushButton(QStringLiteral("Def."), owner), base + QStringLiteral("Btn"));
        r.def->setAutoDefault(false);
        r.def->setProperty("tag", int(i == 2 ? Mul2Default : MulDefault));
        QGridLayout *into = second ? g2 : g;
        const int row = second ? 2 * (3 - int(i)) : 1 + 2 * int(i);
        if (second) {
            // One row each in the window's narrow middle panel, which sets the window's height.
            into->addWidget(r.label, row, 0);
            into->addWidget(r.edit, row, 1);
            into->addWidget(r.track, row, 2);
            into->addWidget(r.def, row, 3);
            r.track->setMinimumWidth(60);
            continue;
        }
        into->addWidget(r.label, row, 0, 1, 4);
        into->addWidget(r.edit, row + 1, 0);
        into->addWidget(r.track, row + 1, 1, 1, 2);
        into->addWidget(r.def, row + 1, 3);
        r.track->setMinimumWidth(160);
    }
    generatorPanel_ = Named(new QWidget(sensGroup_), QStringLiteral("LightSensTabCorrPanel"));
    auto *gp = new QHBoxLayout(generatorPanel_);
    gp->setContentsMargins(0, 0, 0, 0);
    generatorBtn_ = Named(new QPushButton(generatorPanel_), QStringLiteral("LightSensTabCorrBtn"));
    generatorBtn_->setAutoDefault(false);
    gp->addWidget(generatorBtn_);
    gp->addStretch(1);
    g->addWidget(generatorPanel_, 9, 0, 1, 4);
    g->setColumnStretch(1, 1);
    left->addWidget(sensGroup_);
    if (sensGroup2_)
        left->addWidget(sensGroup2_);
    if (!m_.DaliSensor)
        BuildTool(left);
    BuildRest(left, right);
}

void TTrVz2LightPage::BuildTool(QVBoxLayout *left)
{
    // The environment correction from a reference measured where the light matters.
    toolGroup_ = Named(new QGroupBox(this), QStringLiteral("LightSensCalcGroup"));
    auto *tg = new QGridLayout(toolGroup_);
    refLabel_ = Named(new QLabel(toolGroup_), QStringLiteral("LightSensCalcRefLabel"));
    refTrack_ = Named(new QSlider(Qt::Horizontal, toolGroup_), QStringLiteral("LightSensCalcRefTrack"));
    refTrack_->setRange(100, 1100);
    refPanel_ = Panel(toolGroup_, "LightSensCalcRefPanel");
    refBtn_ = Named(new QPushButton(QStringLiteral("<<"), toolGroup_), QStringLiteral("LightSensCalcRefBtn"));
    devLabel_ = Named(new QLabel(toolGroup_), QStringLiteral("LightSensCalcSensLabel"));
    devPanel_ = Panel(toolGroup_, "LightSensCalcDevPanel");
    lightPanel_ = Panel(toolGroup_, "LightSensCalcLightPanel");
    readBtn_ = Named(new QPushButton(toolGroup_), QStringLiteral("LightSensCalcReadBtn"));
    resLabel_ = Named(new QLabel(toolGroup_), QStringLiteral("LightSensCalcResLabel"));
    resPanel_ = Panel(toolGroup_, "LightSensCalcResPanel");
    applyBtn_ = Named(new QPushButton(QStringLiteral(">>"), toolGroup_), QStringLiteral("LightSensCalcResLSBtn"));
    ratioBtn_ = Named(new QPushButton(QStringLiteral("?"), toolGroup_), QStringLiteral("LightSensCalcRatioBtn"));
    ratioBtn_->setEnabled(false);
    for (QPushButton *b : {refBtn_, readBtn_, applyBtn_, ratioBtn_}) {
        b->setAutoDefault(false);
        b->setMaximumWidth(60);
    }
    tg->addWidget(refLabel_, 0, 0, 1, 4);
    tg->addWidget(refTrack_, 1, 0, 1, 2);
    tg->addWidget(refPanel_, 1, 2);
    tg->addWidget(refBtn_, 1, 3);
    tg->addWidget(devLabel_, 2, 0);
    tg->addWidget(devPanel_, 2, 1);
    tg->addWidget(lightPanel_, 2, 2);
    tg->addWidget(readBtn_, 2, 3);
    tg->addWidget(resLabel_, 3, 0);
    tg->addWidget(resPanel_, 3, 1);
    tg->addWidget(ratioBtn_, 3, 2, Qt::AlignRight);
    tg->addWidget(applyBtn_, 3, 3);
    descMemo_ = Named(new QPlainTextEdit(toolGroup_), QStringLiteral("LightSensCalcDescMemo"));
    descMemo_->setReadOnly(true);
    descMemo_->setMaximumHeight(70);
    tg->addWidget(descMemo_, 4, 0, 1, 4);
    tg->setColumnStretch(1, 1);
    toolGroup_->hide();
    left->addWidget(toolGroup_);
}

void TTrVz2LightPage::BuildRest(QVBoxLayout *left, QVBoxLayout *right)
{
    txGroup_ = Named(new QGroupBox(this), QStringLiteral("LightTxGroup"));
    auto *tx = new QGridLayout(txGroup_);
    txBox_ = Named(new QCheckBox(txGroup_), QStringLiteral("LightTxBox"));
    txRepeatBox_ = Named(new QCheckBox(txGroup_), QStringLiteral("LightTxRepeatBox"));
    txAckBox_ = Named(new QCheckBox(txGroup_), QStringLiteral("LightTxAckBox"));
    tx->addWidget(txBox_, 0, 0);
    tx->addWidget(txRepeatBox_, 0, 1);
    tx->addWidget(txAckBox_, 0, 2);
    periodLabel_ = Named(new QLabel(txGroup_), QStringLiteral("LightTxPeriodLabel"));
    periodCombo_ = Named(new QComboBox(txGroup_), QStringLiteral("LightTxPeriodCombo"));
    tx->addWidget(periodLabel_, 1, 0);
    tx->addWidget(periodCombo_, 1, 1, 1, 2);
    left->addWidget(txGroup_);

    debugPanel_ = Named(new QWidget(this), QStringLiteral("DebugLightPanel"));
    auto *dl = new QVBoxLayout(debugPanel_);
    dl->setContentsMargins(0, 0, 0, 0);
    alsCombo_ = Named(new QComboBox(debugPanel_), QStringLiteral("LightSensALSCombo"));
    alsCombo_->addItems({QStringLiteral("Use default sensor"), QStringLiteral("Use light sensor 0 (OPT3001-GND)"),
                         QStringLiteral("Use light sensor 1 (OPT3001-VDD)"),
                         QStringLiteral("Use light sensor 2 (OPT3001-SDA)")});
    debugLabel_ = Named(new QLabel(debugPanel_), QStringLiteral("DebugLightCfgLabel"));
    debugLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    debugLabel_->setWordWrap(true);
    dl->addWidget(alsCombo_);
    dl->addWidget(debugLabel_);
    left->addWidget(debugPanel_);
    left->addStretch(1);

    // The light-correction table's group; its contents come from the table's own code.
    tabGroup_ = Named(new QGroupBox(this), QStringLiteral("LightSensTabGroup"));
    auto *tl = new QVBoxLayout(tabGroup_);
    auto *calibRow = new QHBoxLayout;
    calibBtn_ = Named(new QPushButton(QStringLiteral("Calib"), tabGroup_), QStringLiteral("LightSernsCalibShowBtn"));
    calibBtn_->setAutoDefault(false);
    hexPanel_ = Named(new QWidget(tabGroup_), QStringLiteral("LightSensTabHexPanel"));
    calibRow->addWidget(calibBtn_);
    calibRow->addWidget(hexPanel_, 1);
    tl->addLayout(calibRow);
    tabGroup_->hide();
    right->addWidget(tabGroup_);
    // The calibration assistant's controls; shown by "Calib".
    calibGroup_ = Named(new QGroupBox(L("Light/Calib/Title"), this), QStringLiteral("LightSensCalibGroup"));
    new QVBoxLayout(calibGroup_);
    calibGroup_->hide();
    right->addWidget(calibGroup_);
    right->addStretch(1);
}

void TTrVz2LightPage::Connect()
{
    connect(sensCombo_, &QComboBox::activated, this, [this] {
        const int value = sensCombo_->currentIndex() < 0 ? -1 : ComboGetObject(sensCombo_);
        Edit([&] { cfg_.SetSource(value); });
    });
    for (size_t i = 0; i < rows_.size(); ++i) {
        connect(rows_[i].track, &QSlider::valueChanged, this, [this, i](int pos) {
            if (updating_ || !rows_[i].track->isEnabled())
                return;
            Edit([&] {
                if (i == 2)
                    cfg_.SetMul2Track(pos);
                else if (i == 3)
                    cfg_.SetMul3Track(pos);
                else
                    cfg_.SetMulTrack(pos);
            });
        });
        connect(rows_[i].def, &QPushButton::clicked, this, [this, i] {
            // A default that is already there is no change (the DALI light sensor's LCORR3).
            if (i == 3 && !cfg_.Mul3DefaultChanges())
                return;
            Edit([&] {
                if (i == 2)
                    cfg_.SetMul2Default();
                else if (i == 3)
                    cfg_.SetMul3Default();
                else
                    cfg_.SetMulDefault();
            });
        });
    }
    auto tx = [this](bool txClicked) {
        Edit([&] { cfg_.SetTx(txBox_->isChecked(), txRepeatBox_->isChecked(), txAckBox_->isChecked(), txClicked); });
    };
    connect(txBox_, &QCheckBox::clicked, this, [tx] { tx(true); });
    connect(txRepeatBox_, &QCheckBox::clicked, this, [tx] { tx(false); });
    connect(txAckBox_, &QCheckBox::clicked, this, [tx] { tx(false); });
    connect(periodCombo_, &QComboBox::activated, this, [this] {
        const int value = ComboGetObject(periodCombo_);
        Edit([&] { cfg_.SetPeriod(value); });
    });
    connect(alsCombo_, &QComboBox::activated, this, [this](int item) { Edit([&] { cfg_.SetAls(item); }); });
    if (toolGroup_) {
        connect(applyBtn_, &QPushButton::clicked, this, [this] { Edit([&] { cfg_.SetMul3FromReference(); }); });
        connect(refTrack_, &QSlider::valueChanged, this, [this](int pos) {
            if (refTrack_->property("tag").toInt() != 0)
                return;
            cfg_.SetReference(LightRefFromTrack(pos));
            cfg_.Recompute();
            ShowLightBalance();
        });
        connect(refBtn_, &QPushButton::clicked, this, [this] { AskReference(); });
        connect(readBtn_, &QPushButton::clicked, this, [this] { emit ReadStateRequested(); });
    }
    connect(calibBtn_, &QPushButton::clicked, this, [this] { ToggleCalib(); });
}

void TTrVz2LightPage::Prepare() { LightPageInit(); }

void TTrVz2LightPage::LightPageInit()
{
    updating_ = true;
    const TTrVz2LightInit in = cfg_.Init(doc_);
    sensGroup_->setTitle(L("Light/Config/LightConfig"));
    sensLabel_->setText(in.SourceLabelPath == QLatin1String("-") ? QStringLiteral("-") : L(in.SourceLabelPath));
    sensCombo_->clear();
    for (const auto &[text, value] : in.SourceItems)
        sensCombo_->addItem(text, value);
    sensLabel_->setVisible(in.SourceShown);
    sensCombo_->setVisible(in.SourceShown);
    sensGroup_->setVisible(in.GroupVisible);

    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].label->setText(in.MulLabels[i]);
        rows_[i].label->setToolTip(in.MulHintPaths[i].isEmpty() ? QString()
                                                                : LngTextDef(doc_, in.MulHintPaths[i], QString()));
    }

    if (sensGroup2_)
        sensGroup2_->setTitle(L("Light/Config/LightConfig"));
    if (toolGroup_)
        ToolInit();

    generatorBtn_->setText(L("Light/Config/LightCorr/Generater"));
    generatorBtn_->setVisible(in.GeneratorVisible);
    tabGroup_->setTitle(L("Light/Config/LightCorr/TabTitle"));

    txGroup_->setTitle(L("Light/Config/TxSetup"));
    txBox_->setText(L("Base/Config/Tx"));
    txRepeatBox_->setText(L("Base/Config/Repeat"));
    txAckBox_->setText(L("Base/Config/Ack"));
    periodLabel_->setText(in.PeriodLabelPath.isEmpty() ? QString() : L(in.PeriodLabelPath));
    periodCombo_->clear();
    for (const auto &[text, value] : in.PeriodItems)
        periodCombo_->addItem(text, value);
    txGroup_->setVisible(in.TxGroupVisible);
    debugPanel_->setVisible(IsDbgFcnEnabled());
    updating_ = false;
}

void TTrVz2LightPage::ToolInit()
{
    const QString m3 = rows_[3].label->text();
    toolGroup_->setTitle(L("Light/Config/LightCorr/M3Tool") + QLatin1Char(' ') + m3);
    refLabel_->setText(L("Light/Config/LightCorr/M3ToolRef"));
    refBtn_->setToolTip(LngTextDef(doc_, QStringLiteral("Light/Config/LightCorr/M3ToolRefInput"), QString()));
    devLabel_->setText(L("Light/Config/LightCorr/M3ToolSens"));
    readBtn_->setText(L("Light/Config/LightCorr/M3ToolRead"));
    readBtn_->setToolTip(LngTextDef(doc_, QStringLiteral("Base/State/ReadBtnHint"), QString()));
    resLabel_->setText(L("Light/Config/LightCorr/M3ToolCorr"));
    QStringList desc;
    for (int i = 0; i <= 4; ++i) {
        QString line = LngTextDef(doc_, QStringLiteral("Light/Config/LightCorr/M3ToolDesc%1Hint").arg(i), QString());
        line.replace(QStringLiteral("%1"), QStringLiteral("\"<<\""))
            .replace(QStringLiteral("%3"), QStringLiteral("\">>\""));
        if (!line.isEmpty())
            desc << line;
    }
    descMemo_->setPlainText(desc.join(QLatin1Char('\n')));
    refTrack_->setProperty("tag", 1);
    refTrack_->setValue(600);
    refTrack_->setProperty("tag", 0);
}

void TTrVz2LightPage::LightPageUpdate()
{
    if (updating_)
        return;
    updating_ = true;
    view_ = cfg_.Update();
    const TTrVz2LightView &v = view_;
    debugLabel_->setText(v.DebugCfg);

    SetChecked(txBox_, v.Tx);
    txBox_->setEnabled(v.TxEnabled);
    SetChecked(txRepeatBox_, v.TxRepeat);
    SetChecked(txAckBox_, v.TxAck);
    txRepeatBox_->setEnabled(v.TxFlagsEnabled);
    txAckBox_->setEnabled(v.TxFlagsEnabled);
    periodLabel_->setVisible(v.PeriodVisible);
    periodCombo_->setVisible(v.PeriodVisible);
    if (!periodCombo_->view()->isVisible()) {
        if (periodCombo_->findData(v.Period) < 0)
            periodCombo_->addItem(L("Light/Config/LightTxSpeedFast"), v.Period);
        ComboSelectObject(periodCombo_, v.Period);
    }

    const std::array<const TLightMulRow *, 4> rows = {&v.Mul, &v.Mul1, &v.Mul2, &v.Mul3};
    for (size_t i = 0; i < rows_.size(); ++i) {
        const TLightMulRow &r = *rows[i];
        TMulRowWidgets &w = rows_[i];
        if (w.edit->text() != r.Text)
            w.edit->setText(r.Text);
        w.track->setValue(r.Position);
        for (QWidget *x : std::initializer_list<QWidget *>{w.edit, w.track, w.def})
            x->setEnabled(r.Enabled);
        for (QWidget *x : std::initializer_list<QWidget *>{w.edit, w.track, w.def})
            x->setVisible(r.Visible);
        w.label->setVisible(r.LabelVisible);
    }
    if (sensGroup2_) {
        // The second group only while one of its rows shows.
        bool any = false;
        for (size_t i = 2; i < rows_.size(); ++i)
            any = any || rows[i]->Visible || rows[i]->LabelVisible;
        sensGroup2_->setVisible(any);
    }
    rows_[2].label->setStyleSheet(v.Mul2.Red ? QStringLiteral("color: red;") : QString());
    generatorPanel_->setVisible(v.Mul1.Visible || generatorBtn_->isVisibleTo(generatorPanel_));

    if (v.Source >= 0) {
        if (!sensCombo_->view()->isVisible()) {
            if (sensCombo_->findData(v.Source) < 0)
                sensCombo_->addItem(QStringLiteral("?(%1)").arg(v.Source), v.Source);
            ComboSelectObject(sensCombo_, v.Source);
        }
        sensCombo_->setEnabled(v.SourceEnabled);
    }

    tabGroup_->setVisible(v.TableShown);
    if (toolGroup_)
        toolGroup_->setVisible(v.ToolVisible);
    calibBtn_->setVisible(v.CalibBtnVisible);
    hexPanel_->setVisible(v.HexPanelVisible && calibGroup_->isHidden());
    if (!v.TableShown)
        calibGroup_->hide();
    if (m_.UsesRegli2Config(false) && m_.HasFeature(FeatCorrTable) && CorrTabUpdate)
        CorrTabUpdate();

    alsCombo_->setCurrentIndex(v.AlsItem);
    alsCombo_->setVisible(v.AlsVisible);
    if (IsDbgFcnEnabled())
        for (const TTrVz2LightView::TDebugRow &r : v.DebugRows)
            emit DebugLightGridSet(r.Row, r.Name, r.Row == 1 ? alsCombo_->itemText(v.AlsItem) : r.Value);
    updating_ = false;
    ShowLightBalance();
}

void TTrVz2LightPage::LightMeasured(float ls0, float ls1, float ls2, float actual)
{
    if (m_.DaliSensor)
        return; // no light balance, and the side-light row does not follow the sensors
    cfg_.StoreLightState(ls0, ls1, ls2, actual);
    if (IsDbgFcnEnabled()) {
        const TLIGHTCORRREC &r = cfg_.LightCorr;
        emit DebugLightGridSet(14, QStringLiteral("KKP: LSm * CORR3"), r.GetString(7, true));
        emit DebugLightGridSet(15, QStringLiteral("KKPOVS: Tab(RegOut)*CORR"), r.GetString(8, true));
        emit DebugLightGridSet(16, QStringLiteral("KKPOVS/ActLigth [%]"), r.GetString(14, true));
        emit DebugLightGridSet(17, QStringLiteral("KKBP: -1* |LS1-LS2|*CORR2"), r.GetString(9, true));
        emit DebugLightGridSet(18, QStringLiteral("KKBP/ActLigth [%]"), r.GetString(15, true));
    }
    // The side-light row depends on which sensors deliver.
    if (cfg_.StateFlags() != view_.StateFlags)
        LightPageUpdate();
    ShowLightBalance();
}

void TTrVz2LightPage::ShowLightBalance()
{
    if (!toolGroup_ || toolGroup_->isHidden())
        return;
    const TLightToolView t = cfg_.ToolView();
    refPanel_->setText(t.Reference);
    applyBtn_->setVisible(t.ApplyVisible);
    resLabel_->setVisible(t.ApplyVisible);
    resPanel_->setVisible(t.ApplyVisible);
    ratioBtn_->setVisible(t.ApplyVisible);
    devPanel_->setText(t.Device);
    lightPanel_->setText(t.Light);
    resPanel_->setText(t.Result);
    ratioBtn_->setText(t.Ratio);
}

void TTrVz2LightPage::Edit(const std::function<void()> &change)
{
    if (updating_)
        return;
    change();
    LightPageUpdate();
    emit ShadowsChanged();
}

void TTrVz2LightPage::AskReference()
{
    QString text = cfg_.LightCorr.GetString(11, false);
    if (!InputQuery || !InputQuery(refBtn_->toolTip(), QString(), text))
        return;
    double lux = 0;
    // Text that is not a number keeps the reference as it was.
    if (TextToFloat(text, lux))
        cfg_.SetReference(float(lux));
    cfg_.Recompute();
    ShowLightBalance();
    if (applyBtn_->isVisible())
        applyBtn_->setFocus();
}

void TTrVz2LightPage::ToggleCalib()
{
    if (calibGroup_->isVisible()) {
        calibGroup_->hide();
    } else {
        calibGroup_->setFixedWidth(kCalibWidth);
        calibGroup_->show();
        if (!calib_) { // made at the first showing, for the element the window edits
            calibGroup_->layout()->addWidget(calib_ = new TLightCalibGroup(m_.Prvek(), calibGroup_));
            calib_->show(); // a child added to a shown group stays hidden until told
        }
        calib_->Init();
        emit CalibShown();
    }
    hexPanel_->setVisible(view_.HexPanelVisible && calibGroup_->isHidden());
}
