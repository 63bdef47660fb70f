// The open project's notices as Qt signals.
#include "project/ProjectSignals.h"

#include "base/EventChain.h"

TProjectSignals::TProjectSignals(QObject *parent) : QObject(parent)
{
    // There is one handler for the whole class, so the present one is taken out, extended and put
    // back; setting a new one outright would drop it.
    std::function<void(int32_t)> handler = TZRF8ProjectFile::DataChangeHandler();
    ChainEvent(handler, this, [this](int32_t elementId) { emit changed(elementId); });
    TZRF8ProjectFile::SetDataChangeHandler(std::move(handler));
    ListenEvent(TZRF8ProjectFile::ElementChangeEvent(), this, [this](TZRF8Element *e) { emit elementChanged(e); });
    // Closing still passes the project on; Closed carries no pointer, so listeners must let go at
    // the earlier step.
    ListenEvent(TZRF8ProjectFile::MainProjectEvent(), this, [this](TMainProjectStep step, TZRF8ProjectFile *p) {
        switch (step) {
        case TMainProjectStep::Closing:
            emit closing(p);
            break;
        case TMainProjectStep::Closed:
            emit closed();
            break;
        case TMainProjectStep::Opened:
            emit opened(p);
            break;
        }
    });
}
