/*
 * Keeps a grid and a line chart in step with a TTrVz2CorrTable and turns mouse and key input on
 * the grid into edits of that table. CorrTabUpdate carries the data from table to widgets: it
 * builds the grid on first use, then refills the cells and the chart lines, and both editing and
 * generating end up calling it. Rows are counted with the header as 0, so 1 is taken off at the
 * QTableWidget calls; only the row reported by the grid's own signal starts at 0 for data.
 * HostCorrTable connects all this to the light page.
 */
#include "devices/lightreg/ui/TrVz2CorrTableGroup.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/ui/LineChartView.h"
#include "devconfig/CfgRecord.h"
#include "devices/lightreg/ui/TrVz2CorrGenForm.h"
#include "devices/lightreg/ui/TrVz2LightPage.h"
#include "model/Element.h"
#include "ui_TrVz2CorrTableGroup.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableWidget>

namespace {
// A static inside a function is created on first use, so the adder can be installed at any point
// of start-up. It stays empty until then, and CorrTabGenerate tests for that.
TCorrTabRecordAdder &RecordAdder()
{
    static TCorrTabRecordAdder adder;
    return adder;
}

// The record manager's mode when the window opens it over its record list.
constexpr uint32_t CfgRecManagerMode = 257;
// Has to differ from 0, which is what a property that was never set reads as.
constexpr int GridSetUpTag = 1234;
} // namespace

void SetCorrTabRecordAdder(TCorrTabRecordAdder adder) { RecordAdder() = std::move(adder); }

// Takes the kind of window from the model as it is at construction; a later change of DaliSensor
// does not reach the table through here.
TTrVz2CorrTableGroup::TTrVz2CorrTableGroup(TTrVz2SetupModel &model, QWidget *parent)
    : TTrVz2CorrTableGroup(model, parent, model.DaliSensor)
{
}

TTrVz2CorrTableGroup::TTrVz2CorrTableGroup(TTrVz2SetupModel &model, QWidget *parent, bool daliWindow)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVz2CorrTableGroup>()), model_(model), table_(model, daliWindow)
{
    ui_->setupUi(this);
    grid_ = ui_->LightSensTabGrid;
    chart_ = ui_->LightSensTabChart;
    hexPanel_ = ui_->LightSensTabHexLabel;
    errPanel_ = ui_->LightSensTabErrPanel;
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->installEventFilter(this);
    errPanel_->setVisible(false);

    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { LightSensTabGridDblClick(); });
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { LightSensTabGridSelectCell(row, col); });
}

TTrVz2CorrTableGroup::~TTrVz2CorrTableGroup() = default;

QLabel *TTrVz2CorrTableGroup::HexLabel() const { return hexPanel_; }

TLineChartView *TTrVz2CorrTableGroup::Chart() const { return chart_; }

const pugi::xml_document *TTrVz2CorrTableGroup::Doc() const
{
    return model_.Prvek() ? model_.Prvek()->lngSoubor : nullptr;
}

QString TTrVz2CorrTableGroup::L(const char *path) const { return LngText(Doc(), QLatin1String(path)); }

// ---------------------------------------------------------------------------------------
// Display

