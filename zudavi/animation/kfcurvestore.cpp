// The array form of curve storage: runs of shared attributes, their comments, and the tolerant rebuild from the
// arrays of a file.

#include "zudavi/animation/kfcurve.h"

#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"

#include <cstdio>
#include <cstring>

namespace zudavi {

namespace {

// A comment in pieces: handed out whenever it reaches the threshold, restarted empty.
class StoreCommentText
{
public:
    // Add hands the text out once this length is reached, so the buffer holds at most 2048
    // characters between calls. That leaves room for at least 2047 more, and a piece up to that
    // size is never split over two comments.
    static constexpr int kThreshold = 2049;

    StoreCommentText(KFCurve::CommentSink sink, void* context) : mSink(sink), mContext(context) {}

    // Copies the piece in as many parts as the buffer's free room demands. With an empty buffer a
    // piece of 5000 characters goes out as 4095, and the remaining 905 stay until the next flush.
    void Add(const char* piece)
    {
        size_t length = std::strlen(piece);
        // Pieces are short; a longer one goes out in parts of the buffer's size.
        while (length > 0) {
            // One byte stays reserved for the terminating zero, because the sink receives the
            // buffer as a plain C string.
            size_t room = sizeof(mText) - 1 - size_t(mLength);
            size_t take = length < room ? length : room;
            std::memcpy(mText + mLength, piece, take);
            mLength += int(take);
            mText[mLength] = 0;
            piece += take;
            length -= take;
            if (mLength >= kThreshold || size_t(mLength) == sizeof(mText) - 1)
                Flush();
        }
    }
    // The label and number are joined in 64 bytes and snprintf cuts what does not fit, so labels
    // must stay short. %g keeps six significant digits: the comment is for human readers, while
    // the exact values are in the arrays.
    void AddNumber(const char* label, double value)
    {
        char piece[64];
        std::snprintf(piece, sizeof(piece), "%s%g", label, value);
        Add(piece);
    }
    // Hands out what is pending, and nothing when the buffer is empty. Whoever fills the text must
    // call this last, since there is no destructor to do it. Without a sink the text is dropped
    // but the buffer still restarts, which Add needs to make progress.
    void Flush()
    {
        if (mLength > 0 && mSink)
            mSink(mContext, mText);
        mLength = 0;
        mText[0] = 0;
    }

private:
    KFCurve::CommentSink mSink;
    void* mContext;
    char mText[4096] = {};
    int mLength = 0;
};

// Reinterprets the bits and does not convert the number: 0x3F800000 becomes 1.0f. The copy through
// memcpy avoids reading an integer through a float pointer.
float StoreWordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Element i of an array read from a file, which may lie unaligned in the record's bytes.
template <typename T> T StoreItemAt(const T* items, int i)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(items) + size_t(i) * sizeof(T), sizeof(T));
    return value;
}

} // namespace

// ---- writing

int KFCurve::KeyAttrRunCount() const
{
    // Counts runs by attribute pointer, not by content: two neighbouring keys with equal but
    // separate attributes make two runs. The result equals what KeyArraysGet returns, so it can
    // size the arrays passed to KeyAttrRunsGet; a curve without keys gives 0.
    int runs = 0;
    const KPriFCurveKeyAttr* previous = nullptr;
    for (int b = 0; b * sKeysPerBlock < mKeyCount; ++b) {
        const KPriFCurveKey* block = mBlocks[b];
        int count = mKeyCount - b * sKeysPerBlock < sKeysPerBlock ? mKeyCount - b * sKeysPerBlock : sKeysPerBlock;
        for (int j = 0; j < count; ++j) {
            // The first key opens a run even when its attribute is null, which a comparison with
            // the initial null pointer alone would miss.
            if ((b == 0 && j == 0) || block[j].mAttr != previous)
                ++runs;
            previous = block[j].mAttr;
        }
    }
    return runs;
}

// The caller provides one flag, one count and four words per run. Null times make KeyArraysGet
// skip the values as well.
void KFCurve::KeyAttrRunsGet(uint32_t* flags, uint32_t* words, uint32_t* counts) const
{
    KeyArraysGet(nullptr, nullptr, false, flags, words, counts);
}

