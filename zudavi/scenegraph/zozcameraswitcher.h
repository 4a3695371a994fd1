#pragma once
// The scene's camera-switcher attribute: an animatable index of the active camera and the ordered camera names
// that the index refers to.

#include "zudavi/base/zozarray.h"
#include "zudavi/scenegraph/zoznodeattribute.h"

namespace zudavi {

class ZozCameraSwitcher : public ZozNodeAttribute
{
    ZOZOBJECT_DECLARE(ZozCameraSwitcher, ZozNodeAttribute)

public:
    int GetDefaultCameraIndex() const { return CameraIndex.Get(); }
    void SetDefaultCameraIndex(int index) { CameraIndex.Set(index); }

    // Appends an owned copy; equal names are kept twice.
    void AddCameraName(const char* name);
    int GetCameraNameCount() const { return mCameraNames.GetCount(); }
    // Null outside the list.
    const char* GetCameraName(unsigned int index) const;
    void ClearCameraNames();

    // Properties, then the other switcher's names in place of this one's.
    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;
    ZozNodeAttribute::EType GetAttributeType() const override { return ZozNodeAttribute::eCameraSwitcher; }

    ZozPropertyT<int> CameraIndex;

protected:
    ZozCameraSwitcher(ZozManager& manager, const char* name);
    ~ZozCameraSwitcher() override;

private:
    ZozArray<ZozString*> mCameraNames;
};

} // namespace zudavi
