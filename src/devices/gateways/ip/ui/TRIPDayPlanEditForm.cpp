/*
 * A dialog that edits a day plan of at most two days, one group box per day and one row of widgets
 * per time stamp. The Plan object holds the data and the widgets only mirror it: a user's edit
 * goes into Plan first, then RefreshStamps writes Plan back into the rows. BuildStampRows
 * recreates the rows when new data or new value choices arrive, and finishes with the same
 * refresh. The refreshing_ flag, shared by these methods, keeps widget changes made by the code
 * from being taken for edits.
 */
#include "devices/gateways/ip/ui/TRIPDayPlanEditForm.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "ui_TRIPDayPlanEditForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

} // namespace

TTRIPDayPlanEditForm::TTRIPDayPlanEditForm(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TTRIPDayPlanEditForm>())
{
    ui_->setupUi(this);
    dayGroups_ = {ui_->DayPlanEditDay1Group, ui_->DayPlanEditDay2Group};
    editGroup_ = ui_->DayPlanEditGroup;
    limitLabel_ = ui_->DayPlanEditLimitLabel;
    secondsBox_ = ui_->DayPlanEditShowSecondsBox;
    presetCombo_ = ui_->DayPlanPresetCombo;
    advanceBtn_ = ui_->AdvanceBitBtn;
    copyTo2_ = ui_->DayPlanEditCopyTo2Btn;
    copyTo1_ = ui_->DayPlanEditCopyTo1Btn;
    QDialogButtonBox *buttons = ui_->DayPlanEditButtons;
    // The box creates these buttons itself, so their object names are set here. button() returns
    // null for a button the box does not have, so the .ui file must keep both Ok and Cancel.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    // Must follow the assignments above, because it writes through the cached widget pointers.
    Captions();
    // The developers' presets.
    presetCombo_->addItem(LngText(QStringLiteral("GwDev/PlanMorning")), 1000);
    presetCombo_->addItem(LngText(QStringLiteral("GwDev/PlanTwoShifts")), 1001);
    presetCombo_->addItem(LngText(QStringLiteral("GwDev/PlanBlink")), 1002);
    presetCombo_->setCurrentIndex(-1);
    advanceBtn_->setVisible(IsDbgModeEnabled());

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(copyTo2_, &QPushButton::clicked, this, [this] {
        Plan.CopyDay(0, 1);
        RefreshStamps();
    });
    connect(copyTo1_, &QPushButton::clicked, this, [this] {
        Plan.CopyDay(1, 0);
        RefreshStamps();
    });
    // The check box changes only the display; Plan gets its state as an argument when a row is
    // read or a time is set.
    connect(secondsBox_, &QCheckBox::toggled, this, [this] { RefreshStamps(); });
    connect(advanceBtn_, &QPushButton::clicked, this, [this] { AdvanceClick(); });
    // The item data is the preset's code. The choice is cleared afterwards because a preset is a
    // one-off command, and later edits would make a shown name untrue. activated comes only from
    // the user, so clearing does not call this again.
    connect(presetCombo_, &QComboBox::activated, this, [this](int index) {
        Plan.ApplyPreset(presetCombo_->itemData(index).toInt());
        presetCombo_->setCurrentIndex(-1);
        RefreshStamps();
    });
}

// Defined here because destroying the unique_ptr needs the complete Ui class, which the ui_ header
// provides.
TTRIPDayPlanEditForm::~TTRIPDayPlanEditForm() = default;

void TTRIPDayPlanEditForm::Captions()
{
    setWindowTitle(T("TRIP/Config/DayPlanSheet/EditTitle"));
    copyTo2_->setText(T("TRIP/Config/DayPlanSheet/CopyToR"));
    copyTo1_->setText(T("TRIP/Config/DayPlanSheet/CopyToL"));
    dayGroups_[0]->setTitle(T("TRIP/Config/DayPlanSheet/FirstDay"));
    dayGroups_[1]->setTitle(T("TRIP/Config/DayPlanSheet/NextDays"));
    secondsBox_->setText(T("TRIP/Config/DayPlanSheet/ShowSeconds"));
    advanceBtn_->setText(T("Buttons/Advance"));
    ui_->DayPlanEditButtons->button(QDialogButtonBox::Ok)->setText(T("Buttons/OK"));
    ui_->DayPlanEditButtons->button(QDialogButtonBox::Cancel)->setText(T("Buttons/Cancel"));
}

