#pragma once
// Finds the translation files of one family (prefix + "-" + locale + ".xlf") in a
// repository folder, loads a locale's file on first demand and keeps a current
// localization. One recursive lock guards the whole manager.

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozLocalization;

class ZozLocalizationManager
{
public:
    ZozLocalizationManager();
    // Destroys every loaded localization.
    ~ZozLocalizationManager();
    ZozLocalizationManager(const ZozLocalizationManager&) = delete;
    ZozLocalizationManager& operator=(const ZozLocalizationManager&) = delete;

    // The setters ignore a null or empty text.
    ZozString GetLocalizationRepositoryFolder() const;
    void SetLocalizationRepositoryFolder(const char* folder);
    ZozString GetLocalizationBaseNamePrefix() const;
    void SetLocalizationBaseNamePrefix(const char* prefix);

    // prefix-locale.extension in the repository folder ("./" when none is set); empty for a locale name that
    // is refused (see IsValidLocaleName).
    ZozString GetLocalizationFileName(const char* localeName) const;

    // Scans the folder once (until reset) and makes "en" current when its file is there.
    void InitializeKnownLocales();
    // Destroys the loaded localizations and forgets the known ones, so that the next query scans again.
    void ResetKnownLocales();
    int GetKnownLocaleCount();
    // In case-insensitive order; "" outside the range. The text lives until the known locales are reset.
    const char* GetKnownLocale(int index);

    // The locale's localization, loaded on first demand; null when its file cannot be read. Owned by the
    // manager.
    ZozLocalization* GetLocalization(const char* localeName);
    ZozLocalization* GetCurrentLocalization();
    // False, changing nothing, when the locale's localization cannot be had.
    bool SetCurrentLocalization(const char* localeName);

    // A locale name becomes part of a file path: it must be non-empty and hold neither a path separator
    // ('/' or '\') nor "..".
    static bool IsValidLocaleName(const char* localeName);

private:
    struct Record;
    void DestroyLocalizations();

    ZozOwned<Record> mRecord;
};

} // namespace zudavi
