// Names and places in the object-name memory: reading labels in their encodings, writing names
// with the code-page choice and the length limits (never cutting a character), places moving
// the text, default names by label ID and window captions.
#include "TestPrint.h"
#include "unit/element_texts_util.h"
#include "unit/model_test_util.h"
#include "model/WindowTitle.h"

namespace {

using NamesTest = ElementTextsTest;

void PutLabel(TZRF8Element &e, int32_t label, const char *hex)
{
    const TBytes b = HexBytes(hex);
    std::copy(b.begin(), b.end(), e.MemOBJName.Mem.begin() + 32 * (label + 1));
}

bool IsValidUtf8Prefix(const TBytes &bytes)
{
    const QByteArray b(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    return !QString::fromUtf8(b).contains(QChar::ReplacementCharacter);
}

// The text bytes of a label: after header, place and marker, up to the first 0x00 or 0xFF.
TBytes TextBytes(const TBytes &label)
{
    size_t pos = (label[0] & 0x20) ? 8 : 1;
    if (label[0] & 0x02)
        ++pos;
    TBytes out;
    for (; pos < label.size() && label[pos] != 0 && label[pos] != 0xFF; ++pos)
        out.push_back(label[pos]);
    return out;
}

} // namespace

TEST_F(NamesTest, LabelsDecodeInTheirEncoding)
{
    // "Žluť" in code page 1250 and in UTF-8.
    const struct {
        const char *label;
        int32_t cp;
        QString expect;
    } cases[] = {
        {"00 41 42 43 00", 1250, "ABC"},
        {"02 01 C5 BD 6C 75 C5 A5 00", 1250, QStringLiteral("Žluť")},       // marker 1: UTF-8
        {"02 E2 8E 6C 75 9D 00", 1252, QStringLiteral("Žluť")},             // marker 226: 1250
        {"00 8E 6C 75 9D 00", 1250, QStringLiteral("Žluť")},                // no marker: ANSI
        {"22 01 02 03 04 05 06 07 01 C5 BD 00", 1250, QStringLiteral("Ž")}, // place, then marker
        {"00 41 42 FF 43", 1250, "AB"},                                     // 0xFF ends the text
    };
    for (const auto &c : cases) {
        auto e = MakeDevice(0x123456, {1});
        SetAnsiCodePage(c.cp);
        PutLabel(*e, -1, c.label);
        EXPECT_EQ(e->Nazev(-1, false), c.expect) << c.label;
    }
}

TEST_F(NamesTest, EmptyNamesGiveDefaultsWithDescription)
{
    auto e = MakeDevice(0x123456, {1, 1}, 40, 0xFF);
    EXPECT_EQ(e->Nazev(-1, false), "");
    EXPECT_EQ(e->Nazev(-1, true), "123456");
    EXPECT_EQ(e->Nazev(1, true), QStringLiteral("Kanál 2"));
    EXPECT_EQ(e->Nazev(1, true, true), QStringLiteral("123456 - Kanál 2"));
    EXPECT_EQ(e->Nazev(5, true), ""); // no such channel
    // Without a name memory the label does not exist; the defaults still apply.
    e->MemOBJName.Mem.clear();
    EXPECT_EQ(e->Nazev(-1, true), "123456");
    EXPECT_EQ(e->NastavNazev(-1, "X"), -1);
}

TEST_F(NamesTest, CzechNamesRoundTripWithTheRightMarker)
{
    const QString name = QStringLiteral("Příliš žluťoučký kůň");
    // Code page 1250 in force: 1250 holds the name, no marker is written.
    auto e = MakeDevice(0x123456, {1});
    EXPECT_EQ(e->NastavNazev(-1, name), 32);
    EXPECT_EQ(LabelBytes(*e, -1)[0] & 0x02, 0);
    EXPECT_EQ(e->Nazev(-1, false), name);
    EXPECT_EQ(e->MemOBJName.State, MemState::Changed);
    EXPECT_TRUE(e->ZmenaZobrazeni);

    // Code page 1252 in force: the marker 226 tells the reader which code page it is.
    SetAnsiCodePage(1252);
    EXPECT_EQ(e->NastavNazev(0, name), 64);
    const TBytes ch = LabelBytes(*e, 0);
    EXPECT_EQ(ch[0] & 0x02, 0x02);
    EXPECT_EQ(ch[1], 226);
    EXPECT_EQ(e->Nazev(0, false), name);

    // Czech together with Cyrillic fits no single code page: UTF-8 with marker 1.
    const QString mixed = QStringLiteral("Kůň ж");
    e->NastavNazev(-1, mixed);
    EXPECT_EQ(LabelBytes(*e, -1)[1], 1);
    EXPECT_EQ(e->Nazev(-1, false), mixed);

    // A transmitter-only device keeps its names in the project only.
    e->CMDIMode = CMDIModes::TxOnly;
    e->NastavNazev(-1, "A");
    EXPECT_EQ(e->MemOBJName.State, MemState::Read);
}

TEST_F(NamesTest, LongNamesAreCutAtTheLabelEnd)
{
    auto e = MakeDevice(0x123456, {1});
    const QString forty = QString(40, QLatin1Char('x'));
    e->NastavNazev(-1, forty);
    EXPECT_EQ(e->Nazev(-1, false), QString(31, QLatin1Char('x')));
    TZRF8Place place;
    place.Enabled = true;
    e->NastavUmisteni(0, place);
    e->NastavNazev(0, forty);
    EXPECT_EQ(e->Nazev(0, false), QString(24, QLatin1Char('x')));
}

// Two-byte characters that no code page 1250-1257 holds go as UTF-8: the 30 text bytes left
// after the marker (23 with a place) must end on a whole character.
TEST_F(NamesTest, Utf8NamesAreCutBetweenCharacters)
{
    // Czech letters and Armenian letters (two bytes each in UTF-8), 40 characters.
    QString name;
    for (int i = 0; i < 20; ++i)
        name += QStringLiteral("čԱ");
    for (bool withPlace : {false, true}) {
        auto e = MakeDevice(0x123456, {1});
        if (withPlace) {
            TZRF8Place place;
            place.Enabled = true;
            place.Section = 3;
            e->NastavUmisteni(-1, place);
        }
        e->NastavNazev(-1, name);
        const TBytes label = LabelBytes(*e, -1);
        const TBytes text = TextBytes(label);
        EXPECT_TRUE(IsValidUtf8Prefix(text)) << withPlace;
        const int chars = withPlace ? 11 : 15; // 23 or 30 bytes hold 11 or 15 two-byte letters
        EXPECT_EQ(e->Nazev(-1, false), name.left(chars)) << withPlace;
        if (withPlace) {
            EXPECT_EQ(label[31], 0); // the half letter is not written
            EXPECT_EQ(e->GetUmisteni(-1, true)->Section, 3);
        }
    }
}

TEST_F(NamesTest, PlaceMovesTheTextAndKeepsWholeCharacters)
{
    // A 30-byte name keeps its first 24 bytes when a place is added, and removing the place
    // leaves those 24 bytes and zeros.
    auto e = MakeDevice(0x123456, {1});
    const QString thirty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    e->NastavNazev(-1, thirty);
    TZRF8Place place;
    place.Enabled = true;
    place.Section = 1;
    place.Floor = 2;
    place.Room = 0x85; // only 7 bits are kept
    place.Cabinet = true;
    place.Col = 4;
    place.Row = 5;
    place.DefGroup = 6;
    place.UserGroup = 0x0708;
    EXPECT_EQ(e->NastavUmisteni(-1, place), 32);
    EXPECT_EQ(LabelBytes(*e, -1),
              HexBytes("20 01 02 85 45 06 08 07 4142434445464748 494A4B4C4D4E4F50 5152535455565758"));
    EXPECT_EQ(e->Nazev(-1, false), thirty.left(24));
    const TZRF8Place *p = e->GetUmisteni(-1, true);
    EXPECT_TRUE(p->Enabled);
    EXPECT_EQ(p->Room, 5);
    EXPECT_TRUE(p->Cabinet);
    EXPECT_EQ(p->Col, 4);
    EXPECT_EQ(p->Row, 5);
    EXPECT_EQ(p->UserGroup, 0x0708);

    place.Enabled = false;
    EXPECT_EQ(e->NastavUmisteni(-1, place), -1);
    const TBytes label = LabelBytes(*e, -1);
    EXPECT_EQ(label[0], 0x00);
    EXPECT_EQ(e->Nazev(-1, false), thirty.left(24));
    for (int i = 25; i < 32; ++i)
        EXPECT_EQ(label[size_t(i)], 0) << i;
    EXPECT_FALSE(e->GetUmisteni(-1, true)->Enabled);

    // A UTF-8 text of three-byte letters: the move cuts back to the last whole letter.
    auto u = MakeDevice(0x123456, {1});
    const QString math = QStringLiteral("ℤℤℤℤℤℤℤℤℤℤ"); // 30 bytes
    u->NastavNazev(-1, math);
    place.Enabled = true;
    u->NastavUmisteni(-1, place);
    EXPECT_TRUE(IsValidUtf8Prefix(TextBytes(LabelBytes(*u, -1))));
    EXPECT_EQ(u->Nazev(-1, false), math.left(7)); // 23 bytes hold 7 letters
}

TEST_F(NamesTest, ChannelWithoutItsOwnPlaceShowsTheDevicePlace)
{
    auto e = MakeDevice(0x123456, {1, 1});
    TZRF8Place place;
    place.Enabled = true;
    place.Section = 9;
    place.Floor = 8;
    e->NastavUmisteni(-1, place);
    const TZRF8Place *p = e->GetUmisteni(1, true);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Channel);
    EXPECT_FALSE(p->Enabled);
    EXPECT_EQ(p->Section, 9);
    EXPECT_EQ(p->Floor, 8);
    EXPECT_EQ(&e->ObjectOfIndex(1)->PlaceData, p);
    // Without any place bytes everything is 0.
    auto f = MakeDevice(0x123456, {1});
    f->ObjectOfIndex(0)->PlaceData.Section = 7;
    EXPECT_EQ(f->GetUmisteni(0, true)->Section, 0);
    EXPECT_EQ(f->GetUmisteni(3, true), nullptr);
}

