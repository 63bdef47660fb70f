// One catalogue entry text (a catalogue-file line carries one). Input: the entry text, then a
// picker filter text on the second line. The entry is parsed, shown, filtered, looked up and
// written again; what is written reads back the same.
#include "FuzzSupport.h"
#include "catalogue/Catalogue.h"

#include <memory>

namespace {

bool PlainText(const QString &t)
{
    return !t.contains(',') && !t.contains('"') && !t.contains('\'') && !t.contains('\r') && !t.contains('\n');
}

void CheckSameEntry(const TZRF8InitElement &a, const TZRF8InitElement &b)
{
    FUZZ_CHECK(a.ElementClassType == b.ElementClassType);
    FUZZ_CHECK(a.IDMask == b.IDMask);
    FUZZ_CHECK(a.IDbits == b.IDbits);
    FUZZ_CHECK(a.VarVerBuild == b.VarVerBuild);
    FUZZ_CHECK(a.Template == b.Template);
    FUZZ_CHECK(a.minVarVerBuild == b.minVarVerBuild);
    FUZZ_CHECK(a.maxVarVerBuild == b.maxVarVerBuild);
    FUZZ_CHECK(a.CMDIMode == b.CMDIMode);
    FUZZ_CHECK(a.IDNum == b.IDNum);
    FUZZ_CHECK(a.ObjNum == b.ObjNum);
    FUZZ_CHECK(a.IDStep == b.IDStep);
    FUZZ_CHECK(a.TypeName == b.TypeName);
    FUZZ_CHECK(a.Description == b.Description);
    FUZZ_CHECK(a.Image == b.Image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString entry = QString::fromUtf8(fuzz::TakeLine(data, size));
    const QString filter = QString::fromUtf8(fuzz::TakeLine(data, size));

    std::unique_ptr<TZRF8InitElement> e(TZRF8InitElement::CreateByStr(entry));
    FUZZ_CHECK(e && !e->IsInArray());
    FUZZ_CHECK(e->CMDIMode >= 0 && e->CMDIMode <= 255);
    e->GetTypeNameStr();
    e->GetIDStep();
    e->CheckFilterStr(filter);
    e->CheckVariant(e->GetVariant(), e->Template, -1, -1);
    TZRF8InitElement::GetTypeNameGroup(e->ElementClassType);
    const QString code = e->GetCodeStr(QStringLiteral("{%D %T%P%F} x"), true);
    FUZZ_CHECK(code.contains(QLatin1String(" CreateByStr('")));

    // Written without init data and with plain texts, the entry reads back field by field.
    if (e->InitDataStr.isEmpty() && PlainText(e->TypeName) && PlainText(e->Description) && PlainText(e->Image)) {
        std::unique_ptr<TZRF8InitElement> back(TZRF8InitElement::CreateByStr(e->GetEntryText()));
        CheckSameEntry(*e, *back);
        if (e->AncestorID > 0) {
            FUZZ_CHECK(back->AncestorID == e->AncestorID);
            FUZZ_CHECK(back->AncestorTempVarVerBuild == e->AncestorTempVarVerBuild);
        }
    }

    // As a catalogue-file line it becomes the same entry, appended to the catalogue, and the
    // lookup finds it for its own ID bits and firmware word.
    if (!entry.contains(QLatin1String("',")) && !entry.contains('\n')) {
        const QString line = QStringLiteral("{ test } CreateByStr('") + entry + QStringLiteral("',true);");
        TZRF8InitElement *added = TZRF8InitElement::AddByLine(line);
        FUZZ_CHECK(added && added->IsInArray());
        CheckSameEntry(*e, *added);
        FUZZ_CHECK(added->InitDataStr == e->InitDataStr);
        FUZZ_CHECK(TZRF8InitElement::InitElementCount() == 1);
        if ((e->IDbits & e->IDMask) == e->IDbits && e->minVarVerBuild <= e->VarVerBuild &&
            e->VarVerBuild <= e->maxVarVerBuild)
            FUZZ_CHECK(TZRF8InitElement::SearchInitFull(e->IDbits, added->TempVarVerBuild()) == added);
        TZRF8InitElement::SearchInitFull(int32_t(size) << 16, uint32_t(size));
        TZRF8InitElement::ClearInitElements();
        FUZZ_CHECK(TZRF8InitElement::FirstInitElement() == nullptr);
    }
    return 0;
}
