// Must not build: the DALI family sits below the dimmers and light sensors that use it, so a
// dimmer's header is not on its include path.
#include "devices/dimmers/DimmElement.h"
