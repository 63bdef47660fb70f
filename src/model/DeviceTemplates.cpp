/*
 * Owns the one list, created empty on the first call.
 */
#include "model/DeviceTemplates.h"

QStringList &DeviceTemplateList()
{
    static QStringList list;
    return list;
}