TEST_F(NamesTest, TypeNamesByLabelId)
{
    auto e = MakeDevice(0x123456, {1, 0x81});
    EXPECT_EQ(e->Nazev(63, true), QStringLiteral("Relé"));
    EXPECT_EQ(e->Nazev(255, true), QStringLiteral("Reléový modul"));
    e->MemBase.Mem[13] = 5; // firmware variant with its own text
    EXPECT_EQ(e->Nazev(63, true), QStringLiteral("Relé var 5"));
    EXPECT_EQ(e->Nazev(64, true), QStringLiteral("Výstup"));
    EXPECT_EQ(e->Nazev(65, true), QStringLiteral("Výstup")); // bit 7 of the type is dropped
    EXPECT_EQ(e->Nazev(256, true), QStringLiteral("Reléový výstup"));
    EXPECT_EQ(e->Nazev(66, true), ""); // no third channel
    EXPECT_EQ(e->Nazev(72, true), "");
    e->ObjectOfIndex(0)->MemConfig = {0x33};
    EXPECT_EQ(e->Nazev(64, true), "33");
    EXPECT_EQ(e->Nazev(256, true), "");

    auto unknown = MakeDevice(0x7A0001, {});
    EXPECT_EQ(unknown->Nazev(63, true), "(7A)");
    EXPECT_EQ(unknown->Nazev(255, true), "");
    EXPECT_EQ(e->Nazev(-1000, true), QStringLiteral("Místní funkce"));
    EXPECT_EQ(e->Nazev(-1005, true), QStringLiteral("LFB#5"));

    EXPECT_EQ(TZRF8Element::NazevLngFCIdVar(1, 0x9A8123, 0, -1, QString()), QStringLiteral("Tlačítko 8"));
    EXPECT_EQ(TZRF8Element::NazevLngFCIdVar(1, 0x7B3123, 0x7000, 0x0A0000, QString()), "(7B3VA)");
    EXPECT_EQ(TZRF8Element::NazevLngFCIdVar(0, 0x7B3123, 0x7000, 0x0A0000, QString()), "");
}

