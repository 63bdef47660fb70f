// The power dimmers' diagnostic grid on a window: the window-free grid (devices/dimmers/DimmDiag.h)
// mapped onto the setup windows' five-column table and their status check list. Only cells whose
// text changed are written, and the column widths are set once.
#pragma once

class QListWidget;
class QTableWidget;
struct TDimmDiagGrid;

void ShowDimmDiagGrid(const TDimmDiagGrid &grid, QTableWidget *table, QListWidget *checkList);
