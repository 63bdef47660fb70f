// Must build: the IP gateway's model may use the device model below it.
#include "model/Element.h"
