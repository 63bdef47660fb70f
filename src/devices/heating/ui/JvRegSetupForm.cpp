/*
 * Shows and edits a floor-heating regulator's settings in a modal dialog laid over a model that
 * holds the values and rules. The constructor fills texts, ranges and lists, then connects the
 * controls, then lets the base dialog start. An edit goes into the model through a setter, after
 * which Changed() is called; updateWidgets copies the model back into the controls, so values
 * travel in a circle with the model as their one source. The state list has a shorter path of its
 * own, refreshed by polling and by the three state buttons. Nothing is applied until WriteSettings
 * runs.
 */
#include "devices/heating/ui/JvRegSetupForm.h"

#include "devconfig/DeviceWindows.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/ui/SetupWidgets.h"
#include "model/Element.h"
#include "model/SensPanelModel.h"
#include "ui_JvRegSetupForm.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QStyle>
#include <QTableWidgetItem>

namespace {

// The digit count is a minimum: 0x1A2 with five digits gives "001A2", while a longer number is not
// cut.
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

// setText moves the cursor to the end and drops the undo history. While the user types, the model
// hands back the text already in the edit, so skipping equal text keeps the cursor where it is.
void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void SetLabelKept(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// The order matters. SetTexts creates retrItems_, which the connected handlers and updateWidgets
// dereference, and it sets the slider ranges while nothing is connected, so a value clamped by a
// new range cannot reach the model as an edit.
TJvRegSetupForm::TJvRegSetupForm(TZRF8Element *Prvek, bool Online, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TJvRegSetupForm>()),
      model_(std::make_unique<TJvRegSetupModel>(Prvek, Online)), doc_(Prvek ? Prvek->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    SetTexts();
    ConnectControls();
    InitDialog();
    // Online the state is read at once, as a click on the state group does.
    if (model_->ReadStates())
        StartStatePoll(100);
}

TJvRegSetupForm::~TJvRegSetupForm() = default;

QString TJvRegSetupForm::T(const char *path) const { return LngText(doc_, QLatin1String(path)); }

// The loops in SetTexts, ConnectControls and updateWidgets use the result without a null check. A
// new TJvRegBar value therefore needs a case here as well as a place in those three lists.
QSlider *TJvRegSetupForm::Bar(TJvRegBar bar) const
{
    switch (bar) {
    case TJvRegBar::Load:
        return ui_->RegLoadBar;
    case TJvRegBar::OfflineTime:
        return ui_->RegOfflineTimeBar;
    case TJvRegBar::FloorLimit:
        return ui_->RegFloorLimitBar;
    case TJvRegBar::OfflineTemp:
        return ui_->RegOfflineTempBar;
    case TJvRegBar::Hysteresis:
        return ui_->RegHysteresisBar;
    case TJvRegBar::FloorErr:
        return ui_->RegFloorErrTrackBar;
    case TJvRegBar::DutyCycle:
        return ui_->RegDutyCycleTrackBar;
    }
    return nullptr;
}

void TJvRegSetupForm::SetTexts()
{
    const TJvRegSetupModel &m = *model_;
    ui_->NamesBox->setTitle(T("Config/Element"));
    ui_->ElementLabel->setText(T("Config/Label"));
    ui_->RegLoadGroup->setTitle(T("JVREG/Info/Load"));
    ui_->RegFloorLimitGroup->setTitle(T("JVREG/Info/FloorProtectLimit"));
    // The same slider serves two meanings, a floor limit or a wanted temperature while offline;
    // the model tells which one applies to this device.
    ui_->RegOfflineTempGroup->setTitle(m.JvRegTFOffline() ? T("JVREG/Info/FloorProtectLimitOffline")
                                                          : T("JVREG/Info/OfflineWantedTemp"));
    ui_->RegOfflineTimeGroup->setTitle(T("JVREG/Info/OfflineTime"));
    ui_->RegHysteresisGroup->setTitle(T("JVREG/Config/Hysteresis"));
    ui_->RegFloorErrGroup->setTitle(T("JVREG/Config/FloorFailureBehavior"));
    ui_->StateBox->setTitle(T("Config/StateBox"));
    // The shared "Config/PwrOnBox" text is the dimmers' level; the thermostat keeps a relay state.
    ui_->PwrOnBox->setTitle(T("JVREG/Config/PwrOnBox"));
    ui_->ManualBox->setTitle(T("Config/ManualBox"));
    ui_->ManProgBox->setText(T("Config/ManualProg"));
    ui_->SearchBox->setTitle(T("Config/SearchBox"));
    ui_->SearchModeLabel->setText(T("Config/SearchMode"));
    FillSearchModeCombo(ui_->SearchCombo, doc_, ReadBaseEnOf(model_->Prvek()));
    ui_->RetrGroup->setTitle(T("RetrSens/RetrDeviceSetup"));
    ui_->RetrActiveBox->setText(T("RetrSens/Active"));
    ui_->RetrGroupCombo->setToolTip(T("RetrSens/Group"));
    ui_->ReadStateButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui_->ReadStateButton->setToolTip(T("Base/State/ReadBtn"));
    ui_->RelayOnButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui_->RelayOnButton->setToolTip(T("JVREG/State/RelayOnBtn"));
    ui_->RelayOffButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ui_->RelayOffButton->setToolTip(T("JVREG/State/RelayOffBtn"));
    ui_->DebugLabel->setVisible(TJvRegSetupModel::DebugMode());

    // Every bar's range; the offline time reaches down to a minute in debug mode.
    for (TJvRegBar bar : {TJvRegBar::Load, TJvRegBar::OfflineTime, TJvRegBar::FloorLimit, TJvRegBar::OfflineTemp,
                          TJvRegBar::Hysteresis, TJvRegBar::FloorErr, TJvRegBar::DutyCycle}) {
        // A slider clamps its value to its range, so the ranges have to stand before updateWidgets
        // sets positions.
        const auto [lo, hi] = m.BarRange(bar);
        Bar(bar)->setRange(lo, hi);
    }

    // The state list: one row per value, "?" until read.
    const auto rows = m.StateRows();
    QTableWidget *list = ui_->StateValueList;
    // The row count is fixed here. ShowStates later rewrites column 1 by row number, so the model
    // has to return its rows in the same order on every call.
    list->setRowCount(int(rows.size()));
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < int(rows.size()); ++r) {
        list->setItem(r, 0, new QTableWidgetItem(LngText(doc_, rows[size_t(r)].CaptionPath)));
        list->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].Value));
    }
    // The height is the sum of the row heights plus the frame above and below, so that all rows
    // fit: five rows of 24 pixels with a frame of 1 give 122.
    list->setFixedHeight(list->verticalHeader()->length() + 2 * list->frameWidth());

    retrItems_ = new TRetrComboModel(ui_->RetrGroupCombo);
    if (TZRF8Element *e = m.Prvek()) {
        setWindowTitle(SetupWindowTitle(*e));
        // The factory choice is added before the groups to make it row 0, the row updateWidgets
        // falls back to while the repeater is off.
        retrItems_->AddListed(RetrItem::Factory, TZRF8Element::RetrConfigToStr(e->GetRetrID(true, -1), true) +
                                                     QLatin1Char(' ') + T("RetrSens/Factory"));
        ui_->PwrOnRele1->setText(T("JVREG/Config/PwrOnBox") + QStringLiteral(" - ") + e->Nazev(0, true));
        // The device picture, when there is one (variant: base byte 13).
        const int32_t variant = e->MemBase.Mem.size() > 13 ? e->MemBase.Mem[13] : 0;
        const QString file = TSensPanelModel::GetDefImgFile(e->ID, false, variant);
        if (!file.isEmpty() && QFileInfo::exists(file))
            ui_->DevicePicture->setPixmap(QPixmap(file).scaledToHeight(80, Qt::SmoothTransformation));
    }
    retrItems_->FillGroups();
    const int32_t value = m.Base.RetrWordItem();
    // A word no item names is shown as such only while the repeater is on; switched off, the
    // disabled list shows the factory choice that switching it on takes.
    if (retrItems_->RowOf(value) < 0 && m.RetrActive())
        retrItems_->InsertListed(1, value, QStringLiteral("??") + Hex(uint32_t(value), 5) + QStringLiteral("??"));
    ui_->RetrGroupCombo->setModel(retrItems_);
}

