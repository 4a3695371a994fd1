// The "Documents" section, the "SceneInfo" record and thumbnails of a ZOZ 7 write.

#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozscenesettingswriter.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

// Without bytes or without an image pointer the "ImageData" field is left out altogether, and the
// caller's record goes on without it. Both thumbnail writers call this while their block is open.
void Zoz7WriteThumbnailImage(ZozIO& io, const ZozThumbnail& thumbnail)
{
    const unsigned long size = thumbnail.GetSizeInBytes();
    const unsigned char* image = thumbnail.GetThumbnailImage();
    if (size == 0 || !image)
        return;
    io.FieldWriteBegin("ImageData");
    io.FieldWriteArrayBytes(int(size), image);
    io.FieldWriteEnd();
}

} // namespace

// A null document or an empty hierarchy gives false before anything is written. False can also
// come after the whole section, when the status holds an error.
bool ZozWriterZoz7_Impl::WriteDocumentsSection(ZozDocument* document)
{
    if (!document)
        return false;
    ZozArray<ZozDocument*> documents;
    CollectDocumentHiearchy(documents, document);
    if (documents.GetCount() == 0)
        return false;
    WriteSectionComments(" Documents Description");
    mIO->FieldWriteBegin("Documents");
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Count", documents.GetCount());
    // The index decides who gets a "SceneInfo": of three collected documents, the one at 0 goes
    // without and those at 1 and 2 are written with theirs, if they have one.
    for (int i = 0; i < documents.GetCount(); ++i)
        if (!WriteDocumentDescription(documents[i], i > 0))
            break;
    // Reached after an early break too, so the section's block and field are closed whatever
    // happened in the loop.
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    if (mStatus->Error()) {
        mStatus->SetCode(ZozStatus::eFailure, "out of disk space");
        return false;
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteDocumentDescription(ZozDocument* document, bool withInfo)
{
    if (!document)
        return false;
    mIO->FieldWriteBegin("Document");
    // RecordObject both yields the id and marks the document as recorded, which lets the
    // connections name it later. GetObjectId alone would not set that mark.
    mIO->FieldWriteLL(RecordObject(document));
    mIO->FieldWriteS(document->GetName());
    mIO->FieldWriteS(document->GetRuntimeClassId().GetZozFileTypeName(true));
    mIO->FieldWriteBlockBegin();
    ProgressStep(document->GetName());
    // This overload writes the property block of one object; the one taking a ZozDocument* belongs
    // to the object section.
    WriteObjectProperties(static_cast<ZozObject&>(*document));
    // The class check has to come before the static_cast, which does not test the type itself. The
    // root node is recorded here as well, and for the written scene its id is 0.
    if (document->GetRuntimeClassId().Is(ZozScene::ClassId)) {
        ZozNode* root = static_cast<ZozScene*>(document)->GetRootNode();
        mIO->FieldWriteLL("RootNode", RecordObject(ZozObjectOf(root)));
    }
    if (withInfo && document->GetDocumentInfo())
        WriteDocumentInfo(document->GetDocumentInfo());
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return !mStatus->Error();
}

void ZozWriterZoz7_Impl::WriteDocumentInfo(ZozDocumentInfo* info)
{
    if (!info)
        return;
    // Opens the field and block that the two calls at the end close. The thumbnail, when there is
    // one, is nested inside them, ahead of the metadata and properties.
    ZozBeginSceneInfoRecord(*mIO, true);
    if (ZozThumbnail* thumbnail = info->GetSceneThumbnail())
        WriteThumbnail(thumbnail);
    ZozWriteSceneInfoMetaData(*mIO, *info);
    ProgressStep(info->GetName());
    WriteObjectProperties(static_cast<ZozObject&>(*info));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

// Writes the thumbnail nested in a scene info, without an object id. The answer is true even when
// there is nothing to write, unlike the object-record writer below, which gives false for a size
// of eNotSet.
bool ZozWriterZoz7_Impl::WriteThumbnail(ZozThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->GetSize() == ZozThumbnail::eNotSet)
        return true;
    ZozBeginThumbnailRecord(*mIO, *thumbnail);
    Zoz7WriteThumbnailImage(*mIO, *thumbnail);
    WriteObjectProperties(static_cast<ZozObject&>(*thumbnail));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozThumbnail& thumbnail)
{
    // Tested before the header, so a thumbnail without a set size leaves no partial record behind.
    if (thumbnail.GetSize() == ZozThumbnail::eNotSet)
        return false;
    if (!BeginObjectRecord(thumbnail, "Thumbnail", thumbnail.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    // A thumbnail that refers to an identical one carries only what may differ: its properties.
    bool identical = false;
    const ZozObject* target = thumbnail.GetReferenceTo();
    // The reference may lead to another kind of object, so the class is checked before the cast.
    // Without a thumbnail target, identical stays false and the full data is written.
    if (target && target->GetRuntimeClassId().Is(ZozThumbnail::ClassId)) {
        const ZozThumbnail& other = *static_cast<const ZozThumbnail*>(target);
        const unsigned long size = thumbnail.GetSizeInBytes();
        // The byte counts must match before memcmp runs, since it reads size bytes from both
        // images. Two empty thumbnails of the same format and size count as identical; with bytes
        // declared but either image null, they do not.
        identical = other.GetDataFormat() == thumbnail.GetDataFormat() && other.GetSize() == thumbnail.GetSize() &&
                    other.GetSizeInBytes() == size &&
                    (size == 0 || (other.GetThumbnailImage() && thumbnail.GetThumbnailImage() &&
                                   std::memcmp(other.GetThumbnailImage(), thumbnail.GetThumbnailImage(), size) == 0));
    }
    if (!identical) {
        // Format and size go out as the enumerators' integer values, so renumbering those enums
        // would change what is written.
        mIO->FieldWriteI("Format", int(thumbnail.GetDataFormat()));
        mIO->FieldWriteI("Size", int(thumbnail.GetSize()));
        mIO->FieldWriteI("ImageEncoding", 0);
        Zoz7WriteThumbnailImage(*mIO, thumbnail);
    }
    // Progress, properties and the closing calls run for identical thumbnails too, so a shortened
    // record is still a complete one.
    ProgressStep(thumbnail.GetName());
    WriteObjectProperties(static_cast<ZozObject&>(thumbnail));
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

} // namespace zudavi