void TTrVz2CorrTableGroup::SetupGridOnce()
{
    // The mark is kept on the grid itself, so the items and headers are created once and later
    // updates only change their texts.
    if (grid_->property("tag").toInt() == GridSetUpTag)
        return;
    grid_->setProperty("tag", GridSetUpTag);
    gridRows_ = table_.Layout().RowCount;
    grid_->setColumnCount(TTrVz2CorrTable::ColumnCount);
    // gridRows_ counts the header row and the widget does not: a RowCount of 12 gives 11 widget
    // rows, and table row 1 is widget row 0.
    grid_->setRowCount(gridRows_ - 1);
    grid_->setHorizontalHeaderLabels({QString(), L("Light/Config/LightCorr/TabColDimm"),
                                      L("Light/Config/LightCorr/TabColInt"), L("Light/Config/LightCorr/TabColRef"),
                                      L("Light/Config/LightCorr/TabColDelta")});
    for (int row = 1; row < gridRows_; ++row) {
        auto *number = new QTableWidgetItem(QString::number(row));
        auto *level = new QTableWidgetItem(table_.LevelTextOfRow(row));
        number->setTextAlignment(Qt::AlignCenter);
        level->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row - 1, TTrVz2CorrTable::ColNumber, number);
        grid_->setItem(row - 1, TTrVz2CorrTable::ColLevel, level);
        // The value cells start empty but must exist, because CorrTabUpdate writes to their items
        // without a null check.
        for (int col = TTrVz2CorrTable::ColDev; col < TTrVz2CorrTable::ColumnCount; ++col) {
            auto *item = new QTableWidgetItem();
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(row - 1, col, item);
        }
    }
    // Makes the grid tall enough for the header and all rows without scrolling. With a header of
    // 24, a RowCount of 12, rows of 20 and a frame of 1 this gives 24 + 220 + 2 = 246.
    const int height = grid_->horizontalHeader()->sizeHint().height() +
                       (gridRows_ - 1) * grid_->verticalHeader()->defaultSectionSize() + 2 * grid_->frameWidth();
    grid_->setMinimumHeight(height);
    SizeColumns();
}

void TTrVz2CorrTableGroup::SizeColumns()
{
    // The event filter calls this on resizes that can come before SetupGridOnce, when there are no
    // header items yet for the lambda below to read.
    if (gridRows_ == 0)
        return;
    const QFontMetrics fm = grid_->fontMetrics();
    const QFontMetrics hm = grid_->horizontalHeader()->fontMetrics();
    // The narrowest a column may be: its header and every text it shows.
    auto needed = [&](int col, const QString &extra) {
        int w = hm.horizontalAdvance(grid_->horizontalHeaderItem(col)->text() + extra);
        for (int r = 0; r < grid_->rowCount(); ++r)
            if (const QTableWidgetItem *item = grid_->item(r, col))
                w = std::max(w, fm.horizontalAdvance(item->text() + extra));
        return w + 12;
    };
    const int w0 = fm.horizontalAdvance(QStringLiteral("11")) + 12;
    const int w1 = needed(TTrVz2CorrTable::ColLevel, QStringLiteral("xx"));
    const int need2 = needed(TTrVz2CorrTable::ColDev, QString());
    const int need3 = needed(TTrVz2CorrTable::ColRef, QString());
    const int need4 = needed(TTrVz2CorrTable::ColDelta, QString());
    // The rest of the client width: a quarter each for the two values, half for the delta.
    const int rest = (grid_->contentsRect().width() - w0 - w1 - 16) / 4;
    grid_->setColumnWidth(TTrVz2CorrTable::ColNumber, w0);
    grid_->setColumnWidth(TTrVz2CorrTable::ColLevel, w1);
    // With a contents width of 400, w0 = 28 and w1 = 56, rest is (400 - 28 - 56 - 16) / 4 = 75, so
    // the columns get 75, 75 and 150. A column whose text needs more takes its needed width
    // instead.
    grid_->setColumnWidth(TTrVz2CorrTable::ColDev, std::max(rest, need2));
    grid_->setColumnWidth(TTrVz2CorrTable::ColRef, std::max(rest, need3));
    grid_->setColumnWidth(TTrVz2CorrTable::ColDelta, std::max(2 * rest, need4));
    // Uses the needed widths, not the stretched ones, so the minimum does not grow along with the
    // window.
    grid_->setMinimumWidth(w0 + w1 + need2 + need3 + need4 + 2 * grid_->frameWidth() + 16);
}

