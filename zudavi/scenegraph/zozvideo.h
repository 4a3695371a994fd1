#pragma once
// A video file or an image sequence: the media object behind file textures, light gobos and binding-table
// descriptions. It keeps the objects it feeds in step with its file names.

#include "zudavi/scenegraph/zozmediaclip.h"

namespace zudavi {

class ZozVideo : public ZozMediaClip
{
    ZOZOBJECT_DECLARE(ZozVideo, ZozMediaClip)

public:
    // File values; the labels are file words.
    enum EInterlaceMode : int {
        eNone = 0,
        eFields = 1,
        eHalfEven = 2,
        eHalfOdd = 3,
        eFullEven = 4,
        eFullOdd = 5,
        eFullEvenOdd = 6
    };

    void SetImageSequence(bool value) { ImageSequence.Set(value); }
    bool GetImageSequence() const { return ImageSequence.Get(); }
    void SetImageSequenceOffset(int offset) { ImageSequenceOffset.Set(offset); }
    int GetImageSequenceOffset() const { return ImageSequenceOffset.Get(); }
    void SetStartFrame(int frame) { StartFrame.Set(frame); }
    int GetStartFrame() const { return StartFrame.Get(); }
    void SetStopFrame(int frame) { StopFrame.Set(frame); }
    int GetStopFrame() const { return StopFrame.Get(); }
    void SetInterlaceMode(EInterlaceMode mode) { InterlaceMode.Set(mode); }
    EInterlaceMode GetInterlaceMode() const { return InterlaceMode.Get(); }
    double GetFrameRate() const { return FrameRate.Get(); }
    int GetLastFrame() const { return LastFrame.Get(); }
    int GetWidth() const { return Width.Get(); }
    int GetHeight() const { return Height.Get(); }
    void ImageTextureSetMipMap(bool value) { mMipMap = value; }
    bool ImageTextureGetMipMap() const { return mMipMap; }

    // The clip's reset, and the mip-map flag false.
    void Reset() override;
    // Defined in zudavi/sceneops/zozvideosync.cpp: the first file texture that uses the video takes the new
    // name, and textures live a layer up. True for every input, a null or empty name included.
    bool SetFileName(const char* name) override;
    bool SetRelativeFileName(const char* name) override;

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    // Defined in zudavi/sceneops/zozvideosync.cpp: a texture, light or binding table that the video is
    // connected to takes its names, and the first two classes live a layer up.
    bool ConnectNotify(const ZozConnectEvent& event) override;

    ZozPropertyT<bool> ImageSequence;
    ZozPropertyT<int> ImageSequenceOffset;
    ZozPropertyT<double> FrameRate;
    ZozPropertyT<int> LastFrame;
    ZozPropertyT<int> Width;
    ZozPropertyT<int> Height;
    ZozPropertyT<int> StartFrame;
    ZozPropertyT<int> StopFrame;
    ZozPropertyT<EInterlaceMode> InterlaceMode;

protected:
    ZozVideo(ZozManager& manager, const char* name);
    ~ZozVideo() override;

private:
    bool mMipMap = false;
};

} // namespace zudavi
