// The curve editor window.
#include "devconfig/ui/CurveEditForm.h"
#include "ui_CurveEditForm.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/ElementClass.h"
#include "model/Memory.h"

#include <QHeaderView>
#include <QLocale>

namespace {

QString L(const char *path) { return LngText(QLatin1String(path)); }

// A typed number; both "." and "," are decimal separators.
bool Number(const QString &text, double &v)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    v = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

// Formats to at most five significant digits without trailing zeros. Outputs are held in
// half-percent steps, so callers halve them first: a stored 25 is passed as 12.5 and shown as
// "12.5 %".
QString Percent(double v) { return QString::number(v, 'g', 5) + QStringLiteral(" %"); }

constexpr int kApplyDelayMs = 2500;

} // namespace

// Sets the fixed texts and wires the controls. The curve comes later through SetPoints or
// SetAndLoadCrv, which also fill the labels, the input kind list and the table.
TTRVZCurveEditForm::TTRVZCurveEditForm(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TTRVZCurveEditForm>())
{
    ui->setupUi(this);
    setWindowTitle(L("Regli/Config/CurveEditor/Title"));
    ui->OKButton->setText(L("Buttons/OK"));
    ui->CancelButton->setText(L("Buttons/Cancel"));
    ui->AdvanceButton->setText(L("Buttons/Advance"));
    ui->AdvanceButton->setVisible(IsDbgModeEnabled());
    ui->TableGroup->setTitle(L("TANALOG/Analog/Config/Tables/TableData"));
    ui->PointsLabel->setText(L("TANALOG/Analog/Config/Tables/Points"));
    ui->OutputLabel->setText(L("TANALOG/Analog/Config/Tables/OutputValue"));
    ui->NextButton->setText(L("TANALOG/Analog/Config/Tables/BtnNext"));
    ui->AddButton->setText(L("TANALOG/Analog/Config/Tables/BtnAdd"));
    ui->DelButton->setText(L("TANALOG/Analog/Config/Tables/BtnDel"));
    ui->ClearAllButton->setText(L("TANALOG/Analog/Config/Tables/BtnClearAll"));
    ui->GraphGroup->setTitle(L("TANALOG/Analog/Config/Tables/Graph"));
    ui->Graph->setMinimumSize(580, 320);
    ui->PointsGrid->verticalHeader()->setVisible(false);
    ui->PointsGrid->setMinimumWidth(340);

    for (QTimer *t : {&inputTimer_, &outputTimer_}) {
        t->setSingleShot(true);
        t->setInterval(kApplyDelayMs);
    }
    connect(&inputTimer_, &QTimer::timeout, this, [this] { ApplyInputEdit(); });
    connect(&outputTimer_, &QTimer::timeout, this, [this] { ApplyOutputEdit(); });
    // textEdited comes only from typing, not from setText, so refilling the edits in showSelected
    // starts no timer. While its timer runs, an edit counts as typed but not yet applied.
    connect(ui->InputEdit, &QLineEdit::textEdited, this, [this] {
        check(true);
        inputTimer_.start();
    });
    connect(ui->OutputEdit, &QLineEdit::textEdited, this, [this] {
        check(false);
        outputTimer_.start();
    });
    connect(ui->InputEdit, &QLineEdit::editingFinished, this, [this] { ApplyInputEdit(); });
    connect(ui->OutputEdit, &QLineEdit::editingFinished, this, [this] { ApplyOutputEdit(); });
    connect(ui->InputEdit, &QLineEdit::returnPressed, this, [this] { ui->OutputEdit->setFocus(); });
    // The extra check(false) is needed because ApplyOutputEdit also returns true when its timer is
    // not running, which is the case for a value already refused and still standing in the edit.
    connect(ui->OutputEdit, &QLineEdit::returnPressed, this, [this] {
        // A value that is not taken stays in the edit with its reason: Enter goes on to the next
        // point (or a new one) only from a value the point holds.
        if (!ApplyOutputEdit() || !check(false))
            return;
        (ui->NextButton->isEnabled() ? ui->NextButton : ui->AddButton)->click();
    });
    // Refresh sets filling_ while it rebuilds the table, since setting rows and the current cell
    // raises this signal too and would overwrite Crv.Selected. A row of -1 means the table has no
    // current cell.
    connect(ui->PointsGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (filling_ || row < 0)
            return;
        Crv.Selected = row;
        showSelected();
    });
    connect(ui->PointsGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int col) { ui->PointsGrid->resizeColumnToContents(col); });
    // The typed value must reach the current point before the selection moves: Refresh ends in
    // showSelected, which refills both edits and would drop the text. A refused value therefore
    // keeps the window on its point. Add, Delete and Clear all follow the same order.
    connect(ui->NextButton, &QPushButton::clicked, this, [this] {
        if (!applyPending())
            return;
        Crv.Next();
        Refresh();
    });
    connect(ui->AddButton, &QPushButton::clicked, this, [this] {
        if (!applyPending())
            return;
        Crv.Add();
        Refresh();
    });
    connect(ui->DelButton, &QPushButton::clicked, this, [this] {
        if (!applyPending())
            return;
        Crv.Delete();
        Refresh();
    });
    connect(ui->ClearAllButton, &QPushButton::clicked, this, [this] {
        if (!applyPending())
            return;
        Crv.ClearAll();
        Refresh();
    });
    // toggled also comes when this button is switched off by choosing the other one, so this one
    // connection covers both directions. Only the edits depend on the choice; the table and graph
    // show the same curves either way.
    connect(ui->Crv1Radio, &QRadioButton::toggled, this, [this] { showSelected(); });
    // activated comes only from the user's choice, so filling the list in showMode does not get
    // here. The graph's axis label is emptied because it depends on the unit; defaultLabels then
    // fills in the standard text, also in place of one given through SetInputLabels.
    connect(ui->InKindCombo, &QComboBox::activated, this, [this](int) {
        const int kind = ui->InKindCombo->currentData().toInt();
        Crv.SetInputKind(kind == 0 ? TCurveValuesType::Percent : TCurveValuesType::Light);
        inGraph_.clear();
        defaultLabels();
        Refresh();
    });
    // There is no way back within this window: rawInput_ stays set and the button disappears. From
    // then on the input caption shows the stored 16-bit X value of the selected point.
    connect(ui->AdvanceButton, &QPushButton::clicked, this, [this] {
        rawInput_ = true;
        ui->AdvanceButton->setVisible(false);
        showSelected();
    });
    connect(ui->OKButton, &QPushButton::clicked, this, [this] {
        if (applyPending())
            accept();
    });
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TTRVZCurveEditForm::~TTRVZCurveEditForm() = default;

