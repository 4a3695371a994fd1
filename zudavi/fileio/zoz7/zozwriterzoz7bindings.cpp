// Cache, implementation, binding-table, binding-operator, collection and document records of a ZOZ 7 write:
// "Version", the property block and, for binding tables and operators, one "Entry" per entry.

#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozbindingentrieswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozbindingtablebase.h"
#include "zudavi/geometry/zozbindingtableentry.h"
#include "zudavi/geometry/zozcache.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

// Writes caches, implementations, binding tables, binding operators, collections and documents
// through one shared routine that differs by record name and by whether entries follow the
// properties. The typed overloads just choose those two arguments. Two walkers go through the
// objects connected to a document's root property and pass its collections or nested documents to
// the same routine. They ignore the result for a single object, so one that gets no record does
// not stop the rest.
bool ZozWriterZoz7_Impl::WritePropertyRecord(ZozObject& object, const char* typeName,
                                             const ZozBindingTableBase* entries)
{
    if (!BeginObjectRecord(object, typeName, object.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    ProgressStep(object.GetName());
    WriteObjectProperties(object);
    if (entries)
        ZozWriteBindingEntries(*mIO, *entries);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozCache& cache)
{
    return WritePropertyRecord(cache, "Cache", nullptr);
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozImplementation& implementation)
{
    return WritePropertyRecord(implementation, "Implementation", nullptr);
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozBindingTable& table)
{
    // The table is passed twice, once as the object whose properties are written and once as the
    // source of the entries.
    return WritePropertyRecord(table, "BindingTable", &table);
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozBindingOperator& op)
{
    return WritePropertyRecord(op, "BindingOperator", &op);
}

bool ZozWriterZoz7_Impl::WriteCollection(ZozCollection& collection)
{
    return WritePropertyRecord(collection, "Collection", nullptr);
}

bool ZozWriterZoz7_Impl::WriteDocument(ZozDocument& document)
{
    return WritePropertyRecord(document, "Document", nullptr);
}

bool ZozWriterZoz7_Impl::WriteCollections(ZozDocument* document)
{
    if (!document)
        return true;
    // Selection sets, documents and scenes are collections too; they have records of their own.
    const ZozCriteria collections = ZozCriteria::ObjectType(ZozCollection::ClassId);
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount(collections); i < count; ++i) {
        auto* collection = static_cast<ZozCollection*>(document->mRootProperty.GetSrcObject(collections, i));
        // Compares for the exact class rather than with Is, so objects of derived classes that
        // match the criteria are passed over here.
        if (collection && collection->GetRuntimeClassId() == ZozCollection::ClassId)
            WriteCollection(*collection);
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteDocuments(ZozDocument* document)
{
    if (!document)
        return true;
    const ZozCriteria documents = ZozCriteria::ObjectType(ZozDocument::ClassId);
    // Takes the documents directly connected to this one; it does not descend into their own
    // nested documents.
    for (int i = 0, count = document->mRootProperty.GetSrcObjectCount(documents); i < count; ++i)
        if (auto* child = static_cast<ZozDocument*>(document->mRootProperty.GetSrcObject(documents, i)))
            WriteDocument(*child);
    return true;
}

} // namespace zudavi
