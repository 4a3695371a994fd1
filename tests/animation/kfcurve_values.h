/*
 * Holds a key list as a plain vector of tagged values. T, N and L each build one kind of value,
 * ListWriter appends one for each write, and a ListReader walks a vector it owns with the cursor
 * mAt. The typed reads all go through Next, so a read uses up one value whether or not its kind is
 * the one asked for.
 */
#pragma once
// Key list values in memory: a writer that records them and a reader over a list, in the binary form (typed
// values) or the text form (every read takes what it asks for).

#include <string>
#include <vector>

#include "zudavi/animation/kfcurvekeylist.h"

namespace zudavi_test {

// mType tells which one of the other fields counts; the rest keep their zero defaults.
struct ListValue
{
    char mType;
    int64_t mTicks = 0;
    double mNumber = 0.0;
    char mLetter = 0;
};

inline ListValue T(int64_t ticks)
{
    return {zudavi::kKFCurveValueTime, ticks};
}
inline ListValue N(double number)
{
    return {zudavi::kKFCurveValueDouble, 0, number};
}
inline ListValue L(char letter)
{
    return {zudavi::kKFCurveValueChar, 0, 0.0, letter};
}

class ListWriter : public zudavi::KFCurveKeyListWriter
{
public:
    void WriteT(zudavi::ZozTime time) override { mValues.push_back(T(time.Get())); }
    void WriteD(double value) override { mValues.push_back(N(value)); }
    void WriteCH(char letter) override { mValues.push_back(L(letter)); }
    // "t" for a time, "#" for a number, the letter itself otherwise, separated by spaces.
    std::string Shape() const
    {
        // Writing a time, a number and the letter u gives "t # u", so tests can compare layout
        // without comparing numbers.
        std::string shape;
        for (const ListValue& v : mValues) {
            if (!shape.empty())
                shape += ' ';
            if (v.mType == zudavi::kKFCurveValueTime)
                shape += 't';
            else if (v.mType == zudavi::kKFCurveValueChar)
                shape += v.mLetter;
            else
                shape += '#';
        }
        return shape;
    }
    std::vector<ListValue> mValues;
};

class ListReader : public zudavi::KFCurveKeyListReader
{
public:
    ListReader(std::vector<ListValue> values, bool binary) : mValues(std::move(values)), mBinary(binary) {}
    bool IsBinary() const override { return mBinary; }
    int GetRemain() const override { return int(mValues.size() - mAt); }
    // At the end of the list this answers 'S' rather than index past mValues.
    char GetType() const override { return mAt < mValues.size() ? mValues[mAt].mType : 'S'; }
    void Skip() override { ++mAt; }
    zudavi::ZozTime ReadT() override
    {
        const ListValue* v = Next();
        if (!v)
            return zudavi::ZozTime(0);
        // A number is taken as seconds, so N(0.5) reads as half a second; a letter ends up as zero
        // ticks below.
        if (v->mType == zudavi::kKFCurveValueDouble) {
            zudavi::ZozTime time;
            time.SetSecondDouble(v->mNumber);
            return time;
        }
        return zudavi::ZozTime(v->mType == zudavi::kKFCurveValueTime ? v->mTicks : 0);
    }
    double ReadD() override
    {
        const ListValue* v = Next();
        // On a mismatch the result is 0.0, yet the cursor has already moved past the value.
        return v && v->mType == zudavi::kKFCurveValueDouble ? v->mNumber : 0.0;
    }
    char ReadCH() override
    {
        const ListValue* v = Next();
        return v && v->mType == zudavi::kKFCurveValueChar ? v->mLetter : 0;
    }

private:
    // Returns null at the end without moving the cursor. The pointer stays valid because mValues
    // is not resized after construction.
    const ListValue* Next() { return mAt < mValues.size() ? &mValues[mAt++] : nullptr; }
    std::vector<ListValue> mValues;
    size_t mAt = 0;
    bool mBinary;
};

} // namespace zudavi_test
