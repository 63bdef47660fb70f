// The DALI light sensor's controller configuration as its setup window's developer panel edits it:
// not in the controller object, as the second-generation window does, but in the window's shadow
// NastaveniDaliAc (shadow byte n + 1 = configuration byte n), which OK writes into the object.
#pragma once

#include "devices/dali/DaliACSetup.h"

class TTrVz2SetupModel;

namespace TrVz2DaliAc {

// The panel's view of the shadow: "DaliACCfg:" and the shadow from its length byte on (length + 1
// bytes, as far as the shadow holds), then configuration bytes 2-7.
TDaliACSetup::TAdvanced Advanced(const TTrVz2SetupModel &m);
// A click in the panel: sets or clears its bits in the shadow and marks the controller changed.
// False (nothing done) when the shadow holds fewer than 3 configuration bytes.
bool Click(TTrVz2SetupModel &m, TDaliACSetup::Field field, int32_t tag, int32_t value);

} // namespace TrVz2DaliAc
