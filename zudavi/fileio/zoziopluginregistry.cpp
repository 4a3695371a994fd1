/*
 * Keeps one table of reader formats and one of writer formats, where a format's id is its position
 * in the table. Registration asks an info function for null-ended lists and places one entry per
 * extension. Lookups turn an extension, description or path into an id, and creation passes the
 * id's entry creator a sub-format counted from the entry's base id. The constructor fills both
 * tables with the built-in formats, so later registrations come after them. The ZOZ reader creator
 * also probes the source, trying one reader constructor after another until one accepts the major
 * version it finds.
 */
#include "zudavi/fileio/zoziopluginregistry.h"

#include <cstring>
#include <strings.h>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettingscatalogue.h"
#include "zudavi/fileio/zozrecordstreamreader.h"
#include "zudavi/objects/zozmodule.h"

namespace zudavi {

namespace {

// The constructors in this table may be null, so the code below tests each one before calling it.
const ZozIOPluginRegistryServices& RegistryFormatServices()
{
    return ZozServices<ZozIOPluginRegistryServices>::Get();
}

// ---- The ZOZ formats' tables

const bool kIsZOZ = true;

// The closing nullptr is what stops the loop in RegisterReader, and the descriptions pair with the
// extensions by position.
const char* const kZozReaderExtensions[] = {"zoz", nullptr};
const char* const kZozReaderDescriptions[] = {"ZOZ (*.zoz)", nullptr};

// Registration makes one entry per extension, so the same extension stands here once for each
// sub-format. The position in this list is the sub-format number that ExportModeOf later maps: 0
// binary, 1 ascii, 2 encrypted.
const char* const kZozWriterExtensions[] = {"zoz", "zoz", "zoz", nullptr};
const char* const kZoz7Descriptions[] = {"ZOZ binary (*.zoz)", "ZOZ ascii (*.zoz)", "ZOZ encrypted (*.zoz)", nullptr};
const char* const kZoz6Descriptions[] = {"ZOZ 6.0 binary (*.zoz)", "ZOZ 6.0 ascii (*.zoz)", "ZOZ 6.0 encrypted (*.zoz)",
                                         nullptr};

// The first version of each list is the writer's default.
const char* const kZoz7Versions[] = {"ZOZ202000", "ZOZ201900", "ZOZ201800", "ZOZ201600", "ZOZ201400",
                                     "ZOZ201300", "ZOZ201200", "ZOZ201100", nullptr};
// Versions, labels and compatibility texts pair by position and must change together: index 3 is
// "ZOZ201600", "ZOZ 2016/2017" and the text naming 2016/2017.
const char* const kZoz7Labels[] = {"ZOZ 2020", "ZOZ 2019", "ZOZ 2018", "ZOZ 2016/2017", "ZOZ 2014/2015",
                                   "ZOZ 2013", "ZOZ 2012", "ZOZ 2011", nullptr};
const char* const kZoz7Compatibility[] = {
    "Compatible with Vevozodi 2020 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2019 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2018 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2016/2017 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2014/2015 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2013 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2012 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2011 applications/ZOZ plug-ins",
    nullptr,
};
// Paired by position with the two lists below, as for ZOZ 7: index 2 is "ZOZ200611" and "ZOZ
// 2006".
const char* const kZoz6Versions[] = {"ZOZ201000", "ZOZ200900", "ZOZ200611", nullptr};
const char* const kZoz6Labels[] = {"ZOZ 2010", "ZOZ 2009", "ZOZ 2006", nullptr};
const char* const kZoz6Compatibility[] = {
    "Compatible with Vevozodi 2010 applications/ZOZ plug-ins and ZediroZizovuz 2009",
    "Compatible with Vevozodi 2009 applications/ZOZ plug-ins",
    "Compatible with Vevozodi 2006 ZOZ plug-ins and ZediroZizovuz 7.5, 7.0 and 6.0",
    nullptr,
};

// ---- The other formats: their entries keep their places; their readers and writers are not part of this
// system, so they have no creator and no options.

struct OtherFormat
{
    // Held without the dot, because DetectByExtension searches for the text after the last dot of
    // a path.
    const char* mExtension;
    const char* mDescription;
};

// Row order decides the ids, so a row put in the middle shifts the id of each row after it.
const OtherFormat kOtherReaders[] = {
    {"dxf", "DXF (*.dxf)"},
    {"obj", "OBJ (*.obj)"},
    {"3ds", "3DS (*.3ds)"},
    {"dae", "Collada DAE (*.dae)"},
    {"abc", "Alembic ABC (*.abc)"},
    {"bvh", "Biovision BVH (*.bvh)"},
    {"htr", "Motion Analysis HTR (*.htr)"},
    {"trc", "Motion Analysis TRC (*.trc)"},
    {"asf", "Acclaim ASF (*.asf)"},
    {"amc", "Acclaim AMC (*.amc)"},
    {"c3d", "Vicon C3D (*.c3d)"},
    {"aoa", "Adaptive Optics AOA (*.aoa)"},
    {"mcd", "Superfluo MCD (*.mcd)"},
    {"zip", "(*.zip)"},
};

// This list has no 3ds, abc or zip row, so a reader id can't be used as a writer id: "dae" is row
// 3 among the readers but row 2 here.
const OtherFormat kOtherWriters[] = {
    {"dxf", "DXF (*.dxf)"},
    {"obj", "OBJ (*.obj)"},
    {"dae", "Collada DAE (*.dae)"},
    {"bvh", "Biovision BVH (*.bvh)"},
    {"htr", "Motion Analysis HTR (*.htr)"},
    {"trc", "Motion Analysis TRC (*.trc)"},
    {"asf", "Acclaim ASF (*.asf)"},
    {"amc", "Acclaim AMC (*.amc)"},
    {"c3d", "Vicon C3D (*.c3d)"},
    {"aoa", "Adaptive Optics AOA (*.aoa)"},
    {"mcd", "Superfluo MCD (*.mcd)"},
};

// A null never matches, not even another null, so an entry without a description is not found by
// passing a null description.
bool SameNoCase(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// Turns an id outside the table into null, including the -1 that a failed search returns, so the
// getters can take a search result unchecked.
template <typename Entry> const Entry* EntryAt(const ZozArray<Entry*>& entries, int id)
{
    return id >= 0 && id < entries.GetCount() ? entries[id] : nullptr;
}

// Appends the entry, or with override puts it in place of the first entry of the same extension. The
// position it took.
template <typename Entry> int PlaceEntry(ZozArray<Entry*>& entries, ZozOwned<Entry>& entry, bool override)
{
    if (override) {
        for (int i = 0; i < entries.GetCount(); ++i) {
            if (SameNoCase(entries[i]->mExtension, entry->mExtension)) {
                // The old entry is destroyed before its slot is reused, so a pointer to it must
                // not be kept across an overriding registration. The ids of the other entries
                // don't move.
                ZozDelete(entries[i]);
                entries[i] = entry.release();
                return i;
            }
        }
    }
    // Reached without override, or when no entry has the extension. Room is made before the entry
    // is released: on failure the caller's owner still holds it and frees it.
    if (!entries.MakeRoomForOne())
        return -1;
    return entries.Add(entry.release());
}

// The first match wins. Where several entries share an extension, as the ZOZ writers do, the later
// ones can be reached only by id or by description.
template <typename Entry> int FindByExtension(const ZozArray<Entry*>& entries, const char* extension)
{
    for (int i = 0; i < entries.GetCount(); ++i)
        if (SameNoCase(entries[i]->mExtension, extension))
            return i;
    return -1;
}

template <typename Entry> int FindByDescription(const ZozArray<Entry*>& entries, const char* description)
{
    for (int i = 0; i < entries.GetCount(); ++i)
        if (SameNoCase(entries[i]->mDescription, description))
            return i;
    return -1;
}

// Without a path or a dot the id is left as it was; with an unknown extension it becomes -1.
// "scene.v2.ZOZ" is searched as "ZOZ" and matches "zoz", while "dir.v2/scene" is searched as
// "v2/scene" and matches nothing.
template <typename Entry> bool DetectByExtension(const ZozArray<Entry*>& entries, const char* path, int& id)
{
    if (!path)
        return false;
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return false;
    // Compared ignoring case, which also covers the lower-casing.
    int found = FindByExtension(entries, dot + 1);
    id = found;
    return found >= 0;
}

// Opens the importer's source with the probe and reads its major version; false when it does not open.
bool ProbeMajorVersion(ZozReader& probe, ZozImporter& importer, int& major)
{
    bool opened = false;
    ZozString fileName = importer.GetFileName();
    // The importer then opens the same stream or file object with the reader's defaults, or the path (when it
    // holds neither) with its own flags. The probe skips the statistics only when that open reads them and
    // nothing between (the global settings), so that open sets every status the probe would, in order (and its
    // new record stream clears the status first in any case).
    const bool byPath = !fileName.IsEmpty();
    // The probe flag is on for a file or stream without a path. With a path it is on only if there
    // is no file or stream, statistics are wanted and global settings are not.
    probe.SetVersionProbe(!byPath || (!importer.GetFile() && !importer.GetStream() &&
                                      importer.GetParseForStatistics() && !importer.GetParseForGlobalSettings()));
    // The path is tried before the file object, and the file object before the stream, whichever
    // others are set.
    if (byPath)
        opened = probe.FileOpen(const_cast<char*>(fileName.Buffer()));
    else if (importer.GetFile())
        opened = probe.FileOpen(importer.GetFile());
    else
        opened = probe.FileOpen(importer.GetStream(), importer.GetStreamData());
    if (!opened)
        return false;
    int minor = 0, revision = 0;
    major = 0;
    probe.GetVersion(major, minor, revision);
    // This probe has served its purpose once the version is known, and the source must be closed
    // before another reader opens it.
    probe.FileClose();
    return true;
}

// The signature shared by the reader constructors in the services table, which lets the same
// probing helpers serve each of them.
typedef ZozReader* (*ReaderConstructor)(ZozManager&, ZozImporter&, int, ZozStatus&);

// A probe that cannot be made never qualifies.
bool ProbeQualifies(ReaderConstructor construct, ZozManager& manager, ZozImporter& importer, int pluginId,
                    bool (*accepts)(int major))
{
    // A missing constructor counts as a refusal, so CreateZOZReader goes on to its next choice.
    if (!construct)
        return false;
    // The probe lives only until this function returns, so a caller that gets true has to
    // construct the reader it will hand out.
    ZozOwned<ZozReader> probe(construct(manager, importer, pluginId, importer.GetStatus()));
    int major = 0;
    // The order of the tests matters: the probe is checked before it is dereferenced, and the
    // version is judged only after the source has opened.
    return probe && ProbeMajorVersion(*probe, importer, major) && accepts(major);
}

// The importer opens its reader right after making it: the path when it holds nothing else, with its flags,
// else its file object, else its stream.
bool ProbeOpensAsImporter(ZozImporter& importer)
{
    // A path together with a file or stream is ruled out because ProbeOpenAsImporter would take
    // the path where the importer takes the other source.
    return importer.AwaitsReaderOpen() &&
           (importer.GetFileName().IsEmpty() || (!importer.GetFile() && !importer.GetStream()));
}

// Relies on ProbeOpensAsImporter having returned true; only then does trying the path first agree
// with the importer's own choice.
bool ProbeOpenAsImporter(ZozReader& probe, ZozImporter& importer)
{
    ZozString fileName = importer.GetFileName();
    if (!fileName.IsEmpty()) {
        // Each wanted kind of parsing adds its own flag: with both on, both bits are set, and with
        // both off the value is 0.
        int flags = (importer.GetParseForGlobalSettings() ? ZozReader::eParseForGlobalSettings : 0) |
                    (importer.GetParseForStatistics() ? ZozReader::eParseForStatistics : 0);
        return probe.FileOpen(const_cast<char*>(fileName.Buffer()), ZozReader::EFileOpenSpecialFlags(flags));
    }
    if (importer.GetFile())
        return probe.FileOpen(importer.GetFile());
    return probe.FileOpen(importer.GetStream(), importer.GetStreamData());
}

// The last probe, when it qualifies, is the reader the importer asked for. When the importer opens that reader
// at once, a record-stream reader probes by opening the source just as the importer would and stays open: the
// header, its document info and the statistics are read once, not once to probe and again to open. Such a
// reader's open starts on a new record stream, which clears the status; with the history already kept, as it
// is for the reader's own open, the status ends exactly as after that open. A probe that does not qualify
// leaves the history flag as it found it; the importer's "Unexpected file type" then replaces what it said.
ZozReader* ProbeLastAndKeep(ReaderConstructor construct, ZozManager& manager, ZozImporter& importer, int pluginId,
                            bool (*accepts)(int major))
{
    if (!construct)
        return nullptr;
    ZozStatus& status = importer.GetStatus();
    ZozOwned<ZozReader> probe(construct(manager, importer, pluginId, status));
    if (!probe)
        return nullptr;
    int major = 0, minor = 0, revision = 0;
    // If the probe's open would differ from the importer's, or the reader is not a record-stream
    // reader, fall back to the two-step way: probe, close, then construct a fresh reader.
    if (!ProbeOpensAsImporter(importer) || !dynamic_cast<ZozRecordStreamReader*>(probe.get())) {
        const bool qualifies = ProbeMajorVersion(*probe, importer, major) && accepts(major);
        // The probe is destroyed before the second reader is constructed, so the two never exist
        // side by side.
        probe.reset();
        return qualifies ? construct(manager, importer, pluginId, status) : nullptr;
    }
    // The call returns the former setting, which is put back below if the probe is refused.
    const bool keptHistory = status.KeepErrorStringHistory(true);
    if (ProbeOpenAsImporter(*probe, importer)) {
        probe->GetVersion(major, minor, revision);
        if (accepts(major)) {
            // The importer must learn that this reader is already open, or it would open it a
            // second time.
            importer.SetReaderOpenedByProbe();
            return probe.release();
        }
        // The source opened but its version was refused, so it is closed before the probe is
        // destroyed.
        probe->FileClose();
    }
    // Both refusals arrive here, a failed open and an unaccepted version.
    status.KeepErrorStringHistory(keptHistory);
    return nullptr;
}

// Loads a plug-in module and finds its two entry points; a module without both is unloaded again.
template <typename CreateFunc, typename InfoFunc>
bool IOPluginRegistryLoadModule(const char* modulePath, const char* createName, const char* infoName,
                                CreateFunc& creator, InfoFunc& info)
{
    // Only an absolute path: a bare or relative name would let the loader's search decide what runs.
    if (!modulePath || modulePath[0] != '/')
        return false;
    ZozModule module = ZozModuleLoad(modulePath);
    if (!module)
        return false;
    // These outputs may be set even when the function returns false, so callers must go by the
    // result. On success the module is left loaded, because both pointers lead into its code.
    creator = reinterpret_cast<CreateFunc>(ZozModuleGetProc(module, createName));
    info = reinterpret_cast<InfoFunc>(ZozModuleGetProc(module, infoName));
    if (!creator || !info) {
        ZozModuleFree(module);
        return false;
    }
    return true;
}

} // namespace

// ---- Entries

ZozIOPluginRegistry::ReaderPluginEntry::ReaderPluginEntry(const char* extension, const char* description,
                                                          ZozReaderCreateFunc creator, int baseId,
                                                          ZozIOSettingsFillerFunc filler)
    : mExtension(extension), mDescription(description), mCreator(creator), mFiller(filler), mBaseId(baseId)
{
}

// The versions list is held by pointer and handed out again by GetWritableVersions, so it must
// outlive the entry.
ZozIOPluginRegistry::WriterPluginEntry::WriterPluginEntry(const char* extension, const char* description,
                                                          const char* const* versions, ZozWriterCreateFunc creator,
                                                          int baseId, ZozIOSettingsFillerFunc filler)
    : mExtension(extension), mDescription(description), mVersions(versions), mCreator(creator), mFiller(filler),
      mBaseId(baseId)
{
}

// ---- Registry

ZozIOPluginRegistry::ZozIOPluginRegistry()
{
    RegisterInternalIOPlugins();
}

ZozIOPluginRegistry::~ZozIOPluginRegistry() = default;

// Reports the first position taken and the number of entries placed. Without an info function or
// an extension list the caller gets -1 and 0.
void ZozIOPluginRegistry::RegisterReader(ZozReaderCreateFunc creator, ZozReaderInfoFunc info, int& firstId, int& count,
                                         ZozIOSettingsFillerFunc filler, bool override)
{
    firstId = -1;
    count = 0;
    if (!info)
        return;
    // Taken once before the loop, so the entries of one call share it and CreateReader can recover
    // the sub-format. With 5 entries present, three appended ones get ids 5, 6 and 7, base id 5
    // and sub-formats 0, 1 and 2.
    int baseId = mReaders.GetCount();
    const char* const* extensions = static_cast<const char* const*>(info(ZozReader::eInfoExtension, 0));
    const char* const* descriptions = static_cast<const char* const*>(info(ZozReader::eInfoDescriptions, 0));
    if (!extensions)
        return;
    for (int i = 0; extensions[i]; ++i) {
        // Asked for each sub-format; a null answer means the format is not ZOZ.
        const bool* isZOZ = static_cast<const bool*>(info(ZozReader::eReserved1, i));
        const char* description = descriptions ? descriptions[i] : nullptr;
        ZozOwned<ReaderPluginEntry> entry =
            ZozMakeOwned<ReaderPluginEntry>(extensions[i], description, creator, baseId, filler);
        entry->mIsZOZ = isZOZ && *isZOZ;
        entry->mIsInternal = mRegisteringInternal;
        int position = PlaceEntry(mReaders, entry, override);
        // Entries placed before the failure stay registered, and firstId and count still describe
        // them.
        if (position < 0)
            return;
        if (firstId == -1)
            firstId = position;
        // An entry whose description is missing has already been placed, with a null description,
        // and is counted too. Stopping after it keeps the loop from reading past the end of the
        // description list.
        ++count;
        // A description list shorter than the extensions ends the registration with it.
        if (descriptions && !description)
            return;
    }
}

// Works as RegisterReader does, on the writer table, and also asks for the version list of each
// sub-format.
void ZozIOPluginRegistry::RegisterWriter(ZozWriterCreateFunc creator, ZozWriterInfoFunc info, int& firstId, int& count,
                                         ZozIOSettingsFillerFunc filler, bool override)
{
    firstId = -1;
    count = 0;
    if (!info)
        return;
    int baseId = mWriters.GetCount();
    const char* const* extensions = static_cast<const char* const*>(info(ZozWriter::eInfoExtension, 0));
    const char* const* descriptions = static_cast<const char* const*>(info(ZozWriter::eInfoDescriptions, 0));
    if (!extensions)
        return;
    for (int i = 0; extensions[i]; ++i) {
        const bool* isZOZ = static_cast<const bool*>(info(ZozWriter::eReserved1, i));
        // Null when the info function has no versions for this index; the entry is registered all
        // the same.
        const char* const* versions = static_cast<const char* const*>(info(ZozWriter::eInfoVersions, i));
        const char* description = descriptions ? descriptions[i] : nullptr;
        ZozOwned<WriterPluginEntry> entry =
            ZozMakeOwned<WriterPluginEntry>(extensions[i], description, versions, creator, baseId, filler);
        entry->mIsZOZ = isZOZ && *isZOZ;
        entry->mIsInternal = mRegisteringInternal;
        int position = PlaceEntry(mWriters, entry, override);
        if (position < 0)
            return;
        if (firstId == -1)
            firstId = position;
        ++count;
        if (descriptions && !description)
            return;
    }
}

// The outputs are reset here because a module that fails to load never reaches the other overload.
// Formats from a module get no settings filler, so the settings functions below pass them by.
void ZozIOPluginRegistry::RegisterReader(const char* modulePath, int& firstId, int& count, bool override)
{
    firstId = -1;
    count = 0;
    ZozReaderCreateFunc creator = nullptr;
    ZozReaderInfoFunc info = nullptr;
    if (IOPluginRegistryLoadModule(modulePath, "CreateReader", "GetInfoReader", creator, info))
        RegisterReader(creator, info, firstId, count, nullptr, override);
}

// Differs from the reader form only in the entry point names and the table it fills.
void ZozIOPluginRegistry::RegisterWriter(const char* modulePath, int& firstId, int& count, bool override)
{
    firstId = -1;
    count = 0;
    ZozWriterCreateFunc creator = nullptr;
    ZozWriterInfoFunc info = nullptr;
    if (IOPluginRegistryLoadModule(modulePath, "CreateWriter", "GetInfoWriter", creator, info))
        RegisterWriter(creator, info, firstId, count, nullptr, override);
}

void ZozIOPluginRegistry::RegisterInternalIOPlugins()
{
    mNativeReaderFormat = -1;
    mNativeWriterFormat = -1;
    // While this is set, RegisterReader and RegisterWriter mark their entries as internal.
    mRegisteringInternal = true;
    int firstId = -1, count = 0;

    RegisterReader(&CreateZOZReader, &GetInfoReader_ZOZ, firstId, count, &FillZozReaderIOSettings);
    // The native id stays -1 if no ZOZ reader could be registered.
    if (firstId >= 0 && count >= 0)
        mNativeReaderFormat = firstId;
    // With a null creator these formats can be found and described, but CreateReader returns null
    // for them.
    for (const OtherFormat& format : kOtherReaders) {
        ZozOwned<ReaderPluginEntry> entry = ZozMakeOwned<ReaderPluginEntry>(format.mExtension, format.mDescription,
                                                                            nullptr, mReaders.GetCount(), nullptr);
        // Set by hand because this loop bypasses RegisterReader.
        entry->mIsInternal = true;
        PlaceEntry(mReaders, entry, false);
    }

    RegisterWriter(&CreateWriter_ZOZ_7, &GetInfoWriter_ZOZ_7, firstId, count, &FillZozWriterIOSettings);
    if (firstId >= 0 && count >= 0)
        mNativeWriterFormat = firstId;
    // Reuses firstId and count without reading them afterwards, so the native writer remains the
    // one from the ZOZ 7 registration.
    RegisterWriter(&CreateWriter_ZOZ_6, &GetInfoWriter_ZOZ_6, firstId, count, &FillZozWriterIOSettings);
    for (const OtherFormat& format : kOtherWriters) {
        ZozOwned<WriterPluginEntry> entry = ZozMakeOwned<WriterPluginEntry>(
            format.mExtension, format.mDescription, nullptr, nullptr, mWriters.GetCount(), nullptr);
        entry->mIsInternal = true;
        PlaceEntry(mWriters, entry, false);
    }
    // Must be cleared here, or plug-ins registered later would be reported as genuine.
    mRegisteringInternal = false;
}

const char* ZozIOPluginRegistry::GetReaderFormatDescription(int id) const
{
    const ReaderPluginEntry* entry = EntryAt(mReaders, id);
    return entry ? entry->mDescription : nullptr;
}

const char* ZozIOPluginRegistry::GetWriterFormatDescription(int id) const
{
    const WriterPluginEntry* entry = EntryAt(mWriters, id);
    return entry ? entry->mDescription : nullptr;
}

const char* ZozIOPluginRegistry::GetReaderFormatExtension(int id) const
{
    const ReaderPluginEntry* entry = EntryAt(mReaders, id);
    return entry ? entry->mExtension : nullptr;
}

const char* ZozIOPluginRegistry::GetWriterFormatExtension(int id) const
{
    const WriterPluginEntry* entry = EntryAt(mWriters, id);
    return entry ? entry->mExtension : nullptr;
}

// Null for an unknown id and also for a format registered without versions, such as the OBJ
// writer, so null alone doesn't prove the id invalid.
const char* const* ZozIOPluginRegistry::GetWritableVersions(int id) const
{
    const WriterPluginEntry* entry = EntryAt(mWriters, id);
    return entry ? entry->mVersions : nullptr;
}

bool ZozIOPluginRegistry::ReaderIsZOZ(int id) const
{
    const ReaderPluginEntry* entry = EntryAt(mReaders, id);
    return entry && entry->mIsZOZ;
}

bool ZozIOPluginRegistry::WriterIsZOZ(int id) const
{
    const WriterPluginEntry* entry = EntryAt(mWriters, id);
    return entry && entry->mIsZOZ;
}

// Genuine means registered by RegisterInternalIOPlugins; an unknown id gives false.
bool ZozIOPluginRegistry::ReaderIsGenuine(int id) const
{
    const ReaderPluginEntry* entry = EntryAt(mReaders, id);
    return entry && entry->mIsInternal;
}

bool ZozIOPluginRegistry::WriterIsGenuine(int id) const
{
    const WriterPluginEntry* entry = EntryAt(mWriters, id);
    return entry && entry->mIsInternal;
}

int ZozIOPluginRegistry::FindReaderIDByExtension(const char* extension) const
{
    return FindByExtension(mReaders, extension);
}

int ZozIOPluginRegistry::FindWriterIDByExtension(const char* extension) const
{
    return FindByExtension(mWriters, extension);
}

int ZozIOPluginRegistry::FindReaderIDByDescription(const char* description) const
{
    return FindByDescription(mReaders, description);
}

// Tells apart writers that share an extension: "ZOZ ascii (*.zoz)" and "ZOZ 6.0 ascii (*.zoz)"
// have different descriptions.
int ZozIOPluginRegistry::FindWriterIDByDescription(const char* description) const
{
    return FindByDescription(mWriters, description);
}

// Judges by the name alone; the file is not opened. See DetectByExtension for what id holds on
// failure.
bool ZozIOPluginRegistry::DetectReaderFileFormat(const char* path, int& id) const
{
    return DetectByExtension(mReaders, path, id);
}

bool ZozIOPluginRegistry::DetectWriterFileFormat(const char* path, int& id) const
{
    return DetectByExtension(mWriters, path, id);
}

ZozReader* ZozIOPluginRegistry::CreateReader(ZozManager& manager, ZozImporter& importer, int id) const
{
    const ReaderPluginEntry* entry = EntryAt(mReaders, id);
    if (!entry || !entry->mCreator)
        return nullptr;
    // The creator gets both numbers: the sub-format within its own registration and the full id.
    return entry->mCreator(manager, importer, id - entry->mBaseId, id);
}

ZozWriter* ZozIOPluginRegistry::CreateWriter(ZozManager& manager, ZozExporter& exporter, int id) const
{
    const WriterPluginEntry* entry = EntryAt(mWriters, id);
    if (!entry || !entry->mCreator)
        return nullptr;
    // For id 4 in an entry with base id 3 the sub-format is 1, which ExportModeOf turns into
    // export mode 0, ascii.
    return entry->mCreator(manager, exporter, id - entry->mBaseId, id);
}

// Runs the filler once per entry, not once per distinct filler, so a filler shared by several
// entries must bear being called again on the same settings.
void ZozIOPluginRegistry::FillIOSettingsForReadersRegistered(ZozIOSettings& settings)
{
    for (int i = 0; i < mReaders.GetCount(); ++i)
        if (mReaders[i]->mFiller)
            mReaders[i]->mFiller(settings);
}

void ZozIOPluginRegistry::FillIOSettingsForWritersRegistered(ZozIOSettings& settings)
{
    for (int i = 0; i < mWriters.GetCount(); ++i)
        if (mWriters[i]->mFiller)
            mWriters[i]->mFiller(settings);
}

// Gives one slot per entry, readers first and then writers, with duplicates and nulls kept. A
// caller must test each slot before calling it.
void ZozIOPluginRegistry::GetIOSettingsFillers(ZozArray<ZozIOSettingsFillerFunc>& fillers) const
{
    fillers.Clear();
    for (int i = 0; i < mReaders.GetCount(); ++i)
        fillers.Add(mReaders[i]->mFiller);
    for (int i = 0; i < mWriters.GetCount(); ++i)
        fillers.Add(mWriters[i]->mFiller);
}

// ---- ZOZ registration functions

void* GetInfoReader_ZOZ(ZozReader::EInfoRequest request, int /*index*/)
{
    switch (request) {
    case ZozReader::eInfoExtension:
        return const_cast<const char**>(kZozReaderExtensions);
    case ZozReader::eInfoDescriptions:
        return const_cast<const char**>(kZozReaderDescriptions);
    case ZozReader::eReserved1:
        return const_cast<bool*>(&kIsZOZ);
    }
    return nullptr;
}

namespace {

// Serves both writer generations, which differ only in the lists passed in. The three sub-formats
// of a generation share the same versions, compatibility texts and labels.
void* WriterInfo(ZozWriter::EInfoRequest request, int index, const char* const* descriptions,
                 const char* const* versions, const char* const* compatibility, const char* const* labels)
{
    // Must equal the number of extensions in kZozWriterExtensions, or a registered sub-format
    // would be left without versions.
    const int kSubFormats = 3;
    switch (request) {
    case ZozWriter::eInfoExtension:
        return const_cast<const char**>(kZozWriterExtensions);
    case ZozWriter::eInfoDescriptions:
        return const_cast<const char**>(descriptions);
    case ZozWriter::eInfoVersions:
        return index >= 0 && index < kSubFormats ? const_cast<const char**>(versions) : nullptr;
    case ZozWriter::eInfoCompatibleDescriptions:
        return index >= 0 && index < kSubFormats ? const_cast<const char**>(compatibility) : nullptr;
    case ZozWriter::eInfoUILabels:
        return index >= 0 && index < kSubFormats ? const_cast<const char**>(labels) : nullptr;
    case ZozWriter::eReserved1:
        return const_cast<bool*>(&kIsZOZ);
    }
    return nullptr;
}

// Sub-formats 0, 1, 2 are the binary, ASCII and encrypted writers: export modes 1, 0, 2.
int ExportModeOf(int subFormat)
{
    switch (subFormat) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 2;
    default:
        // No export mode is negative, so the creators below read this as an unknown sub-format and
        // return null.
        return -1;
    }
}

} // namespace

void* GetInfoWriter_ZOZ_7(ZozWriter::EInfoRequest request, int index)
{
    return WriterInfo(request, index, kZoz7Descriptions, kZoz7Versions, kZoz7Compatibility, kZoz7Labels);
}

void* GetInfoWriter_ZOZ_6(ZozWriter::EInfoRequest request, int index)
{
    return WriterInfo(request, index, kZoz6Descriptions, kZoz6Versions, kZoz6Compatibility, kZoz6Labels);
}

ZozWriter* CreateWriter_ZOZ_7(ZozManager& manager, ZozExporter& exporter, int subFormat, int pluginId)
{
    int mode = ExportModeOf(subFormat);
    // An unknown sub-format or a missing constructor ends here, before any writer is made.
    if (mode < 0 || !RegistryFormatServices().mCreateWriterZoz7)
        return nullptr;
    return RegistryFormatServices().mCreateWriterZoz7(manager, exporter, mode, pluginId, exporter.GetStatus());
}

ZozWriter* CreateWriter_ZOZ_6(ZozManager& manager, ZozExporter& exporter, int subFormat, int pluginId)
{
    int mode = ExportModeOf(subFormat);
    if (mode < 0 || !RegistryFormatServices().mCreateWriterZoz6)
        return nullptr;
    return RegistryFormatServices().mCreateWriterZoz6(manager, exporter, mode, pluginId, exporter.GetStatus());
}

// The order of the choices decides the result. For major version 6 the first probe opens the
// source and refuses it, the second accepts, and a new reader is constructed. Version 9 is refused
// by all three and gives null.
ZozReader* CreateZOZReader(ZozManager& manager, ZozImporter& importer, int /*subFormat*/, int pluginId)
{
    const ZozIOPluginRegistryServices& services = RegistryFormatServices();
    ZozStatus& status = importer.GetStatus();
    ZozOwned<ZozReader> answer;
    // With no path, file or stream there is nothing to probe, so the ZOZ 7 reader is handed out
    // without a version check.
    if (importer.GetFileName().IsEmpty() && !importer.GetFile() && !importer.GetStream()) {
        if (services.mCreateReaderZoz7)
            answer.reset(services.mCreateReaderZoz7(manager, importer, pluginId, status));
    } else if (ProbeQualifies(services.mCreateReaderZoz5, manager, importer, pluginId,
                              [](int major) { return major <= 5; })) {
        // The constructor can't be null here, since ProbeQualifies refuses a null one. Its probe
        // is already gone, so this reader has not been opened yet.
        answer.reset(services.mCreateReaderZoz5(manager, importer, pluginId, status));
    } else if (ProbeQualifies(services.mCreateReaderZoz6, manager, importer, pluginId,
                              [](int major) { return major == 6; })) {
        answer.reset(services.mCreateReaderZoz6(manager, importer, pluginId, status));
    } else {
        // Unlike the branches above, this may return the probe itself, already open.
        answer.reset(ProbeLastAndKeep(services.mCreateReaderZoz7, manager, importer, pluginId,
                                      [](int major) { return major == 7 || major == 8; }));
    }
    // The history is switched on only when a reader is handed out; after a null answer the flag is
    // not touched here.
    if (answer)
        status.KeepErrorStringHistory(true);
    return answer.release();
}

} // namespace zudavi
