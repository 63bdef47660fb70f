/*
 * Shows the light settings held by cfg_ and turns the user's actions into calls on it.
 * LightPageInit fills captions, item lists and first visibility, and must run before
 * LightPageUpdate, which loads the current values and decides what shows. Edits of the shadow pass
 * through Edit: change cfg_, reload the page, emit ShadowsChanged. The flag updating_ marks the
 * page's own loading, so that the value changes it causes are not taken for edits. Measured light
 * enters through LightMeasured and feeds the light balance that the environment tool displays.
 */
#include "devices/lightreg/ui/TrVz2LightPage.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devices/lightreg/ui/LightCalibGroup.h"
#include "devices/lightreg/ui/TrVz2CorrTableGroup.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "ui_TrVz2LightPage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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
void SetChecked(QCheckBox *box, bool on)
{
    if (box->isChecked() != on)
        box->setChecked(on);
}

// Width in pixels of the calibration group; ToggleCalib uses it as the lower bound.
constexpr int kCalibWidth = 360;
} // namespace

TTrVz2LightPage::TTrVz2LightPage(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVz2LightPage>()), m_(model), cfg_(model),
      doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    InputQuery = [this](const QString &caption, const QString &prompt, QString &text) {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = typed;
        return ok;
    };
    // Build comes before Connect for two reasons: Connect needs rows_ and toolGroup_, and the
    // slider ranges set in Build can move a slider's value, which would already run the handlers
    // if they were connected.
    Build();
    Connect();
    HostCorrTable(*this, m_);
}

TTrVz2LightPage::~TTrVz2LightPage() = default;

QString TTrVz2LightPage::L(const QString &path) const { return LngText(doc_, path); }

QString TTrVz2LightPage::Caption() const { return L("Light/Config/Title"); }

QGroupBox *TTrVz2LightPage::CorrTableGroup() const { return ui_->LightSensTabGroup; }

QPushButton *TTrVz2LightPage::GeneratorButton() const { return ui_->LightSensTabCorrBtn; }

QGroupBox *TTrVz2LightPage::CalibGroup() const { return ui_->LightSensCalibGroup; }

void TTrVz2LightPage::Build()
{
    ui_->setupUi(this);
    // The row index has a fixed meaning throughout: Connect chooses the setter by it, and
    // LightPageUpdate pairs it with Mul, Mul1, Mul2 and Mul3. Reordering the rows here means
    // changing both.
    rows_[0] = {ui_->LightSensMulLabel, ui_->LightSensMulEdit, ui_->LightSensMulTrack, ui_->LightSensMulBtn};
    rows_[1] = {ui_->LightSensMul1Label, ui_->LightSensMul1Edit, ui_->LightSensMul1Track, ui_->LightSensMul1Btn};
    rows_[2] = {ui_->LightSensMul2Label, ui_->LightSensMul2Edit, ui_->LightSensMul2Track, ui_->LightSensMul2Btn};
    rows_[3] = {ui_->LightSensMul3Label, ui_->LightSensMul3Edit, ui_->LightSensMul3Track, ui_->LightSensMul3Btn};
    for (size_t i = 0; i < rows_.size(); ++i) {
        // The text width plus 12 pixels, but at most 80: a text of 60 pixels gives 72, one of 75
        // gives 80 instead of 87.
        TMulRowWidgets &r = rows_[i];
        // Room for the widest value ("32.000 x") wherever the row stands.
        r.edit->setMinimumWidth(std::min(80, r.edit->fontMetrics().horizontalAdvance(QStringLiteral("32.000 x")) + 12));
        // Row 2 has a track scale and a default of its own; the other three share one pair.
        r.track->setRange(0, i == 2 ? Mul2TrackMax : MulTrackMax);
        r.def->setProperty("tag", int(i == 2 ? Mul2Default : MulDefault));
    }
    ui_->LightSensCalibGroup->setTitle(L("Light/Calib/Title"));
    // Both groups start hidden: LightPageUpdate shows the table's group when the view asks for it,
    // and ToggleCalib shows the calibration.
    ui_->LightSensCalibGroup->hide();
    ui_->LightSensTabGroup->hide();
    // On this path toolGroup_ stays null, which is the sign the rest of the page tests before it
    // touches the environment tool.
    if (m_.DaliSensor) {
        ArrangeForDali();
        return;
    }
    // The environment correction from a reference measured where the light matters.
    toolGroup_ = ui_->LightSensCalcGroup;
    ui_->LightSensCalcRefTrack->setRange(100, 1100);
    toolGroup_->hide();
}

