// The program's device-template list: one process-wide list of text entries that setup windows
// keep configurations in, to apply them to other devices of the same family. Empty at start; the
// program fills it from the settings file ([DeviceTemplates]) and writes it back at close. Each
// device kind owns the form of its own entries; the list is shared by all of them.
//
// User-interface thread only.
#pragma once

#include <QStringList>

QStringList &DeviceTemplateList();
