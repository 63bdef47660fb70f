// Byte 27 and the retransmission word (bytes 29-31) through the setup windows of the light sensors
// and the data transceiver, against corvane-sim through the program's real kernels and command
// engine: a window in which the installer changes only byte 27's controls writes byte 27 as they
// say and bytes 29-31 exactly as the device held them, also words no list item names; the device
// then holds them and the program reads them back so after a restart.
#include "devices/datatrx/ui/TRDataSetupForm.h"
#include "devices/lightreg/ui/TrVz2SetupForm.h"
#include "devices/lightreg/ui/TrVzSetupForm.h"
#include "devices/lightreg/ui/VZHXSetupForm.h"
#include "tests/sim/SimDeviceSession.h"
#include "tests/support/SimWindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>

#include <functional>

namespace {

// Bytes 29-31 no item of a list names (bits 21-18 set; an inactive word with a two-bit
// retransmitter mask), and the factory word.
constexpr uint32_t kWords[] = {0x427D00, 0x800123, 0x000000};

// What the installer does in the window: only byte 27's controls.
struct TByte27Change {
    bool manControlOff = false; // clears "Ovl"
    int32_t searchIndex = -1;   // the visibility mode chosen, -1 none
};

class BaseBytesSim : public TSimWindowTest {
protected:
    explicit BaseBytesSim(const char *building) : TSimWindowTest(building) {}
    bool InProcess() const override { return true; }

    // The device's byte 27 and word before the program reads it.
    void Prepare(int32_t id, uint8_t b27, uint32_t word)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(id));
        ASSERT_NE(d, nullptr);
        sim::Bytes base = d->MemoryImage(0);
        ASSERT_GE(base.size(), 32u);
        base[27] = b27;
        base[29] = uint8_t(word >> 16);
        base[30] = uint8_t(word >> 8);
        base[31] = uint8_t(word);
        d->SetMemory(0, base);
    }
    sim::Bytes SimBase(int32_t id)
    {
        auto *d = dynamic_cast<sim::SimSessionDevice *>(Air()->Device(id));
        return d ? d->MemoryImage(0) : sim::Bytes{};
    }
    static void Change(QWidget &form, const TByte27Change &c)
    {
        if (c.manControlOff) {
            auto *box = W<QAbstractButton>(form, "ManControlBox");
            ASSERT_TRUE(box->isVisible());
            ASSERT_TRUE(box->isChecked());
            box->click();
        }
        if (c.searchIndex >= 0) {
            auto *combo = W<QComboBox>(form, "SearchCombo");
            ASSERT_TRUE(combo->isVisible());
            const int row = combo->findData(c.searchIndex);
            ASSERT_GE(row, 0);
            combo->setCurrentIndex(row);
            emit combo->activated(row);
        }
    }

    // Each word: the window opened on the device changes byte 27 as told and OK; written, the
    // device holds byte 27 as expected and the word as it was, and so does the program that reads
    // it after a restart.
    void Run(int32_t id, uint8_t b27, const TByte27Change &change, uint8_t expect27,
             std::initializer_list<uint32_t> words, const std::function<std::unique_ptr<QDialog>(TZRF8Element *)> &open)
    {
        for (const uint32_t word : words) {
            SCOPED_TRACE(::testing::Message() << std::hex << "word " << word);
            Prepare(id, b27, word);
            TZRF8Element *e = ConnectAndRead(id);
            ASSERT_NE(e, nullptr);
            {
                std::unique_ptr<QDialog> form = open(e);
                form->show();
                Change(*form, change);
                W<QPushButton>(*form, "OKButton")->click();
                ASSERT_EQ(form->result(), QDialog::Accepted);
            }
            EXPECT_EQ(e->MemBase.State, MemState::Changed);
            TZRF8Element *again = WriteRestartAndRead(e, id);
            ASSERT_NE(again, nullptr);
            const sim::Bytes held = SimBase(id);
            EXPECT_EQ(held[27], expect27);
            EXPECT_EQ((uint32_t(held[29]) << 16) | (held[30] << 8) | held[31], word);
            EXPECT_EQ(again->MemBase.Mem[27], expect27);
            EXPECT_EQ((uint32_t(again->MemBase.Mem[29]) << 16) | (again->MemBase.Mem[30] << 8) | again->MemBase.Mem[31],
                      word);
            StopProgram();
            StartProgram();
        }
    }
};

class LightSensorBaseBytesSim : public BaseBytesSim {
protected:
    LightSensorBaseBytesSim() : BaseBytesSim(FENDRAL_SOURCE_DIR "/tests/fixtures/lightsensor4_building.xml") {}
};
class DaliSensorBaseBytesSim : public BaseBytesSim {
protected:
    DaliSensorBaseBytesSim() : BaseBytesSim(FENDRAL_SOURCE_DIR "/tests/fixtures/dali_lightsensor_building.xml") {}
};
class DataTrxBaseBytesSim : public BaseBytesSim {
protected:
    DataTrxBaseBytesSim() : BaseBytesSim(FENDRAL_SOURCE_DIR "/tests/fixtures/datatrx_building.xml") {}
};
class FirstLightSensorBaseBytesSim : public BaseBytesSim {
protected:
    FirstLightSensorBaseBytesSim() : BaseBytesSim(FENDRAL_SOURCE_DIR "/tests/fixtures/lightreg_building.xml") {}
};

} // namespace

TEST_F(LightSensorBaseBytesSim, OnlyByte27ChangedKeepsTheRetransmissionWord)
{
    Run(0x9E0030, 0x45, {true, 2}, 0xC6, {kWords[0], kWords[1], kWords[2]},
        [](TZRF8Element *e) { return std::make_unique<TTRVZ2SetupForm>(e, true, 7); });
}

TEST_F(DaliSensorBaseBytesSim, OnlyByte27ChangedKeepsTheRetransmissionWord)
{
    // This window offers no manual control: the search mode alone.
    Run(0x1C0010, 0x45, {false, 2}, 0xC5, {kWords[0], kWords[1], kWords[2]},
        [](TZRF8Element *e) { return std::make_unique<TVZHXSetupForm>(e, true, 7, nullptr); });
}

// "Prog" ticked, "Ovl" cleared, visibility mode 2: byte 27 0xC6, the word as it was.
TEST_F(DataTrxBaseBytesSim, ManualControlClearedAndTheWordKept)
{
    Run(0xAE0010, 0x45, {true, 2}, 0xC6, {kWords[0], kWords[1]},
        [](TZRF8Element *e) { return std::make_unique<TTRDataSetupForm>(e, true, -1); });
}

// Its element box shows the word as the window's list of the word: a word no item names is the
// list's second item, "??" and its low 18 bits.
TEST_F(DataTrxBaseBytesSim, WordNoItemNamesIsShownInTheList)
{
    Prepare(0xAE0010, 0x45, kWords[0]);
    TZRF8Element *e = ConnectAndRead(0xAE0010);
    ASSERT_NE(e, nullptr);
    TTRDataSetupForm form(e, true, -1);
    form.show();
    auto *combo = W<QComboBox>(form, "RetrGroupCombo");
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("??27D00??"));
    EXPECT_TRUE(W<QAbstractButton>(form, "RetrActiveBox")->isChecked());
}

// The first-generation sensor has no retransmitter settings: its bytes 29-31 are never written.
TEST_F(FirstLightSensorBaseBytesSim, ManualControlClearedAndTheBytesAfterKept)
{
    Run(0x950010, 0x45, {true, 2}, 0xC6, {kWords[0]},
        [](TZRF8Element *e) { return std::make_unique<TTRVZSetupForm>(e, true, -1); });
}
