// Container, generic-node, implementation, binding, selection, collection and document bodies of ZOZ 6 files.
// Containers and binding tables may carry their files as "Content", extracted below the media folder.

#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozcontainertemplates.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozobjectbodyreads.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozgenericnode.h"
#include "zudavi/scenegraph/zozselectionnode.h"
#include "zudavi/scenegraph/zozselectionset.h"

namespace zudavi {

namespace {

// Fills containers, generic nodes, implementations, binding objects, selections, collections and
// documents from the record the stream stands in. The methods read and discard a leading integer,
// hand the common properties to ReadPropertiesAndFlags, and then take the records peculiar to
// their type. Extraction of embedded files comes after the property read, because it needs the
// template name and because the resulting paths replace what the properties held.
const char kZoz6ContainersExtract[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";
const char kZoz6ContainersExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

// A template name becomes folders and a file name: every dotted part must be a plain name, so no part is empty,
// "." or ".." (a dot splits them) and none holds a separator.
bool Zoz6ContainersSafeTemplateName(const ZozString& name)
{
    const char* text = name.Buffer();
    if (!*text)
        return false;
    const char* part = text;
    // The terminator ends a part just as a dot does, so the last part is checked too. "a.b" passes
    // "a" at the dot and "b" at the end; "a..b" and "a." fail on a part of length 0.
    for (const char* at = text;; ++at) {
        // The cast keeps bytes from 0x80 up from comparing as negative, which would refuse
        // non-ASCII names. The terminator is below 0x20 as well, so it is let through to the test
        // that ends the loop.
        if (*at == '/' || *at == '\\' || ((unsigned char)*at < 0x20 && *at))
            return false;
        if (*at == '.' || !*at) {
            const size_t length = size_t(at - part);
            if (length == 0)
                return false;
            if (!*at)
                return true;
            part = at + 1;
        }
    }
}

// One "Entry" record present, one entry: source, source type, destination, destination type.
void Zoz6ContainersReadEntries(ZozIO& io, ZozBindingTableBase& table)
{
    for (int i = 0, count = io.FieldGetInstanceCount("Entry"); i < count; ++i) {
        if (!io.FieldReadBegin("Entry", i))
            continue;
        if (ZozBindingTableEntry* entry = table.AddNewEntry()) {
            // The four values are known by position alone and must be read in this order. A short
            // record leaves the rest empty: with two values present, both destination strings are
            // "".
            const ZozString source(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
            const ZozString sourceType(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
            const ZozString destination(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
            const ZozString destinationType(io.FieldReadGetRemain() > 0 ? io.FieldReadS() : "");
            entry->SetSource(source.Buffer());
            // The flag picks the side: true sets the source's type, false the destination's.
            entry->SetEntryType(sourceType.Buffer(), true);
            entry->SetDestination(destination.Buffer());
            entry->SetEntryType(destinationType.Buffer(), false);
        }
        io.FieldReadEnd();
    }
}

} // namespace

bool ZozReaderZoz6_Impl::ReadContainer(ZozContainer& container)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    ReadPropertiesAndFlags(container);
    const int contents = io.FieldGetInstanceCount("Content");
    // With extraction off, the properties already read stand as they are and the container still
    // counts as read.
    if (!GetImportBool(kZoz6ContainersExtract, true) || contents <= 0)
        return true;
    // A name that would lead out of the media folder extracts nothing, silently.
    const ZozTemplateExtraction extraction{io, &Zoz6ContainersSafeTemplateName, nullptr};
    ZozString path;
    bool result = extraction.Extract(container.TemplateName.Get(), 0, path);
    // An empty path ends the work here, so TemplatePath keeps the value the property read gave it.
    if (path.IsEmpty())
        return result;
    container.TemplatePath.Set(path);
    if (!container.mContainerTemplate)
        return result;
    // The result so far is passed along, so the extends are handled with the outcome of the first
    // extraction known.
    return extraction.ExtractExtends(*container.mContainerTemplate, path, contents, result);
}

bool ZozReaderZoz6_Impl::ReadGenericNode(ZozGenericNode& node)
{
    mIO->FieldReadI("Version", 100);
    return ReadPropertiesAndFlags(node);
}

bool ZozReaderZoz6_Impl::ReadImplementation(ZozImplementation& implementation)
{
    mIO->FieldReadI("Version", 100);
    return ReadPropertiesAndFlags(implementation);
}

bool ZozReaderZoz6_Impl::ReadBindingTable(ZozBindingTable& table)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    // Only this result is returned: a file that cannot be extracted does not make the table's read
    // fail.
    const bool read = ReadPropertiesAndFlags(table);
    Zoz6ContainersReadEntries(io, table);
    if (!GetImportBool(kZoz6ContainersExtract, true))
        return read;
    ZozString files;
    ZozString relatives;
    int extracted = 0;
    for (int i = 0, count = io.FieldGetInstanceCount("File"); i < count; ++i) {
        if (!io.FieldReadBegin("File", i))
            continue;
        if (io.FieldReadBlockBegin()) {
            // Both names are read before "Content" is opened, since the extraction takes them as
            // arguments.
            ZozString file(io.FieldReadS("Filename", ""));
            ZozString relative(io.FieldReadS("RelativeFilename", ""));
            if (io.FieldReadBegin("Content")) {
                const ZozString folder = GetImportString(kZoz6ContainersExtractFolder);
                // An unset folder option is passed as null, not as an empty string.
                const ZozString media = io.GetMediaDirectory(true, folder.IsEmpty() ? nullptr : folder.Buffer());
                if (io.FieldReadEmbeddedFile(file, relative, media.Buffer(), nullptr, ZozBindingTable::ClassId)) {
                    // Counts successes, not records, so a failed file leaves no stray separator:
                    // if the first of three fails, the lists read "b|c". Both lists grow together,
                    // so the same position in each means the same file.
                    if (extracted++ > 0) {
                        files += "|";
                        relatives += "|";
                    }
                    files += file;
                    relatives += relative;
                }
                io.FieldReadEnd();
            }
            io.FieldReadBlockEnd();
        }
        io.FieldReadEnd();
    }
    // When nothing was extracted, the URLs from the property read are kept.
    if (extracted > 0) {
        table.DescAbsoluteURL.Set(files);
        table.DescRelativeURL.Set(relatives);
    }
    return read;
}

bool ZozReaderZoz6_Impl::ReadBindingOperator(ZozBindingOperator& binding)
{
    mIO->FieldReadI("Version", 100);
    const bool read = ReadPropertiesAndFlags(binding);
    // A binding operator takes the same "Entry" records as a table, but no files.
    Zoz6ContainersReadEntries(*mIO, binding);
    return read;
}

bool ZozReaderZoz6_Impl::ReadSelectionNode(ZozSelectionNode& node)
{
    ZozIO& io = *mIO;
    io.FieldReadI("SelectionNode", 100);
    ReadPropertiesAndFlags(node);
    // The node selected comes from a connection.
    io.FieldReadS("Node", "");
    node.mIsTheNodeInSet = io.FieldReadB("IsTheNodeInSet", false);
    ZozReadSelectionIndexLists(io, node, false);
    return true;
}

bool ZozReaderZoz6_Impl::ReadSelectionSet(ZozSelectionSet& set)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Collection", 100);
    ReadPropertiesAndFlags(set);
    // The members come from connections; the count is not consulted.
    io.FieldReadI("NbSelectionNodes", 0);
    return true;
}

bool ZozReaderZoz6_Impl::ReadCollection(ZozCollection& collection)
{
    mIO->FieldReadI("Version", 100);
    return ReadPropertiesAndFlags(collection);
}

bool ZozReaderZoz6_Impl::ReadDocument(ZozDocument& document)
{
    mIO->FieldReadI("Version", 100);
    return ReadPropertiesAndFlags(document);
}

} // namespace zudavi
