/*
 * Passes a dialog to one shared, replaceable runner, or to exec() when none is set.
 */
#include "devtools/ui/ModalRunner.h"

#include <QDialog>

namespace {
TModalRunner &runner()
{
    static TModalRunner r;
    return r;
}
} // namespace

void SetModalRunner(TModalRunner r) { runner() = std::move(r); }

int RunModal(QDialog &dialog) { return runner() ? runner()(dialog) : dialog.exec(); }
