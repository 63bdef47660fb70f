// Installs the made-up key material of tests/fixtures/radio.keys as the program's key set, and
// empties it again when the scope ends, so tests without keys see none.
#pragma once

#include "radio/PacketSecurity.h"
#include "radio/RadioKeys.h"

#include <QFile>
#include <gtest/gtest.h>

inline TRadioKeys FixtureRadioKeys()
{
    QFile f(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
    TRadioKeys keys;
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture key file missing";
        return keys;
    }
    int line = 0;
    EXPECT_EQ(keys.ParseText(f.readAll(), &line), RADIOKEYS_OK) << "line " << line;
    return keys;
}

class TFixtureKeysScope {
public:
    TFixtureKeysScope() { SetRadioKeys(FixtureRadioKeys()); }
    ~TFixtureKeysScope()
    {
        ClearRadioKeys();
        ClearCurrentKey();
    }
};
