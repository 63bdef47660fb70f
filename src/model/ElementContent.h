// What the project keeps of a device as its content, in one comparable value: equal before and
// after an exchange or a window when neither changed anything the project keeps. The project is
// marked changed by that rule: a reply of the device, a link window and a device window that
// changed nothing leave it as it was.
#pragma once

#include <QByteArray>

class TZRF8Element;

// Identity, passwords, route, memories (images, lengths, read and write states, the mark of a
// memory the device lacks), link records, channels (type, ID, configuration, sub-channels) and
// the stored values. A read asked for or under way counts as read: what a window or Read all
// reads again is the project's content only once the reply brings something else. Not what only reflects the device at the moment: the session state and its
// last error, the read dates, the signal strengths, the channels' live states and the priority a
// channel is driven at now (a command or a state read renews it).
QByteArray ElementContentPrint(const TZRF8Element &element);

// The content of a device when it was made, to tell afterwards whether it changed.
class TElementContentWatch {
public:
    explicit TElementContentWatch(const TZRF8Element &element) : element_(element), print_(ElementContentPrint(element))
    {
    }
    bool Changed() const { return ElementContentPrint(element_) != print_; }

private:
    const TZRF8Element &element_;
    QByteArray print_;
};