// The DALI light sensor's window keeps the environment and side-light corrections (LCORR3, then
// LCORR2) in a group of their own, one row each, since it may place that group in its narrow
// middle panel, which sets the window's height. It has no environment tool.
void TTrVz2LightPage::ArrangeForDali()
{
    sensGroup2_ = new QGroupBox(this);
    sensGroup2_->setObjectName(QStringLiteral("LightSensGroup2"));
    auto *g2 = new QGridLayout(sensGroup2_);
    g2->setColumnStretch(2, 1);
    for (size_t i = 2; i < rows_.size(); ++i) {
        const TMulRowWidgets &r = rows_[i];
        // Row 3 goes to grid row 0 and row 2 to grid row 2, which puts LCORR3 above LCORR2.
        const int row = 2 * (3 - int(i));
        int column = 0;
        for (QWidget *w : std::initializer_list<QWidget *>{r.label, r.edit, r.track, r.def}) {
            // Adding the widget to the new layout also makes it a child of sensGroup2_, so
            // LightPageUpdate no longer counts it when it looks for visible controls in the first
            // group.
            ui_->LightSensMulLayout->removeWidget(w);
            g2->addWidget(w, row, column++);
        }
        r.track->setMinimumWidth(60);
    }
    ui_->LightLeftLayout->insertWidget(1, sensGroup2_);
    // Deleting a widget deletes its children as well, so the tool's controls must not be used from
    // here on. Any new code for them belongs behind a toolGroup_ test.
    delete ui_->LightSensCalcGroup;
    ui_->LightSensCalcGroup = nullptr;
}

