// "Connections": one "C" record per link, naming both ends by file id (0: the scene's root node) and, where a
// property is an end, by its full name.

#include <cstdint>
#include <cstring>

#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7linkfind.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/geometry/zoztexture.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"

namespace zudavi {

namespace {

bool ConnectionsIsA(const ZozObject* object, const ZozClassId& classId)
{
    return object && object->GetClassId().Is(classId);
}

// Pairs linked again by every record that names them, even when linked already: a texture in a layered texture,
// a material on a node.
bool ConnectionsRepeatable(const ZozObject* source, const ZozObject* destination)
{
    return (ConnectionsIsA(destination, ZozLayeredTexture::ClassId) && ConnectionsIsA(source, ZozTexture::ClassId)) ||
           (ConnectionsIsA(destination, ZozNode::ClassId) && ConnectionsIsA(source, ZozSurfaceMaterial::ClassId));
}

ZozProperty ConnectionsFind(ZozLinkPathFinder& finder, ZozObject* object, const char* name)
{
    if (!object || !name || !*name)
        return ZozProperty();
    return ZozProperty(finder.Find(object->mRootProperty.GetPropertyHandle(), name));
}

// The ends of the records ahead of the one being connected. A record's ends are objects made long before, in
// the object section, and out of the caches by now in a large scene; each step from an object to its root's
// connection record (the object, its root page, the root's entry, the record) then waits on the one before. So
// while one record is connected, the records after it are asked for a stage apart: the parsed values of the
// sixth, the objects of the fourth (three lines: class, root, names and flags), the pages of the third, the root
// entries of the second and the records of the next. Each stage starts again from the object, over lines the
// stage before asked for, so nothing is read that the record's own connect would not read. Only memory is asked
// for; an end that a connect made meanwhile leads elsewhere costs a wasted line.
class ConnectionsReadAhead
{
public:
    static constexpr int kStages = 4;

    // The ends of record index: its first two ids read in place off its parsed bytes (binary records only; a
    // text record's values are left to its own read). What the ids resolve to is kept for the stages after.
    template <typename RESOLVE> void TakeEnds(const ZozIOFieldInstance* record, int index, RESOLVE&& resolve)
    {
        Ends& ends = mRing[index & (kRing - 1)];
        ends = Ends();
        const unsigned char* bytes = record ? record->GetBytes() : nullptr;
        if (!bytes)
            return;
        const int values = record->GetInfo()->mValueCount;
        const int size = record->GetByteSize();
        int taken = 0;
        for (int k = 1; k <= 3 && k < values && taken < 2; ++k) {
            // Value k's type code stands just before its payload.
            const int offset = record->GetValueOffset(k);
            if (offset + 8 > size || bytes[offset - 1] != 'L')
                continue;
            uint64_t id;
            std::memcpy(&id, bytes + offset, sizeof id);
            if (mSwap)
                id = __builtin_bswap64(id);
            if (ZozObject* object = resolve((long long)id)) {
                ends.mObjects[taken++] = object;
                const char* at = reinterpret_cast<const char*>(object);
                __builtin_prefetch(at);
                __builtin_prefetch(at + 64);
                __builtin_prefetch(at + 128);
            }
        }
    }

    // The stages after: the root pages of record index, then the root entries, then the connection records. Each
    // starts again from the objects, over lines the stage before asked for.
    void AskForPages(int index) const
    {
        for (const ZozObject* object : mRing[index & (kRing - 1)].mObjects)
            if (const ZozPropertyPage* page = RootPage(object))
                page->AskForRootEntry();
    }
    void AskForEntries(int index) const
    {
        for (const ZozObject* object : mRing[index & (kRing - 1)].mObjects)
            if (const ZozPropertyEntry* entry = RootEntry(object))
                __builtin_prefetch(&entry->mConnect);
    }
    void AskForRecords(int index) const
    {
        for (const ZozObject* object : mRing[index & (kRing - 1)].mObjects) {
            const ZozPropertyEntry* entry = RootEntry(object);
            if (const ZozPropertyConnect* connect = entry ? entry->mConnect : nullptr) {
                const char* bytes = reinterpret_cast<const char*>(&connect->mConnectionPoint);
                __builtin_prefetch(bytes);
                __builtin_prefetch(bytes + 64);
            }
        }
    }

