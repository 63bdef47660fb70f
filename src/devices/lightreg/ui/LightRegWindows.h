// Installs the light sensors' windows at start-up: the motion (PIR) link windows of both
// generations open over the owner through the link-window openers their elements ask for, and
// the second generation's setup window through its setup-window opener.
#pragma once

class QWidget;

void InstallLightRegWindows(QWidget *owner);
void RemoveLightRegWindows();