// Fills per-key times and values and per-run flags, words and counts, and returns the number of
// runs. Values must be given whenever times are. Attributes A A B A give three runs with counts 2,
// 1, 1: a run is a stretch of neighbours, so A appears twice. The counts add up to the key count,
// which KeyArraysSet checks when reading.
int KFCurve::KeyArraysGet(int64_t* times, float* values, bool toLegacy, uint32_t* flags, uint32_t* words,
                          uint32_t* counts) const
{
    // Block by block in one pass: the keys of one block lie together, the blocks do not, so the next block is
    // fetched while this one is read (a long curve's blocks are rarely in cache when a file is written).
    constexpr size_t kBlockBytes = sizeof(KPriFCurveKey) * sKeysPerBlock;
    int run = -1;
    const KPriFCurveKeyAttr* previous = nullptr;
    // Rounded up, so that a partly filled last block is walked too; with no keys this is 0 and the
    // result is 0 runs.
    const int blocks = (mKeyCount + sKeysPerBlock - 1) / sKeysPerBlock;
    for (int b = 0; b < blocks; ++b) {
        const KPriFCurveKey* block = mBlocks[b];
        if (b + 1 < blocks) {
            const char* next = reinterpret_cast<const char*>(mBlocks[b + 1]);
            for (size_t offset = 0; offset < kBlockBytes; offset += 64)
                __builtin_prefetch(next + offset);
        }
        const int first = b * sKeysPerBlock;
        const int count = mKeyCount - first < sKeysPerBlock ? mKeyCount - first : sKeysPerBlock;
        for (int j = 0; j < count; ++j) {
            const KPriFCurveKey& key = block[j];
            if (times) {
                const int64_t t = key.mTime.Get();
                times[first + j] = toLegacy ? ZozTCToLegacy(t) : t;
                values[first + j] = key.mValue;
            }
            const KPriFCurveKeyAttr* attr = key.mAttr;
            // run is still -1 at the first key, so a null attribute there opens a run instead of
            // counting into an element before the array.
            if (run >= 0 && attr == previous) {
                ++counts[run];
                continue;
            }
            ++run;
            previous = attr;
            // A key without an attribute is written as a run of all-zero flags and words, so the
            // arrays have an entry for it like for any other.
            KPriFCurveKeyAttr content = attr ? *attr : KPriFCurveKeyAttr{};
            flags[run] = uint32_t(content.mFlags);
            std::memcpy(words + 4 * run, content.mData, sizeof(content.mData));
            counts[run] = 1;
        }
    }
    return run + 1;
}

// Describes each run's flags as words joined by bars, with runs separated by commas. A run whose
// flags match no word leaves an empty place between its separators, so the position in the comment
// still matches the index in the flag array.
void KFCurve::KeyAttrFlagsComment(const uint32_t* flags, int runs, CommentSink sink, void* context)
{
    StoreCommentText text(sink, context);
    text.Add("KeyAttrFlags: ");
    for (int r = 0; r < runs; ++r) {
        if (r > 0)
            text.Add(", ");
        int f = int(flags[r]);
        // The two detail tests below compare the whole interpolation field, unlike the three
        // single-bit tests before them. With more than one interpolation bit set, each is named
        // but no constant or cubic details follow.
        int interpolation = f & KFCURVE_INTERPOLATION_ALL;
        // One run's words, so that a piece handed out never ends inside a run.
        char run[512];
        size_t used = 0;
        // Appends without a bounds check: all the words one run can take add up to less than 300
        // characters, which the 512 bytes must keep covering when words are added to the tables.
        auto word = [&](const char* w) {
            size_t length = std::strlen(w);
            std::memcpy(run + used, w, length);
            used += length;
        };
        if (f & KFCURVE_INTERPOLATION_CONSTANT)
            word("Constant|");
        if (f & KFCURVE_INTERPOLATION_LINEAR)
            word("Linear|");
        if (f & KFCURVE_INTERPOLATION_CUBIC)
            word("Cubic|");
        if (interpolation == KFCURVE_INTERPOLATION_CONSTANT)
            word((f & KFCURVE_CONSTANT_NEXT) ? "ConstantNext|" : "ConstantStandard|");
        if (interpolation == KFCURVE_INTERPOLATION_CUBIC) {
            static const struct
            {
                int mBits;
                const char* mWord;
            } kCubicWords[] = {
                {KFCURVE_TANGEANT_AUTO, "TangeantAuto|"},
                {KFCURVE_TANGEANT_TCB, "TangeantTCB|"},
                {KFCURVE_TANGEANT_USER, "TangeantUser|"},
                {KFCURVE_GENERIC_BREAK, "GenericBreak|"},
                {KFCURVE_GENERIC_CLAMP, "GenericClamp|"},
                {KFCURVE_GENERIC_TIME_INDEPENDENT, "GenericTimeIndependent|"},
                {KFCURVE_GENERIC_CLAMP_PROGRESSIVE, "GenericClampProgressive|"},
                {KFCURVE_TANGEANT_SHOW_LEFT, "TangeantShowLeft|"},
                {KFCURVE_TANGEANT_SHOW_RIGHT, "TangeantShowRight|"},
            };
            // An entry is named only when all of its bits are set, so a constant made of several
            // bits does not show up on a partial match.
            for (const auto& entry : kCubicWords)
                if ((f & entry.mBits) == entry.mBits)
                    word(entry.mWord);
        }
        static const struct
        {
            int mBits;
            const char* mWord;
        } kWords[] = {
            {KFCURVE_WEIGHTED_RIGHT, "WeightedRight|"},
            {KFCURVE_WEIGHTED_NEXT_LEFT, "WeightedNextLeft|"},
            {KFCURVE_VELOCITY_RIGHT, "VelocityRight|"},
            {KFCURVE_VELOCITY_NEXT_LEFT, "VelocityNextLeft|"},
            {KFCURVE_SELECT_LEFT, "SelectLeft|"},
            {KFCURVE_SELECT_RIGHT, "SelectRight|"},
            {KFCURVE_MARKED_FOR_MANIP, "Marked4Manipulation|"},
        };
        for (const auto& entry : kWords)
            if (f & entry.mBits)
                word(entry.mWord);
        // Each word brings its own trailing bar; the last one is removed here.
        if (used > 0 && run[used - 1] == '|')
            --used;
        run[used] = 0;
        text.Add(run);
    }
    text.Flush();
}