    void SetSwap(bool swap) { mSwap = swap; }

    // The record kStages after record index, kept from kInstancesAhead records before its ends are taken: the
    // first touch of its parsed values is asked for then.
    static constexpr int kInstancesAhead = 2;
    void KeepInstance(const ZozIOFieldInstance* record, int index)
    {
        mInstances[index & (kRing - 1)] = record;
        if (record)
            __builtin_prefetch(&record->GetInfo()->mBytes);
    }
    const ZozIOFieldInstance* KeptInstance(int index) const { return mInstances[index & (kRing - 1)]; }

private:
    static constexpr int kRing = 8;
    static_assert(kRing > kStages && kRing > kInstancesAhead, "every stage's record keeps its ends");
    struct Ends
    {
        // Null where the record has no end.
        ZozObject* mObjects[2] = {};
    };
    static const ZozPropertyPage* RootPage(const ZozObject* object)
    {
        return object ? object->mRootProperty.GetPropertyHandle().GetPage() : nullptr;
    }
    static const ZozPropertyEntry* RootEntry(const ZozObject* object)
    {
        const ZozPropertyPage* page = RootPage(object);
        return page ? page->GetOwnEntry(0) : nullptr;
    }
    Ends mRing[kRing];
    const ZozIOFieldInstance* mInstances[kRing] = {};
    bool mSwap = false;
};

// The values of one record, in the order its kind reads them: the tag, the ids of its ends and the names of
// the properties among them (null where the kind names none).
struct ConnectionsValues
{
    enum EKind { eObjectObject, eObjectProperty, eDocumentProperty, ePropertyObject, ePropertyProperty, eOther };
    EKind mKind = eOther;
    long long mSourceId = 0;
    long long mDestinationId = 0;
    const char* mSourceName = nullptr;
    const char* mDestinationName = nullptr;
};

ConnectionsValues::EKind ConnectionsKindOf(const char* tag)
{
    auto is = [tag](const char* word) { return std::strcmp(tag, word) == 0; };
    if (is("OO") || is("OD"))
        return ConnectionsValues::eObjectObject;
    if (is("OP"))
        return ConnectionsValues::eObjectProperty;
    if (is("EP"))
        return ConnectionsValues::eDocumentProperty;
    if (is("PO"))
        return ConnectionsValues::ePropertyObject;
    if (is("PP"))
        return ConnectionsValues::ePropertyProperty;
    return ConnectionsValues::eOther;
}

// The values through the stream's reads, from the record's first value on.
void ConnectionsReadValues(ZozIO& io, ConnectionsValues& values)
{
    values.mKind = ConnectionsKindOf(io.FieldReadS());
    switch (values.mKind) {
    case ConnectionsValues::eObjectObject:
        values.mSourceId = io.FieldReadLL();
        values.mDestinationId = io.FieldReadLL();
        break;
    case ConnectionsValues::eObjectProperty:
        values.mSourceId = io.FieldReadLL();
        values.mDestinationId = io.FieldReadLL();
        values.mDestinationName = io.FieldReadS();
        break;
    case ConnectionsValues::eDocumentProperty:
        values.mDestinationId = io.FieldReadLL();
        values.mDestinationName = io.FieldReadS();
        break;
    case ConnectionsValues::ePropertyObject:
        values.mSourceId = io.FieldReadLL();
        values.mSourceName = io.FieldReadS();
        values.mDestinationId = io.FieldReadLL();
        break;
    case ConnectionsValues::ePropertyProperty:
        values.mSourceId = io.FieldReadLL();
        values.mSourceName = io.FieldReadS();
        values.mDestinationId = io.FieldReadLL();
        values.mDestinationName = io.FieldReadS();
        break;
    case ConnectionsValues::eOther:
        break;
    }
}

// The same values read in place off a binary record's parsed bytes, without the stream's copies of its texts:
// a stream read of a text copies it out of the bytes, and a read of a number finds the record again. Taken only
// where each text is one the stream would give unchanged (a stored length that lies inside the bytes, no zero
// among them, short enough for the room here); false otherwise, and the stream reads the record.
class ConnectionsInPlace
{
public:
    bool Read(const ZozIOFieldInstance* record, bool swap, ConnectionsValues& values)
    {
        if (!record || !record->GetBytes())
            return false;
        mRecord = record;
        mSwap = swap;
        char tag[4];
        if (!Text(0, tag, sizeof tag))
            return false;
        values.mKind = ConnectionsKindOf(tag);
        switch (values.mKind) {
        case ConnectionsValues::eObjectObject:
            return Id(1, values.mSourceId) && Id(2, values.mDestinationId);
        case ConnectionsValues::eObjectProperty:
            values.mDestinationName = mNames[1];
            return Id(1, values.mSourceId) && Id(2, values.mDestinationId) && Text(3, mNames[1], sizeof mNames[1]);
        case ConnectionsValues::eDocumentProperty:
            values.mDestinationName = mNames[1];
            return Id(1, values.mDestinationId) && Text(2, mNames[1], sizeof mNames[1]);
        case ConnectionsValues::ePropertyObject:
            values.mSourceName = mNames[0];
            return Id(1, values.mSourceId) && Text(2, mNames[0], sizeof mNames[0]) && Id(3, values.mDestinationId);
        case ConnectionsValues::ePropertyProperty:
            values.mSourceName = mNames[0];
            values.mDestinationName = mNames[1];
            return Id(1, values.mSourceId) && Text(2, mNames[0], sizeof mNames[0]) && Id(3, values.mDestinationId) &&
                   Text(4, mNames[1], sizeof mNames[1]);
        case ConnectionsValues::eOther:
            return true;
        }
        return false;
    }

private:
    // Value k's number as the stream reads it, the eight bytes at the value whatever its type code, when they lie
    // inside the bytes.
    bool Id(int k, long long& id) const
    {
        const ZozIOFieldInstance& record = *mRecord;
        if (k >= record.GetInfo()->mValueCount)
            return false;
        const int offset = record.GetValueOffset(k);
        if ((long long)offset + 8 > record.GetByteSize())
            return false;
        uint64_t bytes;
        std::memcpy(&bytes, record.GetBytes() + offset, sizeof bytes);
        id = (long long)(mSwap ? __builtin_bswap64(bytes) : bytes);
        return true;
    }

