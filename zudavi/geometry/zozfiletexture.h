#pragma once
// A texture read from an image file: absolute and relative file names and the name of the video that holds the
// image in files.

#include "zudavi/base/zozstring.h"
#include "zudavi/geometry/zoztexture.h"

namespace zudavi {

class ZozVideo;

class ZozFileTexture : public ZozTexture
{
    ZOZOBJECT_DECLARE(ZozFileTexture, ZozTexture)

public:
    // 0 stands for "UseMaterial" true, 1 for false.
    enum EMaterialUse : int32_t { eModelMaterial = 0, eDefaultMaterial = 1 };

    ZozPropertyT<bool> UseMaterial;
    ZozPropertyT<bool> UseMipMap;

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Reset() override;

    // Null or empty names are refused (false) and change nothing. Names are stored as given; the first video
    // source takes a name that differs from its own.
    bool SetFileName(const char* name);
    bool SetRelativeFileName(const char* name);
    const char* GetFileName() const { return mFileName.Buffer(); }
    const char* GetRelativeFileName() const { return mRelativeFileName.Buffer(); }
    void SetMaterialUse(EMaterialUse use);
    EMaterialUse GetMaterialUse() const;
    ZozString& GetMediaName() { return mMediaName; }
    void SetMediaName(const char* name) { mMediaName = name ? name : ""; }

    // The texture's equality, then "UseMaterial", the file name and the media name; the relative name does not
    // count.
    bool operator==(const ZozFileTexture& other) const;
    bool operator!=(const ZozFileTexture& other) const { return !(*this == other); }

protected:
    // The first ZozVideo source, or null.
    ZozVideo* GetVideoSource() const;

    ZozFileTexture(ZozManager& manager, const char* name);
    ~ZozFileTexture() override;

    ZozString mFileName;
    ZozString mRelativeFileName;
    ZozString mMediaName;
};

} // namespace zudavi
