#pragma once
// The metadata of a document: where it came from and was last saved, which application made it, six free-text
// fields and a reference to its scene thumbnail. Its document owns it; it is never a member of anything.

#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozThumbnail;

class ZozDocumentInfo : public ZozObject
{
    ZOZOBJECT_DECLARE(ZozDocumentInfo, ZozObject)

public:
    ZozPropertyT<ZozString> DocumentUrl;
    ZozPropertyT<ZozString> SrcDocumentUrl;
    ZozProperty Original;
    ZozPropertyT<ZozString> Original_ApplicationVendor;
    ZozPropertyT<ZozString> Original_ApplicationName;
    ZozPropertyT<ZozString> Original_ApplicationVersion;
    ZozPropertyT<ZozString> Original_FileName;
    ZozPropertyT<ZozDateTime> Original_DateTime_GMT;
    ZozProperty LastSaved;
    ZozPropertyT<ZozString> LastSaved_ApplicationVendor;
    ZozPropertyT<ZozString> LastSaved_ApplicationName;
    ZozPropertyT<ZozString> LastSaved_ApplicationVersion;
    ZozPropertyT<ZozDateTime> LastSaved_DateTime_GMT;
    ZozPropertyT<ZozString> DocumentEmbeddedUrl;

    // Not properties; the writers store them under these words.
    ZozString mTitle;
    ZozString mSubject;
    ZozString mAuthor;
    ZozString mKeywords;
    ZozString mRevision;
    ZozString mComment;

    ZozPropertyT<ZozObject*> SceneThumbnail;

    // The first source of "SceneThumbnail" when it is a thumbnail.
    ZozThumbnail* GetSceneThumbnail();
    // The thumbnail becomes the only source; false when the owner refuses or the connection fails.
    bool SetSceneThumbnail(ZozThumbnail* thumbnail);
    // Empties the texts, the application records and the embedded URL and detaches the thumbnail; the document
    // URLs stay.
    void Clear();

    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

protected:
    ZozDocumentInfo(ZozManager& manager, const char* name);
    ~ZozDocumentInfo() override;
};

} // namespace zudavi