    // Value k's text into out, with its zero, when the stream's read would give exactly its stored bytes.
    bool Text(int k, char* out, size_t room) const
    {
        const ZozIOFieldInstance& record = *mRecord;
        const int size = record.GetByteSize();
        if (k >= record.GetInfo()->mValueCount)
            return false;
        const int offset = record.GetValueOffset(k);
        const unsigned char* bytes = record.GetBytes();
        if ((long long)offset + 4 > size || bytes[offset - 1] != 'S')
            return false;
        uint32_t stored;
        std::memcpy(&stored, bytes + offset, sizeof stored);
        if (mSwap)
            stored = __builtin_bswap32(stored);
        const unsigned char* text = bytes + offset + 4;
        if (stored >= room || stored > uint32_t(size - (offset + 4)))
            return false;
        // Tags and names are a few letters: copied and checked in one pass.
        for (uint32_t n = 0; n < stored; ++n) {
            if (text[n] == 0)
                return false;
            out[n] = char(text[n]);
        }
        out[stored] = '\0';
        return true;
    }

    const ZozIOFieldInstance* mRecord = nullptr;
    bool mSwap = false;
    // Room for the source's and the destination's names.
    char mNames[2][128];
};

} // namespace

bool ZozReaderZoz7_Impl::ReadConnectionSection(ZozDocument* document)
{
    ZozIO& io = *mIO;
    if (!io.FieldReadBegin("Connections"))
        return true;
    bool block = io.FieldReadBlockBegin();
    // An end that does not resolve skips its record, whether or not some record declared the id: files of
    // other writers carry such links, and the rest of the section stays good.
    // The section's level stays open throughout, so the field found once serves every record.
    const int records = block ? io.FieldGetIndex("C") : -1;
    const int count = records >= 0 ? io.FieldGetInstanceCount(records) : 0;
    const bool swap = io.IsSwap();
    ConnectionsReadAhead ahead;
    ahead.SetSwap(swap);
    ConnectionsInPlace inPlace;
    auto resolve = [this](long long id) { return ResolveId(id); };
    // One for each end, so that the rows of two properties linked part by part keep both parents.
    ZozLinkPathFinder sourceParts;
    ZozLinkPathFinder destinationParts;
    for (int i = 0; i < count && i < ConnectionsReadAhead::kStages; ++i)
        ahead.TakeEnds(io.FieldPeekInstance(records, i), i, resolve);
    for (int i = 0; i < count && i < ConnectionsReadAhead::kInstancesAhead; ++i)
        ahead.KeepInstance(io.FieldPeekInstance(records, i + ConnectionsReadAhead::kStages), i);
    for (int i = 0; i < count; ++i) {
        if (i + ConnectionsReadAhead::kStages < count)
            ahead.TakeEnds(ahead.KeptInstance(i), i + ConnectionsReadAhead::kStages, resolve);
        if (const int later = i + ConnectionsReadAhead::kInstancesAhead; later + ConnectionsReadAhead::kStages < count)
            ahead.KeepInstance(io.FieldPeekInstance(records, later + ConnectionsReadAhead::kStages), later);
        if (i + 3 < count)
            ahead.AskForPages(i + 3);
        if (i + 2 < count)
            ahead.AskForEntries(i + 2);
        if (i + 1 < count)
            ahead.AskForRecords(i + 1);
        if (!io.FieldReadBegin(records, i))
            break;
        // Read in place where the record allows, else through the stream: the record's texts stay valid while
        // the section's block is open.
        ConnectionsValues values;
        if (!inPlace.Read(io.FieldPeekInstance(records, i), swap, values)) {
            values = ConnectionsValues();
            ConnectionsReadValues(io, values);
        }
        switch (values.mKind) {
        case ConnectionsValues::eObjectObject: {
            ZozObject* source = ResolveId(values.mSourceId);
            ZozObject* destination = ResolveId(values.mDestinationId);
            // Only a link made already asks whether the pair may be linked again: most are new, and the
            // classes are not looked at for them.
            if (source && destination &&
                (!destination->mRootProperty.IsConnectedSrcObject(source) ||
                 ConnectionsRepeatable(source, destination)))
                destination->mRootProperty.ConnectSrcObject(source);
            break;
        }
        case ConnectionsValues::eObjectProperty:
        case ConnectionsValues::eDocumentProperty: {
            ZozObject* source =
                values.mKind == ConnectionsValues::eDocumentProperty ? document : ResolveId(values.mSourceId);
            ZozObject* destination = ResolveId(values.mDestinationId);
            ZozProperty property = ConnectionsFind(destinationParts, destination, values.mDestinationName);
            if (source && property.IsValid() && !property.IsConnectedSrcObject(source))
                property.ConnectSrcObject(source);
            break;
        }
        case ConnectionsValues::ePropertyObject: {
            ZozObject* source = ResolveId(values.mSourceId);
            ZozProperty property = ConnectionsFind(sourceParts, source, values.mSourceName);
            ZozObject* destination = ResolveId(values.mDestinationId);
            if (property.IsValid() && destination && !destination->mRootProperty.IsConnectedSrcProperty(property))
                destination->mRootProperty.ConnectSrcProperty(property);
            break;
        }
        case ConnectionsValues::ePropertyProperty: {
            ZozObject* source = ResolveId(values.mSourceId);
            ZozProperty sourceProperty = ConnectionsFind(sourceParts, source, values.mSourceName);
            ZozObject* destination = ResolveId(values.mDestinationId);
            ZozProperty destinationProperty = ConnectionsFind(destinationParts, destination, values.mDestinationName);
            if (sourceProperty.IsValid() && destinationProperty.IsValid() &&
                !destinationProperty.IsConnectedSrcProperty(sourceProperty))
                destinationProperty.ConnectSrcProperty(sourceProperty);
            break;
        }
        case ConnectionsValues::eOther:
            break;
        }
        io.FieldReadEnd();
    }
    if (block)
        io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return true;
}

int ZozReaderZoz7_Impl::CutNodeCycles(ZozDocument* /*document*/, int* kept)
{
    ZozArray<IdEntry> entries;
    GetNodeIdsInOrder(entries);
    ZozArray<ZozNode*> starts;
    starts.Reserve(entries.GetCount());
    for (int s = 0; s < entries.GetCount(); ++s)
        starts.Add(static_cast<ZozNode*>(entries[s].mObject));
    return ZozCutNodeCycles(starts, kept);
}

} // namespace zudavi
