/*
 * Copies a computed diagnostic grid into a table and a check list, either of which may be null and
 * is then skipped. The table only grows, and a property on it remembers that the widths were
 * applied, so the function can be called repeatedly on the same widgets.
 */
#include "devices/dimmers/ui/DimmDiagWidgets.h"

#include "devices/dimmers/DimmDiag.h"

#include <QListWidget>
#include <QTableWidget>

void ShowDimmDiagGrid(const TDimmDiagGrid &grid, QTableWidget *table, QListWidget *checkList)
{
    if (table) {
        if (table->rowCount() < TDimmDiagGrid::Rows)
            table->setRowCount(TDimmDiagGrid::Rows);
        if (table->columnCount() < TDimmDiagGrid::Columns)
            table->setColumnCount(TDimmDiagGrid::Columns);
        // Once the property holds SetUpTag the widths are skipped, so columns the user has resized
        // stay as they are.
        if (grid.Tag == TDimmDiagGrid::SetUpTag && table->property("tag").toInt() != TDimmDiagGrid::SetUpTag) {
            for (int c = 0; c < TDimmDiagGrid::Columns; ++c)
                table->setColumnWidth(c, grid.ColWidths[size_t(c)]);
            table->setProperty("tag", TDimmDiagGrid::SetUpTag);
        }
        for (int r = 0; r < TDimmDiagGrid::Rows; ++r) {
            for (int c = 0; c < TDimmDiagGrid::Columns; ++c) {
                const QString &text = grid.Cells[size_t(r)][size_t(c)];
                QTableWidgetItem *item = table->item(r, c);
                // An empty text needs no item of its own; an item that exists is still emptied
                // when its text goes away.
                if (!item) {
                    if (text.isEmpty())
                        continue;
                    item = new QTableWidgetItem;
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                    table->setItem(r, c, item);
                }
                if (item->text() != text)
                    item->setText(text);
            }
        }
    }
    if (checkList) {
        // Rows are made only in an empty list; afterwards just their check marks follow the grid.
        if (checkList->count() == 0)
            for (const QString &text : DimmDiagCheckItems()) {
                auto *item = new QListWidgetItem(text, checkList);
                item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                item->setCheckState(Qt::Unchecked);
            }
        checkList->setVisible(grid.CheckListVisible);
        // Rows past the sixteenth keep their state.
        for (int j = 0; j < checkList->count() && j < 16; ++j) {
            const Qt::CheckState want = grid.Checks[size_t(j)] ? Qt::Checked : Qt::Unchecked;
            if (checkList->item(j)->checkState() != want)
                checkList->item(j)->setCheckState(want);
        }
    }
}