void TTRVZCurveEditForm::SetPoints(TCurveEditMode nMode, const std::array<uint16_t, CURVE_MAX_POINTS> &x,
                                   const std::array<uint16_t, CURVE_MAX_POINTS> &y, int32_t count, int32_t countMin,
                                   int32_t countMax)
{
    Crv.SetPoints(nMode, x, y, count, countMin, countMax);
    showMode();
}

int32_t TTRVZCurveEditForm::SetAndLoadCrv(TZRF8Element *nPrvek, TZRF8CfgRecList *nCfgRec, int32_t nCrvIndex,
                                          TCurveEditMode nMode)
{
    const int32_t n = Crv.SetAndLoadCrv(nPrvek, nCfgRec, nCrvIndex, nMode);
    // A negative result is handed on before any control is touched, so the window keeps showing
    // what it had.
    if (n < 0)
        return n;
    showMode();
    return n;
}

// Resets all five label texts to their defaults, so SetLabels and SetInputLabels have an effect
// only when called after SetPoints or SetAndLoadCrv.
void TTRVZCurveEditForm::showMode()
{
    const TCurveEditMode nMode = Crv.EditMode;
    ui->InKindCombo->clear();
    // The item data, 0 for percent and 1 for light, is what the handler of the list turns back
    // into a values type. The index cannot serve for that, because either item may be absent.
    if (nMode & cemInPercent)
        ui->InKindCombo->addItem(L("Dimm/Config/CurveEditor/InputPercent"), 0);
    if (nMode & cemInLight16)
        ui->InKindCombo->addItem(L("Dimm/Config/CurveEditor/InputLight"), 1);
    ui->InKindCombo->setCurrentIndex(ui->InKindCombo->findData(Crv.ValuesType == TCurveValuesType::Percent ? 0 : 1));
    // The list is shown when the mode has cemInSelect, but can be changed only when it has
    // cemInPercent as well; otherwise it just tells the kind in use.
    ui->InKindPanel->setVisible(nMode & cemInSelect);
    ui->InKindCombo->setEnabled((nMode & cemInSelect) && (nMode & cemInPercent));
    // The curve the editor was opened on is preselected: an even CrvIndex checks the first button,
    // an odd one the second, so index 3 starts on Crv2Radio. With that button hidden,
    // LowCurveSelected still answers false.
    ui->Crv2Radio->setVisible(nMode & cemShowBoth);
    (Crv.CrvIndex % 2 ? ui->Crv2Radio : ui->Crv1Radio)->setChecked(true);
    crv1Name_.clear();
    crv2Name_.clear();
    inEdit_.clear();
    inTab_.clear();
    inGraph_.clear();
    defaultLabels();
    Refresh();
}

