// The "Embedding" section: every file a URL property of the document points to, extracted below the media
// folder, and the consumers whose URLs then name the extracted copy.

#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozbinarytarget.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziobinarydata.h"
#include "zudavi/fileio/zozrecordblockread.h"
#include "zudavi/fileio/zozsectionreads.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

namespace {

const char kEmbeddedExtract[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";
const char kEmbeddedFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

} // namespace

// Rebuilds a "|" separated list with one token exchanged: "a|b|c" with index 1 and "x" gives
// "a|x|c". An index outside the list changes no token, and an empty text stays empty even for
// index 0.
ZozString ReplaceStringToken(const ZozString& text, int index, const ZozString& replacement)
{
    if (text.IsEmpty())
        return ZozString();
    int count = text.GetTokenCount("|");
    ZozString result;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            result += "|";
        result += i == index ? replacement : text.GetToken(i, "|");
    }
    return result;
}

// Each "File" record is handled in two steps: its content is written below the media folder, then
// its consumers are pointed at the file name. The first error status ends the loop. Extraction
// switched off or a missing section counts as success.
bool ZozReaderZoz7_Impl::ReadEmbeddedFiles(ZozDocument* /*document*/)
{
    ZozIO& io = *mIO;
    if (!GetImportBool(kEmbeddedExtract, true))
        return true;
    if (!ZozEnterRecordBlock(io, "Embedding"))
        return true;
    ZozString folder;
    // A media folder refused on the way (a link) leaves its status: the files go to the folder chosen instead, and
    // the status is told once they are out.
    ZozStatus refused;
    for (int i = 0, count = io.FieldGetInstanceCount("File"); i < count && !mStatus.Error(); ++i) {
        // The folder is asked for at the first "File" record and kept for the rest, so a section
        // without files never requests one.
        if (folder.IsEmpty()) {
            ZozString extract = GetImportString(kEmbeddedFolder);
            folder = io.GetMediaDirectory(true, extract.IsEmpty() ? nullptr : extract.Buffer());
            if (folder.IsEmpty()) {
                mStatus.SetCode(ZozStatus::eFailure, "Unable to create .zom folder to extract embedded files");
                break;
            }
            // The status has to be cleared as well as kept, since the loop condition and the
            // consumer step below both stop on an error.
            refused = mStatus;
            mStatus.Clear();
        }
        if (!io.FieldReadBegin("File", i))
            break;
        ZozReadInBlock(io, [&] {
            ZozString name(io.FieldReadS("Filename", ""));
            if (io.FieldReadBegin("Content")) {
                // The name comes from the file: it must stay below the media folder.
                if (!ZozBinaryFileTarget::IsSafeRelativeName(name.Buffer())) {
                    mStatus.SetCode(ZozStatus::eFailure,
                                    "Embedded file name \"%s\" does not name a file inside the media folder",
                                    name.Buffer());
                } else {
                    ZozBinaryFileTarget target(folder.Buffer(), name.Buffer());
                    // A failed read takes back the file it had begun, so no partial copy stays
                    // behind under that name.
                    if (!ZozIOReadBinaryData(RecordContext(), target))
                        target.RemoveCreatedFile();
                }
                io.FieldReadEnd();
            }
            // After an error the consumers keep the URLs they had. A record without "Content"
            // still gets this step, with its name alone.
            if (!mStatus.Error())
                ZozReadRecordBlock(io, "Consumers", [&] { ReadAndAdjustEmbeddedConsumers(name); });
        });
        io.FieldReadEnd();
    }
    ZozLeaveRecordBlock(io);
    if (mStatus.Error())
        return false;
    // The answer stays true here although the status carries the refusal: the files were
    // extracted, just to another folder.
    if (refused.Error())
        mStatus = refused;
    return true;
}

// The consumers' objects must have their ids registered before this runs, since ResolveId finds no
// others. Consumers whose object or property is not found are skipped.
void ZozReaderZoz7_Impl::ReadAndAdjustEmbeddedConsumers(const ZozString& fileName)
{
    ZozIO& io = *mIO;
    for (int i = 0, count = io.FieldGetInstanceCount("Consumer"); i < count; ++i) {
        if (!io.FieldReadBegin("Consumer", i))
            break;
        ZozObject* object = ResolveId(io.FieldReadLL());
        ZozString name(io.FieldReadS());
        int index = io.FieldReadI();
        // The record is left before the checks below, so that skipping a consumer cannot leave the
        // stream inside it.
        io.FieldReadEnd();
        if (!object)
            continue;
        ZozProperty property(object->mRootProperty.GetPropertyHandle().Find(name.Buffer(), "|", true));
        if (!property.IsValid())
            continue;
        ZozString url = ZozXRefManager::GetUrl(property, index);
        // Only the URL at the index is exchanged, and a property that already names the file is
        // not written again. With "a.png|b.png", index 1 and "m.png", the value becomes
        // "a.png|m.png".
        if (url != fileName) {
            ZozString value = property.Get<ZozString>();
            ZozString replaced = ReplaceStringToken(value, index, fileName);
            property.Set(replaced);
        }
    }
}

} // namespace zudavi
