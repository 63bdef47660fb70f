// Helpers for the tests of element names, capabilities, link texts and element operations: a
// small language document whose texts are easy to recognise, and elements with channels.
#pragma once

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Model.h"

#include <gtest/gtest.h>
#include <memory>

// Texts are "<" + key + ">" so a test sees which path was taken.
inline const char *kElementTextsDoc = R"(<Language>
  <FCS><FC12>Relé</FC12><FC12V05>Relé var 5</FC12V05><FC12info>Reléový modul</FC12info><FC9A8>Tlačítko 8</FC9A8><FC9E0>Čidlo, 4 regulátory a DALI</FC9E0><FC9E1>Čidlo, 2 regulátory</FC9E1></FCS>
  <OBJTypes><OBJType01>Výstup</OBJType01><OBJType01info>Reléový výstup</OBJType01info></OBJTypes>
  <Base>
    <Config><Channel>Kanál</Channel></Config>
    <SensLFB><LFBxxxx><Name>LFB#</Name></LFBxxxx><LFB0000><Name>Místní funkce</Name></LFB0000></SensLFB>
    <Sens>
      <BS><None>&lt;None&gt;</None><Single>&lt;Single&gt;</Single><AllButtons>&lt;All&gt;</AllButtons>
        <Top>&lt;Top&gt;</Top><Bottom>&lt;Bottom&gt;</Bottom><Both>&lt;Both&gt;</Both><Up>&lt;Up&gt;</Up>
        <Down>&lt;Down&gt;</Down><Stop>&lt;Stop&gt;</Stop><Left>&lt;Left&gt;</Left><Right>&lt;Right&gt;</Right>
        <TopLeft>&lt;TL&gt;</TopLeft><TopRight>&lt;TR&gt;</TopRight><BottomLeft>&lt;BL&gt;</BottomLeft>
        <BottomRight>&lt;BR&gt;</BottomRight><TopHalf>&lt;TH&gt;</TopHalf><BottomHalf>&lt;BH&gt;</BottomHalf>
        <LeftHalf>&lt;LH&gt;</LeftHalf><RightHalf>&lt;RH&gt;</RightHalf><Vertical1>&lt;V1&gt;</Vertical1>
        <Vertical2>&lt;V2&gt;</Vertical2><Vertical3>&lt;V3&gt;</Vertical3><Vertical4>&lt;V4&gt;</Vertical4>
        <Vertical12>&lt;V12&gt;</Vertical12><Vertical34>&lt;V34&gt;</Vertical34><When>&lt;When&gt;</When>
        <CSOn1>&lt;On1&gt;</CSOn1><CSOn2>&lt;On2&gt;</CSOn2><CSOn12>&lt;On12&gt;</CSOn12>
        <CSOff1>&lt;Off1&gt;</CSOff1><CSOff2>&lt;Off2&gt;</CSOff2><CSOff12>&lt;Off12&gt;</CSOff12></BS>
      <P0><CSOn1>&lt;P0On1&gt;</CSOn1><CSOn2>&lt;P0On2&gt;</CSOn2><CSOn12>&lt;P0On12&gt;</CSOn12>
        <CSOff1>&lt;P0Off1&gt;</CSOff1><CSOff2>&lt;P0Off2&gt;</CSOff2><CSOff12>&lt;P0Off12&gt;</CSOff12>
        <CSAll>&lt;P0All&gt;</CSAll><State>&lt;P0State&gt;</State><Convert2>&lt;Thr&gt;</Convert2>
        <FirstVal>&lt;L1&gt;</FirstVal><SecondVal>&lt;L2&gt;</SecondVal></P0>
      <AV><Value>&lt;Value&gt;</Value><ConvBoxMax>&lt;Max&gt;</ConvBoxMax><ConvBoxMin>&lt;Min&gt;</ConvBoxMin>
        <ConvBoxIs>&lt;Is&gt;</ConvBoxIs><ConvBoxIsnt>&lt;Isnt&gt;</ConvBoxIsnt><InvalidValue>&lt;Inv&gt;</InvalidValue>
        <CSOn1>&lt;AVOn1&gt;</CSOn1><CSOn2>&lt;AVOn2&gt;</CSOn2><CSOn12>&lt;AVOn12&gt;</CSOn12>
        <CSOff1>&lt;AVOff1&gt;</CSOff1><CSOff2>&lt;AVOff2&gt;</CSOff2><CSOff12>&lt;AVOff12&gt;</CSOff12></AV>
      <DATA><Sens0>&lt;Any&gt;</Sens0><Sens1>&lt;Byte&gt;</Sens1><Sens2One>&lt;Bit&gt;</Sens2One>
        <Sens2More>&lt;Bits&gt;</Sens2More></DATA>
    </Sens>
  </Base>
  <Temp><Sens><BS><Top>&lt;TempTop&gt;</Top></BS><DATA><DB3Bit5>Alarm</DB3Bit5><DB2>Teplota</DB2></DATA></Sens></Temp>
  <RetrSens><TxFnc01>&lt;Retr&gt;</TxFnc01><Retr1>&lt;R1&gt;</Retr1><Retr2>&lt;R2&gt;</Retr2><Retr3>&lt;R3&gt;</Retr3>
    <RetrIsDisabled>&lt;RetrOff&gt;</RetrIsDisabled></RetrSens>
  <DestSens><TxFnc01>&lt;Dest&gt;</TxFnc01><DestAckDisabled>&lt;NoAck&gt;</DestAckDisabled></DestSens>
  <SensPriority><Priority>&lt;Pri&gt;</Priority><Set>&lt;Set&gt;</Set><Clear>&lt;Clr&gt;</Clear>
    <SetClear>&lt;SetClr&gt;</SetClear></SensPriority>
  <Config><Setting>Nastavení</Setting><TypedClamped>%f: %t &gt; max, %m set</TypedClamped>
    <TypedRaised>%f: %t &lt; min, %m set</TypedRaised></Config>
  <Info><MsgType0D>&lt;DestMsg&gt;</MsgType0D></Info>
