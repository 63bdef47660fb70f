// The program's log categories, all in one place. Each layer that logs has its own category, so
// one layer's messages can be switched on alone: from the settings file ([Log] Rules, applied at
// start) or from the environment (QT_LOGGING_RULES, which wins over the settings). Debug messages
// are off by default; at debug level the link logs every frame it writes and reads (secrets
// masked as in the communication log) and the command engine every step of a session.
//
// Nothing logs a password, a key or the bytes of a login or password-change command.
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcModel)     // "fendral.model": the model and its settings
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue) // "fendral.catalogue": the device-type catalogue and its files
Q_DECLARE_LOGGING_CATEGORY(lcLink)      // "fendral.link": the transceiver link, its frames and its thread
Q_DECLARE_LOGGING_CATEGORY(lcRadio)     // "fendral.radio": telegram security and the radio key file
Q_DECLARE_LOGGING_CATEGORY(lcMessages)  // "fendral.messages": the message layer, search and listening
Q_DECLARE_LOGGING_CATEGORY(lcEngine)    // "fendral.engine": the command engine's sessions
Q_DECLARE_LOGGING_CATEGORY(lcProject)   // "fendral.project": the project file
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // "fendral.app": the start-up and the program's settings
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // "fendral.ui": the windows

// Every category above with what it covers, for the settings' documentation and the tests.
struct TLogCategoryEntry {
    const QLoggingCategory &(*category)();
    const char *about;
};
const std::vector<TLogCategoryEntry> &LogCategories();

// Applies logging rules in the form of QT_LOGGING_RULES ("fendral.link.debug=true"), one rule a
// line or separated by ";". An empty text leaves Qt's defaults. QT_LOGGING_RULES, when set, still
// overrides what these rules say.
void ApplyLogRules(const QString &rules);
