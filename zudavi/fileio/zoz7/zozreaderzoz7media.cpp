// Media records: video and audio clips with the file they name, containers with their template files, each
// optionally carrying the file's bytes as "Content", extracted into the media folder on reading.

#include <sys/stat.h>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozcontainertemplates.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

namespace {

const char kMediaExtract[] = "Import|AdvOptGrp|FileFormat|Zoz|ExtractEmbeddedData";
const char kMediaExtractFolder[] = "Import|IncludeGrp|EmbedTexture|ExtractFolder";

bool MediaIsRegularFile(const char* path)
{
    struct stat info;
    return path && *path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool MediaExists(const char* path)
{
    struct stat info;
    return path && *path && stat(path, &info) == 0;
}

// Template names become folder and file names: every "."-separated part is letters, digits, "_" or "-".
bool MediaIsSafeTemplateName(const ZozString& name)
{
    const char* text = name.Buffer();
    if (!*text)
        return false;
    bool partEmpty = true;
    for (const char* at = text; *at; ++at) {
        const char c = *at;
        if (c == '.') {
            if (partEmpty)
                return false;
            partEmpty = true;
            continue;
        }
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
        partEmpty = false;
    }
    return !partEmpty;
}

} // namespace

void ForceFileNameExtensionToTif(ZozString& fileName)
{
    const ZozString extension = ZozPathUtils::GetExtensionName(fileName.Buffer());
    if (extension.CompareNoCase("tif") == 0 || extension.CompareNoCase("tiff") == 0)
        return;
    ZozPathUtils::Delete(fileName.Buffer());
    const int dot = fileName.ReverseFind('.');
    if (dot >= 0)
        fileName = fileName.Left(size_t(dot + 1)) + "tif";
}

bool ZozReaderZoz7_Impl::ReadVideo(ZozVideo& video)
{
    const ZozObject* reference = video.GetReferenceTo();
    const bool refers = reference && reference->GetClassId().Is(ZozVideo::ClassId);
    ReadPropertiesAndFlags(video);
    if (refers)
        return true;
    ZozIO& io = *mIO;
    video.ImageTextureSetMipMap(io.FieldReadI("UseMipMap", 0) != 0);
    ZozString file = video.GetFileName();
    ZozString relative(io.FieldReadS("RelativeFilename", ""));
    video.SetOriginalFormat(true);
    video.SetOriginalFilename(file.Buffer());
    const bool extract = GetImportBool(kMediaExtract, true);
    const bool callback = io.GetHaveEmbeddedFileCallback();
    if (extract && io.FieldReadBegin("Content")) {
        const ZozString folder = GetImportString(kMediaExtractFolder);
        const ZozString media = io.GetMediaDirectory(!callback, folder.IsEmpty() ? nullptr : folder.Buffer());
        io.FieldReadEmbeddedFile(file, relative, media.Buffer(), nullptr, ZozVideo::ClassId);
        io.FieldReadEnd();
    }
    video.SetFileName(file.Buffer());
    video.SetRelativeFileName(relative.Buffer());
    if (extract && !callback && !MediaExists(file.Buffer()) && !relative.IsEmpty()) {
        // Beside the file being read; only a plain file counts, never a pipe or a device that a read would block on.
        const char* joined = io.GetFullFilePath(relative.Buffer());
        const ZozString candidate = ZozPathUtils::Clean(joined ? joined : "");
        if (MediaIsRegularFile(candidate.Buffer())) {
            file = candidate;
            video.SetFileName(file.Buffer());
        }
    }
    return !file.IsEmpty();
}

bool ZozReaderZoz7_Impl::ReadAudio(ZozAudio& audio)
{
    const ZozObject* reference = audio.GetReferenceTo();
    const bool refers = reference && reference->GetClassId().Is(ZozAudio::ClassId);
    ReadPropertiesAndFlags(audio);
    if (refers)
        return true;
    ZozIO& io = *mIO;
    ZozString file = audio.GetFileName();
    ZozString relative = audio.GetRelativeFileName();
    audio.SetOriginalFormat(true);
    audio.SetOriginalFilename(file.Buffer());
    const bool extract = GetImportBool(kMediaExtract, true);
    const bool callback = io.GetHaveEmbeddedFileCallback();
    if (extract && io.FieldReadBegin("Content")) {
        const ZozString folder = GetImportString(kMediaExtractFolder);
        const ZozString media = io.GetMediaDirectory(!callback, folder.IsEmpty() ? nullptr : folder.Buffer());
        io.FieldReadEmbeddedFile(file, relative, media.Buffer(), nullptr, ZozAudio::ClassId);
        io.FieldReadEnd();
    }
    audio.SetFileName(file.Buffer());
    audio.SetRelativeFileName(relative.Buffer());
    if (extract && !callback && !MediaExists(file.Buffer()) && !relative.IsEmpty()) {
        const char* joined = io.GetFullFilePath(relative.Buffer());
        const ZozString candidate = ZozPathUtils::Clean(joined ? joined : "");
        if (MediaIsRegularFile(candidate.Buffer())) {
            file = candidate;
            audio.SetFileName(file.Buffer());
        }
    }
    return !file.IsEmpty();
}

bool ZozReaderZoz7_Impl::ReadContainer(ZozContainer& container)
{
    ZozIO& io = *mIO;
    io.FieldReadI("Version", 100);
    ReadPropertiesAndFlags(container);
    const int contents = io.FieldGetInstanceCount("Content");
    if (!GetImportBool(kMediaExtract, true) || contents <= 0 || !container.mContainerTemplate)
        return true;
    ZozContainerTemplate& containerTemplate = *container.mContainerTemplate;
    // A name that is no plain dotted name extracts nothing and says so.
    const ZozTemplateExtraction extraction{io, &MediaIsSafeTemplateName, &mStatus};
    ZozString path;
    bool result = extraction.Extract(container.TemplateName.Get(), 0, path);
    if (!result && path.IsEmpty())
        return false;
    return extraction.ExtractExtends(containerTemplate, path, contents, result);
}

bool ZozReaderZoz7_Impl::ReadMedia(ZozDocument* document, const char* /*folder*/)
{
    // The media the scene's textures, cameras and lights name are all known by now: nothing is left to read, and
    // nothing is changed. Not even counted: a count by class on the scene root would read every member, and keep
    // a filtered view of them in step from then on, for an answer nobody uses.
    (void)document;
    return true;
}

} // namespace zudavi