// Shows the four data words of each run in the meaning its flags give them: words 4r to 4r+3
// belong to run r. The result is only a comment; ReadKeyArrays takes the numbers from the array
// itself.
void KFCurve::KeyAttrDataComment(const uint32_t* flags, const uint32_t* words, int runs, CommentSink sink,
                                 void* context)
{
    StoreCommentText text(sink, context);
    text.Add("KeyAttrDataFloat: ");
    for (int r = 0; r < runs; ++r) {
        if (r > 0)
            text.Add("; ");
        // Rebuilding a temporary attribute lets its own getters unpack bias, weights and
        // velocities, so the packing is not repeated here.
        KPriFCurveKeyAttr attr{};
        attr.mFlags = int(flags[r]);
        for (int w = 0; w < 4; ++w)
            attr.mData[w] = StoreWordAsFloat(words[4 * r + w]);
        // The first two words change meaning with the tangent mode, so the order of the tests
        // decides: flags with both a TCB and an auto bit are shown as TCB. Constant and linear
        // runs end up in the last branch.
        if (attr.mFlags & KFCURVE_TANGEANT_TCB) {
            text.AddNumber("TCBTension:", attr.mData[0]);
            text.AddNumber(", TCBContinuity:", attr.mData[1]);
            text.AddNumber(", TCBBias:", attr.GetBias());
        } else if (attr.mFlags & KFCURVE_TANGEANT_AUTO) {
            text.AddNumber("RightAuto:", attr.mData[0]);
            text.AddNumber(", NextLeftAuto:", attr.mData[1]);
        } else {
            text.AddNumber("RightSlope:", attr.mData[0]);
            text.AddNumber(", NextLeftSlope:", attr.mData[1]);
            // Weights and velocities are kept as scaled integers; dividing by a double turns them
            // back into fractions where an integer division would cut them off.
            text.AddNumber(", RightWeight:", attr.GetWeight(0) / double(kKFCurveWeightDivisor));
            text.AddNumber(", NextLeftWeight:", attr.GetWeight(1) / double(kKFCurveWeightDivisor));
            text.AddNumber(", RightVelocity:", attr.GetVelocity(0) / double(kKFCurveWeightDivisor));
            text.AddNumber(", NextLeftVelocity:", attr.GetVelocity(1) / double(kKFCurveWeightDivisor));
        }
    }
    text.Flush();
}

// Versions before 4009 get relative repetition as 'C', so it reads back as constant. An unknown
// type becomes '0', which ExtrapolationFromLetter turns into type 0.
char KFCurve::ExtrapolationLetter(int type, int version)
{
    switch (type) {
    case eExtrapolationConstant:
        return 'C';
    case eExtrapolationRepetition:
        return 'R';
    case eExtrapolationMirrorRepetition:
        return 'M';
    case eExtrapolationKeepSlope:
        return 'K';
    case eExtrapolationRelativeRepetition:
        return version < 4009 ? 'C' : 'A';
    default:
        return '0';
    }
}

