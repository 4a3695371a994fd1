#include "zudavi/scenegraph/zoztakeinfo.h"

#include "zudavi/base/zozowned.h"

namespace zudavi {

// Delegating: the record is complete before the copy starts, so should a layer copy run out of memory, the
// destructor frees the layers copied so far.
ZozTakeInfo::ZozTakeInfo(const ZozTakeInfo& other) : ZozTakeInfo()
{
    *this = other;
}

ZozTakeInfo& ZozTakeInfo::operator=(const ZozTakeInfo& other)
{
    if (this == &other)
        return *this;
    mName = other.mName;
    mImportName = other.mImportName;
    mDescription = other.mDescription;
    mSelect = other.mSelect;
    mLocalTimeSpan = other.mLocalTimeSpan;
    mReferenceTimeSpan = other.mReferenceTimeSpan;
    mImportOffset = other.mImportOffset;
    mImportOffsetType = other.mImportOffsetType;
    CopyLayers(other);
    return *this;
}

ZozTakeInfo::~ZozTakeInfo()
{
    ZozArrayDelete(mLayerInfoList);
}

void ZozTakeInfo::CopyLayers(const ZozTakeInfo& other)
{
    ZozArrayDelete(mLayerInfoList);
    for (int i = 0; i < other.mLayerInfoList.GetCount(); ++i) {
        const ZozTakeLayerInfo* source = other.mLayerInfoList[i];
        ZozOwned<ZozTakeLayerInfo> layer = ZozMakeOwned<ZozTakeLayerInfo>();
        layer->mName = source->mName;
        layer->mId = source->mId;
        mLayerInfoList.Add(layer.get());
        layer.release();
    }
    mCurrentLayer = other.mCurrentLayer;
}

} // namespace zudavi