// Fills only the texts that are empty, so labels set by a caller survive. A caller can pass an
// empty string to get the default for that label.
void TTRVZCurveEditForm::defaultLabels()
{
    const QString rec = QString::number(CurveRecIndex(Crv.CrvIndex));
    // The digit 1 in the language text stands for the record number, and replace changes each
    // occurrence: with record 3 every "1" becomes "3". A translation must therefore contain no
    // other 1.
    if (crv1Name_.isEmpty())
        crv1Name_ = L("Regli/Config/Curve1N").replace(QLatin1Char('1'), rec);
    if (crv2Name_.isEmpty())
        crv2Name_ = L("Regli/Config/Curve1L").replace(QLatin1Char('1'), rec);
    if (inEdit_.isEmpty())
        inEdit_ = L("TANALOG/Analog/Config/Tables/InputValue");
    if (inTab_.isEmpty())
        inTab_ = L("TANALOG/Analog/Config/Tables/ColInput");
    if (inGraph_.isEmpty())
        inGraph_ = Crv.ValuesType == TCurveValuesType::Percent ? L("Regli/Config/CurveEditor/GraphXP")
                                                               : L("Regli/Config/CurveEditor/GraphX");
    ui->Crv1Radio->setText(crv1Name_);
    ui->Crv2Radio->setText(crv2Name_);
}

void TTRVZCurveEditForm::SetLabels(const QString &nCrv1Name, const QString &nCrv2Name)
{
    crv1Name_ = nCrv1Name;
    crv2Name_ = nCrv2Name;
    defaultLabels();
    Refresh();
}

void TTRVZCurveEditForm::SetInputLabels(const QString &nInEditString, const QString &nInTabString,
                                        const QString &nInGraphString)
{
    inEdit_ = nInEditString;
    inTab_ = nInTabString;
    inGraph_ = nInGraphString;
    defaultLabels();
    Refresh();
}

// Both levels are in half-percent steps like the outputs: 20 is drawn as a line at 10 %.
void TTRVZCurveEditForm::SetOutputLimits(int32_t nMinLevel, int32_t nMaxLevel)
{
    Crv.YMinLevel = nMinLevel;
    Crv.YMaxLevel = nMaxLevel;
    Refresh();
}