void TTrVz2CorrTableGroup::CorrTabUpdate()
{
    if (!table_.Applies())
        return;
    // Must run before the header text is set below, as it creates the header items.
    SetupGridOnce();
    const TTrVz2CorrTable::TView v = table_.View();
    grid_->horizontalHeaderItem(TTrVz2CorrTable::ColDelta)
        ->setText(
            L(v.Layout.TwoColumns ? "Light/Config/LightCorr/TabColDelta2x" : "Light/Config/LightCorr/TabColDelta"));
    if (!v.HasRecord) {
        // The DALI window leaves what it showed; this one says the table does not exist.
        if (!table_.DaliWindow()) {
            grid_->setVisible(false);
            chart_->setVisible(false);
            errPanel_->setText(L("Base/Config/CfgRec/DataNotExist"));
            errPanel_->setVisible(true);
        }
        return;
    }
    // While this is set, LightSensTabGridSelectCell returns at once, so refilling cannot clear
    // lastEdit_ or change the code label.
    filling_ = true;
    // Row 0 of the view stands for the header and is skipped. Rows with a negative Entry get empty
    // texts and no code, which also wipes what an earlier record left there.
    for (int row = 1; row < gridRows_ && row < int(v.Rows.size()); ++row) {
        const TTrVz2CorrTable::TRow &r = v.Rows[size_t(row)];
        const bool shown = r.Entry >= 0;
        auto set = [this, row](int col, const QString &text, QVariant code) {
            QTableWidgetItem *item = grid_->item(row - 1, col);
            if (item->text() != text)
                item->setText(text);
            item->setData(Qt::UserRole, code);
        };
        set(TTrVz2CorrTable::ColDev, shown ? r.DevText : QString(), shown ? QVariant(int(r.DevCode)) : QVariant());
        set(TTrVz2CorrTable::ColRef, shown ? r.RefText : QString(), shown ? QVariant(int(r.RefCode)) : QVariant());
        set(TTrVz2CorrTable::ColDelta, shown ? r.DeltaText : QString(), QVariant());
    }
    filling_ = false;
    // Comes after the refill because the needed widths are measured from the texts in the cells.
    SizeColumns();

    static const char *const legends[] = {"Light/Config/LightCorr/LegendInDevice",
                                          "Light/Config/LightCorr/LegendReference",
                                          "Light/Config/LightCorr/LegendDelta", "Light/Config/LightCorr/LegendDelta2"};
    std::vector<TLineChartView::TLine> lines;
    for (size_t i = 0; i < v.Series.size(); ++i) {
        // Index 3 is the second delta, the last of the four legends; it is left out unless the
        // view asks for it.
        if (i == 3 && !v.SecondDeltaShown)
            break;
        TLineChartView::TLine line;
        line.Title = L(legends[i]);
        for (const auto &[x, y] : v.Series[i])
            line.Points.emplace_back(x, y);
        lines.push_back(std::move(line));
    }
    chart_->SetLines(lines, 0, 100);
    grid_->setVisible(true);
    chart_->setVisible(!calibShown_);
    errPanel_->setVisible(false);
}

void TTrVz2CorrTableGroup::SetCalibShown(bool shown)
{
    calibShown_ = shown;
    // isVisibleTo asks whether the grid would show if this widget did. It stays true while the
    // whole page is hidden, and is false when the grid was hidden for a missing record, so the
    // chart does not appear beside the error text.
    chart_->setVisible(!shown && grid_->isVisibleTo(this));
}

// ---------------------------------------------------------------------------------------
// Editing

int TTrVz2CorrTableGroup::CurrentGridRow() const { return grid_->currentRow() < 0 ? -1 : grid_->currentRow() + 1; }

QString TTrVz2CorrTableGroup::CellText(int row, int col) const
{
    const QTableWidgetItem *item = row >= 1 ? grid_->item(row - 1, col) : nullptr;
    return item ? item->text() : QString();
}

void TTrVz2CorrTableGroup::ShowCellCode(int row, int col)
{
    const std::optional<uint16_t> code = table_.CellCode(row, col);
    // Only the digits are put in upper case, so the prefix keeps its small x: a code of 419
    // becomes 1a3, then 1A3, then 01A3, and is shown as 0x01A3.
    hexPanel_->setText(code ? QStringLiteral("0x") + QString::number(*code, 16).toUpper().rightJustified(4, '0')
                            : QString());
}

