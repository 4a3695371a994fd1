#pragma once
// The plain record of one take of a file as the readers found it: names, description, whether it is to be
// imported, its two time spans and the import offset with the rule that applies it. Documents keep one per
// animation stack by take name; layer records are owned and copied deeply.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"

namespace zudavi {

class ZozTakeLayerInfo
{
public:
    ZozString mName;
    int mId = 0;
};

class ZozTakeInfo
{
public:
    // 0 absolute: the take starts at the offset; 1 relative: every key moves by the offset.
    enum EImportOffsetType : int { eAbsolute = 0, eRelative = 1 };

    ZozTakeInfo() = default;
    ZozTakeInfo(const ZozTakeInfo& other);
    ZozTakeInfo& operator=(const ZozTakeInfo& other);
    virtual ~ZozTakeInfo();

    ZozString mName;
    ZozString mImportName;
    ZozString mDescription;
    bool mSelect = true;
    ZozTimeSpan mLocalTimeSpan;
    ZozTimeSpan mReferenceTimeSpan;
    ZozTime mImportOffset;
    EImportOffsetType mImportOffsetType = eRelative;
    // Owned records.
    ZozArray<ZozTakeLayerInfo*> mLayerInfoList;
    // -1 for none.
    int mCurrentLayer = -1;

protected:
    void CopyLayers(const ZozTakeInfo& other);
};

} // namespace zudavi
