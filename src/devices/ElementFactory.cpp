#include "devices/ElementFactory.h"

#include "radio/Telegram.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Route.h"
#include "project/ElementXml.h"
#include "project/ProjectFile.h"
#include "devices/actuators/RPulseElement.h"
#include "devices/actuators/Relay8Element.h"
#include "devices/actuators/RelayDesignElement.h"
#include "devices/actuators/Roll6Element.h"
#include "devices/actuators/RollDesignElement.h"
#include "devices/actuators/TR2Element.h"
#include "devices/actuators/TRnVEKElement.h"
#include "devices/datatrx/TRDataElement.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/heating/JvRegElement.h"
#include "devices/heating/ValveElement.h"
#include "devices/gateways/PCBElement.h"
#include "devices/gateways/RPIGateElement.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/TrVzElement.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/sensors/ButtonElement.h"
#include "devices/sensors/CO2TempRhElement.h"
#include "devices/sensors/TAnalogElement.h"
#include "devices/sensors/TCntElement.h"
#include "devices/sensors/TKeyboardElement.h"
#include "devices/sensors/TOjElement.h"
#include "devices/sensors/TR2AccessElement.h"
#include "devices/sensors/TRJVBBElement.h"
#include "devices/sensors/TVZElement.h"
#include "devices/sensors/TempRhElement.h"
#include "devices/sensors/Tk4x8Element.h"
#include "devices/sensors/TqMElement.h"
#include "devices/sensors/UniSensElement.h"
#include "devices/sensors/uDavenRFElement.h"
#include "catalogue/DeviceNameFile.h"
#include "devconfig/DeviceWindows.h"
#include "devices/sensors/TxSetupModel.h"

#include <pugixml.hpp>

#include <memory>
#include <algorithm>
#include <new>

namespace {

TXmlElementReader gXmlElementReader;
// True while the installed reader is the project file's, which rebuilds the transmitter records
// from the memory it reads: the element need not build them from the catalogue's template first.
bool gReaderRebuildsTxRecs = false;

// Search answers carry the device's self-description; device telegrams have types below 15.
constexpr uint8_t kMsgSearchAnswer = 0x85;
constexpr uint8_t kMsgDeviceTypes = 15;

// Virtual copies of a device lie in the low byte of its virtual ID.
constexpr int32_t kVirtualSlots = 256;

std::unique_ptr<TZRF8Element> NewOfClass(TElementClassType ect)
{
    switch (ect) {
    case ectUniSens:
        return std::make_unique<TZRF8ElementUniSens>();
    case ectButton4:
        return std::make_unique<TZRF8ElementButton4>();
    case ectTk4x8:
        return std::make_unique<TZRF8ElementTk4x8>();
    case ectUDavenRF:
        return std::make_unique<TZRF8ElementUDavenRF>();
    case ectTKBD:
        return std::make_unique<TZRF8ElementTKBD>();
    case ectTqM:
        return std::make_unique<TZRF8ElementTqM>();
    case ectTR2:
        return std::make_unique<TZRF8ElementTR2>();
    case ectTVZ:
        return std::make_unique<TZRF8ElementTVZ>();
    case ectTempRH:
        return std::make_unique<TZRF8ElementTempRH>();
    case ectTOJ:
        return std::make_unique<TZRF8ElementTOJ>();
    case ectTAnalog:
        return std::make_unique<TZRF8ElementTANALOG>();
    case ectTCnt:
        return std::make_unique<TZRF8ElementCounter>();
    case ectCO2TempRh:
        return std::make_unique<TZRF8ElementCO2TempRH>();
    case ectRelay8:
        return std::make_unique<TZRF8ElementRelay8>();
    case ectRelayDesign:
        return std::make_unique<TZRF8ElementRelayDesign>();
    case ectRPulse:
        return std::make_unique<TZRF8ElementRPulse>();
    case ectRoll6:
        return std::make_unique<TZRF8ElementRoll6>();
    case ectRollDesign:
        return std::make_unique<TZRF8ElementRollDesign>();
    case ectDimm1:
        return std::make_unique<TZRF8ElementDimm1>();
    case ectValve:
        return std::make_unique<TZRF8ElementValve>();
    case ectTRVZ:
        return std::make_unique<TZRF8ElementTRVZ>();
    case ectTRVZ2:
        return std::make_unique<TZRF8ElementTRVZ2>();
    case ectPCB:
        return std::make_unique<TZRF8ElementPCB>();
    case ectTR2Acc:
        return std::make_unique<TZRF8ElementTR2Acc>();
    case ectRPIGate:
        return std::make_unique<TZRF8ElementRPIGate>();
    case ectTRJVBB:
        return std::make_unique<TZRF8ElementTRJVBB>();
    case ectTRData:
        return std::make_unique<TZRF8ElementTRDATA>();
    case ectJVReg:
        return std::make_unique<TZRF8ElementJVReg>();
    case ectVZHX:
        return std::make_unique<TZRF8ElementVZHX>();
    case ectTRnVEK:
        return std::make_unique<TZRF8ElementTRnVEK>();
    default:
        return std::make_unique<TZRF8Element>(nullptr, ect);
    }
}

// Takes the made element from the record and initialises it from its entry; a refused init
// data frees it.
std::unique_ptr<TZRF8Element> Initialised(TZRF8InitParam &param, int32_t arrayIdent, bool txRecsRebuiltLater = false)
{
    if (!param.InitClass || !param.Element)
        return nullptr;
    std::unique_ptr<TZRF8Element> element = std::move(param.Element);
    if (param.InitClass->InitElement(element.get(), arrayIdent, txRecsRebuiltLater) < 0)
        return nullptr;
    return element;
}

// The firmware word of the project file's base memory: bytes 13-15 of block 0 of "Mem00"
// (characters 27-32 of its hex text), template 0; 0 when there is no such block.
uint32_t WordFromXml(const pugi::xml_node &node)
{
    const pugi::xml_node mem = node.child("Mem00");
    for (pugi::xml_node data = mem.child("MemData"); data; data = data.next_sibling("MemData")) {
        if (data.attribute("Block").as_int(-1) != 0)
            continue;
        // The written form, 32 hex digits and more, read in place; any other text the long way.
        const char *raw = data.child_value();
        uint32_t fast = 0;
        int digits = 0;
        for (; digits < 32 && raw[digits]; ++digits) {
            const char c = raw[digits];
            const int v = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                   : -1;
            if (v < 0)
                break;
            if (digits >= 26)
                fast = (fast << 4) | uint32_t(v);
        }
        if (digits == 32)
            return fast;
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.size() < 32)
            return 0;
        bool ok = false;
        const uint32_t word = text.mid(26, 6).toUInt(&ok, 16);
        return ok ? word : 0;
    }
    return 0;
}

