// How the developer windows are shown modally: exec() by default; tests install a runner that
// works the window and answers as a user would.
#pragma once

#include <functional>

class QDialog;

using TModalRunner = std::function<int(QDialog &dialog)>;
// Null restores exec().
void SetModalRunner(TModalRunner runner);
int RunModal(QDialog &dialog);
