/*
 * Maps locale names to translation files and loads those files when they are asked for. The first
 * query scans the repository folder and records each matching locale with a null localization;
 * GetLocalization later fills that slot through LoadXLIFF. The map owns the loaded objects, and
 * the current localization is a borrowed pointer to one of them. Folder and prefix are read at
 * scan time, so a change made after the first query needs ResetKnownLocales before the list of
 * locales reflects it.
 */
#include "zudavi/objects/zozlocalizationmanager.h"

#include <atomic>
#include <cstring>
#include <strings.h>

#include "zudavi/base/zozfolder.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozmutex.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozlocalization.h"

namespace zudavi {

struct ZozLocalizationManager::Record
{
    // Must be recursive: InitializeKnownLocales holds it while calling GetLocalization, which
    // locks again and then calls GetLocalizationFileName, which locks a third time.
    ZozMutex mMutex;
    ZozString mRepositoryFolder;
    ZozString mBaseNamePrefix;
    ZozString mExtension = "xlf";
    // Read without the lock as a fast path, hence atomic.
    std::atomic<bool> mInitialized = false;
    // Null until the locale is loaded.
    ZozMap<ZozString, ZozLocalization*, ZozStringCompareNoCase> mKnownLocales;
    // Borrowed from mKnownLocales, so it has to be cleared whenever the map's localizations are
    // deleted.
    ZozLocalization* mCurrent = nullptr;
};

namespace {

class Lock
{
public:
    explicit Lock(ZozMutex& mutex) : mMutex(mutex) { mMutex.Acquire(); }
    ~Lock() { mMutex.Release(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    ZozMutex& mMutex;
};

} // namespace

ZozLocalizationManager::ZozLocalizationManager() : mRecord(ZozNew<Record>()) {}

ZozLocalizationManager::~ZozLocalizationManager()
{
    DestroyLocalizations();
}

// Takes no lock itself; ResetKnownLocales calls it with the mutex held. Localization pointers and
// locale names handed out earlier are invalid afterwards.
void ZozLocalizationManager::DestroyLocalizations()
{
    for (auto record = mRecord->mKnownLocales.Minimum(); record; record = record->Successor())
        ZozDelete(record->GetValue());
    mRecord->mKnownLocales.Clear();
    mRecord->mCurrent = nullptr;
}

bool ZozLocalizationManager::IsValidLocaleName(const char* localeName)
{
    return localeName && *localeName && !std::strchr(localeName, '/') && !std::strchr(localeName, '\\') &&
           !std::strstr(localeName, "..");
}

ZozString ZozLocalizationManager::GetLocalizationRepositoryFolder() const
{
    // The return value is constructed before the lock's destructor runs, so the field is read
    // under the mutex.
    Lock lock(mRecord->mMutex);
    return mRecord->mRepositoryFolder;
}

void ZozLocalizationManager::SetLocalizationRepositoryFolder(const char* folder)
{
    Lock lock(mRecord->mMutex);
    if (folder && *folder)
        mRecord->mRepositoryFolder = folder;
}

ZozString ZozLocalizationManager::GetLocalizationBaseNamePrefix() const
{
    Lock lock(mRecord->mMutex);
    return mRecord->mBaseNamePrefix;
}

void ZozLocalizationManager::SetLocalizationBaseNamePrefix(const char* prefix)
{
    Lock lock(mRecord->mMutex);
    if (prefix && *prefix)
        mRecord->mBaseNamePrefix = prefix;
}

ZozString ZozLocalizationManager::GetLocalizationFileName(const char* localeName) const
{
    if (!IsValidLocaleName(localeName))
        return ZozString();
    Lock lock(mRecord->mMutex);
    ZozString fileName = mRecord->mBaseNamePrefix + "-" + localeName + "." + mRecord->mExtension;
    const char* folder = mRecord->mRepositoryFolder.IsEmpty() ? "./" : mRecord->mRepositoryFolder.Buffer();
    return ZozPathUtils::Bind(folder, fileName, true);
}

void ZozLocalizationManager::InitializeKnownLocales()
{
    if (mRecord->mInitialized.load(std::memory_order_acquire))
        return;
    Lock lock(mRecord->mMutex);
    // Another thread may have finished the scan while this one waited for the mutex, hence the
    // second check.
    if (mRecord->mInitialized.load(std::memory_order_relaxed))
        return;

    const ZozString& prefix = mRecord->mBaseNamePrefix;
    // Without a prefix there is no scan, and locales become known only as GetLocalization loads
    // them.
    if (mRecord->mKnownLocales.GetSize() <= 1 && !prefix.IsEmpty()) {
        const char* folderPath = mRecord->mRepositoryFolder.IsEmpty() ? "./" : mRecord->mRepositoryFolder.Buffer();
        ZozFolder folder;
        int prefixLength = prefix.GetLen();
        int extensionLength = mRecord->mExtension.GetLen();
        for (bool more = folder.Open(folderPath); more; more = folder.Next()) {
            ZozString name = folder.GetEntryName();
            if (strncasecmp(name, prefix, size_t(prefixLength)) != 0 ||
                std::strcmp(folder.GetEntryExtension(), mRecord->mExtension) != 0)
                continue;
            // Between the prefix and the extension, less one separator character on each side: "-fr.".
            int middle = name.GetLen() - prefixLength - extensionLength;
            // With prefix "app", "app-fr.xlf" gives 10 - 3 - 3 = 4, and the locale is the 2
            // characters from position 4: "fr". "app-.xlf" gives 2 and is skipped, as no locale is
            // left.
            if (middle < 3)
                continue;
            ZozString locale = name.Mid(size_t(prefixLength + 1), size_t(middle - 2));
            if (IsValidLocaleName(locale))
                mRecord->mKnownLocales.Insert(locale, nullptr);
        }
    }
    // Set before "en" is loaded because GetLocalization calls back into this method and would
    // otherwise recurse without end. A thread that sees the flag this early still waits at the
    // mutex before it reads the map or mCurrent.
    mRecord->mInitialized.store(true, std::memory_order_release);

    if (!mRecord->mCurrent)
        mRecord->mCurrent = GetLocalization("en");
}

void ZozLocalizationManager::ResetKnownLocales()
{
    Lock lock(mRecord->mMutex);
    DestroyLocalizations();
    mRecord->mInitialized.store(false, std::memory_order_release);
}

int ZozLocalizationManager::GetKnownLocaleCount()
{
    InitializeKnownLocales();
    Lock lock(mRecord->mMutex);
    return mRecord->mKnownLocales.GetSize();
}

// Positions can shift: GetLocalization may insert a locale that the scan did not find, moving
// those that sort after it.
const char* ZozLocalizationManager::GetKnownLocale(int index)
{
    InitializeKnownLocales();
    Lock lock(mRecord->mMutex);
    if (index < 0 || index >= mRecord->mKnownLocales.GetSize())
        return "";
    auto record = mRecord->mKnownLocales.Minimum();
    for (int i = 0; i < index; ++i)
        record = record->Successor();
    return record->GetKey().Buffer();
}

ZozLocalization* ZozLocalizationManager::GetLocalization(const char* localeName)
{
    // Refused before the name can become part of a path.
    if (!IsValidLocaleName(localeName))
        return nullptr;
    InitializeKnownLocales();
    Lock lock(mRecord->mMutex);
    if (auto record = mRecord->mKnownLocales.Find(ZozString(localeName))) {
        // The file is named after the locale as the scan found it: file names are case-sensitive, the lookup
        // is not. A failed load stays null and is tried again next time.
        if (!record->GetValue())
            record->GetValue() = LoadXLIFF(record->GetKey(), GetLocalizationFileName(record->GetKey()));
        return record->GetValue();
    }
    // Not found by the scan, so the file is tried under the name as given. A name is inserted
    // after a successful load only, which keeps failed requests out of the known locales; the map
    // then takes over ownership.
    ZozOwned<ZozLocalization> localization(LoadXLIFF(localeName, GetLocalizationFileName(localeName)));
    if (!localization)
        return nullptr;
    mRecord->mKnownLocales.Insert(ZozString(localeName), localization.get());
    return localization.release();
}

ZozLocalization* ZozLocalizationManager::GetCurrentLocalization()
{
    InitializeKnownLocales();
    Lock lock(mRecord->mMutex);
    return mRecord->mCurrent;
}

bool ZozLocalizationManager::SetCurrentLocalization(const char* localeName)
{
    if (!localeName)
        return false;
    InitializeKnownLocales();
    Lock lock(mRecord->mMutex);
    // Asking for the current locale again, in whatever case, succeeds without a lookup.
    if (mRecord->mCurrent && strcasecmp(mRecord->mCurrent->GetLocaleName(), localeName) == 0)
        return true;
    ZozLocalization* localization = GetLocalization(localeName);
    if (!localization)
        return false;
    mRecord->mCurrent = localization;
    return true;
}

} // namespace zudavi