// Serves double clicks, the edit keys and the first Enter on a cell. A cell that is not editable
// gets no input box but is still redrawn and remembered as last edited.
void TTrVz2CorrTableGroup::LightSensTabGridDblClick()
{
    const int row = CurrentGridRow();
    const int col = grid_->currentColumn();
    if (row < 0 || col < 0)
        return;
    if (table_.CellEditable(row, col)) {
        const QString cellText = CellText(row, col);
        QInputDialog box(this);
        box.setObjectName(QStringLiteral("CorrTabEditBox"));
        box.setWindowTitle(L("Light/Config/LightCorr/EditTitle"));
        box.setLabelText(L(col == TTrVz2CorrTable::ColDev ? "Light/Config/LightCorr/EditInDevice"
                                                          : "Light/Config/LightCorr/EditReference") +
                         QLatin1Char(' ') + table_.LevelTextOfRow(row) + QLatin1Char(':'));
        box.setTextValue(cellText);
        // A cancelled box answers with the cell text, which changes nothing.
        const QString answer = box.exec() == QDialog::Accepted ? box.textValue() : cellText;
        // Gets the old cell text along with the answer, so the table can tell an unchanged value
        // from a new one.
        table_.SetCellValue(row, col, answer, cellText);
    }
    CorrTabUpdate();
    ShowCellCode(row, col);
    // Remembers the cell so that the next Enter on it moves on instead of opening the box again.
    lastEdit_ = QPoint(col, row);
}

void TTrVz2CorrTableGroup::LightSensTabGridEnter()
{
    const int row = CurrentGridRow();
    const int col = grid_->currentColumn();
    if (row < 0 || col < 0)
        return;
    // Enter alternates between editing and moving. In row 3 of ColDev the first Enter opens the
    // box, the second goes to ColRef; there again one edits, and the next goes to ColDev of row 4.
    if (lastEdit_ != QPoint(col, row)) {
        LightSensTabGridDblClick();
        return;
    }
    // Cleared here too, because on the last row there may be no move and so no selection signal to
    // clear it; the following Enter then edits again.
    lastEdit_ = QPoint(-1, -1);
    if (col == TTrVz2CorrTable::ColDev)
        SelectGridCell(row, TTrVz2CorrTable::ColRef);
    else if (row + 1 < gridRows_)
        SelectGridCell(row + 1, TTrVz2CorrTable::ColDev);
}

// Moving to another cell drops the edit mark, so Enter on the new cell starts with an edit. The
// grid reports -1 when no cell is current, and that is passed on as -1 rather than turned into the
// header row 0.
void TTrVz2CorrTableGroup::LightSensTabGridSelectCell(int tableRow, int col)
{
    if (filling_)
        return;
    ShowCellCode(tableRow < 0 ? -1 : tableRow + 1, col);
    lastEdit_ = QPoint(-1, -1);
}

void TTrVz2CorrTableGroup::SelectGridCell(int row, int col)
{
    // Rejects the header row and, while gridRows_ is still 0, every row.
    if (row >= 1 && row < gridRows_)
        grid_->setCurrentCell(row - 1, col);
}

bool TTrVz2CorrTableGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            const bool edit = key == Qt::Key_F2 || key == Qt::Key_F4 || key == Qt::Key_Insert;
            if (enter || edit) {
                // The grid acts on the key's release; its press must not reach the window's
                // default button either.
                if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
                    if (enter)
                        LightSensTabGridEnter();
                    else
                        LightSensTabGridDblClick();
                }
                // Press, release and auto-repeat of these keys are all swallowed, though only the
                // real release acts, so holding a key down gives a single action.
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            // Not swallowed: the grid still has to handle its own resize.
            SizeColumns();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Generation

