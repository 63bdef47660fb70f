// Every built-in device kind and each of its channel kinds has a name in both language files,
// so no tree shows a hexadecimal fallback for a kind the program knows.
#include "TestPrint.h"
#include "tests/unit/trees/tree_world.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

TEST(TreeTypeNames, EveryBuiltInKindHasANameInBothLanguages)
{
    for (const char *language : {"EN", "CZ"}) {
        SCOPED_TRACE(language);
        TTreeWorld w(language);
        std::set<uint32_t> seenDevice, seenObject;
        int kinds = 0;
        for (TZRF8InitElement *entry = TZRF8InitElement::FirstInitElement(); entry; entry = entry->Dalsi) {
            // One device of the entry's ID block through the factory, as the program makes it.
            const int32_t id = (entry->IDbits & entry->IDMask) | (0x000123 & ~entry->IDMask & 0xFFFFFF);
            std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElement(id, entry->TempVarVerBuild());
            if (!e)
                continue;
            ++kinds;
            e->Platny = true;
            e->TreeCacheUpdate(-1);
            const uint32_t deviceKey = e->TreeCacheType & 0xFFFFF000u;
            if ((deviceKey & 0xFF7000u) >= 0x40000u && seenDevice.insert(deviceKey).second) {
                const QString text = TEIOClass::TreeCacheTypeTextUncached(deviceKey, true);
                EXPECT_NE(text, Hex((deviceKey >> 12) & 0xFFF, 3)) << "device type " << Hex(deviceKey, 8).toStdString()
                                                                   << " of " << Hex(uint32_t(id), 6).toStdString();
            }
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
                const uint32_t objKey = uint32_t(o->ObjType) & 0xFFF;
                if (objKey == 0 || !seenObject.insert(objKey).second)
                    continue;
                const QString text = TEIOClass::TreeCacheTypeTextUncached(objKey, false);
                EXPECT_NE(text, Hex(objKey, objKey > 0xFF ? 3 : 2))
                    << "channel type " << Hex(objKey, 3).toStdString() << " of " << Hex(uint32_t(id), 6).toStdString();
            }
        }
        EXPECT_GT(kinds, 40);
    }
}

} // namespace
