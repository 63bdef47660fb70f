// The two partner modes of the developer menu, off at every start and never stored: the
// Juvessa mode shows the partner import command, the project file reads the Kastelor mode.
#pragma once

extern bool JuvessaMode;
extern bool KastelorMode;