void TTrVz2LightPage::Connect()
{
    connect(ui_->LightSensCombo, &QComboBox::activated, this, [this] {
        // No selection is passed on as -1 instead of asking the combo for the data of a missing
        // item.
        const int value = ui_->LightSensCombo->currentIndex() < 0 ? -1 : ComboGetObject(ui_->LightSensCombo);
        Edit([&] { cfg_.SetSource(value); });
    });
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Unlike a click, valueChanged is also emitted when the program moves the slider. The
        // updating_ test stops the moves made by LightPageUpdate, and the isEnabled test drops
        // changes to a row that is locked.
        connect(rows_[i].track, &QSlider::valueChanged, this, [this, i](int pos) {
            if (updating_ || !rows_[i].track->isEnabled())
                return;
            // Rows 0 and 1 share one setter, and below one default; rows 2 and 3 each have their
            // own.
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
    // All three boxes are passed at each click, together with whether the transmit box itself was
    // the one clicked, so SetTx can tell that case from a click on the repeat or acknowledge box.
    auto tx = [this](bool txClicked) {
        Edit([&] {
            cfg_.SetTx(ui_->LightTxBox->isChecked(), ui_->LightTxRepeatBox->isChecked(),
                       ui_->LightTxAckBox->isChecked(), txClicked);
        });
    };
    connect(ui_->LightTxBox, &QCheckBox::clicked, this, [tx] { tx(true); });
    connect(ui_->LightTxRepeatBox, &QCheckBox::clicked, this, [tx] { tx(false); });
    connect(ui_->LightTxAckBox, &QCheckBox::clicked, this, [tx] { tx(false); });
    connect(ui_->LightTxPeriodCombo, &QComboBox::activated, this, [this] {
        const int value = ComboGetObject(ui_->LightTxPeriodCombo);
        Edit([&] { cfg_.SetPeriod(value); });
    });
    // The item's index is the value here, as it is for AlsItem in LightPageUpdate, so the order of
    // the combo's items matters.
    connect(ui_->LightSensALSCombo, &QComboBox::activated, this,
            [this](int item) { Edit([&] { cfg_.SetAls(item); }); });
    if (toolGroup_) {
        connect(ui_->LightSensCalcResLSBtn, &QPushButton::clicked, this,
                [this] { Edit([&] { cfg_.SetMul3FromReference(); }); });
        // A nonzero tag means that ToolInit is placing the slider. A user's move changes only the
        // reference and the computed result, so it bypasses Edit: no page reload and no
        // ShadowsChanged.
        connect(ui_->LightSensCalcRefTrack, &QSlider::valueChanged, this, [this](int pos) {
            if (ui_->LightSensCalcRefTrack->property("tag").toInt() != 0)
                return;
            cfg_.SetReference(LightRefFromTrack(pos));
            cfg_.Recompute();
            ShowLightBalance();
        });
        connect(ui_->LightSensCalcRefBtn, &QPushButton::clicked, this, [this] { AskReference(); });
        connect(ui_->LightSensCalcReadBtn, &QPushButton::clicked, this, [this] { emit ReadStateRequested(); });
    }
    connect(ui_->LightSernsCalibShowBtn, &QPushButton::clicked, this, [this] { ToggleCalib(); });
}

void TTrVz2LightPage::Prepare() { LightPageInit(); }

void TTrVz2LightPage::LightPageInit()
{
    // Clearing and filling the lists below changes their current items; the flag keeps that from
    // passing as edits.
    updating_ = true;
    const TTrVz2LightInit in = cfg_.Init(doc_);
    ui_->LightSensGroup->setTitle(L("Light/Config/LightConfig"));
    // A path of "-" is shown as it stands and is not looked up in the language texts.
    ui_->LightSensLabel->setText(in.SourceLabelPath == QLatin1String("-") ? QStringLiteral("-")
                                                                          : L(in.SourceLabelPath));
    // Cleared first so that a repeated call does not double the rows. This also drops rows that
    // LightPageUpdate added for values outside the list.
    ui_->LightSensCombo->clear();
    for (const auto &[text, value] : in.SourceItems)
        ui_->LightSensCombo->addItem(text, value);
    ui_->LightSensLabel->setVisible(in.SourceShown);
    ui_->LightSensCombo->setVisible(in.SourceShown);
    // Kept because LightPageUpdate decides the group's visibility again and needs this rule as one
    // half of its condition.
    groupVisible_ = in.GroupVisible;
    ui_->LightSensGroup->setVisible(in.GroupVisible);

    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].label->setText(in.MulLabels[i]);
        rows_[i].label->setToolTip(in.MulHintPaths[i].isEmpty() ? QString()
                                                                : LngTextDef(doc_, in.MulHintPaths[i], QString()));
    }

    if (sensGroup2_)
        sensGroup2_->setTitle(L("Light/Config/LightConfig"));
    // Must follow the loop that sets the row labels, since the tool's title ends with the label of
    // row 3.
    if (toolGroup_)
        ToolInit();

    ui_->LightSensTabCorrBtn->setText(L("Light/Config/LightCorr/Generater"));
    ui_->LightSensTabCorrBtn->setVisible(in.GeneratorVisible);
    ui_->LightSensTabGroup->setTitle(L("Light/Config/LightCorr/TabTitle"));

    ui_->LightTxGroup->setTitle(L("Light/Config/TxSetup"));
    ui_->LightTxBox->setText(L("Base/Config/Tx"));
    ui_->LightTxRepeatBox->setText(L("Base/Config/Repeat"));
    ui_->LightTxAckBox->setText(L("Base/Config/Ack"));
    ui_->LightTxPeriodLabel->setText(in.PeriodLabelPath.isEmpty() ? QString() : L(in.PeriodLabelPath));
    ui_->LightTxPeriodCombo->clear();
    for (const auto &[text, value] : in.PeriodItems)
        ui_->LightTxPeriodCombo->addItem(text, value);
    ui_->LightTxGroup->setVisible(in.TxGroupVisible);
    ui_->DebugLightPanel->setVisible(IsDbgFcnEnabled());
    updating_ = false;
}

void TTrVz2LightPage::ToolInit()
{
    const QString m3 = rows_[3].label->text();
    toolGroup_->setTitle(L("Light/Config/LightCorr/M3Tool") + QLatin1Char(' ') + m3);
    ui_->LightSensCalcRefLabel->setText(L("Light/Config/LightCorr/M3ToolRef"));
    ui_->LightSensCalcRefBtn->setToolTip(
        LngTextDef(doc_, QStringLiteral("Light/Config/LightCorr/M3ToolRefInput"), QString()));
    ui_->LightSensCalcSensLabel->setText(L("Light/Config/LightCorr/M3ToolSens"));
    ui_->LightSensCalcReadBtn->setText(L("Light/Config/LightCorr/M3ToolRead"));
    ui_->LightSensCalcReadBtn->setToolTip(LngTextDef(doc_, QStringLiteral("Base/State/ReadBtnHint"), QString()));
    ui_->LightSensCalcResLabel->setText(L("Light/Config/LightCorr/M3ToolCorr"));
    QStringList desc;
    // Up to five lines of help, numbered 0 to 4. A text that is not found comes back empty and is
    // left out, so it makes no blank line. The markers %1 and %3 become the button signs: "Press
    // %1" would read: Press "<<".
    for (int i = 0; i <= 4; ++i) {
        QString line = LngTextDef(doc_, QStringLiteral("Light/Config/LightCorr/M3ToolDesc%1Hint").arg(i), QString());
        line.replace(QStringLiteral("%1"), QStringLiteral("\"<<\""))
            .replace(QStringLiteral("%3"), QStringLiteral("\">>\""));
        if (!line.isEmpty())
            desc << line;
    }
    ui_->LightSensCalcDescMemo->setPlainText(desc.join(QLatin1Char('\n')));
    // The tag silences the valueChanged handler while the slider is put at 600, the middle of its
    // range of 100 to 1100. Without it, preparing the page would overwrite the reference.
    ui_->LightSensCalcRefTrack->setProperty("tag", 1);
    ui_->LightSensCalcRefTrack->setValue(600);
    ui_->LightSensCalcRefTrack->setProperty("tag", 0);
}