// The rows are rebuilt whatever the result, since the number of days or stamps may have changed;
// the result goes to the caller untouched.
int32_t TTRIPDayPlanEditForm::ImportData(int32_t mode, const std::vector<uint16_t> &words, int32_t days,
                                         int32_t stampsPerDay)
{
    const int32_t r = Plan.ImportData(mode, words, days, stampsPerDay);
    BuildStampRows();
    return r;
}

// The combo boxes are filled only while rows are built, hence the rebuild. It may be called before
// or after ImportData.
void TTRIPDayPlanEditForm::SetValueChoices(const std::vector<std::pair<QString, int32_t>> &choices)
{
    choices_ = choices;
    BuildStampRows();
}

void TTRIPDayPlanEditForm::SetPlanCaption(const QString &caption) { editGroup_->setTitle(caption); }

int32_t TTRIPDayPlanEditForm::ShownStamps() const { return std::min(Plan.StampsCount, DayPlanEditMaxStamps); }

// Returns null for a day or stamp without a row. The pointer is good only until the next
// BuildStampRows, which empties rows_.
const TTRIPDayPlanEditForm::TRowWidgets *TTRIPDayPlanEditForm::RowAt(int32_t day, int32_t stamp) const
{
    const int32_t n = ShownStamps();
    if (day < 0 || day >= std::min(Plan.DayCount, 2) || stamp < 0 || stamp >= n)
        return nullptr;
    // Rows lie day after day, in the order BuildStampRows adds them: with 8 stamps shown, day 1
    // stamp 2 is row 1 * 8 + 2 = 10.
    const size_t k = size_t(day * n + stamp);
    return k < rows_.size() ? &rows_[k] : nullptr;
}

QTimeEdit *TTRIPDayPlanEditForm::TimeEdit(int32_t d, int32_t i) const
{
    return RowAt(d, i) ? RowAt(d, i)->Time : nullptr;
}
QComboBox *TTRIPDayPlanEditForm::ValueCombo(int32_t d, int32_t i) const
{
    return RowAt(d, i) ? RowAt(d, i)->Value : nullptr;
}
QToolButton *TTRIPDayPlanEditForm::OffAutoButton(int32_t d, int32_t i) const
{
    return RowAt(d, i) ? RowAt(d, i)->OffAuto : nullptr;
}
QToolButton *TTRIPDayPlanEditForm::DeleteButton(int32_t d, int32_t i) const
{
    return RowAt(d, i) ? RowAt(d, i)->Delete : nullptr;
}

// Must not be called from a signal of a row's own widget, because it deletes them all at once; the
// row handlers call RefreshStamps instead.
void TTRIPDayPlanEditForm::BuildStampRows()
{
    refreshing_ = true;
    for (TRowWidgets &r : rows_) {
        delete r.Label;
        delete r.Time;
        delete r.Value;
        delete r.OffAuto;
        delete r.Delete;
    }
    rows_.clear();
    const int32_t n = ShownStamps();
    const int32_t dayCount = std::min(Plan.DayCount, 2);
    for (int32_t d = 0; d < dayCount; ++d) {
        QGroupBox *g = dayGroups_[size_t(d)];
        // The cast is unchecked, so both day groups need a grid layout in the .ui file.
        auto *grid = static_cast<QGridLayout *>(g->layout());
        for (int32_t i = 0; i < n; ++i) {
            TRowWidgets r;
            const QString tag = QStringLiteral("DayPlanEditDay%1Time%2").arg(d + 1).arg(i + 1);
            r.Label = new QLabel(QString::number(i + 1), g);
            r.Time = new QTimeEdit(g);
            r.Time->setObjectName(tag + QStringLiteral("Picker"));
            // Without this, timeChanged would fire on half-typed times, and the stamp could move
            // to another row while the user is typing.
            r.Time->setKeyboardTracking(false);
            r.Time->setWrapping(false);
            r.Value = new QComboBox(g);
            r.Value->setObjectName(tag + QStringLiteral("Combo"));
            for (const auto &[text, v] : choices_)
                r.Value->addItem(text, v);
            r.OffAuto = new QToolButton(g);
            r.OffAuto->setObjectName(tag + QStringLiteral("OffAuto"));
            r.Delete = new QToolButton(g);
            r.Delete->setObjectName(tag + QStringLiteral("Delete"));
            r.Delete->setText(QStringLiteral("\u00D7"));
            r.Delete->setToolTip(T("TRIP/Config/DayPlanSheet/DeleteStamp"));
            grid->addWidget(r.Label, i, 0);
            grid->addWidget(r.Time, i, 1);
            grid->addWidget(r.Value, i, 2);
            grid->addWidget(r.OffAuto, i, 3);
            grid->addWidget(r.Delete, i, 4);
            // The handlers capture the day and stamp numbers, not the row, as rows_ may reallocate
            // while it grows.
            connect(r.Time, &QTimeEdit::timeChanged, this, [this, d, i] { TimeChanged(d, i); });
            connect(r.Value, &QComboBox::activated, this, [this, d, i](int index) {
                if (refreshing_)
                    return;
                Plan.SetValue(d, i, RowAt(d, i)->Value->itemData(index).toInt());
                RefreshStamps();
            });
            connect(r.OffAuto, &QToolButton::clicked, this, [this, d, i] {
                Plan.ToggleOffAuto(d, i);
                RefreshStamps();
            });
            connect(r.Delete, &QToolButton::clicked, this, [this, d, i] {
                Plan.Delete(d, i);
                RefreshStamps();
            });
            rows_.push_back(r);
        }
        // An earlier build with fewer days may have hidden this group.
        g->setVisible(true);
    }
    for (int32_t d = dayCount; d < 2; ++d)
        dayGroups_[size_t(d)]->setVisible(false);
    // The gateway may keep more stamps a day than the editor has rows for: the others stay.
    limitLabel_->setVisible(Plan.StampsCount > DayPlanEditMaxStamps);
    limitLabel_->setText(LngText(QStringLiteral("TRIP/Config/DayPlanSheet/MaxStamps"))
                             .replace(QStringLiteral("%1"), QString::number(Plan.StampsCount))
                             .replace(QStringLiteral("%2"), QString::number(DayPlanEditMaxStamps)));
    refreshing_ = false;
    RefreshStamps();
}

