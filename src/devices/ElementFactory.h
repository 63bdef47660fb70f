// The element factory of the device-type catalogue and the built-in table that fills the
// catalogue. The factory creates the element class of a catalogue entry (one class per device
// kind) and initialises it from the entry, for the four ways a device enters the program: met
// on the air, described by a search answer, read from the project file, or created by the user
// as a project-only (virtual) device. It implements the catalogue's factory interface
// (TElementFactory, catalogue/Catalogue.h), which InstallDeviceCatalogue installs: the
// catalogue's class operations CreateElement, CreateElementByInit and NewElement... ask it, so
// the engine and the device copy make devices without linking this layer above them.
#pragma once

#include "catalogue/BuiltInTable.h"
#include "catalogue/Catalogue.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace pugi {
class xml_node;
}
class TZRF8Element;

// Plugs the built-in table, the known ID blocks, the factory and the type names of the element
// model into the catalogue, makes filling the catalogue end by loading the device-name file
// ("NameOfDeviceID.txt" of the data folder), and gives the element list that file's names.
// Called once at start-up before the catalogue is filled.
void InstallDeviceCatalogue();

// Reads an element's data from its project-file node over what the catalogue gave it (1 when
// done, a negative step code otherwise): the project file's XmlReadElement, installed at
// start-up with the project file's element factory. Without a reader no element can be made
// from a project file.
using TXmlElementReader = std::function<int32_t(const pugi::xml_node &node, TZRF8Element *element, int32_t format)>;
void SetXmlElementReader(TXmlElementReader reader);

// Makes project files read and write real devices: the catalogue's factory creates each element
// from its ID and the element record reader fills it. Called once at start-up after
// InstallDeviceCatalogue.
void InstallProjectFileReader();

// The name under which a device kind opens its settings window through the device window
// service (devconfig/DeviceWindows.h), by the element's class: "TRelaySetupForm" for the relay
// module, the transmitter window of its kind for the transmitters; empty for a kind that has no
// window of its own.
QString SetupFormOfClass(int32_t elementClassType);
// True when the element's kind has a settings window and its opener is installed (the kind's
// windows land at start-up); until then the popup offers its settings and state disabled.
bool HasDeviceSetupWindow(const TZRF8Element *element);