void TTrVz2LightPage::LightPageUpdate()
{
    if (updating_)
        return;
    updating_ = true;
    // The view is kept after the reload: LightMeasured compares its state flags with new ones, and
    // ToggleCalib reads its hex panel setting.
    view_ = cfg_.Update();
    const TTrVz2LightView &v = view_;
    ui_->DebugLightCfgLabel->setText(v.DebugCfg);

    SetChecked(ui_->LightTxBox, v.Tx);
    ui_->LightTxBox->setEnabled(v.TxEnabled);
    SetChecked(ui_->LightTxRepeatBox, v.TxRepeat);
    SetChecked(ui_->LightTxAckBox, v.TxAck);
    ui_->LightTxRepeatBox->setEnabled(v.TxFlagsEnabled);
    ui_->LightTxAckBox->setEnabled(v.TxFlagsEnabled);
    ui_->LightTxPeriodLabel->setVisible(v.PeriodVisible);
    ui_->LightTxPeriodCombo->setVisible(v.PeriodVisible);
    // While the list is open the selection is left alone, so that a refresh does not move it under
    // the user's hand.
    if (!ui_->LightTxPeriodCombo->view()->isVisible()) {
        // A stored period without a row gets one, so that the combo shows what is stored instead
        // of nothing or another value.
        if (ui_->LightTxPeriodCombo->findData(v.Period) < 0)
            ui_->LightTxPeriodCombo->addItem(L("Light/Config/LightTxSpeedFast"), v.Period);
        ComboSelectObject(ui_->LightTxPeriodCombo, v.Period);
    }

    // The order must match rows_, since both are walked with the same index.
    const std::array<const TLightMulRow *, 4> rows = {&v.Mul, &v.Mul1, &v.Mul2, &v.Mul3};
    for (size_t i = 0; i < rows_.size(); ++i) {
        const TLightMulRow &r = *rows[i];
        TMulRowWidgets &w = rows_[i];
        // Setting the text again would reset the cursor and the selection in the field, so it is
        // done only for a real change.
        if (w.edit->text() != r.Text)
            w.edit->setText(r.Text);
        // This emits valueChanged when the position differs; the handler ignores it because
        // updating_ is set.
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
    ui_->LightSensTabCorrPanel->setVisible(v.Mul1.Visible ||
                                           ui_->LightSensTabCorrBtn->isVisibleTo(ui_->LightSensTabCorrPanel));
    // The first group as its rule says, but never as an empty frame: it shows while one of its own
    // controls does (the DALI light sensor's window moves two of its rows into a group of their
    // own, and a refresh may hide the others).
    bool groupShows = false;
    // The question is whether a child would show if the group did. With isVisible each child would
    // answer no while the group is hidden, and the group could never come back.
    for (QWidget *w : ui_->LightSensGroup->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        groupShows = groupShows || w->isVisibleTo(ui_->LightSensGroup);
    ui_->LightSensGroup->setVisible(groupVisible_ && groupShows);

    // A negative source leaves the combo as it is, including whether it is enabled.
    if (v.Source >= 0) {
        if (!ui_->LightSensCombo->view()->isVisible()) {
            // A source the list does not know gets a row of its own: the value 7 would show as
            // "?(7)".
            if (ui_->LightSensCombo->findData(v.Source) < 0)
                ui_->LightSensCombo->addItem(QStringLiteral("?(%1)").arg(v.Source), v.Source);
            ComboSelectObject(ui_->LightSensCombo, v.Source);
        }
        ui_->LightSensCombo->setEnabled(v.SourceEnabled);
    }

    ui_->LightSensTabGroup->setVisible(v.TableShown);
    if (toolGroup_)
        toolGroup_->setVisible(v.ToolVisible);
    ui_->LightSernsCalibShowBtn->setVisible(v.CalibBtnVisible);
    ui_->LightSensTabHexPanel->setVisible(v.HexPanelVisible && ui_->LightSensCalibGroup->isHidden());
    // The calibration group does not stay open without the table: it is closed here when the table
    // goes, and the user has to open it again.
    if (!v.TableShown)
        ui_->LightSensCalibGroup->hide();
    // CorrTabUpdate is tested because calling an empty std::function throws.
    if (m_.UsesRegli2Config(false) && m_.HasFeature(FeatCorrTable) && CorrTabUpdate)
        CorrTabUpdate();

    ui_->LightSensALSCombo->setCurrentIndex(v.AlsItem);
    ui_->LightSensALSCombo->setVisible(v.AlsVisible);
    // Row 1 carries the combo's wording for the ALS item; the other rows show the value text from
    // the view.
    if (IsDbgFcnEnabled())
        for (const TTrVz2LightView::TDebugRow &r : v.DebugRows)
            emit DebugLightGridSet(r.Row, r.Name, r.Row == 1 ? ui_->LightSensALSCombo->itemText(v.AlsItem) : r.Value);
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
    // A reload already ends with this call; it is needed here for the usual case in which the
    // flags stayed the same.
    ShowLightBalance();
}

void TTrVz2LightPage::ShowLightBalance()
{
    // isHidden tells whether the group itself was hidden, not whether it is on screen, so the
    // panels are also filled while the page lies behind another one.
    if (!toolGroup_ || toolGroup_->isHidden())
        return;
    const TLightToolView t = cfg_.ToolView();
    ui_->LightSensCalcRefPanel->setText(t.Reference);
    // One condition covers the apply button, the result with its label, and the ratio; the
    // reference, device and light texts are shown regardless of it.
    ui_->LightSensCalcResLSBtn->setVisible(t.ApplyVisible);
    ui_->LightSensCalcResLabel->setVisible(t.ApplyVisible);
    ui_->LightSensCalcResPanel->setVisible(t.ApplyVisible);
    ui_->LightSensCalcRatioBtn->setVisible(t.ApplyVisible);
    ui_->LightSensCalcDevPanel->setText(t.Device);
    ui_->LightSensCalcLightPanel->setText(t.Light);
    ui_->LightSensCalcResPanel->setText(t.Result);
    ui_->LightSensCalcRatioBtn->setText(t.Ratio);
}

// The reload comes before the signal, so that receivers find page and shadow in agreement. The
// change must run before this method returns, because the callers' lambdas capture their local
// variables by reference.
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
    // A missing InputQuery counts as a cancelled box: the reference and the result stay as they
    // are.
    if (!InputQuery || !InputQuery(ui_->LightSensCalcRefBtn->toolTip(), QString(), text))
        return;
    double lux = 0;
    // Text that is not a number keeps the reference as it was.
    if (TextToFloat(text, lux))
        cfg_.SetReference(float(lux));
    cfg_.Recompute();
    ShowLightBalance();
    // Only after ShowLightBalance is it settled whether the apply button shows; if it does, the
    // focus moves on to it as the next step.
    if (ui_->LightSensCalcResLSBtn->isVisible())
        ui_->LightSensCalcResLSBtn->setFocus();
}

void TTrVz2LightPage::ToggleCalib()
{
    if (ui_->LightSensCalibGroup->isVisible()) {
        ui_->LightSensCalibGroup->hide();
    } else {
        ui_->LightSensCalibGroup->setFixedWidth(kCalibWidth);
        ui_->LightSensCalibGroup->show();
        // The assistant is created once and then reused, owned by the group as its parent. Calib()
        // returns null until this point.
        if (!calib_) { // made at the first showing, for the element the window edits
            ui_->LightSensCalibGroup->layout()->addWidget(
                calib_ = new TLightCalibGroup(m_.Prvek(), ui_->LightSensCalibGroup));
            calib_->show(); // a child added to a shown group stays hidden until told
        }
        // As wide as the assistant's table needs where that is more than the usual width.
        ui_->LightSensCalibGroup->setFixedWidth(
            std::max(kCalibWidth, ui_->LightSensCalibGroup->minimumSizeHint().width()));
        // Prepared at every showing, not just the first, and before the signal, so that receivers
        // of CalibShown find the assistant ready.
        calib_->Init();
        emit CalibShown();
    }
    // The hex panel and the calibration group take turns: opening the calibration hides the panel,
    // and closing it brings the panel back if the last view allows it.
    ui_->LightSensTabHexPanel->setVisible(view_.HexPanelVisible && ui_->LightSensCalibGroup->isHidden());
}
