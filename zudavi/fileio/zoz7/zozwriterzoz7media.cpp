// Media records of a write (videos, audio clips, containers with their template files), each optionally
// carrying its file's bytes, and the "Embedding" section that carries every file a URL property names.

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozbinarydatareader.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziobinarydata.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/scenegraph/zozaudio.h"
#include "zudavi/scenegraph/zozcontainer.h"
#include "zudavi/scenegraph/zozcontainertemplate.h"
#include "zudavi/scenegraph/zozdocument.h"
#include "zudavi/scenegraph/zozvideo.h"
#include "zudavi/utilities/zozembeddedfilesaccumulator.h"

namespace zudavi {

namespace {

// Writes media records and the section that gathers embedded files, both steered by the one
// setting named here. Video, audio and container records first settle a name relative to the
// written file, then may add a "Content" field through WriteEmbeddedContent, which checks that the
// file can be had before it opens the field. The section works apart from these: an accumulator
// collects the files from the document, each gets a name not yet used in the section, and its
// bytes are followed by the properties that use it.
const char kMediaEmbedded[] = "Export|AdvOptGrp|Zoz|EMBEDDED";

// Only a plain file whose size a record can state travels: a folder, a device or a pipe would block or lie.
bool MediaWriterCanEmbed(const char* path)
{
    struct stat info;
    // A null or empty path is refused before stat sees it. stat follows symbolic links, so a link
    // to a plain file passes. An empty file passes too, and the largest size let through is
    // INT_MAX, 2147483647 bytes.
    return path && *path && stat(path, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= INT_MAX;
}

// Relative paths are taken from a folder only when it ends with its separator.
ZozString MediaWriterFolder(const ZozString& folder)
{
    // "/work/media" becomes "/work/media/" and "/work/media/" stays as it is. An empty folder must
    // stay empty, as adding the separator would turn it into the root.
    if (folder.IsEmpty() || folder.Buffer()[folder.GetLen() - 1] == '/')
        return folder;
    return folder + "/";
}

} // namespace

// Gives the name of a media file relative to the file being written, or `own` when the output has
// no file name.
ZozString ZozWriterZoz7_Impl::WrittenRelativeName(const ZozString& fileName, const ZozString& own)
{
    // A stream has no folder to be relative to: the clip keeps the relative name it has.
    const char* written = mIO->GetFilename();
    if (!written || !*written)
        return own;
    const char* relative = mIO->GetRelativeFilePath(fileName.Buffer());
    // A null result becomes an empty string, which MediaFileIsMissing takes as having no relative
    // name to try.
    return ZozString(relative ? relative : "");
}

bool ZozWriterZoz7_Impl::MediaFileIsMissing(const ZozString& fileName, const ZozString& relativeName)
{
    // With a callback in place the disk is not consulted, so a file that exists only for the
    // callback still counts as present.
    if (mIO->GetHaveEmbeddedFileCallback())
        return false;
    if (MediaWriterCanEmbed(fileName.Buffer()))
        return false;
    // Second chance for a file that is not at its stored path: the relative name is resolved to a
    // full path and tested the same way.
    const char* full = relativeName.IsEmpty() ? nullptr : mIO->GetFullFilePath(relativeName.Buffer());
    if (full && MediaWriterCanEmbed(full))
        return false;
    // Reached only when both paths have failed. The notification is optional, and the result is
    // the same without one.
    if (ZozUserNotification* notification = mManager->GetUserNotification())
        notification->AddDetail(ZozUserNotification::eEmbedMediaMissing, fileName);
    return true;
}

bool ZozWriterZoz7_Impl::WriteEmbeddedContent(const ZozString& fileName, const ZozString& relativeName,
                                              const ZozClassId& dataHint)
{
    // Asked before the field is opened, so a missing file leaves no empty "Content" behind. Once
    // the field is open it is closed whether or not the write succeeds, and the caller learns the
    // outcome from the result.
    if (MediaFileIsMissing(fileName, relativeName))
        return false;
    mIO->FieldWriteBegin("Content");
    const bool written = mIO->FieldWriteEmbeddedFile(fileName, relativeName, dataHint);
    mIO->FieldWriteEnd();
    return written;
}

bool ZozWriterZoz7_Impl::WriteVideos(ZozDocument* document)
{
    if (!document || mCancelled)
        return false;
    const bool embed = Setting(kMediaEmbedded, false);
    ZozArray<KReferenceDepth> list;
    CollectObjectsByDepth(document, list, ZozVideo::ClassId);
    // Cancelling is looked at between videos, so a record that was begun is also closed.
    for (int i = 0; i < list.GetCount() && !mCancelled; ++i) {
        ZozObject* object = list[i].mObject;
        // The class test makes the cast below valid. Objects not flagged as savable get no record.
        if (!object->GetRuntimeClassId().Is(ZozVideo::ClassId) || !object->GetObjectFlags(ZozObject::eSavable))
            continue;
        ZozVideo& video = *static_cast<ZozVideo*>(object);
        if (!BeginObjectRecord(video, "Video", video.GetTypeName()))
            continue;
        mIO->FieldWriteBlockBegin();
        ZozString fileName = video.GetFileName();
        // An image sequence is many files: only a callback can take them.
        const bool embedThis = embed && (!video.GetImageSequence() || mIO->GetHaveEmbeddedFileCallback());
        // The result is not used: a video whose file could not be embedded keeps its other fields,
        // and its block is closed as usual.
        WriteVideo(video, fileName, embedThis);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
    }
    return true;
}

bool ZozWriterZoz7_Impl::WriteVideo(ZozVideo& video, ZozString& fileName, bool embed)
{
    // A video that refers to another writes its properties and flags and nothing more: no type,
    // names or content.
    if (video.GetReferenceTo()) {
        WriteObjectPropertiesAndFlags(video);
        return true;
    }
    mIO->FieldWriteS("Type", video.GetTypeName());
    const ZozString relativeName = WrittenRelativeName(fileName, video.GetRelativeFileName());
    // The names are set on the video before its properties are written, so that those agree with
    // the "Filename" and "RelativeFilename" fields below. This changes the scene object, which
    // keeps the relative name after the write.
    video.SetFileName(fileName.Buffer());
    video.SetRelativeFileName(relativeName.Buffer());
    WriteObjectPropertiesAndFlags(video);
    mIO->FieldWriteI("UseMipMap", video.ImageTextureGetMipMap() ? 1 : 0);
    mIO->FieldWriteS("Filename", fileName);
    mIO->FieldWriteS("RelativeFilename", relativeName);
    if (!embed)
        return true;
    return WriteEmbeddedContent(fileName, relativeName, ZozVideo::ClassId);
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozAudio& audio)
{
    if (!BeginObjectRecord(audio, "Audio", audio.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    const ZozString fileName = audio.GetFileName();
    const ZozString relativeName = WrittenRelativeName(fileName, audio.GetRelativeFileName());
    // As with videos, the clip itself is changed, and this must come before its properties are
    // written.
    audio.SetRelativeFileName(relativeName.Buffer());
    WriteObjectPropertiesAndFlags(audio);
    bool result = true;
    // A clip that refers to another carries no content of its own. If embedding fails, the record
    // is still closed and only the returned value tells of it.
    if (Setting(kMediaEmbedded, false) && !audio.GetReferenceTo())
        result = WriteEmbeddedContent(fileName, relativeName, ZozAudio::ClassId);
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return result;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozContainer& container)
{
    if (!BeginObjectRecord(container, "Container", container.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", 100);
    WriteObjectPropertiesAndFlags(container);
    if (Setting(kMediaEmbedded, false)) {
        // The reader pairs the contents with the template and then its extensions by position: a missing file
        // ends the list rather than shifting the ones after it.
        const ZozString path = container.TemplatePath.Get();
        // With extensions A, B and C and B missing, the template and A are written and C is not.
        // If the template itself is missing, no extension is tried. On a stream the relative name
        // is empty, so only the stored path is tested.
        if (WriteEmbeddedContent(path, WrittenRelativeName(path, ZozString()), ZozContainer::ClassId) &&
            container.mContainerTemplate) {
            const ZozContainerTemplate& containerTemplate = *container.mContainerTemplate;
            for (int i = 0; i < containerTemplate.GetExtendTemplateCount(); ++i) {
                const ZozString extended(containerTemplate.GetExtendTemplatePathAt(unsigned(i)));
                if (!WriteEmbeddedContent(extended, WrittenRelativeName(extended, ZozString()),
                                          ZozContainerTemplate::ClassId))
                    break;
            }
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

// ---- The "Embedding" section

void ZozWriterZoz7_Impl::GetEmbeddedPropertyFilter(const ZozProperty& property, ZozSet<ZozString>& names)
{
    // The settings tree is the caller's: a loop in it is impossible, but its depth is still walked by hand.
    ZozArray<ZozPropertyHandle> pending;
    pending.Add(property.GetPropertyHandle());
    while (pending.GetCount() > 0) {
        // `pending` is used as a stack in place of recursion, so a deep tree costs heap memory and
        // not call depth.
        const ZozPropertyHandle handle = pending.RemoveLast();
        ZozProperty at(handle);
        if (!at.IsValid())
            continue;
        ZozString value;
        // A property without text adds no name, but its children are still visited.
        if (at.Get(&value, eZozString) && !value.IsEmpty())
            names.Insert(value);
        ZozArray<ZozPropertyHandle> children;
        for (ZozPropertyHandle child = handle.GetChild(); child.Valid(); child = child.GetSibling())
            children.Add(child);
        // Children are pushed in reverse because the last one added is taken first: A, B, C go on
        // as C, B, A, and A comes off next.
        for (int i = children.GetCount() - 1; i >= 0; --i)
            pending.Add(children[i]);
    }
}

// Turns a stored URL into a name that can be used inside the section. A relative URL without ".."
// comes back unchanged.
ZozString ZozWriterZoz7_Impl::GetEmbeddedRelativeFilePath(const ZozString& storedUrl, const ZozString& mediaFolder,
                                                          const ZozString& absolutePath)
{
    ZozString result = storedUrl;
    if (!ZozPathUtils::IsRelative(result.Buffer())) {
        // An absolute URL is rebuilt relative to the media folder. If no relative path comes of
        // that, the file name alone is used.
        result = ZozPathUtils::GetRelativeFilePath(MediaWriterFolder(mediaFolder).Buffer(), absolutePath.Buffer());
        if (!ZozPathUtils::IsRelative(result.Buffer()))
            return ZozPathUtils::GetFileName(absolutePath.Buffer(), true);
    }
    const char* text = result.Buffer();
    const char* last = nullptr;
    // Finds the last "..": in "../../tex/wood.png" it starts at index 3, so the name becomes
    // "tex/wood.png".
    for (const char* at = std::strstr(text, ".."); at; at = std::strstr(at + 1, ".."))
        last = at;
    if (last) {
        // What follows the last ".." and the separator after it.
        const char* rest = last + 2;
        // A path that ends in ".." has no separator to skip. The test keeps the pointer from
        // passing the terminator, and the result is empty.
        if (*rest)
            ++rest;
        result = ZozString(rest);
    }
    return result;
}

// Returns the name itself if it is free, else the first free one with a numbered folder in front:
// a second "tex/wood.png" becomes "0000/tex/wood.png" and a third "0001/tex/wood.png". Nothing is
// added to `used` here, so the caller must insert the result before asking again.
ZozString ZozWriterZoz7_Impl::MakeRelativePathUnique(const ZozString& name,
                                                     const ZozSet<ZozString, ZozStringCompareNoCase>& used)
{
    if (!used.Find(name))
        return name;
    for (int counter = 0;; ++counter) {
        char prefix[32];
        // Four digits is a minimum width: after 9999 the prefix grows to five, so names do not
        // repeat. The buffer holds any int with its slash.
        std::snprintf(prefix, sizeof prefix, "%04d/", counter);
        ZozString candidate(prefix);
        candidate += name;
        if (!used.Find(candidate))
            return candidate;
    }
}

bool ZozWriterZoz7_Impl::WriteFileAsBlob(const ZozString& path)
{
    // Both failures return before "Content" is opened, so a file that cannot be read leaves no
    // such field.
    if (!MediaWriterCanEmbed(path.Buffer()))
        return false;
    ZozFile file;
    if (!file.Open(path.Buffer(), ZozFile::eReadOnly, true))
        return false;
    ZozBinaryFileReader reader(file);
    mIO->FieldWriteBegin("Content");
    // The reader works on the open file, so the file is closed only after the data has gone out.
    ZozIOWriteBinaryData(*mIO, reader);
    mIO->FieldWriteEnd();
    file.Close();
    return true;
}

void ZozWriterZoz7_Impl::WriteFileConsumers(
    const ZozMap<ZozObject*, ZozEmbeddedFilesAccumulator::PropertyUrlIndexSet>& consumers)
{
    mIO->FieldWriteBegin("Consumers");
    mIO->FieldWriteBlockBegin();
    for (auto it = consumers.Begin(); it != consumers.End(); ++it) {
        // An object can use the file through several properties or URL positions. Each gives its
        // own "Consumer" entry, and all entries of one object repeat this id.
        const long long id = GetObjectId(it->mFirst);
        for (auto entry = it->mSecond.Begin(); entry != it->mSecond.End(); ++entry) {
            mIO->FieldWriteBegin("Consumer");
            mIO->FieldWriteLL(id);
            mIO->FieldWriteS(entry->mPropertyName);
            mIO->FieldWriteI(entry->mUrlIndex);
            mIO->FieldWriteEnd();
        }
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

bool ZozWriterZoz7_Impl::WriteEmbeddedFiles(ZozDocument* document)
{
    if (!document)
        return false;
    // With embedding off there is nothing to do, which counts as success; only a null document
    // gives false.
    if (!Setting(kMediaEmbedded, false))
        return true;
    ZozSet<ZozString> skipped;
    if (mIOSettings) {
        ZozProperty filter = mIOSettings->GetProperty("Export|AdvOptGrp|Zoz|Embedded_Skipped_Properties");
        // The names must be gathered before the accumulator is built, since it takes them in its
        // constructor.
        if (filter.IsValid())
            GetEmbeddedPropertyFilter(filter, skipped);
    }
    ZozEmbeddedFilesAccumulator accumulator(*mManager, "", skipped);
    accumulator.ProcessCollection(document);
    // Left before the section comment and header, so that a document without such files gets no
    // empty section.
    if (accumulator.mEmbeddedFiles.Empty())
        return true;
    // The written file's own path, resolved, with ".zom" for its extension; none for a stream.
    const char* name = mIO->GetFilename();
    ZozString mediaFolder;
    if (name && *name) {
        const char* full = mIO->GetFullFilePath(name);
        // For a file written as "/work/scene.zoz" this gives "/work/scene.zom", which
        // MediaWriterFolder later ends with a slash.
        mediaFolder = ZozPathUtils::ChangeExtension(ZozPathUtils::Resolve(full ? full : name).Buffer(), ".zom");
    }
    WriteSectionComments(" Embedded Files");
    mIO->FieldWriteBegin("Embedding");
    mIO->FieldWriteBlockBegin();
    ZozSet<ZozString, ZozStringCompareNoCase> used;
    for (auto it = accumulator.mEmbeddedFiles.Begin(); it != accumulator.mEmbeddedFiles.End(); ++it) {
        const ZozString& absolutePath = it->mFirst;
        const ZozEmbeddedFilesAccumulator::EmbeddedFileInfo& info = it->mSecond;
        const ZozString unique =
            MakeRelativePathUnique(GetEmbeddedRelativeFilePath(info.mUrl, mediaFolder, absolutePath), used);
        mIO->FieldWriteBegin("File");
        mIO->FieldWriteBlockBegin();
        mIO->FieldWriteS("Filename", unique);
        mIO->FieldWriteS("Original", ZozPathUtils::GetRelativeFilePath(MediaWriterFolder(mediaFolder).Buffer(),
                                                                       absolutePath.Buffer()));
        // The result is not used: a file that cannot be embedded still gets its names and its
        // consumers.
        WriteFileAsBlob(absolutePath);
        WriteFileConsumers(info.mConsumers);
        mIO->FieldWriteBlockEnd();
        mIO->FieldWriteEnd();
        // Recorded before the next round, so that a later file with the same name gets a numbered
        // folder.
        used.Insert(unique);
    }
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
    return true;
}

} // namespace zudavi