// The element factory of the device kinds, which the catalogue asks once installed.
class TDeviceElementFactory final : public TElementFactory {
public:
    std::unique_ptr<TZRF8Element> CreateElement(TZRF8InitParam &InitParam) override;
    std::unique_ptr<TZRF8Element> CreateElementByInit(TElementClassType nECT, const TZRF8InitElement *nInit) override;
    std::unique_ptr<TZRF8Element> NewElement(int32_t nID, uint32_t nTempVarVerBuild) override;
    std::unique_ptr<TZRF8Element> NewElementFromSDR(int32_t nID, const TZRF8Message *AMsg) override;
    std::unique_ptr<TZRF8Element> NewElementFromXml(int32_t nID, const pugi::xml_node &ElementNode,
                                                    int32_t XmlDataFormat, int32_t *readResult) override;
    std::unique_ptr<TZRF8Element> NewElementVirtual(int32_t nID, uint32_t nTempVarVerBuild, int32_t nVI) override;
};

TDeviceElementFactory gDeviceElementFactory;

} // namespace

void SetXmlElementReader(TXmlElementReader reader)
{
    gXmlElementReader = std::move(reader);
    gReaderRebuildsTxRecs = false;
}

void InstallDeviceCatalogue()
{
    TZRF8InitElement::SetBuiltInFiller(FillBuiltInInitElements);
    TZRF8InitElement::SetFallbackRowFinder(FindKnownIDBlock);
    TZRF8InitElement::SetElementFactory(&gDeviceElementFactory);
    // Entries named "*" take the element model's type name of their family and variant; without
    // it they have no name at all and the picker's text filter refuses every one of them.
    TZRF8InitElement::SetTypeNameMaker(
        [](bool popis, int32_t baseID, int32_t subFCMask, int32_t varVerBuild, const QString &postFix) {
            return TZRF8Element::NazevLngFCIdVar(popis ? 1 : 0, baseID, subFCMask, varVerBuild, postFix);
        });
    // The user's names of device IDs come with the catalogue, and the element list shows them
    // beside the IDs.
    TZRF8InitElement::SetAfterFill([] { LoadDeviceNameFile(QStringLiteral("local")); });
    SetDeviceNameLookup([](int32_t id) { return GetDeviceNameOfID(uint32_t(id)); });
    // Types the language file does not name (a catalogue file's) go by their entry's name.
    SetCatalogueTypeNameLookup(
        [](int32_t fullID, uint32_t varVerBuild) { return TZRF8InitElement::OwnTypeNameOf(fullID, varVerBuild); });
}

