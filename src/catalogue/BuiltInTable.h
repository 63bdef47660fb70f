// The built-in device-type table: the transmitter rows, the full rows with their memory
// templates, and the known ID blocks for which the lookup makes a minimal entry.
#pragma once

#include "catalogue/Catalogue.h"

#include <cstdint>

// Appends the transmitter rows, then the full
// rows, with their overrides.
void FillBuiltInInitElements();
int32_t BuiltInTxRowCount();
int32_t BuiltInFullRowCount();
int32_t KnownIDBlockCount();
// The minimal-entry row of the known ID block of a full ID; false for an unknown block, and
// for an ID that the block's own mask and bits leave out.
bool FindKnownIDBlock(int32_t fullID, TZRF8FallbackRow &row);

