#pragma once
// The table of every file format a manager can read or write. Format ids are positions in the reader list and
// in the writer list; the ZOZ reader is reader 0, the ZOZ 7 writers (binary, ASCII, encrypted) are writers 0
// to 2 and the ZOZ 6 writers 3 to 5. The other formats keep their places with no creator: those readers and
// writers are not part of this system.

#include "zudavi/base/zozarray.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/fileio/zozwriter.h"

namespace zudavi {

class ZozImporter;
class ZozExporter;
class ZozIOSettings;
class ZozDocument;
class ZozScene;
class ZozIO;

typedef ZozReader* (*ZozReaderCreateFunc)(ZozManager& manager, ZozImporter& importer, int subFormat, int pluginId);
typedef ZozWriter* (*ZozWriterCreateFunc)(ZozManager& manager, ZozExporter& exporter, int subFormat, int pluginId);
typedef void* (*ZozReaderInfoFunc)(ZozReader::EInfoRequest request, int index);
typedef void* (*ZozWriterInfoFunc)(ZozWriter::EInfoRequest request, int index);
typedef void (*ZozIOSettingsFillerFunc)(ZozIOSettings& settings);

// The constructors of the ZOZ 5, 6 and 7 readers and writers and the embedded ZOZ 5 operations, which live
// in higher layers. A null entry: no probe qualifies, the creators answer null, the embedded calls fail.
struct ZozIOPluginRegistryServices
{
    ZozReader* (*mCreateReaderZoz5)(ZozManager& manager, ZozImporter& importer, int pluginId,
                                    ZozStatus& status) = nullptr;
    ZozReader* (*mCreateReaderZoz6)(ZozManager& manager, ZozImporter& importer, int pluginId,
                                    ZozStatus& status) = nullptr;
    ZozReader* (*mCreateReaderZoz7)(ZozManager& manager, ZozImporter& importer, int pluginId,
                                    ZozStatus& status) = nullptr;
    ZozWriter* (*mCreateWriterZoz5)(ZozManager& manager, ZozExporter& exporter, int pluginId,
                                    ZozStatus& status) = nullptr;
    // Export mode 0 ASCII, 1 binary, 2 encrypted; the ZOZ 6 hook gives the mode with SetExportMode.
    ZozWriter* (*mCreateWriterZoz6)(ZozManager& manager, ZozExporter& exporter, int exportMode, int pluginId,
                                    ZozStatus& status) = nullptr;
    ZozWriter* (*mCreateWriterZoz7)(ZozManager& manager, ZozExporter& exporter, int exportMode, int pluginId,
                                    ZozStatus& status) = nullptr;
    // The ZOZ 5 reader's and writer's operations on an open record stream, for an embedded document.
    bool (*mZoz5GetReadOptions)(ZozReader& reader, ZozIO* io, bool parseFileAsNeeded) = nullptr;
    bool (*mZoz5Read)(ZozReader& reader, ZozScene& scene, ZozIO* io) = nullptr;
    bool (*mZoz5Write)(ZozWriter& writer, ZozDocument* document, ZozIO* io) = nullptr;
};

class ZozIOPluginRegistry
{
public:
    struct ReaderPluginEntry
    {
        ReaderPluginEntry(const char* extension, const char* description, ZozReaderCreateFunc creator, int baseId,
                          ZozIOSettingsFillerFunc filler);

        // Lower case, without the dot.
        const char* mExtension;
        const char* mDescription;
        ZozReaderCreateFunc mCreator;
        ZozIOSettingsFillerFunc mFiller;
        // The reader count when the plug-in's registration began.
        int mBaseId;
        bool mIsZOZ = false;
        bool mIsInternal = false;
    };

    struct WriterPluginEntry
    {
        WriterPluginEntry(const char* extension, const char* description, const char* const* versions,
                          ZozWriterCreateFunc creator, int baseId, ZozIOSettingsFillerFunc filler);

        const char* mExtension;
        const char* mDescription;
        // Null-terminated; may be null.
        const char* const* mVersions;
        ZozWriterCreateFunc mCreator;
        ZozIOSettingsFillerFunc mFiller;
        int mBaseId;
        bool mIsZOZ = false;
        bool mIsInternal = false;
    };

    ZozIOPluginRegistry();
    ZozIOPluginRegistry(const ZozIOPluginRegistry&) = delete;
    ZozIOPluginRegistry& operator=(const ZozIOPluginRegistry&) = delete;
    virtual ~ZozIOPluginRegistry();

