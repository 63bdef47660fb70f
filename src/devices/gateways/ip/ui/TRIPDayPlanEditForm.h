// The day-plan editor: a two-day plan as two columns of time stamps (first day, next days), each
// row a time, an output value, an off/automatic toggle and a delete button. Every edit goes to
// the window-free TDayPlanStamps, and the rows are shown from it again; one free row after the
// last stamp of a day takes a new stamp. Developers (debug mode) get the seconds and presets.
// Its form is TRIPDayPlanEditForm.ui; the stamp rows are made for the plan it is given.
#pragma once

#include "devices/gateways/ip/GwDayPlan.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Ui {
class TTRIPDayPlanEditForm;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimeEdit;
class QToolButton;

class TTRIPDayPlanEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TTRIPDayPlanEditForm(QWidget *parent = nullptr);
    ~TTRIPDayPlanEditForm() override;

    TDayPlanStamps Plan;

    // The caller's part, as for any modal window: the plan, its value list and caption, then exec().
    int32_t ImportData(int32_t mode, const std::vector<uint16_t> &words, int32_t days, int32_t stampsPerDay);
    int32_t ExportData(int32_t mode, std::vector<uint16_t> &words) const { return Plan.ExportData(mode, words); }
    void SetValueChoices(const std::vector<std::pair<QString, int32_t>> &choices);
    void SetPlanCaption(const QString &caption);

    // The row controls of a stamp (nullptr outside the plan or beyond the rows shown).
    QTimeEdit *TimeEdit(int32_t day, int32_t stamp) const;
    QComboBox *ValueCombo(int32_t day, int32_t stamp) const;
    QToolButton *OffAutoButton(int32_t day, int32_t stamp) const;
    QToolButton *DeleteButton(int32_t day, int32_t stamp) const;
    int32_t ShownStamps() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TRowWidgets {
        QLabel *Label = nullptr;
        QTimeEdit *Time = nullptr;
        QComboBox *Value = nullptr;
        QToolButton *OffAuto = nullptr;
        QToolButton *Delete = nullptr;
    };
    void Captions();
    void BuildStampRows();
    void RefreshStamps();
    const TRowWidgets *RowAt(int32_t day, int32_t stamp) const;
    void TimeChanged(int32_t day, int32_t stamp);
    void AdvanceClick();

    std::unique_ptr<Ui::TTRIPDayPlanEditForm> ui_;
    std::vector<std::pair<QString, int32_t>> choices_;
    std::vector<TRowWidgets> rows_; // day-major, ShownStamps() per day
    std::array<QGroupBox *, 2> dayGroups_{};
    QGroupBox *editGroup_ = nullptr;
    QLabel *limitLabel_ = nullptr;
    QCheckBox *secondsBox_ = nullptr;
    QComboBox *presetCombo_ = nullptr;
    QPushButton *advanceBtn_ = nullptr;
    QPushButton *copyTo2_ = nullptr;
    QPushButton *copyTo1_ = nullptr;
    bool refreshing_ = false;
};