int KFCurve::ExtrapolationFromLetter(char letter)
{
    switch (letter) {
    case 'C':
        return eExtrapolationConstant;
    case 'R':
        return eExtrapolationRepetition;
    case 'M':
        return eExtrapolationMirrorRepetition;
    case 'K':
        return eExtrapolationKeepSlope;
    case 'A':
        return eExtrapolationRelativeRepetition;
    default:
        return 0;
    }
}

// ---- reading

bool KFCurve::KeyArraysSet(const int64_t* times, int timeCount, bool fromLegacy, const float* values,
                           const double* doubleValues, int valueCount, const uint32_t* flags, int flagCount,
                           const uint32_t* words, int wordCount, const uint32_t* counts, int countCount)
{
    // Replaces all keys by those of the arrays. Mismatched arrays do not stop it: it keeps what it
    // can and returns false, so the caller can flag the record while still having a usable curve.
    // Only a missing or negative time array leaves the curve empty.
    bool sound = true;
    if (mKeyCount > 0)
        KeyClear();
    if (timeCount < 0 || (timeCount > 0 && !times)) {
        timeCount = 0;
        sound = false;
    }
    if (timeCount == 0)
        return sound;
    if (!IsLocked())
        InitBuffers(timeCount, false);
    // The loop below writes straight into the blocks, so every block for timeCount keys has to
    // exist by now, also when a locked curve skipped InitBuffers.
    EnsureStorage(timeCount);
    // Values are taken only when there is exactly one per key; otherwise all keys get 0, since a
    // shifted or partial set could not be matched to its times. Floats win when both arrays are
    // given. Having neither array gives zeros too but is not reported.
    bool valuesFit = (values || doubleValues) && valueCount == timeCount;
    if ((values || doubleValues) && !valuesFit)
        sound = false;
    for (int b = 0; b * sKeysPerBlock < timeCount; ++b) {
        KPriFCurveKey* block = mBlocks[b];
        int first = b * sKeysPerBlock;
        int count = timeCount - first < sKeysPerBlock ? timeCount - first : sKeysPerBlock;
        for (int j = 0; j < count; ++j) {
            int64_t t = StoreItemAt(times, first + j);
            block[j].mTime = ZozTime(fromLegacy ? ZozTCFromLegacy(t) : t);
            block[j].mValue = !valuesFit ? 0.0f
                              : values   ? StoreItemAt(values, first + j)
                                         : float(StoreItemAt(doubleValues, first + j));
            // Null marks a key no run has reached yet; KeyGetUnassigned finds the ones that stay
            // so.
            block[j].mAttr = nullptr;
        }
    }
    mKeyCount = timeCount;

    int runs = flagCount;
    if (runs < 1 || !flags) {
        runs = 0;
        sound = false;
    }
    // Four words belong to each run. The integer division tolerates up to three surplus words at
    // the end; with any other mismatch all runs keep their flags but get zero data.
    bool dataFits = words && wordCount >= 0 && wordCount / 4 == runs;
    if (!dataFits)
        sound = false;
    bool countsFit = counts && countCount == runs;
    int key = 0;
    // Equal neighbours share as the attribute merge over the whole curve would make them: a run equal to the one
    // before it takes that one's attribute, else one equal to the pool's default attribute takes that (never the
    // first run), so that reading allocates only the attributes the curve keeps.
    KPriFCurveKeyAttr* fallback = smGlobalKeyAttrMemoryPool ? DefaultAttr() : nullptr;
    KPriFCurveKeyAttr* previous = nullptr;
    for (int r = 0; r < runs; ++r) {
        // Each attribute counts the keys it actually got; the file's count only says how many to give.
        int64_t wanted = countsFit ? int64_t(StoreItemAt(counts, r)) : 1;
        // Clamps each run to the keys still free. For 5 keys and counts 3 and 4 the runs get 3 and
        // 2 keys; all keys have attributes, but the total of 7 makes the result false. Counts 2
        // and 1 would leave the last two keys unassigned. Without usable counts each run gets one
        // key.
        int64_t room = int64_t(timeCount) - key;
        int got = int(wanted < room ? wanted : room);
        // A run with count zero, or one that comes after the curve is full, allocates nothing and
        // does not become the previous run.
        if (got <= 0)
            continue;
        KPriFCurveKeyAttr content{};
        content.mFlags = int(StoreItemAt(flags, r));
        if (dataFits)
            for (int w = 0; w < 4; ++w)
                content.mData[w] = StoreWordAsFloat(StoreItemAt(words, 4 * r + w));
        KPriFCurveKeyAttr* attr;
        if (previous && previous->IsEqual(content)) {
            attr = previous;
        } else if (previous && fallback && fallback->IsEqual(content)) {
            attr = fallback;
        } else {
            attr = NewAttr();
            attr->mFlags = content.mFlags;
            std::memcpy(attr->mData, content.mData, sizeof(content.mData));
            // Starts at zero because the line after the branches adds this run's keys for new and
            // shared attributes alike.
            attr->mRefCount = 0;
        }
        attr->mRefCount += got;
        previous = attr;
        for (int end = key + got; key < end; ++key)
            mBlocks[key / sKeysPerBlock][key % sKeysPerBlock].mAttr = attr;
    }
    // Summed in 64 bits so that large 32-bit counts cannot wrap round to the right total. The key
    // position exposes too few counted keys, the total exposes too many.
    int64_t total = 0;
    for (int r = 0; countsFit && r < runs; ++r)
        total += StoreItemAt(counts, r);
    if (!countsFit || key != timeCount || total != timeCount)
        sound = false;
    return sound;
}

