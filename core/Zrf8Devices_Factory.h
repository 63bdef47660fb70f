// The element factory of the device-type catalogue and the built-in table that fills the
// catalogue. The factory creates the element class of a catalogue entry (one class per device
// kind) and initialises it from the entry, for the four ways a device enters the program: met
// on the air, described by a search answer, read from the project file, or created by the user
// as a project-only (virtual) device. Its operations are the catalogue's class operations
// CreateElement, CreateElementByInit and NewElement... (Zrf8Devices_Catalogue.h).
#pragma once

#include "core/Zrf8Devices_Catalogue.h"

#include <cstdint>
#include <functional>

namespace pugi { class xml_node; }
class TZRF8Element;

// Plugs the built-in table, the known ID blocks, the factory and the type names of the element
// model into the catalogue, makes filling the catalogue end by loading the device-name file
// ("NameOfDeviceID.txt" of the data folder), and gives the element list that file's names.
// Called once at start-up before the catalogue is filled.
void InstallDeviceCatalogue();

// The built-in table (Zrf8Devices_BuiltIn.cpp): appends the transmitter rows, then the full
// rows, with their overrides.
void FillBuiltInInitElements();
int32_t BuiltInTxRowCount();
int32_t BuiltInFullRowCount();
int32_t KnownIDBlockCount();
// The minimal-entry row of the known ID block of a full ID; false for an unknown block. The
// row's own mask may leave the ID out (bit 15 under a mask of 0xFF8000): the device is still
// the block's kind.
bool FindKnownIDBlock(int32_t fullID, TZRF8FallbackRow &row);

// Reads an element's data from its project-file node over what the catalogue gave it (1 when
// done, a negative step code otherwise): the project file's XmlReadElement, installed at
// start-up with the project file's element factory. Without a reader no element can be made
// from a project file.
using TXmlElementReader = std::function<int32_t(const pugi::xml_node &node, TZRF8Element *element, int32_t format)>;
void SetXmlElementReader(TXmlElementReader reader);