// Sliders are connected by valueChanged, which code triggers as well as the user. The other inputs
// use textEdited, clicked and activated, which Qt emits for user actions only, so filling those
// controls from the model causes no edit.
void TJvRegSetupForm::ConnectControls()
{
    // A change the user made; the window then maps the model again.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            // Setting a slider from code also arrives here. Without this test a stored value
            // outside the bar's range would be replaced in the model by the clamped slider
            // position.
            if (StateInit())
                return;
            apply(v...);
            Changed();
        };
    };
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this,
            edited([this](const QString &s) { model_->SetDeviceName(s); }));
    for (TJvRegBar bar : {TJvRegBar::Load, TJvRegBar::OfflineTime, TJvRegBar::FloorLimit, TJvRegBar::OfflineTemp,
                          TJvRegBar::Hysteresis, TJvRegBar::FloorErr, TJvRegBar::DutyCycle})
        connect(Bar(bar), &QSlider::valueChanged, this, edited([this, bar](int v) { model_->SetBar(bar, v); }));
    connect(ui_->PwrOnRele1, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetPwrOn(on); }));
    connect(ui_->ManProgBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetManProg(on); }));
    // The row number is not the search index: the index travels as the item's data, and
    // updateWidgets finds the row again by that data.
    connect(ui_->SearchCombo, &QComboBox::activated, this,
            edited([this](int i) { model_->SetSearchIndex(ui_->SearchCombo->itemData(i).toInt()); }));
    connect(ui_->RetrActiveBox, &QCheckBox::clicked, this, edited([this](bool on) { model_->SetRetrActive(on); }));
    connect(ui_->RetrGroupCombo, &QComboBox::activated, this,
            edited([this](int row) { model_->SetRetrItem(retrItems_->ValueAt(row)); }));
    // State commands bypass the edit path: they do not call Changed(). Polling starts only when
    // the model reports that the command was taken, but the list is refreshed either way.
    auto control = [this](TJvRegSetupModel::TControl c) {
        return [this, c] {
            if (model_->Control(c))
                StartStatePoll(100);
            ShowStates();
        };
    };
    connect(ui_->ReadStateButton, &QToolButton::clicked, this, control(TJvRegSetupModel::TControl::Read));
    connect(ui_->RelayOnButton, &QToolButton::clicked, this, control(TJvRegSetupModel::TControl::On));
    connect(ui_->RelayOffButton, &QToolButton::clicked, this, control(TJvRegSetupModel::TControl::Off));
}

