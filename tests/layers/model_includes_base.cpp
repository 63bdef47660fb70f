// Must build: the device model may use the base layer below it.
#include "base/Codings.h"
