// The built-in device-type table: the transmitter rows, the full rows with their memory
// templates, and the known ID blocks for which the lookup makes a minimal entry.
#pragma once

#include "catalogue/Catalogue.h"

#include <cstdint>

// Appends the transmitter rows, then the full rows, with their overrides.
void FillBuiltInInitElements();
int32_t BuiltInTxRowCount();
int32_t BuiltInFullRowCount();
int32_t KnownIDBlockCount();
// The minimal-entry row of the known ID block of a full ID; false for an unknown block. The
// row's own mask may leave the ID out (bit 15 under a mask of 0xFF8000): the device is still
// the block's kind.
bool FindKnownIDBlock(int32_t fullID, TZRF8FallbackRow &row);