// isVisible is false for as long as the window itself is not shown, although the button may belong
// to the mode. Then the mode bit decides, so the answer is also right while the window is being
// set up.
bool TTRVZCurveEditForm::LowCurveSelected() const
{
    return ui->Crv2Radio->isVisible() ? ui->Crv2Radio->isChecked()
                                      : (Crv.EditMode & cemShowBoth) && ui->Crv2Radio->isChecked();
}

// The end points also stand for everything beyond them, hence the signs: points at 10, 50 and 90 %
// read "<= 10 %", "50 %" and ">= 90 %". A single point is the first one and gets only "<= ".
QString TTRVZCurveEditForm::inputText(int32_t i) const
{
    const QString unit = Crv.ValuesType == TCurveValuesType::Percent ? QStringLiteral(" %") : QStringLiteral(" lux");
    QString t = FloatToStrAuto(Crv.InputValue(i)) + unit;
    if (i == 0)
        t.prepend(QStringLiteral("<= "));
    else if (i == Crv.ValuesCount - 1)
        t.prepend(QStringLiteral(">= "));
    return t;
}

// Rebuilds the table and graph from the model and ends in showSelected, so text typed but not
// applied is lost here. Call it after each change to Crv that the window should show.
void TTRVZCurveEditForm::Refresh()
{
    filling_ = true;
    Crv.RefreshRange();
    const bool both = Crv.EditMode & cemShowBoth;
    QTableWidget *g = ui->PointsGrid;
    g->setColumnCount(both ? 4 : 3);
    QStringList headers{QString(), inTab_, crv1Name_};
    if (both)
        headers << crv2Name_;
    g->setHorizontalHeaderLabels(headers);
    g->setRowCount(Crv.ValuesCount);
    for (int32_t i = 0; i < Crv.ValuesCount; ++i) {
        // The table owns its items and deletes the one a cell held before, so filling the same
        // rows again leaks nothing.
        g->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        g->setItem(i, 1, new QTableWidgetItem(inputText(i)));
        g->setItem(i, 2, new QTableWidgetItem(Percent(Crv.Y1Values[size_t(i)] / 2.0)));
        if (both)
            g->setItem(i, 3, new QTableWidgetItem(Percent(Crv.Y2Values[size_t(i)] / 2.0)));
    }
    g->resizeColumnsToContents();
    if (Crv.Selected >= 0)
        g->setCurrentCell(Crv.Selected, 1);
    filling_ = false;

    // The graph: both curves extended to the ends of the input axis, and the two level lines.
    const bool percent = Crv.ValuesType == TCurveValuesType::Percent;
    // The axis spans the whole input range of the values type, not just the points: 0 to 100 for
    // percent, 1 to 12288 for Lux, and otherwise the decoded ends of the codes 0x8000 to 0xFFFF,
    // where cemInLight16DIV doubles the right end only.
    double left = 0, right = 100;
    if (Crv.ValuesType == TCurveValuesType::Lux) {
        left = 1;
        right = 12288;
    } else if (!percent) {
        left = Float16ToDouble(0x8000);
        right = Float16ToDouble(0xFFFF) * ((Crv.EditMode & cemInLight16DIV) ? 2 : 1);
    }
    TLineChartView *chart = ui->Graph;
    chart->Clear();
    chart->SetXAxis(inGraph_, left, right, !percent);
    chart->SetYAxis(L("Regli/Config/CurveEditor/GraphY"), 0, 100);
    // Repeats the first and last outputs at the axis ends, so the line runs flat outside the
    // points. In percent, points 20 and 80 with stored outputs 25 and 200 give (0, 12.5), (20,
    // 12.5), (80, 100), (100, 100). The count checks keep an empty curve from reading index -1.
    auto curve = [&](const std::array<uint16_t, CURVE_MAX_POINTS> &y) {
        QList<QPointF> pts;
        if (Crv.ValuesCount > 0)
            pts << QPointF(left, y[0] / 2.0);
        for (int32_t i = 0; i < Crv.ValuesCount; ++i)
            pts << QPointF(Crv.InputValue(i), y[size_t(i)] / 2.0);
        if (Crv.ValuesCount > 0)
            pts << QPointF(right, y[size_t(Crv.ValuesCount - 1)] / 2.0);
        return pts;
    };
    chart->SetPoints(chart->AddSeries(crv1Name_, QColor(0, 90, 200), 2.5), curve(Crv.Y1Values));
    if (both)
        chart->SetPoints(chart->AddSeries(crv2Name_, QColor(220, 120, 0), 2.5), curve(Crv.Y2Values));
    chart->SetPoints(chart->AddSeries(L("Regli/Config/MinLevel"), QColor(150, 150, 150), 1, Qt::DashLine),
                     {QPointF(left, Crv.YMinLevel / 2.0), QPointF(right, Crv.YMinLevel / 2.0)});
    chart->SetPoints(chart->AddSeries(L("Regli/Config/MaxLevel"), QColor(90, 90, 90), 1, Qt::DashLine),
                     {QPointF(left, Crv.YMaxLevel / 2.0), QPointF(right, Crv.YMaxLevel / 2.0)});
    showSelected();
}

