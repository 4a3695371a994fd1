#include "zudavi/fileio/zoziosettings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozrollback.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertyinfo.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/objects/zozsharedstate.h"
#include "zudavi/objects/zozxmlutils.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozIOSettings)

namespace {

const char kRootPath[] = "IOSRoot";
const char kRootPrefix[] = "IOSRoot|";
constexpr size_t kRootPrefixLength = sizeof(kRootPrefix) - 1;

const char* const sFileMergeDescriptions[] = {
    "Adds content to the scene.",
    "Adds new content and updates only animation on matching objects in the scene.",
    "Updates only animation on matching objects in the scene.",
};

const ZozPropertyFlags::EFlags kNotSavable = ZozPropertyFlags::EFlags(0x40);
const ZozPropertyFlags::EFlags kDisabled = ZozPropertyFlags::EFlags(0x8000);
const ZozPropertyFlags::EFlags kGroup = ZozPropertyFlags::EFlags(0x10000);
const ZozPropertyFlags::EFlags kBoolGroup = ZozPropertyFlags::EFlags(0x20000);
const ZozPropertyFlags::EFlags kExpanded = ZozPropertyFlags::EFlags(0x40000);
const ZozPropertyFlags::EFlags kPanel = ZozPropertyFlags::EFlags(0x100000);
const ZozPropertyFlags::EFlags kHidden = ZozPropertyFlags::EFlags(0x400000);

// The preset attributes of the interface flags, in the order they are written.
struct FlagAttribute
{
    const char* mName;
    ZozPropertyFlags::EFlags mFlag;
};
const FlagAttribute kReadFlagAttributes[] = {
    {"UIG", kGroup}, {"UIBG", kBoolGroup}, {"UID", kDisabled}, {"UIH", kHidden}, {"UIX", kExpanded}, {"UIP", kPanel},
};

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

const char* C(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

// xmlGetProp's copy, freed on every path.
class XmlText
{
public:
    XmlText(xmlNodePtr node, const char* name) : mText(xmlGetProp(node, X(name))) {}
    ~XmlText() { xmlFree(mText); }
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;
    explicit operator bool() const { return mText != nullptr; }
    const char* Get() const { return mText ? C(mText) : ""; }

private:
    xmlChar* mText;
};

// Decimal text to int, saturating at the int range; text that is not a number reads as 0.
int ParseInt(const char* text)
{
    errno = 0;
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// False for text that gives no finite number: a NaN or infinite option would break every later conversion.
bool ParseDouble(const char* text, double& value)
{
    char* end = nullptr;
    double parsed = std::strtod(text, &end);
    if (end == text || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace

// ---- ZozIOInfo

const char* ZozIOInfo::FrameRatePath() const
{
    return mImpExp == eImport ? "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate"
                              : "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameRate";
}

const char* ZozIOInfo::SceneOwnedPath() const
{
    return mImpExp == eImport ? "Import|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned"
                              : "Export|AdvOptGrp|FileFormat|Motion_Base|MotionASFSceneOwned";
}

void ZozIOInfo::Reset(EImpExp direction)
{
    mImpExp = direction;
    mTimeMode = ZozTime::GetGlobalTimeMode();
    if (mSettings)
        mSettings->SetDoubleProp(FrameRatePath(), ZozTime::GetFrameRate(mTimeMode));
    bool owned = true;
    if (mSettings && mSettings->GetProperty(SceneOwnedPath()).IsValid())
        owned = mSettings->GetBoolProp(SceneOwnedPath(), true);
    if (owned && mASFScene)
        mASFScene->Destroy();
    if (owned)
        mASFScene = nullptr;
}

void ZozIOInfo::SetTimeMode(ZozTime::EMode mode, double frameRate)
{
    if (mode != ZozTime::eDefaultMode) {
        mTimeMode = mode;
        if (mode != ZozTime::eCustom)
            frameRate = ZozTime::GetFrameRate(mode);
    } else if (frameRate != 0.0) {
        mTimeMode = ZozTime::ConvertFrameRateToTimeMode(frameRate, 0.001);
    } else {
        mTimeMode = ZozTime::GetGlobalTimeMode();
        frameRate = ZozTime::GetFrameRate(mTimeMode);
    }
    if (mSettings)
        mSettings->SetDoubleProp(FrameRatePath(), frameRate);
}

ZozTime ZozIOInfo::GetFramePeriod() const
{
    ZozTime period;
    if (mTimeMode != ZozTime::eDefaultMode && mTimeMode != ZozTime::eCustom) {
        period.SetTime(0, 0, 0, 1, 0, mTimeMode);
        return period;
    }
    double rate = mSettings ? mSettings->GetDoubleProp(FrameRatePath(), 0.0) : 0.0;
    period.SetSecondDouble(rate != 0.0 ? 1.0 / rate : 0.0);
    return period;
}

void ZozIOInfo::SetASFScene(ZozObject* scene, bool owned)
{
    mASFScene = scene;
    if (mSettings)
        mSettings->SetBoolProp(SceneOwnedPath(), owned);
}

// ---- Life cycle

ZozIOSettings::ZozIOSettings(ZozManager& manager, const char* name)
    : ZozObject(manager, name), mImportInfo(ZozIOInfo::eImport, this), mExportInfo(ZozIOInfo::eExport, this)
{
    SetObjectFlags(eSystem, true);
}

ZozIOSettings::~ZozIOSettings() = default;

void ZozIOSettings::Construct(const ZozObject* /*from*/)
{
    // Enumeration items, limits, labels and user data live in property infos that a class template would share
    // between every settings object, and with them the prop infos each object frees. An empty template keeps
    // each tree the object's own, so the page is never built from another object's either.
    ZozClassId classId = GetClassId();
    if (ZozPropertyHandle* classRoot = classId.GetRootClassDefaultPropertyHandle())
        if (!classRoot->Valid())
            *classRoot = ZozPropertyHandle::Create(classId.GetName(), eZozUndefined);
    ZozObject::Construct(nullptr);
}

namespace {

// The whole catalogue, some four hundred options, is the same for every settings object whose manager runs the
// same fillers: the first one builds it the long way (each option found by name, made, labelled, flagged and
// set), and a copy of its tree is kept, process-wide, for the next ones to copy entry by entry. Kept while the
// manager keeps its data types and names, to which the copy refers.
struct KeptCatalogue
{
    ZozPropertyPage* mPage = nullptr;
    ZozArray<ZozIOSettingsFillerFunc> mFillers;
    // Moves on whenever the kept page is replaced or dropped, so answers found in copies of one page are never
    // taken for another's.
    uint64_t mGeneration = 1;
};

// Never destroyed with the statics: what it holds stays reachable until the process is gone.
KeptCatalogue& Kept()
{
    static KeptCatalogue* sKept = new KeptCatalogue;
    return *sKept;
}

// Each copied option gets prop info of its own, as AddNewPropInfo gives it: the labels of the model's.
void CopyPropInfo(ZozPropertyInfo& copy, const ZozPropertyInfo& model, void*)
{
    if (const auto* labels = static_cast<const ZozIOPropInfo*>(model.mUserData)) {
        ZozOwned<ZozIOPropInfo> info = ZozMakeOwned<ZozIOPropInfo>();
        // Mostly only the first label is set; an empty one is what a new prop info holds already.
        for (int i = 0; i < ZozIOPropInfo::sLanguageCount; ++i)
            if (!labels->mLabels[i].IsEmpty())
                info->mLabels[i] = labels->mLabels[i];
        copy.mUserData = info.release();
    }
}

// The ids of the described entries of each page but the root, in order.
ZozArray<int> OwnIds(const ZozPropertyPage& page)
{
    ZozArray<int> ids;
    ids.Reserve(page.GetOwnEntryCount());
    page.VisitOwnDescribedEntries(
        [](int id, const ZozPropertyEntry&, void* context) {
            if (id != 0)
                static_cast<ZozArray<int>*>(context)->Add(id);
        },
        &ids);
    return ids;
}

// True when the copy holds its options under the ids of the model's.
bool SameOwnIds(const ZozPropertyPage& model, const ZozPropertyPage& copy)
{
    const ZozArray<int> modelIds = OwnIds(model);
    const ZozArray<int> copyIds = OwnIds(copy);
    return modelIds.GetCount() == copyIds.GetCount() &&
           std::equal(modelIds.GetArray(), modelIds.GetArray() + modelIds.GetCount(), copyIds.GetArray());
}

} // namespace

void ZozIOSettings::DropKeptCatalogue()
{
    ZozSharedStateLock shared(ZozSharedStateMutex());
    KeptCatalogue& kept = Kept();
    if (kept.mPage) {
        // The kept tree's prop infos are its own.
        kept.mPage->VisitOwnInfos(
            [](ZozPropertyInfo& info, void*) {
                ZozDelete(static_cast<ZozIOPropInfo*>(info.mUserData));
                info.mUserData = nullptr;
            },
            nullptr);
        ZozPropertyHandle(kept.mPage, 0).Destroy();
    }
    kept.mPage = nullptr;
    ++kept.mGeneration;
    kept.mFillers.Clear();
}

void ZozIOSettings::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    mRootProperty.ModifyFlag(kGroup, true);
    mRootProperty.ModifyFlag(kHidden, true);
    ZozManager* manager = GetZozManager();
    if (!manager)
        return;
    // A construction that fails part-way is undone by the base object's teardown alone, which knows nothing of
    // prop infos: those made so far go here.
    ZozRollback freeInfos([this] { DeleteTreePropInfo(); });
    FillTree(*manager);
    freeInfos.Dismiss();
}

void ZozIOSettings::FillTree(ZozManager& manager)
{
    ZozArray<ZozIOSettingsFillerFunc> fillers;
    if (ZozIOPluginRegistry* registry = manager.GetIOPluginRegistry())
        registry->GetIOSettingsFillers(fillers);
    // The kept catalogue is read, replaced and dropped by settings objects of every manager of the process.
    ZozSharedStateLock shared(ZozSharedStateMutex());
    KeptCatalogue& kept = Kept();
    ZozPropertyPage* page = mRootProperty.GetPropertyHandle().GetPage();
    const bool keeps = ZozManager::KeepsClassTemplates();
    if (keeps && kept.mPage && kept.mFillers == fillers && page &&
        page->CopyTreeFrom(*kept.mPage, &CopyPropInfo, nullptr)) {
        if (SameOwnIds(*kept.mPage, *page)) {
            if (!mPathCache)
                mPathCache = ZozMakeOwned<ZozIOSettingsPathCache>();
            mPathCache->AdoptShared(*page, kept.mGeneration);
        }
        return;
    }
    manager.FillCommonIOSettings(*this, true);
    manager.FillCommonIOSettings(*this, false);
    manager.FillIOSettingsForReadersRegistered(*this);
    manager.FillIOSettingsForWritersRegistered(*this);
    if (!keeps || !page)
        return;
    // Kept for the next objects, replacing a catalogue of other fillers. A copy that cannot be made leaves none.
    DropKeptCatalogue();
    ZozPropertyHandle root = ZozPropertyHandle::Create();
    kept.mPage = root.GetPage();
    ZozRollback drop([] { DropKeptCatalogue(); });
    if (!kept.mPage || !kept.mPage->CopyTreeFrom(*page, &CopyPropInfo, nullptr)) {
        DropKeptCatalogue();
        drop.Dismiss();
        return;
    }
    kept.mFillers = fillers;
    drop.Dismiss();
}

void ZozIOSettings::Destruct(bool recursive)
{
    DeleteTreePropInfo();
    ZozObject::Destruct(recursive);
}

void ZozIOSettings::DeleteTreePropInfo()
{
    // The whole tree: every option is an entry of the object's own page (its class template holds nothing but
    // the root), so its prop infos are found without walking the tree.
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    ZozPropertyPage* page = root.GetPage();
    ZozPropertyPage* below = page ? page->GetInstanceOf() : nullptr;
    if (page && below && !below->GetInstanceOf() && below->GetPropertyEntryCount() == 1) {
        DeletePropInfo(mRootProperty);
        page->VisitOwnInfos(
            [](ZozPropertyInfo& info, void*) {
                ZozDelete(static_cast<ZozIOPropInfo*>(info.mUserData));
                info.mUserData = nullptr;
            },
            nullptr);
    } else {
        DeleteAllPropInfo(mRootProperty);
    }
}

// ---- Tree building

ZozProperty ZozIOSettings::AddEntry(const ZozProperty& parent, const char* name, const ZozDataType& type,
                                    const char* label, bool group, bool visible, bool savable, bool enabled)
{
    if (!parent.IsValid() || !name)
        return ZozProperty();
    ZozProperty property = ZozProperty::Create(parent, type, name, label ? label : "", true);
    if (!property.IsValid())
        return property;
    if (group)
        property.ModifyFlag(kGroup, true);
    property.ModifyFlag(kHidden, !visible);
    property.ModifyFlag(kNotSavable, !savable);
    property.ModifyFlag(kDisabled, !enabled);
    AddNewPropInfo(property);
    return property;
}

ZozProperty ZozIOSettings::AddPropertyGroup(const char* name, const ZozDataType& type, const char* label)
{
    if (!name)
        return ZozProperty();
    ZozProperty property = ZozProperty::Create(mRootProperty, type, name, label ? label : "", true);
    if (!property.IsValid())
        return property;
    property.ModifyFlag(kGroup, true);
    AddNewPropInfo(property);
    return property;
}

ZozProperty ZozIOSettings::AddPropertyGroup(const ZozProperty& parent, const char* name, const ZozDataType& type,
                                            const char* label, bool visible, bool savable, bool enabled)
{
    return AddEntry(parent, name, type, label, true, visible, savable, enabled);
}

ZozProperty ZozIOSettings::AddProperty(const ZozProperty& parent, const char* name, const ZozDataType& type,
                                       const char* label, const void* value, bool visible, bool savable, bool enabled)
{
    ZozProperty property = AddEntry(parent, name, type, label, false, visible, savable, enabled);
    if (property.IsValid() && value)
        property.Set(value, type.GetType(), false);
    return property;
}

ZozProperty ZozIOSettings::AddPropertyMinMax(const ZozProperty& parent, const char* name, const ZozDataType& type,
                                             const char* label, const void* value, const double* min, const double* max,
                                             bool visible, bool savable, bool enabled)
{
    ZozProperty property = AddProperty(parent, name, type, label, value, visible, savable, enabled);
    if (property.IsValid()) {
        if (min)
            property.SetMinLimit(*min);
        if (max)
            property.SetMaxLimit(*max);
    }
    return property;
}

// ---- Prop infos

void ZozIOSettings::AddNewPropInfo(ZozProperty& property)
{
    if (!property.IsValid())
        return;
    DeletePropInfo(property);
    ZozOwned<ZozIOPropInfo> info = ZozMakeOwned<ZozIOPropInfo>();
    info->mLabels[0] = property.GetLabel(true);
    if (property.SetUserDataPtr(info.get()))
        info.release();
}

ZozIOPropInfo* ZozIOSettings::GetPropInfo(const ZozProperty& property) const
{
    if (!property.IsValid())
        return nullptr;
    return static_cast<ZozIOPropInfo*>(property.GetUserDataPtr());
}

void ZozIOSettings::DeletePropInfo(ZozProperty& property)
{
    ZozIOPropInfo* info = GetPropInfo(property);
    if (!info)
        return;
    property.SetUserDataPtr(nullptr);
    ZozDelete(info);
}

void ZozIOSettings::DeleteAllPropInfo(ZozProperty& property)
{
    if (!property.IsValid())
        return;
    DeletePropInfo(property);
    // The descendants by id, each found from the one before: one pass over the page, where a walk by first child
    // and next sibling searches the page again for every property (a leaf's search for a child runs to the end).
    const ZozPropertyHandle& root = property.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty item(handle);
        DeletePropInfo(item);
    }
}

// ---- Lookup and typed access

ZozProperty ZozIOSettings::GetProperty(const char* path) const
{
    if (!path)
        return ZozProperty();
    // A path asked before from the same place answers as then while the tree keeps its shape: the root's test and
    // the cut of its prefix gave the same text then.
    const ZozPropertyHandle& root = mRootProperty.GetPropertyHandle();
    ZozPropertyPage* page = root.GetPage();
    if (page && mPathCache) {
        const int id = mPathCache->FindAgain(*page, root.GetId(), path);
        if (id != -2)
            return ZozProperty(ZozPropertyHandle(page, id));
    }
    if (std::strcmp(path, kRootPath) == 0)
        return mRootProperty;
    const char* relative = path;
    if (std::strlen(path) > kRootPrefixLength && std::strncmp(path, kRootPrefix, kRootPrefixLength) == 0)
        relative += kRootPrefixLength;
    ZozProperty found = GetProperty(mRootProperty, relative);
    // Only an answer of the page's search, the one FindAgain gives back, is kept.
    if (page && mPathCache && *relative && mRootProperty.IsValid() && found.GetPropertyHandle().GetPage() == page)
        mPathCache->KeepAgain(*page, root.GetId(), path, found.GetPropertyHandle().GetId());
    return found;
}

ZozProperty ZozIOSettings::GetProperty(const ZozProperty& parent, const char* path) const
{
    if (!path || !*path || !parent.IsValid())
        return ZozProperty();
    const ZozPropertyHandle& handle = parent.GetPropertyHandle();
    ZozPropertyPage* page = handle.GetPage();
    if (!page)
        return ZozProperty(handle.Find(path, ZozProperty::sHierarchicalSeparator, true));
    if (!mPathCache)
        mPathCache = ZozMakeOwned<ZozIOSettingsPathCache>();
    int id = mPathCache->Find(*page, handle.GetId(), path);
    if (id == -2) {
        id = mPathCache->FindShared(*page, handle.GetId(), path);
        if (id == -2) {
            id = page->Find(handle.GetId(), path, nullptr, true, ZozProperty::sHierarchicalSeparator);
            mPathCache->KeepShared(*page, handle.GetId(), path, id);
        }
        mPathCache->Keep(*page, handle.GetId(), path, id);
    }
    return ZozProperty(ZozPropertyHandle(page, id));
}

namespace {

// A missing property or one of another type reads as the caller's default.
template <typename T> T IOSettingsGetValue(const ZozProperty& property, T defaultValue, EZozType type)
{
    T value = defaultValue;
    if (property.IsValid() && !property.Get(&value, type))
        return defaultValue;
    return value;
}

template <typename T> bool IOSettingsSetValue(ZozProperty property, const T& value, EZozType type)
{
    return property.IsValid() && property.Set(&value, type);
}

} // namespace

bool ZozIOSettings::GetBoolProp(const char* path, bool defaultValue) const
{
    return IOSettingsGetValue(GetProperty(path), defaultValue, eZozBool);
}

namespace {

// Whether the root's chain of pages is the one kept, page by page, each showing the mark kept for it.
bool IOSettingsChainKept(const ZozPropertyPage* root, const ZozPropertyPage* const* pages, const uint64_t (*marks)[3],
                         int count)
{
    int at = 0;
    for (const ZozPropertyPage* page = root; page; page = page->GetInstanceOf(), ++at) {
        if (at == count || pages[at] != page)
            return false;
        const ZozPropertyPage::EditMark mark = page->GetEditMark();
        if (mark.mShape != marks[at][0] || mark.mValues != marks[at][1] || mark.mOther != marks[at][2])
            return false;
    }
    return at == count && count > 0;
}

} // namespace

bool ZozIOSettings::GetBoolPropKept(const char* path, bool defaultValue) const
{
    // A read answers from the root's chain alone (GetProperty finds on the root's page, the value is the first
    // one up the chain) when the owner passes reads: then, while no page of the chain has changed shape, values
    // or anything else, the read answers as it did. A batch of creations open on the page is left to the search.
    const ZozPropertyPage* root = mRootProperty.GetPropertyHandle().GetPage();
    KeptBools& kept = mKeptBools;
    const bool keepable =
        path && root && root->GetDataPtr() == this && PassesPropertyGets() && root->GetCreateOrFindCount() == 0;
    if (!keepable)
        return GetBoolProp(path, defaultValue);
    if (IOSettingsChainKept(root, kept.mPages, kept.mMarks, kept.mPageCount)) {
        for (int i = 0; i < kept.mAnswerCount; ++i) {
            const KeptBools::Answer& answer = kept.mAnswers[i];
            if (answer.mPath == path && answer.mDefault == defaultValue &&
                std::strcmp(answer.mText.Buffer(), path) == 0)
                return answer.mValue;
        }
    } else {
        // The chain as it stands now, before the read; too long a chain keeps nothing.
        kept.mAnswerCount = 0;
        kept.mPageCount = 0;
        int count = 0;
        const ZozPropertyPage* page = root;
        for (; page && count < KeptBools::kPages; page = page->GetInstanceOf(), ++count) {
            const ZozPropertyPage::EditMark mark = page->GetEditMark();
            kept.mPages[count] = page;
            kept.mMarks[count][0] = mark.mShape;
            kept.mMarks[count][1] = mark.mValues;
            kept.mMarks[count][2] = mark.mOther;
        }
        if (!page)
            kept.mPageCount = count;
    }
    const bool value = GetBoolProp(path, defaultValue);
    // Kept only when the read left the chain as it found it, and with its text whole.
    if (kept.mAnswerCount < KeptBools::kAnswers &&
        IOSettingsChainKept(root, kept.mPages, kept.mMarks, kept.mPageCount)) {
        KeptBools::Answer& answer = kept.mAnswers[kept.mAnswerCount];
        answer.mText = path;
        if (std::strcmp(answer.mText.Buffer(), path) == 0) {
            answer.mPath = path;
            answer.mDefault = defaultValue;
            answer.mValue = value;
            ++kept.mAnswerCount;
        }
    }
    return value;
}

void ZozIOSettings::SetBoolProp(const char* path, bool value)
{
    IOSettingsSetValue(GetProperty(path), value, eZozBool);
}

int ZozIOSettings::GetIntProp(const char* path, int defaultValue) const
{
    return IOSettingsGetValue(GetProperty(path), defaultValue, eZozInt);
}

bool ZozIOSettings::SetIntProp(const char* path, int value)
{
    return IOSettingsSetValue(GetProperty(path), value, eZozInt);
}

double ZozIOSettings::GetDoubleProp(const char* path, double defaultValue) const
{
    return IOSettingsGetValue(GetProperty(path), defaultValue, eZozDouble);
}

void ZozIOSettings::SetDoubleProp(const char* path, double value)
{
    IOSettingsSetValue(GetProperty(path), value, eZozDouble);
}

ZozTime ZozIOSettings::GetTimeProp(const char* path, ZozTime defaultValue) const
{
    return IOSettingsGetValue(GetProperty(path), defaultValue, eZozTime);
}

void ZozIOSettings::SetTimeProp(const char* path, ZozTime value)
{
    IOSettingsSetValue(GetProperty(path), value, eZozTime);
}

ZozString ZozIOSettings::GetStringProp(const char* path, const ZozString& defaultValue) const
{
    ZozProperty property = GetProperty(path);
    if (!property.IsValid())
        return defaultValue;
    ZozString value;
    if (!property.Get(&value, eZozString))
        return defaultValue;
    return value;
}

void ZozIOSettings::SetStringProp(const char* path, const ZozString& value)
{
    IOSettingsSetValue(GetProperty(path), value, eZozString);
}

int ZozIOSettings::GetEnumProp(const char* path, int defaultValue) const
{
    return IOSettingsGetValue(GetProperty(path), defaultValue, eZozEnum);
}

ZozString ZozIOSettings::GetEnumProp(const char* path, const ZozString& defaultValue) const
{
    ZozProperty property = GetProperty(path);
    if (!property.IsValid())
        return defaultValue;
    int index = -1;
    property.Get(&index, eZozEnum);
    // The index is stored unchecked, so it may name no item.
    const char* text = index >= 0 ? property.GetEnumValue(index) : nullptr;
    return text ? ZozString(text) : defaultValue;
}

void ZozIOSettings::SetEnumProp(const char* path, int index)
{
    IOSettingsSetValue(GetProperty(path), index, eZozEnum);
}

void ZozIOSettings::SetEnumProp(const char* path, const ZozString& item)
{
    ZozProperty property = GetProperty(path);
    if (!property.IsValid())
        return;
    int index = GetEnumIndex(property, item, true);
    if (index >= 0)
        property.Set(&index, eZozEnum);
}

int ZozIOSettings::GetEnumIndex(const char* path, const ZozString& item) const
{
    ZozProperty property = GetProperty(path);
    return property.IsValid() ? GetEnumIndex(property, item, false) : -1;
}

void ZozIOSettings::RemoveEnumPropValue(const char* path, const ZozString& item)
{
    ZozProperty property = GetProperty(path);
    if (!property.IsValid())
        return;
    int index = GetEnumIndex(property, item, true);
    if (index < 0)
        return;
    int selected = -1;
    property.Get(&selected, eZozEnum);
    property.RemoveEnumValue(index);
    if (selected == index) {
        int first = 0;
        property.Set(&first, eZozEnum);
    }
}

void ZozIOSettings::EmptyEnumProp(const char* path)
{
    ZozProperty property = GetProperty(path);
    if (!property.IsValid())
        return;
    for (int i = property.GetEnumCount() - 1; i >= 0; --i)
        property.RemoveEnumValue(i);
    int first = 0;
    property.Set(&first, eZozEnum);
}

bool ZozIOSettings::SetFlag(const char* path, ZozPropertyFlags::EFlags flag, bool value)
{
    ZozProperty property = GetProperty(path);
    if (!property.IsValid())
        return false;
    property.ModifyFlag(flag, value);
    return true;
}

int ZozIOSettings::GetEnumIndex(const ZozProperty& property, const ZozString& item, bool noCase) const
{
    int count = property.GetEnumCount();
    for (int i = 0; i < count; ++i) {
        const char* text = property.GetEnumValue(i);
        if (!text)
            continue;
        if (noCase ? strcasecmp(text, item.Buffer()) == 0 : std::strcmp(text, item.Buffer()) == 0)
            return i;
    }
    return -1;
}

bool ZozIOSettings::IsEnumExist(const ZozProperty& property, const ZozString& item) const
{
    return GetEnumIndex(property, item, true) >= 0;
}

// ---- Labels and visibility

ZozString ZozIOSettings::GetLanguageLabel(const ZozProperty& property) const
{
    ZozIOPropInfo* info = GetPropInfo(property);
    if (!info)
        return ZozString();
    int language = mLanguage >= 0 && mLanguage < ZozIOPropInfo::sLanguageCount ? mLanguage : 0;
    if (!info->mLabels[language].IsEmpty())
        return info->mLabels[language];
    return info->mLabels[0];
}

void ZozIOSettings::SetLanguageLabel(ZozProperty& property, const ZozString& label)
{
    if (ZozIOPropInfo* info = GetPropInfo(property))
        info->mLabels[0] = label;
    if (property.IsValid())
        property.SetLabel(label);
}

bool ZozIOSettings::SetPropVisible(ZozProperty& property, bool recursive, bool visible)
{
    if (!property.IsValid())
        return false;
    property.ModifyFlag(kHidden, !visible);
    if (!recursive)
        return true;
    ZozArray<ZozPropertyHandle> pending;
    ZozPropertyHandle child = property.GetPropertyHandle().GetChild();
    if (child.Valid())
        pending.Add(child);
    while (pending.GetCount() > 0) {
        ZozPropertyHandle handle = pending.RemoveLast();
        ZozPropertyHandle sibling = handle.GetSibling();
        if (sibling.Valid())
            pending.Add(sibling);
        ZozPropertyHandle first = handle.GetChild();
        if (first.Valid())
            pending.Add(first);
        ZozProperty(handle).ModifyFlag(kHidden, !visible);
    }
    return true;
}

const char* ZozIOSettings::GetFileMergeDescription(int index)
{
    if (index < 0 || index >= int(sizeof(sFileMergeDescriptions) / sizeof(sFileMergeDescriptions[0])))
        return nullptr;
    return sFileMergeDescriptions[index];
}

// ---- Presets: writing

namespace {

void AddFlagAttribute(xmlNodePtr node, const char* name, const ZozProperty& property, ZozPropertyFlags::EFlags flag)
{
    xmlNewProp(node, X(name), X(property.GetFlag(flag) ? "1" : "0"));
}

void AddValueAttributes(xmlNodePtr node, const ZozProperty& property)
{
    char buffer[100];
    switch (property.GetPropertyDataType().GetType()) {
    case eZozBool: {
        bool value = false;
        property.Get(&value, eZozBool);
        xmlNewProp(node, X("v"), X(value ? "1" : "0"));
        break;
    }
    case eZozInt: {
        int value = 0;
        property.Get(&value, eZozInt);
        std::snprintf(buffer, sizeof(buffer), "%d", value);
        xmlNewProp(node, X("v"), X(buffer));
        if (property.HasMinLimit()) {
            std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(property.GetMinLimit()));
            xmlNewProp(node, X("min"), X(buffer));
        }
        if (property.HasMaxLimit()) {
            std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(property.GetMaxLimit()));
            xmlNewProp(node, X("max"), X(buffer));
        }
        break;
    }
    case eZozDouble: {
        double value = 0.0;
        property.Get(&value, eZozDouble);
        std::snprintf(buffer, sizeof(buffer), "%g", value);
        xmlNewProp(node, X("v"), X(buffer));
        if (property.HasMinLimit()) {
            std::snprintf(buffer, sizeof(buffer), "%g", property.GetMinLimit());
            xmlNewProp(node, X("min"), X(buffer));
        }
        if (property.HasMaxLimit()) {
            std::snprintf(buffer, sizeof(buffer), "%g", property.GetMaxLimit());
            xmlNewProp(node, X("max"), X(buffer));
        }
        break;
    }
    case eZozTime: {
        ZozTime value;
        property.Get(&value, eZozTime);
        value.GetTimeString(buffer, sizeof(buffer), 5);
        xmlNewProp(node, X("v"), X(buffer));
        break;
    }
    case eZozString: {
        ZozString value;
        property.Get(&value, eZozString);
        xmlNewProp(node, X("v"), X(value.Buffer()));
        break;
    }
    case eZozEnum: {
        int selected = -1;
        property.Get(&selected, eZozEnum);
        if (selected >= 0) {
            const char* text = property.GetEnumValue(selected);
            xmlNewProp(node, X("enumSelected"), X(text ? text : ""));
            std::snprintf(buffer, sizeof(buffer), "%d", selected);
            xmlNewProp(node, X("v"), X(buffer));
        }
        int count = property.GetEnumCount();
        for (int i = 0; i < count; ++i) {
            const char* text = property.GetEnumValue(i);
            std::snprintf(buffer, sizeof(buffer), "enumItem_%d", i);
            xmlNewProp(node, X(buffer), X(text ? text : ""));
        }
        break;
    }
    default:
        break;
    }
}

// The element of one property, without its children; null for a property that stays out of presets. A name
// that is not an XML name would make the whole file unreadable, so such a property stays out too.
xmlNodePtr NewPropertyElement(const ZozProperty& property)
{
    if (!property.IsValid() || property.GetFlag(kNotSavable))
        return nullptr;
    ZozString name = property.GetName();
    if (name.IsEmpty() || xmlValidateNameValue(X(name.Buffer())) == 0)
        return nullptr;
    xmlNodePtr node = xmlNewNode(nullptr, X(name.Buffer()));
    if (!node)
        return nullptr;
    bool group = property.GetFlag(kGroup);
    ZozDataType type = property.GetPropertyDataType();
    AddFlagAttribute(node, "UIH", property, kHidden);
    AddFlagAttribute(node, "UID", property, kDisabled);
    AddFlagAttribute(node, "UIG", property, kGroup);
    if (type == ZozBoolDT)
        AddFlagAttribute(node, "UIBG", property, kBoolGroup);
    if (group || property.GetFlag(kBoolGroup))
        AddFlagAttribute(node, "UIX", property, kExpanded);
    if (group)
        AddFlagAttribute(node, "UIP", property, kPanel);
    xmlNewProp(node, X("lbENU"), X(property.GetLabel(true).Buffer()));
    if (!group) {
        xmlNewProp(node, X("dt"), X(type.GetName()));
        AddValueAttributes(node, property);
    }
    return node;
}

// The element of top and its subtree. The tree is walked with an explicit list of (property, parent element)
// pairs, children kept in their order.
xmlNodePtr BuildPresetTree(const ZozProperty& top)
{
    xmlNodePtr root = NewPropertyElement(top);
    if (!root)
        return nullptr;
    struct Pending
    {
        ZozPropertyHandle mHandle;
        xmlNodePtr mParent;
    };
    ZozArray<Pending> pending;
    ZozPropertyHandle child = top.GetPropertyHandle().GetChild();
    if (child.Valid())
        pending.Add({child, root});
    while (pending.GetCount() > 0) {
        Pending item = pending.RemoveLast();
        ZozPropertyHandle sibling = item.mHandle.GetSibling();
        if (sibling.Valid())
            pending.Add({sibling, item.mParent});
        xmlNodePtr node = NewPropertyElement(ZozProperty(item.mHandle));
        if (!node)
            continue;
        xmlAddChild(item.mParent, node);
        ZozPropertyHandle first = item.mHandle.GetChild();
        if (first.Valid())
            pending.Add({first, node});
    }
    return root;
}

} // namespace

bool ZozIOSettings::WritePresetFile(const char* path, const ZozProperty& top, const char* settingsPath)
{
    if (!path)
        return false;
    xmlDocPtr document = xmlNewDoc(X("1.0"));
    if (!document)
        return false;
    if (xmlNodePtr root = BuildPresetTree(top)) {
        if (settingsPath)
            xmlNewProp(root, X("path"), X(settingsPath));
        xmlDocSetRootElement(document, root);
    }
    int written = xmlSaveFormatFileEnc(path, document, "utf-8", 1);
    xmlFreeDoc(document);
    return written != -1;
}

bool ZozIOSettings::WriteXMLFile(const ZozString& path)
{
    return WritePresetFile(path.Buffer(), mRootProperty);
}

bool ZozIOSettings::WriteXmlPropToFile(const ZozString& path, const ZozString& propertyPath)
{
    ZozProperty property = GetProperty(propertyPath.Buffer());
    if (!property.IsValid())
        return false;
    return WritePresetFile(path.Buffer(), property, propertyPath.Buffer());
}

ZozString ZozIOSettings::GetUserMyDocumentDir()
{
    return ZozString();
}

bool ZozIOSettings::WriteXmlPropToMyDocument(const ZozString& folder, const ZozString& fileName,
                                             const ZozString& propertyPath)
{
    ZozString path = GetUserMyDocumentDir() + folder + "//" + fileName;
    return WriteXmlPropToFile(path, propertyPath);
}

bool ZozIOSettings::ReadXmlPropFromMyDocument(const ZozString& folder, const ZozString& fileName)
{
    ZozString path = GetUserMyDocumentDir() + folder + "//" + fileName;
    return ReadXMLFile(path);
}

// ---- Presets: reading

namespace {

enum EValueKind { eSkipValue, eBoolValue, eIntValue, eDoubleValue, eTimeValue, eStringValue, eEnumValue };

// How "dt" says to read "v"; without "dt", or with a name no manager knows, the value is text. The property
// keeps its own data type: the value converts into it.
EValueKind ValueKind(ZozManager* manager, xmlNodePtr element)
{
    XmlText typeName(element, "dt");
    if (!typeName)
        return eStringValue;
    const char* name = typeName.Get();
    if (std::strcmp(name, "Presets") == 0 || std::strcmp(name, "Statistics") == 0 || std::strcmp(name, "Units") == 0)
        return eSkipValue;
    ZozDataType type = manager ? manager->GetDataTypeFromName(name) : ZozDataType();
    if (!type.Valid())
        return eStringValue;
    switch (type.GetType()) {
    case eZozBool:
        return eBoolValue;
    case eZozInt:
        return eIntValue;
    case eZozDouble:
        return eDoubleValue;
    case eZozTime:
        return eTimeValue;
    case eZozString:
        return eStringValue;
    case eZozEnum:
        return eEnumValue;
    default:
        return eSkipValue;
    }
}

} // namespace

// Applies the preset's elements below parent to the matching existing properties, with an explicit list in
// place of recursion. Elements that name no existing child are ignored with their subtree, so the walk never
// goes deeper than the settings tree.
static void ApplyPresetChildren(ZozIOSettings& settings, xmlNodePtr firstElement, const ZozProperty& parent);

bool ZozIOSettings::ReadXMLFile(const ZozString& path)
{
    if (path.IsEmpty() || !ZozFileUtils::Exist(path.Buffer()))
        return false;
    xmlNodePtr root = XmlHelper::getFileRootNode(path.Buffer(), XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!root)
        return false;
    // A subtree's preset names its place; older files and whole-tree presets go by the root element's name.
    XmlText place(root, "path");
    ZozProperty property = GetProperty(place ? place.Get() : C(root->name));
    if (property.IsValid()) {
        XmlText label(root, "lbENU");
        ZozIOPropInfo* info = GetPropInfo(property);
        if (info && label)
            info->mLabels[0] = label.Get();
        ApplyPresetChildren(*this, root->children, property);
    }
    XmlHelper::freeXmlDoc(root);
    return true;
}

namespace {

void ApplyElement(ZozIOSettings& settings, xmlNodePtr element, ZozProperty& property)
{
    if (XmlText label{element, "lbENU"})
        if (ZozIOPropInfo* info = settings.GetPropInfo(property))
            info->mLabels[0] = label.Get();
    for (const FlagAttribute& attribute : kReadFlagAttributes)
        if (XmlText flag{element, attribute.mName})
            property.ModifyFlag(attribute.mFlag, std::strcmp(flag.Get(), "1") == 0);

    EValueKind kind = ValueKind(settings.GetZozManager(), element);
    XmlText value(element, "v");
    if (!value)
        return;
    switch (kind) {
    case eSkipValue:
        break;
    case eStringValue: {
        ZozString text(value.Get());
        property.Set(&text, eZozString);
        break;
    }
    case eIntValue: {
        int number = ParseInt(value.Get());
        property.Set(&number, eZozInt);
        if (XmlText min{element, "min"})
            property.SetMinLimit(ParseInt(min.Get()));
        if (XmlText max{element, "max"})
            property.SetMaxLimit(ParseInt(max.Get()));
        break;
    }
    case eDoubleValue: {
        double number = 0.0;
        if (ParseDouble(value.Get(), number))
            property.Set(&number, eZozDouble);
        double limit = 0.0;
        if (XmlText min{element, "min"})
            if (ParseDouble(min.Get(), limit))
                property.SetMinLimit(limit);
        if (XmlText max{element, "max"})
            if (ParseDouble(max.Get(), limit))
                property.SetMaxLimit(limit);
        break;
    }
    case eBoolValue: {
        bool flag = std::strcmp(value.Get(), "1") == 0;
        property.Set(&flag, eZozBool);
        break;
    }
    case eTimeValue: {
        ZozTime time;
        if (time.SetTimeString(value.Get()))
            property.Set(&time, eZozTime);
        break;
    }
    case eEnumValue: {
        char name[32];
        for (int i = 0; i < INT_MAX; ++i) {
            std::snprintf(name, sizeof(name), "enumItem_%d", i);
            XmlText item(element, name);
            if (!item)
                break;
            if (!settings.IsEnumExist(property, ZozString(item.Get())))
                property.AddEnumValue(item.Get());
        }
        int index = 0;
        property.Set(&index, eZozEnum);
        index = ParseInt(value.Get());
        property.Set(&index, eZozEnum);
        if (XmlText selected{element, "enumSelected"}) {
            int found = settings.GetEnumIndex(property, ZozString(selected.Get()), false);
            if (found >= 0)
                property.Set(&found, eZozEnum);
        }
        break;
    }
    }
}

} // namespace

static void ApplyPresetChildren(ZozIOSettings& settings, xmlNodePtr firstElement, const ZozProperty& parent)
{
    struct Pending
    {
        xmlNodePtr mElement;
        ZozProperty mParent;
    };
    ZozArray<Pending> pending;
    if (firstElement)
        pending.Add({firstElement, parent});
    while (pending.GetCount() > 0) {
        Pending item = pending.RemoveLast();
        if (item.mElement->next)
            pending.Add({item.mElement->next, item.mParent});
        if (item.mElement->type != XML_ELEMENT_NODE)
            continue;
        ZozPropertyHandle childHandle = item.mParent.GetPropertyHandle().GetChild();
        const char* name = C(item.mElement->name);
        while (childHandle.Valid() && std::strcmp(childHandle.GetName(), name) != 0)
            childHandle = childHandle.GetSibling();
        if (!childHandle.Valid())
            continue;
        ZozProperty property(childHandle);
        ApplyElement(settings, item.mElement, property);
        if (item.mElement->children)
            pending.Add({item.mElement->children, property});
    }
}

} // namespace zudavi
