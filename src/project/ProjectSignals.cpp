// The open project's change notice as a Qt signal.
#include "project/ProjectSignals.h"

#include "base/EventChain.h"

TProjectSignals::TProjectSignals(QObject *parent) : QObject(parent)
{
    std::function<void(int32_t)> handler = TZRF8ProjectFile::DataChangeHandler();
    ChainEvent(handler, this, [this](int32_t elementId) { emit changed(elementId); });
    TZRF8ProjectFile::SetDataChangeHandler(std::move(handler));
}
