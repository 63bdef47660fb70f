// The device kinds' unit tests over the real catalogue: the element texts' language document and
// clock, the device catalogue with its element factory, empty program and data folders, and all
// of it taken down again so the next test starts clean.
#pragma once

#include "base/AppPaths.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "tests/unit/element_texts_util.h"

#include <QTemporaryDir>

class CatalogueTextsTest : public ElementTextsTest {
protected:
    QTemporaryDir empty;

    void SetUp() override
    {
        ElementTextsTest::SetUp();
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(empty.path());
        AppPaths::SetDataFolder(empty.path());
        TZRF8InitElement::FillInitElements();
    }
    void TearDown() override
    {
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        SetDeviceNameLookup(nullptr);
        ClearDeviceNames();
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
        ElementTextsTest::TearDown();
    }
};
