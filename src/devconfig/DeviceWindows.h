// The device windows as services, like the link editors: an element kind's `SensEdit` and
// `Nastaveni` ask here for their window by its form name, and the window layer installs the
// openers at start-up (the program shows the windows modally from a user action; tests install
// openers that fill the windows through their widgets). A form without an opener answers -1, so
// the caller falls back to what it does without a window.
//
// The device popup menu reaches them through OpenDeviceSetup and OpenLinkWindow.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

// Opens a link window for the record of receiver Prvek with sender channel SensObj; the modal
// result (1 OK).
using TLinkWindowOpener = std::function<int32_t(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj)>;
// Opens a setup window for the element; the modal result (1 OK).
using TSetupWindowOpener = std::function<int32_t(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex)>;

// Installs (replaces; an empty function removes) the opener of a form.
void SetLinkWindowOpener(const QString &form, TLinkWindowOpener opener);
void SetSetupWindowOpener(const QString &form, TSetupWindowOpener opener);
bool HasLinkWindowOpener(const QString &form);
bool HasSetupWindowOpener(const QString &form);
// -1 when the form has no opener.
int32_t ShowLinkWindow(const QString &form, TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj);
int32_t ShowSetupWindow(const QString &form, TZRF8Element &Prvek, bool Online, int32_t StartObjIndex);

// What the device popup menu calls. The setup window of the element's kind (`Nastaveni`, with
// StartObjIndex -1 for the device, the object's index for a channel, 100 + index for its state);
// the link window of a record's receiver kind (`SensEdit`): -1 without record or sender.
int32_t OpenDeviceSetup(TZRF8Element *element, bool Online, int32_t StartObjIndex);
int32_t OpenLinkWindow(TZRF8TxRec *TxRec, TZRF8Object *SensObj);

// The titles of a device's setup and link windows: what the window does, the device kind, its
// name and its ID (TZRF8Element::WindowTitle), so every device window is titled one way.
QString SetupWindowTitle(TZRF8Element &Prvek);
QString LinkWindowTitle(TZRF8Element &Prvek);

// The memory editor in its viewing role: the setup windows' developer panels show a copy of a
// device memory in it (base address of the first byte); nothing is written back. The program
// installs it at start-up; without it the call answers false.
using TMemoryViewer = std::function<void(const std::vector<uint8_t> &bytes, int32_t baseAddr)>;
void SetMemoryViewer(TMemoryViewer viewer);
bool ShowMemoryViewer(const std::vector<uint8_t> &bytes, int32_t baseAddr);
