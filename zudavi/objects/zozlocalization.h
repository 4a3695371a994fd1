#pragma once
// One locale's table of translations: entries of message id, source text and
// target text, read from and written to XLIFF 1.2 files.

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

// Each text points into its localization's text pool; the source may be null.
struct ZozLocalizationTriplet
{
    const char* mId;
    const char* mSource;
    const char* mTarget;
};

class ZozLocalization
{
public:
    // Made with the allocation hooks; released with ZozDelete.
    static ZozLocalization* Create(const char* localeName);

    explicit ZozLocalization(const char* localeName);
    ~ZozLocalization();
    ZozLocalization(const ZozLocalization&) = delete;
    ZozLocalization& operator=(const ZozLocalization&) = delete;

    const char* GetLocaleName() const;
    int GetLocalizedCount() const;
    // The entry at that position in id order; any of the outputs may be null.
    bool GetLocalizedMessageByIndex(int index, ZozString* id, ZozString* source = nullptr,
                                    ZozString* target = nullptr) const;
    // The target for the id; else the default text when not null; else the very id pointer passed in.
    const char* GetLocalizedMessage(const char* id, const char* defaultText = nullptr) const;
    bool HasLocalizedMessage(const char* id) const;
    // A null target stores nothing. An empty id falls back to the source as id; with both empty nothing is
    // stored but the answer is still true.
    bool AddLocalizedMessage(const char* id, const char* source, const char* target);

private:
    struct Record;
    const ZozLocalizationTriplet* FindEntry(const char* id) const;

    ZozOwned<Record> mRecord;
};

// Reads the file into a new localization for the locale; null when the file cannot be read. The caller
// releases the result with ZozDelete.
ZozLocalization* LoadXLIFF(const char* localeName, const char* path);
// True once the file parsed, whatever it held: a file for another language pair adds nothing.
bool LoadXLIFF(ZozLocalization* localization, const char* path);
bool SaveXLIFF(const ZozLocalization* localization, const char* path);

} // namespace zudavi
