// A transmitter input panel (the picture-and-description panel of a sender) as the window layer
// keeps it: an element class's sender-panel adapter builds it inside a link window's host panel,
// the panel store keeps it for the sender element until it is freed.
#pragma once

#include <QString>

class TSensPanelBase {
public:
    virtual ~TSensPanelBase() = default;
    // What the panel tells of the value typed into it last that it did not take as typed (a
    // threshold pulled to its range), for the link window's hint line; empty when none.
    virtual QString TypedNote() const { return QString(); }
};
