// The single-board gateway's window in the device window service: installed at start-up, removed
// at the end.
#pragma once

class QWidget;

void InstallRPiGateWindows(QWidget *owner);
void RemoveRPiGateWindows();
