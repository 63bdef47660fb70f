// The DALI window's DebugLamps page without its widgets: the three lists of lamp commands (group
// changes, address changes, gear replacements), each row beginning with the command's 8 hex
// digits after a first row that only names the list, and the command applied to one slot.
#pragma once

#include <QStringList>
#include <cstdint>

class TDALISEARCH;

namespace TDaliDebugLamps {

enum List { Groups, ChangeAddress, ReplaceGear };

QStringList Rows(List l);
// The lamp command of a row: its first 8 hex digits, 0 when they are not hex.
uint32_t RowCommand(const QString &row);
// Row `row` of list l applied to slot (0-63) as a lamp command; false for the list's naming row
// or a slot that holds no gear address.
bool Apply(TDALISEARCH &search, int32_t slot, List l, int32_t row);

} // namespace TDaliDebugLamps