void TJvRegSetupForm::updateWidgets()
{
    const TJvRegSetupModel &m = *model_;
    SetTextKept(ui_->LabelEdit0, m.DeviceName);
    for (TJvRegBar bar : {TJvRegBar::Load, TJvRegBar::OfflineTime, TJvRegBar::FloorLimit, TJvRegBar::OfflineTemp,
                          TJvRegBar::Hysteresis, TJvRegBar::FloorErr, TJvRegBar::DutyCycle})
        Bar(bar)->setValue(m.BarPosition(bar));
    // Labels show the stored values, also those outside a bar's range.
    SetLabelKept(ui_->RegLoadLabel, m.LoadText());
    SetLabelKept(ui_->RegOfflineTimeLabel, m.OfflineTimeText());
    SetLabelKept(ui_->RegFloorLimitLabel, m.FloorLimitText());
    SetLabelKept(ui_->RegOfflineTempLabel, m.OfflineTempText());
    SetLabelKept(ui_->RegHysteresisLabel, m.HysteresisText());
    SetLabelKept(ui_->RegFloorErrLabel, SecondsToTimeStr(0, true, m.FloorErrPeriod()));
    SetLabelKept(ui_->RegDutyCycleLabel, QString::number(m.DutyCycle()) + QStringLiteral(" %"));
    SetLabelKept(ui_->RegFloorErrText, m.FloorFailureText(T("JVREG/Config/HeatUpToOverPeriod")));
    ui_->RegOfflineTempGroup->setVisible(m.OfflineTempVisible());
    ui_->RegFloorErrGroup->setVisible(m.FloorFailureVisible());
    ui_->RegLoadGroup->setVisible(m.LoadVisible());
    ui_->PwrOnBox->setVisible(m.HasRegulator());
    ui_->PwrOnRele1->setChecked(m.PwrOnRele1);
    ui_->ManProgBox->setChecked(m.Base.ManProg);
    // findData gives -1 when no item carries the stored index, and the combo then shows no
    // selection instead of a wrong one.
    const int search = ui_->SearchCombo->findData(m.Base.SearchIndex);
    if (ui_->SearchCombo->currentIndex() != search)
        ui_->SearchCombo->setCurrentIndex(search);
    ui_->RetrActiveBox->setChecked(m.RetrActive());
    // A word without a row shows the factory row while repeating is off. With repeating on the row
    // stays -1 and the combo is left empty, so an unknown word does not pass for the factory
    // choice.
    int row = retrItems_->RowOf(m.Base.RetrWordItem());
    if (row < 0 && !m.RetrActive())
        row = 0;
    if (ui_->RetrGroupCombo->currentIndex() != row)
        ui_->RetrGroupCombo->setCurrentIndex(row);
    ui_->RetrGroupCombo->setEnabled(m.RetrActive());
    // Offline the state group and its buttons do nothing.
    ui_->StateBox->setEnabled(m.Online());
    ShowStates();
}

// Runs from the poll, from the state buttons and from updateWidgets, and touches only cells whose
// text differs. Rows beyond those created in SetTexts are ignored.
void TJvRegSetupForm::ShowStates()
{
    const auto rows = model_->StateRows();
    QTableWidget *list = ui_->StateValueList;
    for (int r = 0; r < int(rows.size()) && r < list->rowCount(); ++r) {
        QTableWidgetItem *cell = list->item(r, 1);
        if (cell && cell->text() != rows[size_t(r)].Value)
            cell->setText(rows[size_t(r)].Value);
    }
    // isVisible() would be false until the window is on screen. isVisibleTo(this) tells whether
    // the label was left shown by SetTexts, so the text is filled in before the first display too.
    if (ui_->DebugLabel->isVisibleTo(this))
        SetLabelKept(ui_->DebugLabel, model_->DebugText());
}

bool TJvRegSetupForm::PollStates()
{
    ShowStates();
    return false;
}

// The progress callback is not called, and the returned string is empty whatever Apply does.
QString TJvRegSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

// The dialog lives on the stack and exec() blocks until it closes. Accepting gives 1, every other
// way of closing gives 2, and edits not yet applied vanish with the form and its model.
int32_t TJvRegSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, QWidget *parent)
{
    TJvRegSetupForm form(&Prvek, Online, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
