#pragma once
// The reader of ZOZ 6 files (versions 6000 to 6999, binary with 32-bit record words or ASCII). The importer
// makes it for every ZOZ file of major version 6, opens the file, asks for the read options and reads one
// document; the record readers share its state object.

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozrecordreadershell.h"

namespace zudavi {

class ZozGeometry;
class ZozImporter;
class ZozIO;
class ZozReaderZoz6_Impl;
class ZozScene;
class ZozTexture;

extern template class ZozRecordReaderShell<ZozReaderZoz6_Impl>;

class ZozReaderZoz6 : public ZozRecordReaderShell<ZozReaderZoz6_Impl>
{
public:
    ZozReaderZoz6(ZozManager& manager, ZozImporter& importer, int id, ZozStatus& status);
    ~ZozReaderZoz6() override;

    bool GetReadOptions(bool parseFileAsNeeded = true) override;
    bool Read(ZozDocument* document) override;
    void PluginReadParameters(ZozObject& parameters) override;
    virtual bool GetReadOptions(ZozIO* io, bool parseFileAsNeeded);
    virtual bool Read(ZozDocument* document, ZozIO* io);

    // Clean-ups for any scene handed to the reader; the read runs none of them. Equal textures merge into the
    // first and the geometries' texture elements follow; one texture channel of one geometry is rewired; materials
    // have no such clean-up. The work is the state object's, which owns the object map they update.
    void RemoveDuplicateTextures(ZozScene& scene);
    static void ReplaceTextures(const ZozArray<ZozTexture*>& removed, const ZozArray<ZozTexture*>& kept,
                                ZozGeometry* geometry, int channel);
    void RemoveDuplicateMaterials(ZozScene& scene);

private:
    bool OpenWith(const OpenTarget& target) override;
    void TakeOpenFlags(EFileOpenSpecialFlags flags) override;
    bool HeaderAxisInfo(ZozAxisSystem& axisSystem, ZozSystemUnit& systemUnit) override;
    ZozTime::EMode HeaderTimeMode() override;
    bool ReadSequence(ZozDocument* document, ZozIO* io, bool& success);
};

// The registry's constructor of this reader.
ZozReader* CreateReaderZoz6(ZozManager& manager, ZozImporter& importer, int pluginId, ZozStatus& status);

} // namespace zudavi
