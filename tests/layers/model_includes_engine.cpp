// Must not build: the device model sits below the command engine, so the engine's header is not
// on the model's include path.
#include "engine/CommandEngine.h"
