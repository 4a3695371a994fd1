#pragma once
// The reader of ZOZ 7 files (versions 7000 to 7999): binary with 32-bit or 64-bit record words, ASCII or
// enciphered. The importer makes it for every ZOZ file of major version 7 or 8, opens the file, asks for the
// read options and reads one document; the record readers share its state object.

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozrecordreadershell.h"

namespace zudavi {

class ZozImporter;
class ZozIO;
class ZozReaderZoz7_Impl;
class ZozScene;

extern template class ZozRecordReaderShell<ZozReaderZoz7_Impl>;

class ZozReaderZoz7 : public ZozRecordReaderShell<ZozReaderZoz7_Impl>
{
public:
    ZozReaderZoz7(ZozManager& manager, ZozImporter& importer, int id, ZozStatus& status);
    ~ZozReaderZoz7() override;

    bool GetReadOptions(bool parseFileAsNeeded = true) override;
    bool Read(ZozDocument* document) override;
    void PluginReadParameters(ZozObject& parameters) override;
    virtual bool GetReadOptions(ZozIO* io, bool parseFileAsNeeded);
    virtual bool Read(ZozDocument* document, ZozIO* io);

private:
    bool OpenWith(const OpenTarget& target) override;
    void TakeOpenFlags(EFileOpenSpecialFlags flags) override;
    bool HeaderAxisInfo(ZozAxisSystem& axisSystem, ZozSystemUnit& systemUnit) override;
    ZozTime::EMode HeaderTimeMode() override;
    void ReadStatistics();
    bool ReadOptionsInMainSection();
    bool ReadSequence(ZozDocument* document, ZozIO* io);
    // The repairs after a read into a scene, in this order; the upgrades run for older files only.
    void RunSceneFixUps(ZozScene& scene);
    void AddMissingBaseLayers(ZozScene& scene);
    void TakeProducerCamerasAndSwitcher(ZozScene& scene);
    void FixLegacyInheritTypes(ZozScene& scene);
    void UpgradeLegacyLightsAndCharacters(ZozScene& scene);
};

// The registry's constructor of this reader.
ZozReader* CreateReaderZoz7(ZozManager& manager, ZozImporter& importer, int pluginId, ZozStatus& status);

} // namespace zudavi
