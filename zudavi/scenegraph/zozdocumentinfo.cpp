/*
 * Builds, empties and copies property-backed document metadata. ConstructProperties registers the
 * URLs, two compounds whose children hold the application records, and last the embedded URL and
 * thumbnail link, both flagged eNotSavable. The six texts are plain members beside those
 * properties, so Clear and Copy handle them by hand. Destruct runs Clear before the parent takes
 * the object apart.
 */
#include "zudavi/scenegraph/zozdocumentinfo.h"

#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozDocumentInfo)

ZozDocumentInfo::ZozDocumentInfo(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozDocumentInfo::~ZozDocumentInfo() = default;

void ZozDocumentInfo::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    const ZozString empty;
    const ZozDateTime zeroDate;
    DocumentUrl.StaticInit(this, "DocumentUrl", ZozUrlDT, empty, forceSet);
    SrcDocumentUrl.StaticInit(this, "SrcDocumentUrl", ZozUrlDT, empty, forceSet);

    // The compound must exist before its children, because each StaticInit below takes it as the
    // parent. The same holds for LastSaved.
    Original = ZozProperty::Create(this, ZozCompoundDT, "Original");
    Original_ApplicationVendor.StaticInit(Original, "ApplicationVendor", ZozStringDT, empty, forceSet);
    Original_ApplicationName.StaticInit(Original, "ApplicationName", ZozStringDT, empty, forceSet);
    Original_ApplicationVersion.StaticInit(Original, "ApplicationVersion", ZozStringDT, empty, forceSet);
    Original_DateTime_GMT.StaticInit(Original, "DateTime_GMT", ZozDateTimeDT, zeroDate, forceSet);
    Original_FileName.StaticInit(Original, "FileName", ZozStringDT, empty, forceSet);

    LastSaved = ZozProperty::Create(this, ZozCompoundDT, "LastSaved");
    LastSaved_ApplicationVendor.StaticInit(LastSaved, "ApplicationVendor", ZozStringDT, empty, forceSet);
    LastSaved_ApplicationName.StaticInit(LastSaved, "ApplicationName", ZozStringDT, empty, forceSet);
    LastSaved_ApplicationVersion.StaticInit(LastSaved, "ApplicationVersion", ZozStringDT, empty, forceSet);
    LastSaved_DateTime_GMT.StaticInit(LastSaved, "DateTime_GMT", ZozDateTimeDT, zeroDate, forceSet);

    DocumentEmbeddedUrl.StaticInit(this, "DocumentEmbeddedUrl", ZozUrlDT, empty, forceSet,
                                   ZozPropertyFlags::eNotSavable);
    SceneThumbnail.StaticInit(this, "SceneThumbnail", ZozReferenceObjectDT, nullptr, forceSet,
                              ZozPropertyFlags::eNotSavable);
}

void ZozDocumentInfo::Destruct(bool recursive)
{
    // Comes before the parent's Destruct because Clear still writes to the properties and detaches
    // the thumbnail.
    Clear();
    ParentClass::Destruct(recursive);
}

ZozThumbnail* ZozDocumentInfo::GetSceneThumbnail()
{
    SceneThumbnail.NotifyGet();
    ZozObject* source = SceneThumbnail.GetSrcObject();
    // The property is declared for object references in general, so the class is checked before
    // the cast. Without a source, or with one of another class, the result is null.
    return source && source->GetClassId().Is(ZozThumbnail::ClassId) ? static_cast<ZozThumbnail*>(source) : nullptr;
}

bool ZozDocumentInfo::SetSceneThumbnail(ZozThumbnail* thumbnail)
{
    if (!SceneThumbnail.NotifySetRequest())
        return false;
    // A refused request has returned by now with the old thumbnail still connected. From here on
    // the old source is gone, so a failed connection returns false and leaves the property without
    // one.
    SceneThumbnail.DisconnectAllSrcObject();
    if (!SceneThumbnail.ConnectSrcObject(thumbnail))
        return false;
    SceneThumbnail.SetValueInheritType(ZozPropertyFlags::eOverridden);
    return SceneThumbnail.NotifySet();
}

void ZozDocumentInfo::Clear()
{
    mTitle.Clear();
    mSubject.Clear();
    mAuthor.Clear();
    mKeywords.Clear();
    mRevision.Clear();
    mComment.Clear();

    // A refusal here skips only the detaching; the texts above and the records below are emptied
    // all the same.
    if (SceneThumbnail.NotifySetRequest())
        SceneThumbnail.DisconnectAllSrcObject();

    const ZozString empty;
    const ZozDateTime zeroDate;
    Original_ApplicationName.Set(empty);
    Original_ApplicationVendor.Set(empty);
    Original_ApplicationVersion.Set(empty);
    Original_FileName.Set(empty);
    Original_DateTime_GMT.Set(zeroDate);
    LastSaved_ApplicationName.Set(empty);
    LastSaved_ApplicationVendor.Set(empty);
    LastSaved_ApplicationVersion.Set(empty);
    LastSaved_DateTime_GMT.Set(zeroDate);
    DocumentEmbeddedUrl.Set(empty);
}

ZozObject& ZozDocumentInfo::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozDocumentInfo& source = static_cast<const ZozDocumentInfo&>(other);
    // These texts are not properties, so they are assigned one by one. A new text member needs a
    // line here and another in Clear.
    mTitle = source.mTitle;
    mSubject = source.mSubject;
    mAuthor = source.mAuthor;
    mKeywords = source.mKeywords;
    mRevision = source.mRevision;
    mComment = source.mComment;
    return *this;
}

} // namespace zudavi
