/*
 * Passes the document and class type ectValve to the base constructor.
 */
#include "devices/dimmers/ValveElement.h"

#include "catalogue/Catalogue.h"

TZRF8ElementValve::TZRF8ElementValve(const pugi::xml_document *AlngSoubor) : TZRF8Element(AlngSoubor, ectValve) {}
