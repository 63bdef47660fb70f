// What the device model sees of a transmitter input panel (the picture-and-description panel
// of a sender): an element keeps the panel it currently shows and frees it. The panel itself
// belongs to the configuration framework, which derives it from this class.
#pragma once

class TSensPanelBase {
public:
    virtual ~TSensPanelBase() = default;
};
