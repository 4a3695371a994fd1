#pragma once
// The ZOZ 7 writer: a document (normally a scene) as a ZOZ 7 file, binary, ASCII or enciphered, in one of the
// file versions 7100 to 7700 chosen by the export version string. The front end creates it for the writer ids
// 0, 1 and 2 and drives it through the ZozWriter interface; every record writer works on its state object.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozrecordstreamwriter.h"

namespace zudavi {

class ZozWriterZoz7_Impl;
class ZozProperty;

class ZozWriterZoz7 : public ZozRecordStreamWriter
{
public:
    enum EExportMode { eASCII = 0, eBINARY = 1, eENCRYPTED = 2 };

    // A property value the scene preparation changes for the write and puts back afterwards.
    struct ModifiedPropertyInfo;
    // What the scene preparation changed beyond its lists (zozwriterzoz7prepare.h).
    struct PrepareUndo;

    ZozWriterZoz7(ZozManager& manager, ZozExporter& exporter, int id, ZozStatus& status);
    ZozWriterZoz7(ZozManager& manager, ZozExporter& exporter, EExportMode mode, int id, ZozStatus& status);
    ~ZozWriterZoz7() override;

    // For the next FileCreate.
    void SetExportMode(EExportMode mode);

    void GetWriteOptions() override;
    bool Write(ZozDocument* document) override;
    bool PreprocessScene(ZozScene& scene) override;
    bool PostprocessScene(ZozScene& scene) override;
    // Sets the not-savable flag of a property that lacks it and lists it, so that the work after the write
    // clears the flag again; a property already not savable stays so.
    void StoreUnsupportedProperty(ZozObject* object, ZozProperty& property);
    // Clears the savable flag of an object that has it and lists it for the work after the write.
    void MakeNonSavableAndRemember(ZozObject* object);
    void PluginWriteParameters(ZozObject& parameters) override;
    void SetProgressHandler(ZozProgress* progress) override;
    // The write sequence; a non-null record stream replaces the writer's own for the call.
    virtual bool Write(ZozDocument* document, ZozIO* io);
    ZozWriterZoz7_Impl& GetImpl() { return *mImpl; }

protected:
    // Defaults an empty or unknown export version string first.
    int RecordFileVersion() override;
    int RecordExportMode() const override;
    void RecordStreamChanged(ZozIO* stream) override;

private:
    // StoreUnsupportedProperty on the object's property of that name, when it has one.
    void HideProperty(ZozObject& object, const char* name);
    template <class T> void WithholdAll(const ZozArray<T*>& objects);
    // Blend-shape channel weights as the older files hold them: a property named after the target shape on the
    // geometry, with the channel's animation.
    void ConvertShapePropertyToOldStyle(ZozScene& scene);

    ZozArray<ModifiedPropertyInfo*> mModifiedProperties;
    ZozArray<ZozObject*> mModifiedObjects;
    ZozArray<ZozObject*> mAddedObjects;
    ZozOwned<PrepareUndo> mPrepareUndo;
    ZozOwned<ZozWriterZoz7_Impl> mImpl;
};

// The file version a version string is written as: 7100 to 7500 for the 2011 to 2018 strings, else 7700.
int ZozWriterZoz7FileVersion(const ZozString& exportVersion);

// The registry's constructor of the writer, for the plug-in registry's services.
ZozWriter* ZozCreateWriterZoz7(ZozManager& manager, ZozExporter& exporter, int exportMode, int pluginId,
                               ZozStatus& status);

} // namespace zudavi
