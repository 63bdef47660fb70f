// Parts of the program that need a large library of their own (the charts, the network download,
// the gateway's Modbus client) are built as modules beside the program and loaded when first
// used, so those libraries are not loaded, relocated and initialised at every start.
#pragma once

#include <QString>
#include <QtGlobal>

// A symbol of a module, the module loaded on first use and kept for the program's life (what it
// made lives in it). file: a file name, looked for beside the running program, or a path.
// nullptr when the module cannot be loaded or lacks the symbol, with the loader's reason (which
// names the file) in error. A failed load is tried again at the next call.
QFunctionPointer OnDemandSymbol(const QString &file, const char *symbol, QString &error);