// Brings the buttons and both edits in line with the selected point, without touching the table or
// graph. Without a valid selection the edits are emptied and disabled.
void TTRVZCurveEditForm::showSelected()
{
    const bool has = Crv.Selected >= 0 && Crv.Selected < Crv.ValuesCount;
    ui->NextButton->setEnabled(Crv.CanNext());
    ui->AddButton->setEnabled(Crv.CanAdd());
    ui->DelButton->setEnabled(has);
    ui->InputEdit->setEnabled(has);
    ui->OutputEdit->setEnabled(has);
    // Four hex digits padded with zeros, so 0x8A is shown as "X= 0x008A". toUpper applies to the
    // digits alone and leaves the "x" of the prefix small.
    if (rawInput_ && has)
        ui->InputLabel->setText(
            QStringLiteral("X= 0x") +
            QStringLiteral("%1").arg(Crv.XValues[size_t(Crv.Selected)], 4, 16, QLatin1Char('0')).toUpper());
    else
        ui->InputLabel->setText(inEdit_);
    // The edits are refilled below, so a timer left running would mark the new point's own text as
    // typed by the user.
    inputTimer_.stop();
    outputTimer_.stop();
    if (!has) {
        ui->InputEdit->clear();
        ui->OutputEdit->clear();
        return;
    }
    const auto &y = LowCurveSelected() ? Crv.Y2Values : Crv.Y1Values;
    ui->InputEdit->setText(FloatToStrAuto(Crv.InputValue(Crv.Selected)));
    ui->OutputEdit->setText(QString::number(y[size_t(Crv.Selected)] / 2.0, 'g', 5));
    ui->InputEdit->setStyleSheet(QString());
    ui->OutputEdit->setStyleSheet(QString());
    ui->EditHintLabel->clear();
    hintFor_ = 0;
}

