// What the gateway window's pages share on the screen: the keys a grid answers with a cell's value
// list, and the background colour a value edit shows its state with.
#pragma once

#include <optional>

class QKeyEvent;
class QLineEdit;

// F2, F4 and Insert open the cell's value list (0), numpad + and - step it (+1, -1); none for any
// other key.
std::optional<int> GwCellListStep(const QKeyEvent *key);
// The edit's background in a named colour ("lime", "red", "silver", ...).
void GwColourEdit(QLineEdit *edit, const char *colour);
