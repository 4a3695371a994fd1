#pragma once
// A poly-line: an index array lists, in drawing order, the control point each vertex uses, and the end points
// mark the positions in that array where one piece ends, so one line can hold several pieces.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozLine : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozLine, ZozGeometry)

public:
    static const char* sRenderable;
    ZozPropertyT<bool> Renderable;

    EType GetAttributeType() const override { return eLine; }

    // Frees the control points, both arrays and every layer.
    void Reset();
    // New entries are 0; 0 frees the array; a negative size changes nothing.
    void SetIndexArraySize(int size);
    int GetIndexArraySize() const { return mPointArray.GetCount(); }
    // Refused (false, nothing stored) outside the array or the control points; a refused end point keeps the
    // stored index.
    bool SetPointIndexAt(int controlPointIndex, int position, bool asEndPoint = false);
    bool AddPointIndex(int controlPointIndex, bool asEndPoint = false);
    // -1 outside the array.
    int GetPointIndexAt(int position) const;
    // End points stay strictly increasing and inside the index array.
    bool AddEndPoint(int position);
    int GetEndPointAt(int index) const;
    int GetEndPointCount() const { return mEndPointArray.GetCount(); }
    // The arrays themselves, for the readers and writers.
    ZozArray<int>* GetIndexArray() { return &mPointArray; }
    ZozArray<int>* GetEndPoints() { return &mEndPointArray; }

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

protected:
    ZozLine(ZozManager& manager, const char* name);
    ~ZozLine() override;

private:
    bool EndPointFits(int position) const;

    ZozArray<int> mPointArray;
    ZozArray<int> mEndPointArray;
};

} // namespace zudavi
