/*
 * Holds the single definitions of the two flags shared across the program.
 */
#include "model/PartnerModes.h"

bool JuvessaMode = false;
bool KastelorMode = false;
