/*
 * Connects the file layer to three services tables by assigning their entries. Each function
 * writes just the entries it provides and leaves the rest of the table untouched, so other layers
 * can fill theirs separately.
 */
#include "zudavi/fileio/zozioservicesfill.h"

#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziocurvestream.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/fileio/zozwriter.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

void ZozFillManagerIOServices(ZozManagerServices& table)
{
    // The registry comes from ZozNew, so it has to be released through the next entry, which calls
    // the matching ZozDelete.
    table.mCreateIOPluginRegistry = [] { return ZozNew<ZozIOPluginRegistry>(); };
    table.mDestroyIOPluginRegistry = [](ZozIOPluginRegistry* registry) { ZozDelete(registry); };
    table.mFillIOSettingsForReaders = [](ZozIOPluginRegistry& registry, ZozIOSettings& settings) {
        registry.FillIOSettingsForReadersRegistered(settings);
    };
    table.mFillIOSettingsForWriters = [](ZozIOPluginRegistry& registry, ZozIOSettings& settings) {
        registry.FillIOSettingsForWritersRegistered(settings);
    };
    table.mDropKeptState = &ZozIOSettings::DropKeptCatalogue;
}

void ZozFillCurveServices(ZozCurveServices& table)
{
    table.mWithRecordStream = &ZozIOCurveStream::With;
}

void ZozFillAnimCurveFilterServices(ZozAnimCurveFilterServices& table)
{
    // Callers need only a forward declaration of ZozIOSettings, because the member call is
    // compiled here.
    table.mGetDoubleProp = [](ZozIOSettings& settings, const char* path, double fallback) {
        return settings.GetDoubleProp(path, fallback);
    };
}

} // namespace zudavi
