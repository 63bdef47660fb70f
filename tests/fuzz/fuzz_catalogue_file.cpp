// A catalogue file ("RFDevices.Inits"): lines in the settings' code page, each entry written as
// a line of source text. Input: the file. Its entries are added to the catalogue and looked up.
#include "FuzzSupport.h"
#include "catalogue/Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteScratchFile(QStringLiteral("RFDevices.Inits"), fuzz::Rest(data, size));
    const int32_t added = TZRF8InitElement::FillInitElementsFromFile(path);
    FUZZ_CHECK(added >= 0);
    FUZZ_CHECK(added == TZRF8InitElement::InitElementCount());
    for (TZRF8InitElement *p = TZRF8InitElement::FirstInitElement(); p; p = p->Dalsi) {
        FUZZ_CHECK(p->IsInArray());
        p->GetTypeNameStr();
        p->GetCodeStr(QStringLiteral("{%T%P%F}"), true);
        // Every entry is a candidate for its own ID bits; something is always found then.
        if ((p->IDbits & p->IDMask) == p->IDbits && p->minVarVerBuild <= p->VarVerBuild &&
            p->VarVerBuild <= p->maxVarVerBuild)
            FUZZ_CHECK(TZRF8InitElement::SearchInitFull(p->IDbits, p->TempVarVerBuild()) != nullptr);
    }
    TZRF8InitElement::ClearInitElements();
    FUZZ_CHECK(TZRF8InitElement::FirstInitElement() == nullptr);
    return 0;
}
