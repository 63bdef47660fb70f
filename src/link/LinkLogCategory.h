// Log category of the transceiver link: "fendral.link". Each layer logs to its
// own category, so one layer's messages can be switched on or off with QT_LOGGING_RULES.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)