void KFCurve::KeyGetUnassigned(ZozArray<int>& bad) const
{
    for (int i = 0; i < mKeyCount; ++i)
        if (!Key(i).mAttr)
            bad.Add(i);
}

// ---- records

namespace {

// Runs f with the curve's view of io; false without a record stream.
template <typename F> bool KFCurveWithStream(ZozIO* io, F& f)
{
    // The file layer supplies this function. Without it, or without io, f does not run, and the
    // callers return the false or null their result started with.
    auto with = ZozServices<ZozCurveServices>::Get().mWithRecordStream;
    if (!io || !with)
        return false;
    // A lambda without captures converts to a plain function pointer, so f travels separately as
    // the context. It stays on the caller's stack, and callers read its result right after this
    // returns.
    return with(
        io, [](KFCurveRecordStream& stream, void* context) { (*static_cast<F*>(context))(stream); }, &f);
}

void StoreCommentSink(void* context, const char* text)
{
    // The context must be passed as exactly a KFCurveRecordStream pointer, since the cast back
    // from void does no adjustment.
    static_cast<KFCurveRecordStream*>(context)->WriteComment(text);
}

template <typename T> ZozOwnedBlock<T> StoreScratch(int count)
{
    // Uninitialised memory, at least one element even for a count of zero. No constructors run, so
    // T must be a plain number type.
    return ZozOwnedBlock<T>(static_cast<T*>(ZozMalloc(size_t(count > 0 ? count : 1) * sizeof(T))));
}

} // namespace

// Writes the default value in every case, then keys and extrapolation unless only defaults are
// wanted or there are no keys, then the colour on request. The version selects the layout: a key
// list before 4007, separate arrays from 4007 on.
bool KFCurve::ZozStore(KFCurveRecordStream& stream, bool onlyDefaults, bool writeColor, ZozStoreVersionID version)
{
    stream.WriteBegin("Default");
    stream.WriteD(mValue);
    stream.WriteEnd();
    if (!onlyDefaults && mKeyCount > 0) {
        stream.WriteBegin("KeyVer");
        stream.WriteI(version);
        stream.WriteEnd();
        if (version < 4007) {
            stream.WriteBegin("KeyCount");
            stream.WriteI(mKeyCount);
            stream.WriteEnd();
            stream.WriteBegin("Key");
            KeyListWrite(stream, version);
            stream.WriteEnd();
        } else {
            ZozStorePriKeyAndAttrArrays(stream, version);
        }
        const struct
        {
            const char* mName;
            int mType;
            int mCount;
        } sides[2] = {{"Pre-Extrapolation", mPreExtrapolation, mPreExtrapolationCount},
                      {"Post-Extrapolation", mPostExtrapolation, mPostExtrapolationCount}};
        for (const auto& side : sides) {
            // A side with no type, or constant without repetitions, is left out; the reader leaves
            // its own fields for that side as they are when the section is absent.
            if (side.mType == 0 || (side.mType == eExtrapolationConstant && side.mCount == 0))
                continue;
            stream.WriteBegin(side.mName);
            stream.WriteBlockBegin();
            stream.WriteBegin("Type");
            stream.WriteCH(ExtrapolationLetter(side.mType, version));
            stream.WriteEnd();
            stream.WriteBegin("Repetition");
            stream.WriteI(side.mCount);
            stream.WriteEnd();
            stream.WriteBlockEnd();
            stream.WriteEnd();
        }
    }
    if (writeColor) {
        stream.WriteBegin("Color");
        for (float c : mColor)
            stream.WriteD(c);
        stream.WriteEnd();
    }
    return true;
}

