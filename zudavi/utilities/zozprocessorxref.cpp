/*
 * Copies the files that an object's file-reference properties name into an output folder and
 * rewrites those properties to name the copies. For each object the descendants of its root
 * property are walked, a virtual filter picks the references, and each URL of a picked value is
 * resolved, copied and joined back into a new value. The output folder has to be named first,
 * since an empty one makes the collection's begin step return false. Former values are recorded
 * only while both updating and tracking are switched on, and reverting works from that record
 * alone.
 */
#include "zudavi/utilities/zozprocessorxref.h"

#include <sys/stat.h>

#include <cstring>

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozlog.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"

namespace zudavi {

namespace {

// A name a file gave can climb out of the output folder or name a place of its own: such an entry keeps only
// its file name.
ZozString XRefCopySafeEntry(const ZozString& entry)
{
    const char* text = entry.Buffer();
    bool climbs = !ZozPathUtils::IsRelative(text) || text[0] == '/' || text[0] == '\\';
    for (const char* at = std::strstr(text, ".."); at && !climbs; at = std::strstr(at + 2, "..")) {
        // A ".." counts only as a whole path part: "a/../b.png" climbs and is cut to its file
        // name, while "a..b/c.png" is kept as it is.
        const bool startsPart = at == text || at[-1] == '/' || at[-1] == '\\';
        const bool endsPart = at[2] == '\0' || at[2] == '/' || at[2] == '\\';
        climbs = startsPart && endsPart;
    }
    return climbs ? ZozPathUtils::GetFileName(text, true) : entry;
}

// Whether path lies strictly below folder (both cleaned) and no folder between them is a link.
bool XRefCopyTargetBelow(const ZozString& folder, const ZozString& path)
{
    ZozString root = folder;
    while (root.GetLen() > 1 && (root.Buffer()[root.GetLen() - 1] == '/'))
        root = root.Left(size_t(root.GetLen() - 1));
    const int length = root.GetLen();
    // The character after the prefix has to be '/', or "/output/a" would pass for a file below
    // "/out".
    if (length == 0 || path.GetLen() <= length + 1 || std::strncmp(path.Buffer(), root.Buffer(), length) != 0 ||
        (path.Buffer()[length] != '/' && root != "/"))
        return false;
    const char* rest = path.Buffer() + length + 1;
    if (!*rest)
        return false;
    // Every folder between the output folder and the file must be a real folder, or absent still.
    ZozString step = root;
    for (const char* slash = std::strchr(rest, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        step = ZozString(path.Buffer(), size_t(slash - path.Buffer()));
        struct stat info;
        // For "/out/a/b/c.png" below "/out" the steps are "/out/a" and "/out/a/b". lstat describes
        // a link itself and not what it points to, so a link to a folder fails the S_ISDIR test as
        // well.
        if (lstat(step.Buffer(), &info) == 0 && !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

} // namespace

ZOZOBJECT_IMPLEMENT(ZozProcessorXRefCopy)

ZozProcessorXRefCopy::ZozProcessorXRefCopy(ZozManager& manager, const char* name) : ZozProcessor(manager, name) {}

ZozProcessorXRefCopy::~ZozProcessorXRefCopy() = default;

int ZozProcessorXRefCopy::PropertyUpdateCompare::operator()(const PropertyUpdate& a, const PropertyUpdate& b) const
{
    return std::strcmp(a.mProperty.GetNameAsCStr(), b.mProperty.GetNameAsCStr());
}

void ZozProcessorXRefCopy::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    // A new object starts without a handler even when built from another one, so the caller sets
    // it after construction.
    mMissingUrlHandler = nullptr;
}

void ZozProcessorXRefCopy::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    OutputDirectory.StaticInit(this, "OutputDirectory", ZozStringDT, ZozString(), forceSet);
    UpdateProperties.StaticInit(this, "UpdateProperties", ZozBoolDT, true, forceSet);
    TrackUpdatedProperties.StaticInit(this, "TrackUpdatedProperties", ZozBoolDT, false, forceSet);
    ForceCopy.StaticInit(this, "ForceCopy", ZozBoolDT, true, forceSet);
    CopyFileTimes.StaticInit(this, "CopyFileTimes", ZozBoolDT, true, forceSet);
}

bool ZozProcessorXRefCopy::internal_ProcessCollectionBegin(ZozCollection* /*collection*/)
{
    // The default is an empty name, so this returns false until the caller has set a folder.
    const ZozString folder = OutputDirectory.Get();
    return !folder.IsEmpty() && ZozPathUtils::Create(folder.Buffer());
}

bool ZozProcessorXRefCopy::internal_ProcessCollectionEnd(ZozCollection* /*collection*/)
{
    return true;
}

bool ZozProcessorXRefCopy::internal_ProcessObject(ZozObject* object)
{
    if (!object)
        return false;
    const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    // The filter is virtual, so a derived class narrows what is copied without repeating this
    // walk. A failed copy does not change the result; it shows only as an emitted message.
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        if (ValidPropertyForXRefCopy(object, property))
            ProcessPathProperty(property);
    }
    return true;
}

bool ZozProcessorXRefCopy::ValidPropertyForXRefCopy(ZozObject* /*object*/, ZozProperty& property) const
{
    // The type is tested before the value is read as a string, so properties of other types are
    // never read that way.
    return property.IsValid() && property.GetPropertyDataType() == ZozXRefUrlDT && !property.Get<ZozString>().IsEmpty();
}

bool ZozProcessorXRefCopy::ShouldCopyFile(const ZozString& target, const ZozString& source) const
{
    if (ForceCopy.Get() || !ZozFileUtils::Exist(target.Buffer()))
        return true;
    const unsigned int targetDate = ZozFileUtils::GetLastDate(target.Buffer());
    const unsigned int sourceDate = ZozFileUtils::GetLastDate(source.Buffer());
    // Any difference counts, so an older source also replaces the target. With "CopyFileTimes" on,
    // a copy carries its source's date, which lets a later run without "ForceCopy" skip unchanged
    // files.
    if (targetDate != sourceDate)
        return true;
    return ZozFileUtils::Size(target.Buffer()) != ZozFileUtils::Size(source.Buffer());
}

void ZozProcessorXRefCopy::EmitCopyError(const ZozProperty& property, const ZozString& source,
                                         const ZozString& target) const
{
    ZozLogMsg* message =
        ZozLogMsg::CreateErrorLogMsg("{object}.{property}: Unable to copy copy \"{source}\" to \"{dest}\".");
    if (!message)
        return;
    // A property without an owning object is reported with an empty object name.
    const ZozObject* owner = property.GetZozObject();
    message->Add("object", owner ? owner->GetName() : "");
    message->Add("property", property.GetHierarchicalName().Buffer());
    message->Add("source", source.Buffer());
    message->Add("dest", target.Buffer());
    EmitMessage(message);
}

bool ZozProcessorXRefCopy::CopyEntry(const ZozProperty& property, const ZozString& entry, const ZozString& source)
{
    // The folder is cleaned because the check below compares the two paths as text.
    const ZozString folder = ZozPathUtils::Clean(OutputDirectory.Get().Buffer());
    const ZozString target = ZozPathUtils::Bind(folder.Buffer(), entry.Buffer(), true);
    // A reference that already leads to its place in the output folder would be copied onto
    // itself; it counts as done, as does a target that is up to date.
    if (target == source || !ShouldCopyFile(target, source))
        return true;
    // The entry names a place below the output folder; a name that leads elsewhere, or through a link, is refused
    // like a failed copy.
    bool copied = XRefCopyTargetBelow(folder, target);
    // The check comes before any folder is created, so a refused entry leaves nothing behind on
    // disk.
    if (copied) {
        ZozPathUtils::Create(ZozPathUtils::GetFolderName(target.Buffer()).Buffer());
        copied = ZozFileUtils::Copy(target.Buffer(), source.Buffer());
    }
    if (!copied) {
        EmitCopyError(property, source, target);
        return false;
    }
    // The date is set after the copy, since writing the file would give it a new one.
    if (CopyFileTimes.Get())
        ZozFileUtils::SetLastDate(target.Buffer(), ZozFileUtils::GetLastDate(source.Buffer()));
    return true;
}

bool ZozProcessorXRefCopy::ProcessPathProperty(ZozProperty& property)
{
    if (!property.IsValid())
        return true;
    // Taken before anything is changed, as this is the value that RevertPropertyChanges puts back.
    const ZozString former = property.Get<ZozString>();
    const int count = ZozXRefManager::GetUrlCount(former.Buffer());
    const ZozXRefManager& xref = GetZozManager()->GetXRefManager();
    ZozString value;
    for (int i = 0; i < count; ++i) {
        const ZozString url = ZozXRefManager::GetUrl(property, i);
        ZozString entry = ZozXRefManager::IsRelativeUrl(property, i) ? url : ZozPathUtils::GetFileName(url.Buffer());
        entry = XRefCopySafeEntry(entry);
        ZozString source;
        if (!xref.GetResolvedUrl(property, i, source)) {
            // An unresolved URL goes back exactly as written, so the property still names what is
            // missing.
            entry = url;
            if (mMissingUrlHandler)
                mMissingUrlHandler->ReportMissingUrl(url, property);
        } else {
            CopyEntry(property, entry, source);
        }
        // URLs keep their order and count: when both resolve, "a/x.png|/lib/y.png" becomes
        // "a/x.png|y.png".
        if (i > 0)
            value += "|";
        value += entry;
    }
    // With "UpdateProperties" off the files are still copied, but the objects stay untouched and
    // nothing is recorded.
    if (UpdateProperties.Get()) {
        if (TrackUpdatedProperties.Get())
            mUpdatedProperties[property.GetZozObject()].Insert(PropertyUpdate{property, former});
        property.Set(value);
    }
    return true;
}

void ZozProcessorXRefCopy::RevertPropertyChanges()
{
    for (auto object = mUpdatedProperties.Begin(); object != mUpdatedProperties.End(); ++object) {
        for (auto update = object->mSecond.Begin(); update != object->mSecond.End(); ++update) {
            ZozProperty property = update->mProperty;
            // A property that is no longer valid is passed over. The object pointers serve only as
            // map keys and are not followed here.
            if (property.IsValid())
                property.Set(update->mFormerValue);
        }
    }
}

} // namespace zudavi