// Only judges and colours the text; the model is not changed. Both bounds are allowed values, and
// a typed "nan" is refused because its comparisons are false.
bool TTRVZCurveEditForm::check(bool input)
{
    QLineEdit *edit = input ? ui->InputEdit : ui->OutputEdit;
    double v = 0;
    const bool ok = Number(edit->text(), v) && v >= 0 && v <= (input ? Crv.InputLimit() : 100.0);
    edit->setStyleSheet(ok ? QString() : QStringLiteral("background-color: #ffc8c8"));
    // The reason beside the edits, for the edit the installer typed in last.
    QString hint;
    if (!ok && input) {
        const QString unit =
            Crv.ValuesType == TCurveValuesType::Percent ? QStringLiteral(" %") : QStringLiteral(" lux");
        // The typed text goes in last, so a "%m" the user typed is shown as it stands and not
        // replaced by the limit.
        hint = L("Regli/Config/CurveEditor/InputRange")
                   .replace(QLatin1String("%m"), FloatToStrAuto(Crv.InputLimit()) + unit)
                   .replace(QLatin1String("%v"), edit->text().trimmed());
    } else if (!ok) {
        hint = L("Regli/Config/CurveEditor/OutputRange").replace(QLatin1String("%v"), edit->text().trimmed());
    }
    // A valid value clears only the hint about its own edit. With a hint about the output showing
    // (hintFor_ 2), a valid keystroke in the input leaves it; a valid one in the output empties it
    // and sets hintFor_ to 0.
    if (!hint.isEmpty() || hintFor_ == (input ? 1 : 2)) {
        ui->EditHintLabel->setText(hint);
        hintFor_ = hint.isEmpty() ? 0 : (input ? 1 : 2);
    }
    return ok;
}

// A value typed and not yet applied is applied when the edit is left: also when a button acts
// on the points, which may not take the focus from the edit.
bool TTRVZCurveEditForm::applyPending() { return ApplyInputEdit() && ApplyOutputEdit(); }

// Returns true at once when the timer is not running, so true does not by itself mean that a value
// was written. A refused value stays in the edit, because Refresh is skipped.
bool TTRVZCurveEditForm::ApplyInputEdit()
{
    if (!inputTimer_.isActive())
        return true;
    inputTimer_.stop();
    double v = 0;
    if (!Number(ui->InputEdit->text(), v) || !Crv.ApplyInput(v)) {
        check(true);
        return false;
    }
    // Fills the edit again from the model, so it shows the value the point now holds and not the
    // text as typed.
    Refresh();
    return true;
}

// Works as ApplyInputEdit does, with the value going to the curve LowCurveSelected names at this
// moment.
bool TTRVZCurveEditForm::ApplyOutputEdit()
{
    if (!outputTimer_.isActive())
        return true;
    outputTimer_.stop();
    double v = 0;
    if (!Number(ui->OutputEdit->text(), v) || !Crv.ApplyOutput(v, LowCurveSelected())) {
        check(false);
        return false;
    }
    Refresh();
    return true;
}

int32_t ShowCurveEditor(TZRF8Element *Prvek, int32_t nCrvIndex, TCurveEditMode nMode, QWidget *parent)
{
    if (!Prvek)
        return -1;
    // The editor works on this local list; it is declared before the form and so outlives it.
    // Cancelling simply discards it.
    TZRF8CfgRecList list;
    TZRF8CfgRecList::DeCodeCfgMem(list, Prvek, 0);
    TTRVZCurveEditForm form(parent);
    if (form.SetAndLoadCrv(Prvek, &list, nCrvIndex, nMode) < 0)
        return -1;
    if (form.exec() != QDialog::Accepted)
        return 0;
    // The curve first goes into the list, and only if that succeeds is the list encoded into the
    // element's memory.
    if (!form.WriteCrv(list) || TZRF8CfgRecList::EnCodeCfgMem(list, Prvek, 0) < 0) {
        Prompt().Ask(TPromptKind::Error, form.windowTitle(), L("Regli/Config/CurveEditor/NotWritten"),
                     TPromptAnswer::Ok);
        return -1;
    }
    // Reached only after a successful write, and also when OK was pressed without changing a
    // point.
    Prvek->MemConfig.State = MemState::Changed;
    return 1;
}

// A null element has no editor. A further kind that keeps curves has to be added to these cases,
// since the default refuses it.
bool HasCurveEditor(const TZRF8Element *Prvek)
{
    if (!Prvek)
        return false;
    switch (Prvek->ElementClassType) {
    case ectDimm1:
    case ectTRVZ:
    case ectTRVZ2:
    case ectPCB:
        return true;
    default:
        return false;
    }
}