TEST_F(NamesTest, FormCaptions)
{
    auto e = MakeDevice(0x123456, {1});
    e->NastavNazev(-1, QStringLiteral("Kuchyň"));
    EXPECT_EQ(e->GetFormCaption(nullptr, "%cfg", false, true, false, ":"),
              QStringLiteral("Nastavení - Relé (ID:123456)"));
    EXPECT_EQ(e->GetFormCaption(nullptr, "", true, true, false, " - "), QStringLiteral("Relé > Kuchyň"));
    EXPECT_EQ(e->GetFormCaption(nullptr, "%x", false, false, false, ""), " ???%x");
    // A device without a name: its kind, and its ID once.
    auto unnamed = MakeDevice(0x123456, {1});
    EXPECT_EQ(unnamed->GetFormCaption(nullptr, "", true, true, true, " - ").toStdString(), "Relé (ID:123456)");
    EXPECT_EQ(unnamed->GetFormCaption(nullptr, "", false, true, true, " - ").toStdString(), "Relé (ID:123456)");
    EXPECT_EQ(unnamed->GetFormCaption(nullptr, "", false, true, false, " - ").toStdString(), "Relé");
}

// Every device window's title names what the window does, the kind and the ID; the name only when
// the device has one (never an empty name between separators, never the ID twice).
TEST_F(NamesTest, WindowTitlesNameKindNameAndID)
{
    auto named = MakeDevice(0x123456, {1});
    named->NastavNazev(-1, QStringLiteral("Kuchyň"));
    auto unnamed = MakeDevice(0x124BCD, {1});
    struct TCase {
        TZRF8Element *e;
        const char *purpose;
        QString title;
    };
    const TCase cases[] = {
        {named.get(), "Nastavení", QStringLiteral("Nastavení - Relé > Kuchyň (ID:123456)")},
        {named.get(), "  ", QStringLiteral("Relé > Kuchyň (ID:123456)")},
        {unnamed.get(), "Vazba", QStringLiteral("Vazba - Relé (ID:124BCD)")},
        {unnamed.get(), "", QStringLiteral("Relé (ID:124BCD)")},
        {unnamed.get(), "Vazba opakování:", QStringLiteral("Vazba opakování - Relé (ID:124BCD)")},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(DeviceWindowTitle(*c.e, QString::fromUtf8(c.purpose)), c.title);
}

TEST_F(NamesTest, UpdateUmisteniDecodesEveryPlace)
{
    auto e = MakeDevice(0x123456, {1, 1});
    PutLabel(*e, 1, "20 0A 0B 0C 00 00 00 00");
    e->UpdateUmisteni();
    EXPECT_TRUE(e->ObjectOfIndex(1)->PlaceData.Enabled);
    EXPECT_EQ(e->ObjectOfIndex(1)->PlaceData.Room, 0x0C);
    EXPECT_FALSE(e->Umisteni.Enabled);
}
