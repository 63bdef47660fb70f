// A transmitter input panel (the picture-and-description panel of a sender) as the window layer
// keeps it: an element class's sender-panel adapter builds it inside a link window's host panel,
// the panel store keeps it for the sender element until it is freed.
#pragma once

class TSensPanelBase {
public:
    virtual ~TSensPanelBase() = default;
};