    // Registers every sub-format the info function lists; firstId is -1 and count 0 when none.
    void RegisterReader(ZozReaderCreateFunc creator, ZozReaderInfoFunc info, int& firstId, int& count,
                        ZozIOSettingsFillerFunc filler = nullptr, bool override = false);
    void RegisterWriter(ZozWriterCreateFunc creator, ZozWriterInfoFunc info, int& firstId, int& count,
                        ZozIOSettingsFillerFunc filler = nullptr, bool override = false);
    // A plug-in module named by an absolute path, with the entry points "CreateReader" and "GetInfoReader"
    // ("CreateWriter" and "GetInfoWriter"). Nothing on the program's roads registers one.
    void RegisterReader(const char* modulePath, int& firstId, int& count, bool override = false);
    void RegisterWriter(const char* modulePath, int& firstId, int& count, bool override = false);

    int GetReaderFormatCount() const { return mReaders.GetCount(); }
    int GetWriterFormatCount() const { return mWriters.GetCount(); }
    const char* GetReaderFormatDescription(int id) const;
    const char* GetWriterFormatDescription(int id) const;
    const char* GetReaderFormatExtension(int id) const;
    const char* GetWriterFormatExtension(int id) const;
    const char* const* GetWritableVersions(int id) const;
    bool ReaderIsZOZ(int id) const;
    bool WriterIsZOZ(int id) const;
    bool ReaderIsGenuine(int id) const;
    bool WriterIsGenuine(int id) const;
    int GetNativeReaderFormat() const { return mNativeReaderFormat; }
    int GetNativeWriterFormat() const { return mNativeWriterFormat; }
    // Ignoring case; -1 when none.
    int FindReaderIDByExtension(const char* extension) const;
    int FindWriterIDByExtension(const char* extension) const;
    int FindReaderIDByDescription(const char* description) const;
    int FindWriterIDByDescription(const char* description) const;
    // By the last extension of the path. Without a dot (or a path) the id stays as it was; an unknown
    // extension sets it to -1.
    bool DetectReaderFileFormat(const char* path, int& id) const;
    bool DetectWriterFileFormat(const char* path, int& id) const;

    ZozReader* CreateReader(ZozManager& manager, ZozImporter& importer, int id) const;
    ZozWriter* CreateWriter(ZozManager& manager, ZozExporter& exporter, int id) const;
    void FillIOSettingsForReadersRegistered(ZozIOSettings& settings);
    void FillIOSettingsForWritersRegistered(ZozIOSettings& settings);
    // The fillers the two calls above run, readers' then writers', in order (null ones too).
    void GetIOSettingsFillers(ZozArray<ZozIOSettingsFillerFunc>& fillers) const;

private:
    // Frees its entries also when the registry's construction fails part-way.
    template <typename Entry> struct OwnedEntries
    {
        OwnedEntries() = default;
        OwnedEntries(const OwnedEntries&) = delete;
        OwnedEntries& operator=(const OwnedEntries&) = delete;
        ~OwnedEntries() { ZozArrayDelete(mItems); }
        ZozArray<Entry*> mItems;
    };

    void RegisterInternalIOPlugins();

    OwnedEntries<ReaderPluginEntry> mReaderEntries;
    OwnedEntries<WriterPluginEntry> mWriterEntries;
    ZozArray<ReaderPluginEntry*>& mReaders = mReaderEntries.mItems;
    ZozArray<WriterPluginEntry*>& mWriters = mWriterEntries.mItems;
    int mNativeReaderFormat = -1;
    int mNativeWriterFormat = -1;
    bool mRegisteringInternal = false;
};

// The ZOZ formats' registration functions.
void* GetInfoReader_ZOZ(ZozReader::EInfoRequest request, int index);
ZozReader* CreateZOZReader(ZozManager& manager, ZozImporter& importer, int subFormat, int pluginId);
void* GetInfoWriter_ZOZ_7(ZozWriter::EInfoRequest request, int index);
ZozWriter* CreateWriter_ZOZ_7(ZozManager& manager, ZozExporter& exporter, int subFormat, int pluginId);
void* GetInfoWriter_ZOZ_6(ZozWriter::EInfoRequest request, int index);
ZozWriter* CreateWriter_ZOZ_6(ZozManager& manager, ZozExporter& exporter, int subFormat, int pluginId);

} // namespace zudavi