// Writes the fields in the order ReadKeyArrays asks for them: times, values, flags, words, counts.
// In text files a readable comment goes before the flags, and one before the words when they are
// written as integers.
void KFCurve::ZozStorePriKeyAndAttrArrays(KFCurveRecordStream& stream, ZozStoreVersionID version)
{
    int n = mKeyCount;
    auto times = StoreScratch<int64_t>(n);
    auto values = StoreScratch<float>(n);
    // Room for a run per key: one walk over the keys fills everything.
    auto flags = StoreScratch<uint32_t>(n);
    auto words = StoreScratch<uint32_t>(4 * n);
    auto counts = StoreScratch<uint32_t>(n);
    // The scratch arrays are sized for the worst case, but only the first runs entries, and four
    // words for each, are filled and written.
    int runs =
        KeyArraysGet(times.get(), values.get(), stream.NeedTCConversion(), flags.get(), words.get(), counts.get());
    bool text = !stream.IsBinary();
    // Text files keep the bit patterns of the weight and velocity words as integers, except in version 4007.
    bool integers = text && version != 4007;
    stream.WriteBegin("KeyTime");
    stream.WriteArrayLL(n, times.get());
    stream.WriteEnd();
    stream.WriteBegin("KeyValueFloat");
    stream.WriteArrayF(n, values.get());
    stream.WriteEnd();
    if (text)
        KeyAttrFlagsComment(flags.get(), runs, &StoreCommentSink, &stream);
    stream.WriteBegin("KeyAttrFlags");
    stream.WriteArrayUI(runs, flags.get());
    stream.WriteEnd();
    if (integers)
        KeyAttrDataComment(flags.get(), words.get(), runs, &StoreCommentSink, &stream);
    stream.WriteBegin("KeyAttrDataFloat");
    if (integers) {
        stream.WriteArrayI(4 * runs, reinterpret_cast<const int32_t*>(words.get()));
    } else {
        // The bits are copied into real floats, unconverted, so the reader recovers the same words
        // from the float array.
        auto floats = StoreScratch<float>(4 * runs);
        std::memcpy(floats.get(), words.get(), size_t(4 * runs) * sizeof(float));
        stream.WriteArrayF(4 * runs, floats.get());
    }
    stream.WriteEnd();
    stream.WriteBegin("KeyAttrRefCount");
    stream.WriteArrayUI(runs, counts.get());
    stream.WriteEnd();
}

bool KFCurve::ZozRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool readColor)
{
    // Opens the field that ZozInternalRetrieve expects to be open already and closes itself.
    // Without it nothing is read and the curve stays as it was.
    if (!stream.ReadBegin("Default"))
        return false;
    return ZozInternalRetrieve(stream, onlyDefaults, readColor);
}

