// The rules of the communication setup window, without the window: a history entry read into
// the window's fields, the list of local ports kept in step with the ports present, and the
// fields turned into the kernel's setup choice.
//
// Local ports are device paths ("COM /dev/ttyUSB0"); an entry of the port list is the setup
// text of the port followed by " - " and what the port probe found there ("?" before a probe).
#pragma once

#include "link/CommunicationKernel.h"

#include <QString>
#include <QStringList>

struct TComSetupFields {
    bool remote = false; // the remote (TCP/IP) radio is checked
    QString port;        // the local port field ("COM /dev/ttyUSB0", "COM 3", "COM ??")
    QString address;     // remote: the address, its port and the note
    QString tcpPort;
    QString note;
};

// An entry "TCP addr:port ,note" or "COM port,…" into the fields; anything else gives the
// local port "COM ??".
TComSetupFields ComSetupFieldsFromEntry(const QString &entry);

// The port of a port-list entry or a local setup text ("COM /dev/ttyUSB0 - ?" -> "/dev/ttyUSB0").
QString ComSetupEntryPort(const QString &entry);

// The port list after a refresh: entries of ports no longer present are removed, and each
// present port the list lacks is inserted as "COM <port> - ?" at its place in text order.
QStringList ComSetupMergePorts(const QStringList &entries, const QStringList &presentPorts);

// A remote port field the link can use: a whole number from 1 to 65535 (blanks around it aside).
bool ComSetupTcpPortValid(const QString &tcpPort);

// The fields as the kernel's setup choice (Interface 1 local, 2 remote).
void ComSetupFieldsToChoice(const TComSetupFields &fields, TComSetupChoice &choice);

// The remote port a remote entry gets when its port field is empty.
inline constexpr const char *kComSetupDefaultTcpPort = "9500";
