// "Documents" (the document read and the documents nested in it), the "SceneInfo" record and thumbnails.

#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/fileio/zozthumbnailrecordread.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodelinks.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

namespace {

// A null object answers false, so CreateChildDocument covers a failed creation and an object of
// the wrong class with one test.
bool DocumentsIsA(const ZozObject* object, const ZozClassId& classId)
{
    return object && object->GetClassId().Is(classId);
}

// The image takes min(array, image) bytes of "ImageData" and zeros after them.
void DocumentsFillImage(ZozIO& io, ZozThumbnail& thumbnail)
{
    unsigned char* image = thumbnail.GetThumbnailImage();
    unsigned long bytes = thumbnail.GetSizeInBytes();
    if (!image || bytes == 0)
        return;
    // The bytes are copied only after the record is left, so the stream's pointer has to stay
    // valid past FieldReadEnd.
    const unsigned char* data = nullptr;
    int count = 0;
    if (io.FieldReadBegin("ImageData")) {
        if (io.FieldReadGetType() == 'R') {
            data = static_cast<const unsigned char*>(io.FieldReadR(&count));
        } else {
            data = io.FieldReadArrayBytes(count);
        }
        io.FieldReadEnd();
    }
    // No record, a null pointer and a count of zero or less all give 0, and the memset then clears
    // the whole image. For a 100-byte image, 40 bytes read leave 60 zeros after them, while 130
    // read are cut to 100.
    unsigned long taken = data && count > 0 ? (unsigned long)count : 0;
    if (taken > bytes)
        taken = bytes;
    if (taken)
        std::memcpy(image, data, taken);
    std::memset(image + taken, 0, bytes - taken);
}

} // namespace