std::unique_ptr<TZRF8Element> TDeviceElementFactory::CreateElementByInit(TElementClassType nECT,
                                                                         const TZRF8InitElement *nInit)
{
    if (nECT == ectUnknown && nInit)
        nECT = nInit->ElementClassType;
    std::unique_ptr<TZRF8Element> element;
    try {
        element = NewOfClass(nECT);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    element->ElementClassType = nECT;
    return element;
}

std::unique_ptr<TZRF8Element> TDeviceElementFactory::CreateElement(TZRF8InitParam &InitParam)
{
    std::unique_ptr<TZRF8Element> element = CreateElementByInit(InitParam.ElementClassType, InitParam.InitClass);
    if (!element)
        return nullptr;
    element->ID = InitParam.ID;
    TZRF8Mem &base = element->MemBase;
    if (base.Mem.size() >= 16) {
        base.Mem[13] = uint8_t(InitParam.TempVarVerBuild >> 16);
        base.Mem[14] = uint8_t(InitParam.TempVarVerBuild >> 8);
        base.Mem[15] = uint8_t(InitParam.TempVarVerBuild);
    }
    return element;
}

std::unique_ptr<TZRF8Element> TDeviceElementFactory::NewElement(int32_t nID, uint32_t nTempVarVerBuild)
{
    TZRF8InitParam param;
    TZRF8InitElement::SetInitParam(param, nID, nTempVarVerBuild, true, true);
    return Initialised(param, ElementList::NewFromCatalogue);
}

std::unique_ptr<TZRF8Element> TDeviceElementFactory::NewElementFromSDR(int32_t nID, const TZRF8Message *AMsg)
{
    if (!AMsg)
        return nullptr;
    const uint8_t *d = AMsg->MsgData;
    TZRF8InitParam param;
    std::unique_ptr<TZRF8Element> element;
    if (AMsg->MsgType == kMsgSearchAnswer) {
        if (nID == 0)
            nID = int32_t(AMsg->DevID);
        const bool described = d[0] >= 18;
        const uint32_t word = described ? (uint32_t(d[15]) << 16) | (uint32_t(d[16]) << 8) | d[17] : 0;
        TZRF8InitElement::SetInitParam(param, nID, word, true, true);
        element = Initialised(param, ElementList::Search1);
        if (!element)
            return nullptr;
        std::vector<uint8_t> &base = element->MemBase.Mem;
        if (base.size() >= 32) {
            std::copy(d + 7, d + 15, base.begin() + 24);
            if (described)
                std::copy(d + 15, d + 19, base.begin() + 13);
            // The channels follow the numbers the device gave, as they will when the project is
            // opened again (numbers that contradict its type are refused there and here alike).
            element->BaseMemNumbersUpdate();
        }
    } else if (AMsg->MsgType < kMsgDeviceTypes) {
        TZRF8InitElement::SetInitParam(param, nID, 0, true, true);
        element = Initialised(param, ElementList::Search2);
        if (!element)
            return nullptr;
    } else {
        return nullptr;
    }
    element->RssiAdd(AMsg);
    element->GetFWParams(true);
    element->TreeCacheUpdate(-1);
    return element;
}

std::unique_ptr<TZRF8Element> TDeviceElementFactory::NewElementFromXml(int32_t nID, const pugi::xml_node &ElementNode,
                                                                       int32_t XmlDataFormat, int32_t *readResult)
{
    if (!ElementNode || !gXmlElementReader)
        return nullptr;
    TZRF8InitParam param;
    TZRF8InitElement::SetInitParam(param, nID, WordFromXml(ElementNode), true, true);
    std::unique_ptr<TZRF8Element> element = Initialised(param, ElementList::Project, gReaderRebuildsTxRecs);
    if (!element)
        return nullptr;
    // A reading error leaves the element as far as it was read; the caller learns the step
    // code reached and decides.
    const int32_t read = gXmlElementReader(ElementNode, element.get(), XmlDataFormat);
    // A read stopped before the transmitter records (steps -2 and -3) leaves them to be built
    // here, from the memory as far as it was read.
    if (gReaderRebuildsTxRecs && (read == -2 || read == -3))
        element->UpdateTxRecMem(-2, -1);
    if (readResult)
        *readResult = read;
    element->GetFWParams(true);
    // New to the views: their first refresh makes its repeater channel as a read would have.
    // Its tree texts and pictures are made by the trees' first walk over it (a device new to
    // them is marked unseen by every tree), which after an open takes every valid device; made
    // here as well, they were made twice for each device of a project. A device that is not
    // valid is left out of that walk, so its tree cache is made here.
    element->ZmenaZobrazeni = true;
    if (!element->Platny)
        element->TreeCacheUpdate(-1);
    return element;
}

std::unique_ptr<TZRF8Element> TDeviceElementFactory::NewElementVirtual(int32_t nID, uint32_t nTempVarVerBuild,
                                                                       int32_t nVI)
{
    TZRF8InitParam param;
    TZRF8InitElement::SetInitParam(param, nID, nTempVarVerBuild, true, true);
    if (!param.InitClass || !param.Element)
        return nullptr;
    std::unique_ptr<TZRF8Element> element = std::move(param.Element);
    const int32_t first = ConvertIDtoVirtual(element->ID);
    const int32_t step = param.InitClass->GetIDStep();
    int32_t k = nVI;
    if (nVI < 0) {
        const TZRF8Elements *project = ProjectElements();
        k = nVI + 1;
        while (project && (first & 0xFF) + k * step < kVirtualSlots &&
               project->SearchElementID(first + k * step, ElementList::All, false))
            ++k;
    }
    // Past the last slot the ID would leave the device's block and could be another device's.
    if (k < 0 || (first & 0xFF) + k * step >= kVirtualSlots)
        return nullptr;
    element->ID = first + k * step;
    if (param.InitClass->InitElement(element.get(), ElementList::Virtual) < 0)
        return nullptr;
    element->GetFWParams(true);
    element->CheckAdvanceFnc(4, 0);
    element->TreeCacheUpdate(-1);
    return element;
}

void InstallProjectFileReader()
{
    SetXmlElementReader([](const pugi::xml_node &node, TZRF8Element *element, int32_t format) {
        return XmlReadElement(node, element, format);
    });
    gReaderRebuildsTxRecs = true;
    TZRF8ProjectFile::SetElementFactory([](int32_t id, pugi::xml_node node, uint32_t dataVersion, int32_t &readResult) {
        return TZRF8InitElement::NewElementFromXml(id, node, int32_t(dataVersion), &readResult);
    });
}

QString SetupFormOfClass(int32_t elementClassType)
{
    // As each kind's Nastaveni names its window.
    switch (elementClassType) {
    case ectRelay8:
        return QStringLiteral("TRelaySetupForm");
    case ectTR2:
        return QStringLiteral("TTR2SetupForm");
    case ectRelayDesign:
        return QStringLiteral("TRelayDesignSetupForm");
    case ectRPulse:
        return QStringLiteral("TRPulseSetupForm");
    case ectRoll6:
        return QStringLiteral("TRollSetupForm");
    case ectRollDesign:
        return QStringLiteral("TRollDesignSetupForm");
    case ectTCnt:
        return QStringLiteral("TTCntSetupForm");
    case ectTRnVEK:
        return QStringLiteral("TTRnVEKSetupForm");
    case ectTAnalog:
        return QStringLiteral("TTAnalogSetupForm");
    case ectValve:
        return TZRF8ElementValve::SetupFormName;
    case ectJVReg:
        return TZRF8ElementJVReg::SetupFormName;
    case ectTRVZ2:
        return TZRF8ElementTRVZ2::SetupForm;
    case ectButton4:
    case ectTVZ:
    case ectTempRH:
    case ectCO2TempRh:
    case ectTOJ:
        return TTxSetupModel::FormName(TTxSetupKind::Single);
    case ectTk4x8:
        return TTxSetupModel::FormName(TTxSetupKind::Tk4x8);
    case ectUDavenRF:
        return TTxSetupModel::FormName(TTxSetupKind::UDavenRF);
    case ectTKBD:
        return TTxSetupModel::FormName(TTxSetupKind::TKBD);
    case ectTqM:
        return TTxSetupModel::FormName(TTxSetupKind::TqM);
    case ectUniSens:
        return TTxSetupModel::FormName(TTxSetupKind::UniSens);
    case ectTR2Acc:
        return TTxSetupModel::FormName(TTxSetupKind::TR2Acc);
    case ectPCB:
        return QStringLiteral("TPCBSetupForm");
    case ectTRData:
        return QStringLiteral("TTRDataSetupForm");
    case ectRPIGate:
        return QStringLiteral("TRPiGateSetupForm");
    case ectTRVZ:
        return QStringLiteral("TTRVZSetupForm");
    case ectVZHX:
        return QStringLiteral("TVZHXSetupForm");
    default:
        return QString();
    }
}

bool HasDeviceSetupWindow(const TZRF8Element *element)
{
    if (!element)
        return false;
    // The sender families that borrow the single-board gateway's class have no window of their own.
    if (const auto *gate = dynamic_cast<const TZRF8ElementRPIGate *>(element); gate && !gate->HasSetupWindow())
        return false;
    QString form = SetupFormOfClass(element->ElementClassType);
    // The dimmers choose their window generation per device.
    if (element->ElementClassType == ectDimm1)
        if (auto *dimmer = dynamic_cast<TZRF8ElementDimm1 *>(const_cast<TZRF8Element *>(element)))
            form = dimmer->SetupForm();
    return !form.isEmpty() && HasSetupWindowOpener(form);
}
