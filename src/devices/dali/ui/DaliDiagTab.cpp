/*
 * Requests the driver's diagnostic data, shows the decoded rows in a grid and sends a command put
 * together from four lists. Each list entry carries its numeric value as item data, and
 * CommandWord joins the four current values when the button is clicked. Reading and sending both
 * go through the search object, which must outlive the tab.
 */
#include "devices/dali/ui/DaliDiagTab.h"

#include "base/ui/ControlHelpers.h"
#include "devices/dali/DaliDiagCmd.h"
#include "devices/dali/DaliSearch.h"
#include "ui_DaliDiagTab.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The list's choices, with its default chosen.
void FillChoices(QComboBox *c, TDaliDiagList list)
{
    for (const TDaliDiagChoice &row : DaliDiagChoices(list))
        c->addItem(row.Text, row.Value);
    // Comes after the rows, because adding the first row to an empty combo selects that row.
    c->setCurrentIndex(DaliDiagDefaultRow(list));
}

} // namespace

TDaliDiagTab::TDaliDiagTab(TDALISEARCH &search, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TDaliDiagTab>()), search_(search)
{
    ui_->setupUi(this);
    FillChoices(ui_->DDiagCmdRstPwrCombo, TDaliDiagList::PowerReset);
    FillChoices(ui_->DDiagCmdTestCombo, TDaliDiagList::Test);
    FillChoices(ui_->DDiagCmdTIM9PA2Combo, TDaliDiagList::Tim9Pa2);
    FillChoices(ui_->DDiagCmdClearCombo, TDaliDiagList::Clear);
    QTableWidget *grid = ui_->DDiagDataGrid;
    // A column narrowed by hand comes back to its widest text.
    connect(grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [grid](int col) {
        // A column without a header item gives null here, and an empty title is passed on instead.
        const QTableWidgetItem *head = grid->horizontalHeaderItem(col);
        GridAutoSizeCol(grid, col, 0, head ? head->text() : QString());
    });
    connect(ui_->DDiagReadDrvDataBtn, &QPushButton::clicked, this, [this] {
        // Shows the rows available right after the request; data that arrives later appears with
        // the next DiagGridUpdate.
        search_.dDiagRead();
        DiagGridUpdate();
    });
    // activated is sent for a user's choice only, so filling the lists above does not call
    // ResetChanged and the constructor hides the three lists itself.
    connect(ui_->DDiagCmdRstPwrCombo, &QComboBox::activated, this, [this] { ResetChanged(); });
    connect(ui_->DDiagCmd1Btn, &QPushButton::clicked, this, [this] { DaliDiagSend(search_, CommandWord()); });
    // The test, timer and clearing lists wait hidden until the developer picks a diagnostic command.
    ui_->DDiagCmdTestCombo->hide();
    ui_->DDiagCmdTIM9PA2Combo->hide();
    ui_->DDiagCmdClearCombo->hide();
}

TDaliDiagTab::~TDaliDiagTab() = default;

void TDaliDiagTab::ResetChanged()
{
    // A power reset of the bus is a command of its own; the other lists only count without one.
    const bool noReset = ui_->DDiagCmdRstPwrCombo->currentData().toUInt() == 0;
    ui_->DDiagCmdTestCombo->setVisible(noReset);
    ui_->DDiagCmdTIM9PA2Combo->setVisible(noReset);
    ui_->DDiagCmdClearCombo->setVisible(noReset);
}

uint32_t TDaliDiagTab::CommandWord() const
{
    // Hidden lists take part as well, with whatever they have selected. Hiding them changes the
    // view and not the values handed over.
    return DaliDiagCmdWord(
        ui_->DDiagCmdRstPwrCombo->currentData().toUInt(), ui_->DDiagCmdTestCombo->currentData().toUInt(),
        ui_->DDiagCmdTIM9PA2Combo->currentData().toUInt(), ui_->DDiagCmdClearCombo->currentData().toUInt());
}

void TDaliDiagTab::DiagGridUpdate()
{
    QTableWidget *grid = ui_->DDiagDataGrid;
    const std::vector<TDaliDiagRow> rows = search_.dDiagRows();
    if (grid->rowCount() != int(rows.size()))
        grid->setRowCount(int(rows.size()));
    // Columns are fitted only when some text changed, so a width set by hand survives refreshes
    // that bring the same data.
    bool changed = false;
    for (int r = 0; r < int(rows.size()); ++r) {
        const TDaliDiagRow &row = rows[size_t(r)];
        const QString cells[6] = {row.recId, row.recData, row.name, row.value, row.raw, row.desc};
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem *it = grid->item(r, c);
            if (!it) {
                grid->setItem(r, c, new QTableWidgetItem(cells[c]));
                changed = true;
            } else if (it->text() != cells[c]) {
                it->setText(cells[c]);
                changed = true;
            }
        }
    }
    if (changed)
        grid->resizeColumnsToContents();
}