// Record 0 describes the document passed in; each later record makes a child document. Ids are
// registered on the way so that ResolveId can find the documents and their root nodes afterwards.
// A file without the section is accepted, but a section whose "Count" is below 1 fails.
bool ZozReaderZoz7_Impl::ReadDescriptionSection(ZozDocument* document)
{
    ZozIO& io = *mIO;
    if (!ZozEnterRecordBlock(io, "Documents"))
        return true;
    bool ok = true;
    int count = io.FieldReadI("Count", 0);
    if (count < 1) {
        mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", io.GetFilename());
        ok = false;
    }
    // "Count" is only checked for being at least 1; the loop runs over the records present. A
    // count of 5 with two "Document" records reads two.
    for (int i = 0, records = ok ? io.FieldGetInstanceCount("Document") : 0; i < records && ok; ++i) {
        if (!io.FieldReadBegin("Document", i))
            break;
        long long id = io.FieldReadLL();
        ZozString name(io.FieldReadS());
        ZozString typeName(io.FieldReadS());
        if (io.FieldReadBlockBegin()) {
            // -1 stands for a missing "RootNode". It decides both the fallback class of a child
            // and whether a root node id is registered.
            long long rootNode = io.FieldReadLL("RootNode", -1);
            ZozDocument* target = document;
            if (i == 0) {
                document->SetInitialName(name.Buffer());
                document->SetName(name.Buffer());
            } else {
                // Children are also collected in mChildDocuments, from which
                // AttachUnplacedDocuments later takes those that no document holds.
                target = CreateChildDocument(typeName, name, rootNode != -1);
                if (target)
                    mChildDocuments.Add(target);
            }
            if (target) {
                AddObjectId(id, target);
                if (rootNode != -1)
                    RegisterRootNodeId(target, rootNode);
                ReadPropertiesAndFlags(*target);
                // A null answer leaves the document's info as it was.
                if (ZozDocumentInfo* info = ReadDocumentInfo())
                    target->SetDocumentInfo(info);
            } else {
                // A class word that names no document: the file cannot say where its objects belong.
                mStatus.SetCode(ZozStatus::eInvalidFile, "File is corrupted %s", io.GetFilename());
                // This ends the loop through its condition instead of a break, so the block and
                // the record are still left in order below.
                ok = false;
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    ZozLeaveRecordBlock(io);
    return ok;
}

// Answers null when the object cannot be made or is no document; the caller then treats the file
// as corrupted.
ZozDocument* ZozReaderZoz7_Impl::CreateChildDocument(const ZozString& typeName, const ZozString& name, bool hasRootNode)
{
    // Found without registering: a word no class knows falls back to a plain document or scene, while a word
    // naming a class that is no document fails the record.
    ZozClassId classId = FindRuntimeClass(ZozObject::ClassId, typeName.Buffer(), "", mManager);
    // An unknown word gives a scene when the record has a "RootNode" and a plain document when it
    // has none. RegisterRootNodeId then uses the scene's own root node.
    if (!classId.IsValid())
        classId = hasRootNode ? ZozScene::ClassId : ZozDocument::ClassId;
    ZozObject* object = mManager.CreateNewObjectFromClassId(classId, name.Buffer());
    if (!DocumentsIsA(object, ZozDocument::ClassId)) {
        // The caller sees only null and could not reach the object, so it is destroyed here.
        if (object)
            object->Destroy();
        return nullptr;
    }
    return static_cast<ZozDocument*>(object);
}

// A child counts as placed once its root property has a document among its destinations. The
// connections that place children must therefore be made before this call, or those children would
// be attached to the main document as well.
void ZozReaderZoz7_Impl::AttachUnplacedDocuments(ZozDocument* document)
{
    for (int i = 0; i < mChildDocuments.GetCount(); ++i) {
        ZozDocument* child = mChildDocuments[i];
        ZozArray<ZozObject*> containers;
        ZozAppendDestinationObjects(child->mRootProperty, ZozDocument::ClassId, containers);
        if (containers.GetCount() == 0 && child != document)
            document->mRootProperty.ConnectSrcObject(child);
    }
    // With the list empty, a second call attaches nothing.
    mChildDocuments.Clear();
}

// Reads from whatever stream mIO holds at the time: the header extension swaps its own stream in
// around this call. The caller takes over the returned info and has to destroy it or hand it on.
ZozDocumentInfo* ZozReaderZoz7_Impl::ReadDocumentInfo()
{
    return ZozReadSceneInfoRecord(*this);
}

ZozDocumentInfo* ZozReaderZoz7_Impl::ReadDocumentInfo(const ZozString& type)
{
    return ZozReadUserDataInfo(*this, type);
}

ZozThumbnail* ZozReaderZoz7_Impl::ReadThumbnail()
{
    ZozIO& io = *mIO;
    // The callback copes with a null thumbnail: the plain fields are still read, but nothing is
    // stored and the answer is false.
    return ZozReadThumbnailRecord(io, mManager, [&](ZozThumbnail* thumbnail) {
        io.FieldReadI("Version", 100);
        if (thumbnail)
            thumbnail->SetDataFormat(ZozThumbnail::EDataFormat(io.FieldReadI("Format", 0)));
        int size = io.FieldReadI("Size", 0);
        // A custom size takes its sides from the properties, which follow the image: they are read first then.
        const bool custom = size == ZozThumbnail::eCustomSize;
        if (thumbnail && custom)
            ReadPropertiesAndFlags(*thumbnail);
        // The size has to be set before the image is filled, because DocumentsFillImage asks the
        // thumbnail for its buffer and byte count.
        if (thumbnail)
            ZozSetThumbnailSize(*thumbnail, size);
        int encoding = io.FieldReadI("ImageEncoding", 0);
        // Image bytes are taken only for encoding 0 and a size that is set; otherwise the callback
        // answers false.
        bool keep = thumbnail && encoding == 0 && thumbnail->GetSize() != ZozThumbnail::eNotSet;
        if (keep)
            DocumentsFillImage(io, *thumbnail);
        if (thumbnail && !custom)
            ReadPropertiesAndFlags(*thumbnail);
        return keep;
    });
}

// Fills a thumbnail the caller already has. Unlike the embedded form, a missing "Format" or "Size"
// keeps the thumbnail's present value instead of falling back to 0, and "ImageEncoding" is not
// consulted.
bool ZozReaderZoz7_Impl::ReadThumbnail(ZozThumbnail& thumbnail)
{
    ZozIO& io = *mIO;
    if (io.FieldReadBegin("Version")) {
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Format")) {
        thumbnail.SetDataFormat(ZozThumbnail::EDataFormat(io.FieldReadI()));
        io.FieldReadEnd();
    }
    bool propertiesRead = false;
    if (io.FieldReadBegin("Size")) {
        const int size = io.FieldReadI();
        io.FieldReadEnd();
        // As for embedded thumbnails: a custom size needs the properties first.
        if (size == ZozThumbnail::eCustomSize) {
            ReadPropertiesAndFlags(thumbnail);
            propertiesRead = true;
        }
        ZozSetThumbnailSize(thumbnail, size);
    }
    // Without a size there is no image to fill, so the answer is false, but the properties are
    // still read. The flag keeps them from being read twice after a custom size.
    if (thumbnail.GetSize() == ZozThumbnail::eNotSet) {
        if (!propertiesRead)
            ReadPropertiesAndFlags(thumbnail);
        return false;
    }
    DocumentsFillImage(io, thumbnail);
    if (!propertiesRead)
        ReadPropertiesAndFlags(thumbnail);
    return true;
}

} // namespace zudavi
