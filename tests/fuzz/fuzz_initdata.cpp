// Init-data texts applied to a device: catalogue entries, device templates from the settings
// and pasted configurations all go through this. Input: the text. A text that is refused must
// leave the device exactly as it was; one that is applied, read back from the device and
// applied to a fresh device, must give the same memory images and object configurations.
#include "FuzzSupport.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/InitRecord.h"

#include <memory>

namespace {

std::unique_ptr<TZRF8Element> NewDevice()
{
    auto e = std::make_unique<TZRF8Element>();
    e->Platny = true;
    e->ID = 0x200000;
    e->ObjNum = 2;
    e->CheckObjectCount(false, true, false);
    e->MemBase.Mem.assign(32, 0x11);
    e->MemBase.Length = 32;
    return e;
}

// The parts of a device an init-data text can change. With a model, only what a device's
// text holds: memories whose state is not 0 (of the device given as model) up to their
// length, no object states.
QStringList Describe(TZRF8Element &e, TZRF8Element *model = nullptr)
{
    QStringList d;
    d << QStringLiteral("mode %1 ids %2 objs %3").arg(e.CMDIMode).arg(e.IDNum).arg(e.ObjNum);
    for (int m = 0; m <= 8; ++m)
        if (const TZRF8Mem *mem = e.GetMemP(m))
            if (!model || (model->GetMemP(m)->State != 0 && !model->GetMemP(m)->Mem.empty()))
                d << QStringLiteral("M%1 len %2 size %3 alloc %4 state %5 ")
                             .arg(m)
                             .arg(mem->Length)
                             .arg(mem->DataSize)
                             .arg(mem->DataAllocType)
                             .arg(mem->State) +
                         QByteArray(reinterpret_cast<const char *>(mem->Mem.data()),
                                    qsizetype(model ? mem->Usable() : int32_t(mem->Mem.size())))
                             .toHex();
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi)
        d << QStringLiteral("O type %1 ").arg(o->ObjType) +
                 QByteArray(reinterpret_cast<const char *>(o->MemConfig.data()), qsizetype(o->MemConfig.size()))
                     .toHex() +
                 (model ? QByteArray()
                        : ' ' + QByteArray(reinterpret_cast<const char *>(o->MemState.data()),
                                           qsizetype(o->MemState.size()))
                                    .toHex());
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::Rest(data, size));
    auto device = NewDevice();
    const QStringList before = Describe(*device);
    TZRF8InitData init(text, device.get());
    const int32_t r = init.WriteToElement(0xFFFF);
    if (r < 0) {
        FUZZ_CHECK(r == InitRecError::SizeTooBig || r == InitRecError::DataTooLong);
        FUZZ_CHECK(init.errorRecord >= 0 && init.errorPos >= 1 && init.errorCode == r);
        FUZZ_CHECK(Describe(*device) == before);
        return 0;
    }
    for (int m = 0; m <= 8; ++m)
        if (const TZRF8Mem *mem = device->GetMemP(m))
            FUZZ_CHECK(mem->Mem.size() <= size_t(InitRecMaxMemSize));

    // What the device now holds, as text, makes a fresh device the same.
    TZRF8InitData read(QString(), device.get());
    FUZZ_CHECK(read.ReadFromElement(-1) >= 0);
    auto copy = NewDevice();
    TZRF8InitData write(read.InitDataStr, copy.get());
    FUZZ_CHECK(write.WriteToElement(0xFFFF) >= 0);
    const QStringList a = Describe(*device, device.get()), b = Describe(*copy, device.get());
    if (a != b)
        for (int i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i)) {
                std::fprintf(stderr, "first difference:\n  %s\n  %s\n", qPrintable(a.value(i)), qPrintable(b.value(i)));
                break;
            }
    FUZZ_CHECK(a == b);
    return 0;
}