bool KFCurve::ZozInternalRetrieve(KFCurveRecordStream& stream, bool onlyDefaults, bool readColor)
{
    mFlags &= ~eCallbacksLive;
    KeyClear();
    SetValue(float(stream.ReadD()));
    stream.ReadEnd();
    if (onlyDefaults)
        return true;
    // A record without a version reads as 0 and so takes the oldest path: the key list, followed
    // by ConvertPre4000.
    int version = stream.ReadI("KeyVer", 0);
    // One batch whose event is dropped at the end: reading is not a change listeners hear of key by key.
    KeyModifyBegin();
    ZozArray<int> bad;
    if (version >= 4007) {
        ZozRetrievePriKeyAndAttrArrays(stream, version);
        // Only the last keys can be left without an attribute.
        if (mKeyCount > 0 && !Key(mKeyCount - 1).mAttr)
            KeyGetUnassigned(bad);
        // Keys in the list form under a version of the array form are keys this curve drops: say so.
        if (mKeyCount == 0 && stream.ReadI("KeyCount", 0) != 0)
            stream.SetCorrupted();
    } else {
        int count = stream.ReadI("KeyCount", 0);
        // A count below zero holds no key the curve could keep: the curve is left without keys, and says so.
        if (count < 0)
            stream.SetCorrupted();
        if (count > 0 && stream.ReadBegin("Key")) {
            KeyListRead(stream, count, version, bad);
            stream.ReadEnd();
        }
        ZozRetrievePrePostExtrapolation(stream);
    }
    if (readColor && stream.ReadBegin("Color")) {
        for (float& c : mColor)
            c = float(stream.ReadD());
        stream.ReadEnd();
    }
    // Keys left without an attribute are removed before the conversion of old versions and before
    // the attribute merge.
    if (bad.GetCount() > 0) {
        stream.SetCorrupted();
        RemoveBadKeys(bad);
    }
    if (version < 4000 && mKeyCount > 0)
        ConvertPre4000();
    // The event must be emptied before the batch closes, so that KeyModifyEnd finds no collected
    // changes.
    mEvent.Clear();
    KeyModifyEnd();
    mFlags |= eCallbacksLive;
    // The array form merged its runs while assigning them.
    if (version < 4007)
        KeyAttrShrink(0, mKeyCount);
    // Damaged key data is reported through SetCorrupted on the stream, not through this result.
    return true;
}

void KFCurveRecordStream::ReadKeyArrays(KFCurveKeyArrays& arrays, bool wordsAsIntegers)
{
    // Fields absent from the record keep their empty defaults, and KeyArraysSet judges the
    // mismatch. Nothing is checked here beyond having times, without which the other fields are
    // not read.
    arrays = KFCurveKeyArrays{};
    if (ReadBegin("KeyTime")) {
        arrays.mTimes = ReadArrayLL(arrays.mTimeCount);
        ReadEnd();
    }
    if (arrays.mTimeCount <= 0)
        return;
    // Single precision is preferred and doubles are the alternative; both store their length in
    // the same count, as only one of them is read.
    if (ReadBegin("KeyValueFloat")) {
        arrays.mValues = ReadArrayF(arrays.mValueCount);
        ReadEnd();
    } else if (ReadBegin("KeyValueDouble")) {
        arrays.mDoubles = ReadArrayD(arrays.mValueCount);
        ReadEnd();
    }
    if (ReadBegin("KeyAttrFlags")) {
        arrays.mFlags = ReadArrayUI(arrays.mFlagCount);
        ReadEnd();
    }
    if (ReadBegin("KeyAttrDataFloat")) {
        // This choice has to mirror the writer's: integers hold the bit patterns, so either way
        // the pointer ends up at the same 32-bit words.
        if (wordsAsIntegers)
            arrays.mWords = reinterpret_cast<const uint32_t*>(ReadArrayI(arrays.mWordCount));
        else
            arrays.mWords = reinterpret_cast<const uint32_t*>(ReadArrayF(arrays.mWordCount));
        ReadEnd();
    }
    if (ReadBegin("KeyAttrRefCount")) {
        arrays.mCounts = ReadArrayUI(arrays.mCountCount);
        ReadEnd();
    }
}

void KFCurve::ZozRetrievePriKeyAndAttrArrays(KFCurveRecordStream& stream, int version)
{
    stream.ClearStatus();
    KFCurveKeyArrays arrays;
    // Text files keep the words as integers, except in version 4007.
    stream.ReadKeyArrays(arrays, version != 4007 && !stream.IsBinary());
    // Zero keys is a valid record: KeyArraysSet just empties the curve and reports no problem. A
    // negative count is marked corrupted without calling it. Extrapolation is not looked for, as
    // the writer stores it only along with keys.
    if (arrays.mTimeCount <= 0) {
        if (arrays.mTimeCount < 0 || !KeyArraysSet(arrays.mTimes, arrays.mTimeCount, false, nullptr, nullptr, 0,
                                                   nullptr, 0, nullptr, 0, nullptr, 0))
            stream.SetCorrupted();
        return;
    }
    if (!KeyArraysSet(arrays.mTimes, arrays.mTimeCount, stream.NeedTCConversion(), arrays.mValues, arrays.mDoubles,
                      arrays.mValueCount, arrays.mFlags, arrays.mFlagCount, arrays.mWords, arrays.mWordCount,
                      arrays.mCounts, arrays.mCountCount))
        stream.SetCorrupted();
    // Read even after a mismatch in the arrays, because the keys that could be rebuilt are kept.
    ZozRetrievePrePostExtrapolation(stream);
}

