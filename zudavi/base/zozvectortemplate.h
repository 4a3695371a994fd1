#pragma once
// Plain tuples of 2, 3 or 4 elements: the property value types. They carry no
// arithmetic; indices are not checked.

namespace zudavi {

template <class T> class ZozVectorTemplate2
{
public:
    ZozVectorTemplate2() : mData{} {}
    ZozVectorTemplate2(T v0, T v1) : mData{v0, v1} {}

    T& operator[](int index) { return mData[index]; }
    const T& operator[](int index) const { return mData[index]; }

    T mData[2];
};

template <class T> class ZozVectorTemplate3
{
public:
    ZozVectorTemplate3() : mData{} {}
    ZozVectorTemplate3(T v0, T v1, T v2) : mData{v0, v1, v2} {}

    T& operator[](int index) { return mData[index]; }
    const T& operator[](int index) const { return mData[index]; }

    T mData[3];
};

template <class T> class ZozVectorTemplate4
{
public:
    ZozVectorTemplate4() : mData{} {}
    ZozVectorTemplate4(T v0, T v1, T v2, T v3) : mData{v0, v1, v2, v3} {}

    T& operator[](int index) { return mData[index]; }
    const T& operator[](int index) const { return mData[index]; }

    // The first three elements seen in place as a three-tuple; both types are
    // standard-layout arrays of T with no padding.
    operator ZozVectorTemplate3<T>&() { return *reinterpret_cast<ZozVectorTemplate3<T>*>(mData); }
    operator const ZozVectorTemplate3<T>&() const { return *reinterpret_cast<const ZozVectorTemplate3<T>*>(mData); }

    T mData[4];
};

typedef ZozVectorTemplate2<double> ZozDouble2;
typedef ZozVectorTemplate3<double> ZozDouble3;
typedef ZozVectorTemplate4<double> ZozDouble4;

static_assert(sizeof(ZozDouble3) == 3 * sizeof(double), "tuples are packed arrays");
static_assert(sizeof(ZozDouble4) == 4 * sizeof(double), "tuples are packed arrays");

} // namespace zudavi
