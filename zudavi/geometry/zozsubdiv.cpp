/*
 * Records the meshes of a subdivision surface by level, without computing or owning them.
 * InitSubdivLevel fixes the level count and sizes the array; the setters then store within the
 * capacity this leaves. The array is what the mesh getters read, while mBaseMesh and mFinestMesh
 * are noted alongside when levels are initialised or an end mesh is set.
 */
#include "zudavi/geometry/zozsubdiv.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSubDiv)

ZozSubDiv::ZozSubDiv(ZozManager& manager, const char* name) : ZozGeometry(manager, name) {}

ZozSubDiv::~ZozSubDiv()
{
    mLevels.Clear();
}

void ZozSubDiv::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mCurrentLevel = -1;
    mLevelCount = 0;
    mLevels.Clear();
    mScheme = eCatmullClark;
    mPattern = ePower2;
    mBaseMesh = nullptr;
    mFinestMesh = nullptr;
    mSmoothness = eFine;
}

void ZozSubDiv::InitSubdivLevel(int count, EScheme scheme, ETesselationPattern pattern)
{
    // Too large a count rejects the whole call, so scheme and pattern keep their values too.
    if (count > kMaxLevelCount)
        return;
    mLevelCount = count;
    mScheme = scheme;
    mPattern = pattern;
    if (count >= 0) {
        int old = mLevels.GetCount();
        if (!mLevels.Resize(count))
            mLevels.Clear();
        // Growing from 1 to 3 levels sets entries 1 and 2 to null; levels already stored are not
        // cleared.
        for (int i = old; i < mLevels.GetCount(); ++i)
            mLevels[i] = nullptr;
    }
    // With a negative count the array stays: the references name its first and last entries.
    mBaseMesh = Entry(0);
    mFinestMesh = count >= 0 ? Entry(count - 1) : Entry(mLevels.GetCount() - 1);
}

void ZozSubDiv::SetSubdivLevelMesh(int level, ZozMesh* mesh)
{
    if (level >= mLevelCount)
        return;
    // A level outside the capacity, or a negative one below the count, stores no mesh but still
    // becomes the current level.
    if (level >= 0 && level < mLevels.GetCapacity()) {
        if (mLevels.GetCount() < level + 1) {
            int old = mLevels.GetCount();
            mLevels.Resize(level + 1);
            for (int i = old; i < mLevels.GetCount(); ++i)
                mLevels[i] = nullptr;
        }
        if (level < mLevels.GetCount())
            mLevels[level] = mesh;
    }
    mCurrentLevel = level;
}

ZozMesh* ZozSubDiv::GetMesh(int level) const
{
    return level > 0 ? Entry(level) : nullptr;
}

ZozMesh* ZozSubDiv::GetBaseMesh() const
{
    return Entry(0);
}

ZozMesh* ZozSubDiv::GetFinestMesh() const
{
    return mLevels.GetCount() > 0 ? Entry(mLevelCount - 1) : nullptr;
}

ZozMesh* ZozSubDiv::GetCurrentMesh() const
{
    // mFinestMesh only decides which end is wanted; the mesh itself is read from the array.
    return mFinestMesh ? GetFinestMesh() : GetBaseMesh();
}

bool ZozSubDiv::SetFinestMesh(ZozMesh* mesh)
{
    // With a level count of 0 nothing is stored, and mFinestMesh becomes null below.
    if (mLevelCount > 0 && mLevels.GetCapacity() >= mLevelCount) {
        if (mLevels.GetCount() < mLevelCount) {
            int old = mLevels.GetCount();
            mLevels.Resize(mLevelCount);
            for (int i = old; i < mLevels.GetCount(); ++i)
                mLevels[i] = nullptr;
        }
        mLevels[mLevelCount - 1] = mesh;
    }
    mFinestMesh = Entry(mLevelCount - 1);
    return true;
}

bool ZozSubDiv::SetBaseMesh(ZozMesh* mesh)
{
    if (mLevels.GetCapacity() >= 1) {
        if (mLevels.GetCount() < 1) {
            mLevels.Resize(1);
        }
        mLevels[0] = mesh;
    }
    mBaseMesh = Entry(0);
    return true;
}

} // namespace zudavi
