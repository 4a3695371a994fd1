/*
 * Holds a patch's grid counts, basis types, steps and flags, and moves them to and from a stream
 * ahead of the geometry content. The number of control points is meant to equal U count times V
 * count, so initialising, reading and copying each check that product in 64 bits before sizing the
 * points. Writing and reading must handle the fields in the same order and widths.
 */
#include "zudavi/geometry/zozpatch.h"

#include <cstdint>

#include "zudavi/geometry/zozlayercontent.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozPatch)

namespace {

// The geometry content's point records: four doubles each.
constexpr uint64_t kPatchPointBytes = 4 * sizeof(double);

} // namespace

ZozPatch::ZozPatch(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozPatch::~ZozPatch() = default;

void ZozPatch::Reset()
{
    mUType = eLinear;
    mVType = eLinear;
    mUCount = 0;
    mVCount = 0;
    mUStep = 0;
    mVStep = 0;
    mUClosed = false;
    mVClosed = false;
    mUCappedFirst = false;
    mUCappedSecond = false;
    mVCappedFirst = false;
    mVCappedSecond = false;
    mSurfaceMode = ZozGeometry::eHighWithNormals;
}

void ZozPatch::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozPatch::Destruct(bool recursive)
{
    Reset();
    ParentClass::Destruct(recursive);
}

void ZozPatch::InitControlPoints(int uCount, EType uType, int vCount, EType vType)
{
    // The product is taken in 64 bits because int would overflow: 50000 x 50000 is 2500000000,
    // above INT32_MAX, and is refused before anything is stored.
    if (uCount < 0 || vCount < 0 || int64_t(uCount) * vCount > INT32_MAX)
        return;
    mUCount = uCount;
    mUType = uType;
    mVCount = vCount;
    mVType = vType;
    ZozGeometryBase::InitControlPoints(uCount * vCount);
}

void ZozPatch::SetStep(int uStep, int vStep)
{
    mUStep = uStep;
    mVStep = vStep;
}

void ZozPatch::SetClosed(bool u, bool v)
{
    mUClosed = u;
    mVClosed = v;
}

void ZozPatch::SetUCapped(bool first, bool second)
{
    mUCappedFirst = first;
    mUCappedSecond = second;
}

void ZozPatch::SetVCapped(bool first, bool second)
{
    mVCappedFirst = first;
    mVCappedSecond = second;
}

// The enums go out through int32_t copies, which fixes their width. Six 4-byte integers, six
// 1-byte flags and the 4-byte mode make 34 bytes. The && chain stops at the first failed write,
// and the geometry content is then not written.
bool ZozPatch::ContentWriteTo(ZozStream& stream) const
{
    int32_t uType = mUType;
    int32_t vType = mVType;
    int32_t mode = mSurfaceMode;
    bool ok = ZozLayerContentWriteValue(stream, uType) && ZozLayerContentWriteValue(stream, vType) &&
              ZozLayerContentWriteValue(stream, mUCount) && ZozLayerContentWriteValue(stream, mVCount) &&
              ZozLayerContentWriteValue(stream, mUStep) && ZozLayerContentWriteValue(stream, mVStep) &&
              ZozLayerContentWriteValue(stream, mUClosed) && ZozLayerContentWriteValue(stream, mVClosed) &&
              ZozLayerContentWriteValue(stream, mUCappedFirst) && ZozLayerContentWriteValue(stream, mUCappedSecond) &&
              ZozLayerContentWriteValue(stream, mVCappedFirst) && ZozLayerContentWriteValue(stream, mVCappedSecond) &&
              ZozLayerContentWriteValue(stream, mode);
    return ok && ParentClass::ContentWriteTo(stream);
}

// Fields are stored as they arrive, so a read that fails part way leaves the earlier ones changed.
// Callers must not use the patch after false as if it still had its old state.
bool ZozPatch::ContentReadFrom(const ZozStream& stream)
{
    int32_t uType = 0;
    int32_t vType = 0;
    int32_t mode = 0;
    // Read as a byte and compared with 0, since a bool holding anything but 0 or 1 is undefined
    // behaviour.
    auto readFlag = [&](bool& flag) {
        unsigned char byte = 0;
        if (!ZozLayerContentReadValue(stream, byte))
            return false;
        flag = byte != 0;
        return true;
    };
    if (!ZozLayerContentReadValue(stream, uType))
        return false;
    mUType = EType(uType);
    if (!ZozLayerContentReadValue(stream, vType))
        return false;
    mVType = EType(vType);
    if (!ZozLayerContentReadValue(stream, mUCount) || !ZozLayerContentReadValue(stream, mVCount) ||
        !ZozLayerContentReadValue(stream, mUStep) || !ZozLayerContentReadValue(stream, mVStep) || !readFlag(mUClosed) ||
        !readFlag(mVClosed) || !readFlag(mUCappedFirst) || !readFlag(mUCappedSecond) || !readFlag(mVCappedFirst) ||
        !readFlag(mVCappedSecond))
        return false;
    if (!ZozLayerContentReadValue(stream, mode))
        return false;
    mSurfaceMode = ZozGeometry::ESurfaceMode(mode);
    // Counts from the stream size nothing until the stream is known to hold that many points.
    if (mUCount < 0 || mVCount < 0)
        return false;
    // The negative counts are gone by now; converted to unsigned they would turn into huge values.
    // Two 31-bit counts can't overflow 64 bits. A 4 x 4 grid has 16 points and needs 16 * 32 = 512
    // bytes left in the stream.
    const uint64_t points = uint64_t(mUCount) * uint64_t(mVCount);
    if (points > INT32_MAX || points * kPatchPointBytes > ZozLayerContentBytesLeft(stream))
        return false;
    // The points are sized before the base class reads its content.
    SetControlPointCount(int(points));
    return ParentClass::ContentReadFrom(stream);
}

ZozObject& ZozPatch::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozPatch& source = static_cast<const ZozPatch&>(other);
    Reset();
    mSurfaceMode = source.mSurfaceMode;
    mUStep = source.mUStep;
    mVStep = source.mVStep;
    mUClosed = source.mUClosed;
    mVClosed = source.mVClosed;
    mUCappedFirst = source.mUCappedFirst;
    mUCappedSecond = source.mUCappedSecond;
    mVCappedFirst = source.mVCappedFirst;
    mVCappedSecond = source.mVCappedSecond;
    mUType = source.mUType;
    mVType = source.mVType;
    mUCount = source.mUCount;
    mVCount = source.mVCount;
    // A refused read may have left counts that size no grid.
    const int64_t total = int64_t(mUCount) * mVCount;
    // A product outside the range gives no points, although the counts copied above stay: 50000 x
    // 50000 keeps both counts and allocates 0 points.
    ZozGeometryBase::InitControlPoints(total >= 0 && total <= INT32_MAX ? int(total) : 0);
    ParentClass::Copy(other);
    return *this;
}

} // namespace zudavi
