// The one object through which the windows follow the application's kernels.
#include "app/ui/KernelEvents.h"

#include "app/AppKernels.h"

TKernelEvents::TKernelEvents(TAppKernels &kernels, QObject *parent) : QObject(parent), k_(kernels)
{
    // The signals are emitted inside the kernel's call, so a directly connected slot runs before
    // the hook returns.
    k_.OnLinkStatus = [this](int32_t state, int32_t err) { emit linkStatus(state, err); };
    k_.OnTextLog = [this](const QString &line) { emit textLog(line); };
    k_.OnEngineChange = [this](int32_t type, TZRF8Element *e) { emit engineChange(type, e); };
    k_.OnProjectChanged = [this](int32_t id) { emit projectChanged(id); };
}

TKernelEvents::~TKernelEvents()
{
    // The lambdas hold this object's pointer, so the hooks must not outlast it; the kernels must
    // still exist here.
    k_.OnLinkStatus = nullptr;
    k_.OnTextLog = nullptr;
    k_.OnEngineChange = nullptr;
    k_.OnProjectChanged = nullptr;
}