void KFCurve::ZozRetrievePrePostExtrapolation(KFCurveRecordStream& stream)
{
    // Looks for the side before the first key, then the one after the last, in the order ZozStore
    // writes them. Each may be missing on its own. Within a section, a missing type or repetition
    // reads as 0.
    for (int side = 0; side < 2; ++side) {
        if (!stream.ReadBegin(side == 0 ? "Pre-Extrapolation" : "Post-Extrapolation"))
            continue;
        if (stream.ReadBlockBegin()) {
            int type = ExtrapolationFromLetter(stream.ReadCH("Type", '0'));
            (side == 0 ? mPreExtrapolation : mPostExtrapolation) = type;
            CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, -1);
            int count = stream.ReadI("Repetition", 0);
            (side == 0 ? mPreExtrapolationCount : mPostExtrapolationCount) = count;
            CallbackAddEvent(KFCURVEEVENT_KEYATTR | KFCURVEEVENT_KEY, -1);
            stream.ReadBlockEnd();
        }
        stream.ReadEnd();
    }
}

KFCurve* KFCurveCreate(KFCurveRecordStream& stream, KFCurve* curve, bool onlyDefaults, bool readColor)
{
    // The address of the overloaded name resolves by the parameter's type to the KFCurveCreate
    // that takes no arguments.
    return KFCurveCreate(stream, curve, onlyDefaults, readColor, &KFCurveCreate);
}

KFCurve* KFCurveCreate(KFCurveRecordStream& stream, KFCurve* curve, bool onlyDefaults, bool readColor,
                       KFCurve* (*make)())
{
    // Tested before a curve is made or cleared, so a record without a curve returns null with
    // nothing allocated and the given curve unchanged.
    if (!stream.ReadBegin("Default"))
        return nullptr;
    if (!curve)
        curve = make();
    else
        curve->KeyClear();
    curve->ZozInternalRetrieve(stream, onlyDefaults, readColor);
    return curve;
}

// ---- the same through the record stream of the file layer

bool KFCurve::ZozStore(ZozIO* io, bool onlyDefaults, bool writeColor, ZozStoreVersionID version)
{
    // This and the overloads below only fetch the record stream for io and forward to their
    // namesakes. The starting value is what the caller gets when no stream is available, the same
    // as for a failure.
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) { result = ZozStore(stream, onlyDefaults, writeColor, version); };
    KFCurveWithStream(io, body);
    return result;
}

void KFCurve::ZozStorePriKeyAndAttrArrays(ZozIO* io, ZozStoreVersionID version)
{
    auto body = [&](KFCurveRecordStream& stream) { ZozStorePriKeyAndAttrArrays(stream, version); };
    KFCurveWithStream(io, body);
}

bool KFCurve::ZozRetrieve(ZozIO* io, bool onlyDefaults, bool readColor)
{
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) { result = ZozRetrieve(stream, onlyDefaults, readColor); };
    KFCurveWithStream(io, body);
    return result;
}

bool KFCurve::ZozInternalRetrieve(ZozIO* io, bool onlyDefaults, bool readColor)
{
    bool result = false;
    auto body = [&](KFCurveRecordStream& stream) { result = ZozInternalRetrieve(stream, onlyDefaults, readColor); };
    KFCurveWithStream(io, body);
    return result;
}

void KFCurve::ZozRetrievePriKeyAndAttrArrays(ZozIO* io, int version)
{
    auto body = [&](KFCurveRecordStream& stream) { ZozRetrievePriKeyAndAttrArrays(stream, version); };
    KFCurveWithStream(io, body);
}

void KFCurve::ZozRetrievePrePostExtrapolation(ZozIO* io)
{
    auto body = [&](KFCurveRecordStream& stream) { ZozRetrievePrePostExtrapolation(stream); };
    KFCurveWithStream(io, body);
}

KFCurve* KFCurveCreate(ZozIO* io, KFCurve* curve, bool onlyDefaults, bool readColor)
{
    KFCurve* result = nullptr;
    auto body = [&](KFCurveRecordStream& stream) { result = KFCurveCreate(stream, curve, onlyDefaults, readColor); };
    KFCurveWithStream(io, body);
    return result;
}

KFCurve* KFCurveCreate(ZozIO* io, bool onlyDefaults, bool readColor)
{
    // With no curve to fill, a new one is made if the record holds one.
    return KFCurveCreate(io, nullptr, onlyDefaults, readColor);
}

} // namespace zudavi