// Needs rows built for the present DayCount and StampsCount, as RowAt's result is used unchecked.
// A change to either count calls for BuildStampRows.
void TTRIPDayPlanEditForm::RefreshStamps()
{
    refreshing_ = true;
    const int32_t n = ShownStamps();
    for (int32_t d = 0; d < std::min(Plan.DayCount, 2); ++d)
        for (int32_t i = 0; i < n; ++i) {
            const TRowWidgets &r = *RowAt(d, i);
            const TDayPlanStamps::TRow v = Plan.Row(d, i, secondsBox_->isChecked());
            // The delete button is left out because it has its own flag in the row data.
            for (QWidget *w : {static_cast<QWidget *>(r.Label), static_cast<QWidget *>(r.Time),
                               static_cast<QWidget *>(r.Value), static_cast<QWidget *>(r.OffAuto)})
                w->setEnabled(v.Enabled);
            // Changing the time from code would otherwise emit timeChanged.
            const QSignalBlocker block(r.Time);
            r.Time->setDisplayFormat(v.WithSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
            // Seconds count from midnight: 27000 shows as 07:30.
            r.Time->setTime(QTime(0, 0).addSecs(v.Seconds));
            r.Time->setReadOnly(i == 0); // the first stamp stays at 00:00
            // A value missing from the choices gives index -1, so the combo box shows nothing
            // while Plan keeps the value.
            r.Value->setCurrentIndex(r.Value->findData(v.Value));
            r.OffAuto->setText(v.OffAutoText);
            r.Delete->setEnabled(v.DeleteEnabled);
        }
    refreshing_ = false;
}

void TTRIPDayPlanEditForm::TimeChanged(int32_t day, int32_t stamp)
{
    if (refreshing_)
        return;
    const TRowWidgets *r = RowAt(day, stamp);
    // The picker's time goes in as seconds since midnight, 07:30 as 27000. The result is the
    // stamp's row after the change, which may differ from the one edited.
    const int32_t moved = Plan.SetTime(day, stamp, QTime(0, 0).secsTo(r->Time->time()), secondsBox_->isChecked());
    RefreshStamps();
    // Widgets stay in place and only their contents move, so the focus has to follow the edited
    // stamp: if stamp 3 becomes stamp 1, row 1 gets it.
    if (moved != stamp && RowAt(day, moved))
        RowAt(day, moved)->Time->setFocus();
}

// One way only: the button hides itself and nothing here brings it back.
void TTRIPDayPlanEditForm::AdvanceClick()
{
    advanceBtn_->hide();
    secondsBox_->show();
    presetCombo_->show();
}

// Picks up changes made to Plan since the rows were last filled.
void TTRIPDayPlanEditForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RefreshStamps();
}
