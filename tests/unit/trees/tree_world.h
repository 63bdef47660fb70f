// A small building for the tree tests: real devices from the catalogue's factory in an element
// list of their own, with names, places and device groups, the English language file, and the
// project's place and group names.
#pragma once

#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/TreeItem.h"
#include "trees/TreeSetup.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <memory>

// Sets up and tears down the process-wide state that tree tests need, and turns a built tree into
// text for comparison. A world's constructor connects its own element list and name maps to global
// hooks and loads a language file, after which tests add devices and hand them to a tree. The
// destructor takes all of this down by resetting the hooks to null, not to their former values, so
// two worlds must not overlap.
constexpr int32_t kRelay2 = 0x201B2C; // relay module, 2 outputs
constexpr int32_t kRelay8 = 0x222D3E; // relay module, 8 outputs
constexpr int32_t kRoller = 0x241000; // roller drive
constexpr int32_t kSwitch = 0xBF1234; // wall switch

class TTreeWorldNames : public TTreeCacheProject {
public:
    std::map<uint32_t, QString> places;
    std::map<int32_t, QString> groups;
    // An unknown ID returns false and leaves the caller's string as it was.
    bool PlaceName(uint32_t placeID, QString &name) const override
    {
        auto it = places.find(placeID);
        if (it == places.end())
            return false;
        name = it->second;
        return true;
    }
    // A group without an entry still gets a text: 7 gives "G7".
    QString DeviceGroupName(int32_t group) const override
    {
        auto it = groups.find(group);
        return it == groups.end() ? QStringLiteral("G%1").arg(group) : it->second;
    }
};

class TTreeWorld {
public:
    QTemporaryDir empty;
    TZRF8Elements list;
    TTreeWorldNames names;

    explicit TTreeWorld(const char *language = "EN")
    {
        InstallDeviceCatalogue();
        // Both folders point to the empty directory before the catalogue is filled, so path
        // lookups during the fill lead there.
        AppPaths::SetProgramFolder(empty.path());
        AppPaths::SetDataFolder(empty.path());
        TZRF8InitElement::FillInitElements();
        SetProjectElements(&list);
        auto doc = std::make_unique<pugi::xml_document>();
        const QString file = QStringLiteral(FENDRAL_SOURCE_DIR "/lang/%1.lng").arg(QLatin1String(language));
        // EXPECT, because the fatal ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(doc->load_file(file.toUtf8().constData()));
        LngSetDocument(std::move(doc));
        LngTextCache().Clear();
        SetTreeCacheProject(&names);
        // The keys nest by byte: 0x010102 is section 1, floor 1, room 2, below "Ground floor"
        // (0x010100) and "House" (0x010000).
        names.places = {{0x010000, "House"},       {0x010100, "Ground floor"}, {0x010101, "Kitchen"},
                        {0x010102, "Living room"}, {0x010200, "First floor"},  {0x010201, "Bedroom"},
                        {0x020000, "Garage"}};
        names.groups = {{0, "No group"}, {1, "Lights"}, {2, "Blinds"}};
    }
    ~TTreeWorld()
    {
        // Members are destroyed only after this body, so the devices go while the hooks still
        // work, and the hooks are cleared before the list and names they point to disappear.
        list.Clear(acForce);
        SetTreeCacheProject(nullptr);
        SetProjectElements(nullptr);
        LngTextCache().Clear();
        LngSetDocument(nullptr);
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
    }

    // A project device with a name and, when section is not 0, a place for itself and its
    // channels.
    TZRF8Element *Add(int32_t id, const QString &name, int32_t section = 0, int32_t floor = 0, int32_t room = 0,
                      uint8_t group = 0)
    {
        std::unique_ptr<TZRF8Element> owned = TZRF8InitElement::NewElement(id, 0x000401);
        EXPECT_NE(owned, nullptr) << std::hex << id;
        if (!owned)
            return nullptr;
        // The raw pointer is taken first because owned is empty after the move into the list.
        TZRF8Element *e = owned.get();
        e->ArrayIdent = ElementList::Real;
        e->Platny = true;
        list.Add(std::move(owned), false);
        e->NastavNazev(-1, name);
        SetPlace(e, section, floor, room);
        e->SetDeviceGroup(group);
        // Comes last, so that the cache is updated with the name, place and group already set.
        e->TreeCacheUpdate(-1);
        return e;
    }

    static void SetPlace(TZRF8Element *e, int32_t section, int32_t floor, int32_t room, bool cabinet = false)
    {
        TZRF8Place p;
        // Three zeros mean no place, while any single nonzero part enables it.
        p.Enabled = section || floor || room;
        p.Section = section;
        p.Floor = floor;
        p.Room = room;
        p.Cabinet = cabinet;
        // Index -1 addresses the device itself; the loop below gives each channel the same place.
        e->NastavUmisteni(-1, p);
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            e->NastavUmisteni(o->Index, p);
        e->ZmenaZobrazeni = true;
    }
};

// The nodes of a tree as " > "-joined text paths of its leaves, in display order.
inline QStringList LeafPaths(const TZRF8TreeSetup &setup)
{
    QStringList out;
    for (const TTreeNode *n : setup.NodesInOrder()) {
        // Inner nodes are skipped, as their texts appear in the paths of their leaves.
        if (!n->Children.empty())
            continue;
        QStringList parts;
        // Climbs from the leaf and stops before the root; prepending turns the order round, giving
        // "House > Ground floor > Kitchen".
        for (const TTreeNode *p = n; p && p != setup.Root(); p = p->Parent)
            parts.prepend(p->Text);
        out << parts.join(QStringLiteral(" > "));
    }
    return out;
}

// Clears the redraw flags as the main window's view refresh does.
inline void ClearRedraw(TZRF8Elements &list)
{
    for (TZRF8Element *e : list) {
        e->ZmenaZobrazeni = false;
        // Channels carry their own flag, so clearing the device's alone would leave theirs set.
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            o->ZmenaZobrazeni = false;
    }
}
