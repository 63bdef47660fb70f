// The device-name list: user-chosen names for device IDs, kept in the text file
// "NameOfDeviceID.txt" (one "XXXXXX=name" line per device).
#pragma once

#include <QString>
#include <cstdint>

// Loads a name file; "local" means the file in the data folder. Returns the number of entries
// in the list afterwards, or -1 when the file does not exist (the remembered path is cleared).
int LoadDeviceNameFile(const QString &name);
// Writes the list to name (remembered), or to the remembered path when name is empty.
// Returns the number of entries, -1 without path or list, -2 when writing fails.
int SaveDeviceNameFile(const QString &name = QString());
// Merges an external name file with the local one (remembered path, else the data-folder file):
// with externalWins the external names win. The merged list is written to both files.
// Returns 1 when done, 255 when the external file does not exist, -2 when a write failed.
int SyncDeviceNameFiles(const QString &externalPath, bool externalWins);
// The name of a device ID, empty when it has none.
QString GetDeviceNameOfID(uint32_t id);
// Sets or replaces the name of an ID (an empty name removes it).
void SetDeviceNameOfID(uint32_t id, const QString &name);
// Forgets every name and the remembered path (tests and a new session).
void ClearDeviceNames();
// The path the list was last loaded from or saved to; empty when none.
QString DeviceNameFilePath();
// The data-folder file that "local" means.
QString LocalDeviceNameFile();
