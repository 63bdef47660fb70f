// Must build: the DALI family may use the device model below it.
#include "model/Element.h"
