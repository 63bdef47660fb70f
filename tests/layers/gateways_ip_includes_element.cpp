// Must not build: the IP gateway's model sits below its family's element classes, whose folder
// holds it, so the element's header is not on its include path.
#include "devices/gateways/PCBElement.h"
