// The gateway's windows in the device window service: installed at start-up, removed at the end.
#pragma once

class QWidget;

void InstallGatewayWindows(QWidget *owner);
void RemoveGatewayWindows();
