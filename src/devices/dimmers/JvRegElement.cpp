/*
 * Passes the document and class type ectJVReg to the base constructor.
 */
#include "devices/dimmers/JvRegElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementJVReg::TZRF8ElementJVReg(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectJVReg) {}