void TTrVz2CorrTableGroup::LightSensTabCorrBtnClick(double lastLightValue)
{
    // A new form for each click, so the generator always starts with typed entry and keeps no
    // earlier inputs.
    TTrVz2CorrGenForm form(this);
    // The delta in the last row is the starting value; before the grid is set up there is no such
    // cell and the text is empty.
    form.InitValue100() = gridRows_ > 0 ? CellText(gridRows_ - 1, TTrVz2CorrTable::ColDelta) : QString();
    if (!table_.DaliWindow())
        form.ActMeasure() = FloatToStrAuto6(lastLightValue);
    if (form.ShowModal() == 1)
        CorrTabGenerate(form.GenType(), form.NewValue());
    // Sent after a cancelled form as well, and after CorrTabGenerate, which may already have sent
    // it once for an added record.
    if (!table_.DaliWindow())
        emit ShadowsChanged();
}

void TTrVz2CorrTableGroup::CorrTabGenerate(int32_t mode, const QString &valueText)
{
    if (mode <= 0 || !table_.Applies())
        return;
    if (!table_.Record()) {
        // The DALI window never adds a record, so without one its generator does nothing.
        if (table_.DaliWindow())
            return;
        if (RecordAdder())
            RecordAdder()(model_.Prvek(), model_.CfgRec, CfgRecManagerMode, TrVz2Corr::RecTypeIndexSize, this);
        model_.ChangeCfgRec = true;
        emit ShadowsChanged();
        // Asks the table again instead of using the adder's result. It is still without a record
        // when no adder is installed or the add did not succeed, and nothing is generated then.
        if (!table_.Record())
            return;
    }
    table_.Generate(mode, valueText);
    CorrTabUpdate();
    SelectGridCell(gridRows_ - 1, TTrVz2CorrTable::ColDelta);
    // Must follow SelectGridCell, whose selection signal resets lastEdit_ to (-1, -1).
    lastEdit_ = QPoint(TTrVz2CorrTable::ColDelta, gridRows_ - 1);
    grid_->setFocus();
}

// ---------------------------------------------------------------------------------------
// On the light page

namespace {
// Tells the table whether the calibration assistant's group is shown (not hidden by the page).
class TCalibWatch : public QObject {
public:
    // Being a child of the table, the watcher is deleted with it, and Qt then removes the event
    // filter, so table_ cannot be used after the table is gone.
    TCalibWatch(QWidget *calib, TTrVz2CorrTableGroup *table) : QObject(table), calib_(calib), table_(table)
    {
        calib->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Show and Hide events also arrive when a parent is shown or hidden. isHidden is true only
        // when the group itself is hidden, so leaving the page does not count as closing the
        // assistant.
        if (watched == calib_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            table_->SetCalibShown(!calib_->isHidden());
        return false;
    }

private:
    QWidget *calib_;
    TTrVz2CorrTableGroup *table_;
};
} // namespace

TTrVz2CorrTableGroup *HostCorrTable(TTrVz2LightPage &page, TTrVz2SetupModel &model)
{
    QGroupBox *group = page.CorrTableGroup();
    auto *table = new TTrVz2CorrTableGroup(model, group);
    // The group must already have a layout; the pointer is used unchecked.
    group->layout()->addWidget(table);
    if (auto *hex = group->findChild<QWidget *>(QStringLiteral("LightSensTabHexPanel"))) {
        auto *lay = new QHBoxLayout(hex);
        lay->setContentsMargins(0, 0, 0, 0);
        // addWidget makes the hex panel the label's parent, while the table keeps writing to it
        // through hexPanel_.
        lay->addWidget(table->HexLabel());
    }
    page.CorrTabUpdate = [table] { table->CorrTabUpdate(); };
    // The light value is read at the click, not when the button is connected, so the generator is
    // offered the latest one.
    QObject::connect(page.GeneratorButton(), &QPushButton::clicked, table,
                     [&page, table] { table->LightSensTabCorrBtnClick(page.Cfg().LastLightValue); });
    // The page redraws itself first and then passes the signal on as its own.
    QObject::connect(table, &TTrVz2CorrTableGroup::ShadowsChanged, &page, [&page] {
        page.LightPageUpdate();
        emit page.ShadowsChanged();
    });
    new TCalibWatch(page.CalibGroup(), table);
    return table;
}
