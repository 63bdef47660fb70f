/*
 * Defines the category objects that the header declares, lists their accessor functions with
 * descriptions, and hands rule text to Qt's category filter. A new category needs a definition and
 * a table row here as well as its declaration.
 */
#include "base/LogCategories.h"

Q_LOGGING_CATEGORY(lcModel, "fendral.model", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCatalogue, "fendral.catalogue", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLink, "fendral.link", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRadio, "fendral.radio", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMessages, "fendral.messages", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEngine, "fendral.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProject, "fendral.project", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "fendral.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "fendral.ui", QtInfoMsg)

const std::vector<TLogCategoryEntry> &LogCategories()
{
    static const std::vector<TLogCategoryEntry> all{
        {&lcModel, "the model and its settings"},
        {&lcCatalogue, "the device-type catalogue and its files"},
        {&lcLink, "the transceiver link: frames at debug level"},
        {&lcRadio, "telegram security and the radio key file"},
        {&lcMessages, "the message layer, search and listening"},
        {&lcEngine, "the command engine: session steps at debug level"},
        {&lcProject, "the project file"},
        {&lcApp, "the start-up and the program's settings"},
        {&lcUi, "the windows"},
    };
    return all;
}

void ApplyLogRules(const QString &rules)
{
    QString text = rules;
    text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    // setFilterRules replaces the rules of an earlier call, so blank text returns here and leaves
    // those in force. The test follows the replacement, so a text of only ";" counts as blank too.
    if (text.trimmed().isEmpty())
        return;
    QLoggingCategory::setFilterRules(text);
}
