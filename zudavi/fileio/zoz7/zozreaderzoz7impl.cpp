#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7materials.h"

#include <algorithm>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozstatisticszoz.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

namespace zudavi {

ZozReaderZoz7_Impl::Zoz7FileHeaderInfo::~Zoz7FileHeaderInfo()
{
    if (mDocumentInfo)
        mDocumentInfo->Destroy();
}

void ZozReaderZoz7_Impl::Zoz7FileHeaderInfo::Reset()
{
    ZozIOFileHeaderInfo::Reset();
    if (mDocumentInfo)
        mDocumentInfo->Destroy();
    mDocumentInfo = nullptr;
}

bool ZozReaderZoz7_Impl::Zoz7FileHeaderInfo::ReadExtendedHeaderInformation(ZozIO* io)
{
    if (!mImpl || !io)
        return true;
    // The header extension is read before the state has a stream of its own.
    ZozIO* own = mImpl->mIO;
    mImpl->mIO = io;
    ZozDocumentInfo* info = mImpl->ReadDocumentInfo();
    mImpl->mIO = own;
    if (mDocumentInfo)
        mDocumentInfo->Destroy();
    mDocumentInfo = info;
    return true;
}

ZozReaderZoz7_Impl::ZozReaderZoz7_Impl(ZozManager& manager, ZozImporter* importer, ZozReader* reader, ZozStatus& status)
    : mManager(manager), mImporter(importer), mReader(reader), mStatus(status)
{
    mTempGlobalSettings = ZozGlobalSettings::Create(&manager, "TempGlobalSettings");
}

ZozReaderZoz7_Impl::~ZozReaderZoz7_Impl()
{
    if (mTempGlobalSettings)
        mTempGlobalSettings->Destroy();
    if (mSceneInfo)
        mSceneInfo->Destroy();
    ZozArrayDelete(mTakeInfos);
    mTemplateMap.Clear();
    if (mHeaderDocumentInfo)
        mHeaderDocumentInfo->Destroy();
}

bool ZozReaderZoz7_Impl::IsRelaxed() const
{
    return GetImportBool("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", false);
}

void ZozReaderZoz7_Impl::ProgressStep(const char* name)
{
    if (mProgress && !mProgressQuiet)
        mProgress->Update(1.0f, name);
}

ZozIOReadContext ZozReaderZoz7_Impl::RecordContext() const
{
    return ZozIOReadContext{*mIO, mManager, mStatus, mStrict, mIOSettings, false, &mTypeNames};
}

bool ZozReaderZoz7_Impl::ReadPropertiesAndFlags(ZozObject& object)
{
    ProgressStep(object.GetName());
    return ZozIOReadProperties(RecordContext(), object);
}

void ZozReaderZoz7_Impl::AddObjectId(long long id, ZozObject* object)
{
    if (!object)
        return;
    bool added = false;
    const int entry = mIdOrder.GetCount();
    mIdMap.Insert(id, IdSlot{object, entry}, &added);
    if (added) {
        mIdOrder.Add(IdEntry{id, object});
        if (mIdOrder.GetCount() > entry && object->GetClassId().Is(ZozNode::ClassId) && mNodeEntries.Add(entry) < 0)
            mNodeEntriesShort = true;
    }
    if (mObjectMapMade)
        mObjectMap.Insert(object, id);
    else
        mObjectLog.Add(IdEntry{id, object});
}

void ZozReaderZoz7_Impl::ReserveObjectIds(long long count)
{
    // Past what the maps could hold, they grow as they go (and fail there, as before).
    if (count <= 0 || count > 0x3FFFFFFF - mIdOrder.GetCount())
        return;
    const int total = mIdOrder.GetCount() + int(count);
    mIdMap.Reserve(total);
    if (mObjectMapMade)
        mObjectMap.Reserve(total);
    else if (count <= 0x3FFFFFFF - mObjectLog.GetCount())
        mObjectLog.Reserve(mObjectLog.GetCount() + int(count));
    mIdOrder.Reserve(total);
}

void ZozReaderZoz7_Impl::RemoveObjectId(ZozObject* object)
{
    if (!mObjectMapMade) {
        // Replayed in order, each object keeps the first id it came with. Should an insert throw, the log stays
        // and the next removal replays it again onto the same answers.
        for (int i = 0; i < mObjectLog.GetCount(); ++i)
            mObjectMap.Insert(mObjectLog[i].mObject, mObjectLog[i].mId);
        mObjectLog.Clear();
        mObjectMapMade = true;
    }
    const long long* entry = mObjectMap.Find(object);
    if (!entry)
        return;
    long long id = *entry;
    const IdSlot* byId = mIdMap.Find(id);
    if (byId && byId->mObject == object) {
        mIdOrder[byId->mEntry].mObject = nullptr;
        mIdMap.Remove(id);
    }
    mObjectMap.Remove(object);
}

void ZozReaderZoz7_Impl::ClearObjectIds()
{
    mIdMap.Clear();
    mIdOrder.Clear();
    mNodeEntries.Clear();
    mNodeEntriesShort = false;
}

namespace {

// Adds entry to the end, noting whether the ids still come in increasing order.
void IdsAddKeepingOrder(ZozArray<ZozReaderZoz7_Impl::IdEntry>& entries, const ZozReaderZoz7_Impl::IdEntry& entry,
                        bool& sorted)
{
    const int count = entries.GetCount();
    sorted = sorted && (count == 0 || entries[count - 1].mId < entry.mId);
    entries.Add(entry);
}

// Files mostly number the objects of a kind in the order of their records: only other lists are sorted by id.
void IdsSortUnlessSorted(ZozArray<ZozReaderZoz7_Impl::IdEntry>& entries, bool sorted)
{
    if (!sorted)
        std::sort(entries.GetArray(), entries.GetArray() + entries.GetCount(),
                  [](const auto& a, const auto& b) { return a.mId < b.mId; });
}

} // namespace

void ZozReaderZoz7_Impl::GetObjectIdsInOrder(ZozArray<IdEntry>& entries, const ZozClassId& classId) const
{
    entries.Clear();
    // The live entries are the map's ids, one each.
    if (!entries.Reserve(mIdMap.GetCount()))
        return;
    bool sorted = true;
    for (int i = 0; i < mIdOrder.GetCount(); ++i) {
        const IdEntry& entry = mIdOrder[i];
        if (entry.mObject && entry.mObject->GetClassId().Is(classId))
            IdsAddKeepingOrder(entries, entry, sorted);
    }
    IdsSortUnlessSorted(entries, sorted);
}

void ZozReaderZoz7_Impl::GetNodeIdsInOrder(ZozArray<IdEntry>& entries) const
{
    // A place that found no room leaves a node out of the list: the entries are then asked one by one.
    if (mNodeEntriesShort) {
        GetObjectIdsInOrder(entries, ZozNode::ClassId);
        return;
    }
    entries.Clear();
    if (!entries.Reserve(mNodeEntries.GetCount()))
        return;
    bool sorted = true;
    for (int i = 0; i < mNodeEntries.GetCount(); ++i) {
        // A removed id leaves its entry with a null object.
        const IdEntry& entry = mIdOrder[mNodeEntries[i]];
        if (entry.mObject)
            IdsAddKeepingOrder(entries, entry, sorted);
    }
    IdsSortUnlessSorted(entries, sorted);
}

void ZozReaderZoz7_Impl::RegisterRootNodeId(ZozDocument* document, long long id)
{
    if (!document)
        return;
    if (document->GetClassId().Is(ZozScene::ClassId)) {
        AddObjectId(id, static_cast<ZozScene*>(document)->GetRootNode());
        return;
    }
    AddObjectId(id, ZozNode::Create(document, "RootNode"));
}

ZozObject* ZozReaderZoz7_Impl::ResolveId(long long id) const
{
    if (id == 0 && mTargetScene)
        return mTargetScene->GetRootNode();
    const IdSlot* entry = mIdMap.Find(id);
    return entry ? entry->mObject : nullptr;
}

bool ZozReaderZoz7_Impl::ReadPassword(const ZozString& password)
{
    return ZozCheckReadPassword(mIO, password);
}

int ZozReaderZoz7_Impl::FindString(const ZozString& text, const ZozArray<ZozString*>& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i] && *list[i] == text)
            return i;
    }
    return -1;
}

} // namespace zudavi