</Language>)";

// Installs the document above as the current language and a manual clock; restores both.
class ElementTextsTest : public ::testing::Test {
protected:
    // As a fixture member it is built anew for each test, so time starts from the same two values
    // whatever an earlier test advanced. It also outlives the test body, which matters because
    // SetClock is given its address.
    TManualClock clock{1000, 46000.5};

    // GoogleTest runs this before each test body. A fatal failure here skips the body, but
    // TearDown still runs.
    void SetUp() override
    {
        auto doc = std::make_unique<pugi::xml_document>();
        // A parse error leaves SetUp at once, before anything global is replaced. Parsing also
        // decodes the entities, so &lt;Top&gt; in the document is read back as <Top>.
        ASSERT_TRUE(doc->load_string(kElementTextsDoc));
        // Ownership passes to the language module; doc is null from here on.
        LngSetDocument(std::move(doc));
        SetClock(&clock);
        // Code page 1250 covers the Czech letters used in the texts, such as the č in Tlačítko.
        SetAnsiCodePage(1250);
    }
    void TearDown() override
    {
        LngSetDocument(nullptr);
        // The clock member dies with the fixture, so the global pointer has to be dropped first or
        // it would dangle.
        SetClock(nullptr);
        // Set again in case the test switched the code page, so that the next one does not inherit
        // it.
        SetAnsiCodePage(1250);
    }
};

// A valid real device with the given channels (object types), a base memory of baseLen zero
// bytes and a name memory of 32 bytes per label, filled with fill.
inline std::unique_ptr<TZRF8Element> MakeDevice(int32_t id, std::initializer_list<uint8_t> objTypes,
                                                int32_t baseLen = 40, uint8_t fill = 0x00)
{
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = id;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->CMDIMode = CMDIModes::Normal;
    // Both counts are single bytes, so objTypes can hold at most 255 entries. They are set before
    // CheckObjectCount because the loop below needs an object for every index.
    e->IDNum = uint8_t(objTypes.size());
    e->ObjNum = uint8_t(objTypes.size());
    e->CheckObjectCount(true, true, false);
    // Objects take their types in list order: {1, 5} gives object 0 type 1 and object 1 type 5.
    int32_t i = 0;
    for (uint8_t t : objTypes) {
        TZRF8Object *o = e->ObjectOfIndex(i++);
        o->ObjType = t;
        // The configuration's first byte repeats the object type, so the two must stay equal.
        o->MemConfig = {t, 0x80};
    }
    e->MemBase.Mem.assign(size_t(baseLen), 0);
    // Length is stored apart from the vector and must match its size.
    e->MemBase.Length = baseLen;
    // One label more than there are channels: two channels give 32 * 3 = 96 bytes.
    const size_t nameLen = size_t(32 * (1 + objTypes.size()));
    e->MemOBJName.Mem.assign(nameLen, fill);
    e->MemOBJName.Length = int32_t(nameLen);
    // No memory State is set here; a test that depends on one sets it itself.
    return e;
}

// Returns a copy, so a test can compare the label before and after a change. The label must lie
// between -1 and the channel count minus one, as the range is not checked.
inline TBytes LabelBytes(const TZRF8Element &e, int32_t label)
{
    // Label -1 is the slot at offset 0, ahead of the channels; label 0 starts at 32 and label 1 at
    // 64.
    const auto begin = e.MemOBJName.Mem.begin() + 32 * (label + 1);
    return TBytes(begin, begin + 32);
}
