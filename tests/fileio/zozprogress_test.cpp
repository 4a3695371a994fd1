/*
 * Checks how progress is reported and how statistics pairs are kept. A ZozProgress holds a total,
 * a current value and a status text; SetTotal and Update change them, GetProgress and GetPercent
 * read them as a percentage, and a registered callback hears of changes beyond a threshold. Tests
 * pass a Recorder as the callback's data pointer, then read back what it was told. The statistics
 * test sets the base class, which refuses items, beside a subclass that stores them.
 */
#include "zudavi/fileio/zozprogress.h"
#include "zudavi/fileio/zozstatistics.h"

#include <gtest/gtest.h>

#include <vector>

using zudavi::ZozProgress;
using zudavi::ZozStatistics;
using zudavi::ZozString;

namespace {

// Records every callback and answers what it is told to.
struct Recorder
{
    // One entry is added here and in mTexts per call, so the same index in both describes the same
    // call.
    std::vector<float> mPercentages;
    std::vector<std::string> mTexts;
    bool mAnswer = true;

    static bool Callback(void* data, float percentage, const char* status)
    {
        // The pointer is the one given to SetProgressCallback, so the Recorder must live as long
        // as it is registered.
        Recorder& self = *static_cast<Recorder*>(data);
        self.mPercentages.push_back(percentage);
        // Building a std::string from a null pointer is undefined, so a null status is recorded as
        // a visible marker.
        self.mTexts.push_back(status ? status : "(null)");
        return self.mAnswer;
    }
};

// A statistics class that collects, as the readers' own do.
class CollectingStatistics : public ZozStatistics
{
public:
    bool AddItem(ZozString& name, int count) override { return AppendItem(name, count); }
};

} // namespace

TEST(ZozProgress, PercentageOfTotalWithEmptyTotalComplete)
{
    ZozProgress progress;
    EXPECT_EQ(progress.GetProgress(), 0.0f);
    // An empty total reads as finished, which also keeps the percentage from being a division by
    // zero.
    progress.SetTotal(0);
    EXPECT_EQ(progress.GetProgress(), 100.0f);
    // A negative total is stored as 0 and so reads as complete too.
    progress.SetTotal(-5);
    EXPECT_EQ(progress.GetTotal(), 0.0f);
    EXPECT_EQ(progress.GetPercent(), 100.0f);

    progress.SetTotal(200);
    progress.Update(50, "half way");
    ZozString text;
    EXPECT_EQ(progress.GetProgress(&text), 25.0f);
    EXPECT_STREQ(text.Buffer(), "half way");
    // Clamped to [0, total].
    progress.Update(1000);
    EXPECT_EQ(progress.GetPercent(), 100.0f);
    progress.Update(-5000);
    EXPECT_EQ(progress.GetPercent(), 0.0f);
}

TEST(ZozProgress, ThresholdIsClampedPercent)
{
    ZozProgress progress;
    EXPECT_FLOAT_EQ(progress.GetThreshold(), 0.01f);
    // The setter takes a percentage and the getter gives a fraction: 250 is cut to 100 and reads
    // 1.0, 5 reads 0.05.
    progress.SetThreshold(250);
    EXPECT_EQ(progress.GetThreshold(), 1.0f);
    progress.SetThreshold(-3);
    EXPECT_EQ(progress.GetThreshold(), 0.0f);
    progress.SetThreshold(5);
    EXPECT_FLOAT_EQ(progress.GetThreshold(), 0.05f);
}

TEST(ZozProgress, CallbackFiresPastThreshold)
{
    ZozProgress progress;
    Recorder recorder;
    progress.SetProgressCallback(&Recorder::Callback, &recorder);
    progress.SetTotal(200);
    // The difference must exceed 1 % of 200.
    progress.Update(1, "a");
    // Updates add up: the value is now 2, exactly 1 % of 200, which does not yet exceed the
    // threshold.
    progress.Update(1, "b");
    EXPECT_TRUE(recorder.mPercentages.empty());
    // 3 of 200 is 1.5 %, so the callback fires with the text of this update; "a" and "b" are never
    // reported.
    progress.Update(1, "c");
    ASSERT_EQ(recorder.mPercentages.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.mPercentages[0], 1.5f);
    EXPECT_EQ(recorder.mTexts[0], "c");

    // Complete reports once even though the threshold is not crossed again.
    progress.Complete("done");
    ASSERT_EQ(recorder.mPercentages.size(), 2u);
    EXPECT_EQ(recorder.mPercentages[1], 100.0f);
    EXPECT_EQ(recorder.mTexts[1], "done");
    // Calls the callback directly: nothing has changed since Complete, yet a third entry appears.
    EXPECT_TRUE(progress.ExecuteCallback());
    EXPECT_EQ(recorder.mPercentages.size(), 3u);
}

TEST(ZozProgress, FalseAnswerCancelsUntilReset)
{
    ZozProgress progress;
    Recorder recorder;
    recorder.mAnswer = false;
    progress.SetProgressCallback(&Recorder::Callback, &recorder);
    progress.Update(10);
    EXPECT_TRUE(progress.IsCanceled());
    // Once canceled, an update is dropped: the value stays at 10 instead of 20 and the callback is
    // not called again.
    progress.Update(10);
    EXPECT_FLOAT_EQ(progress.GetPercent(), 10.0f);
    EXPECT_EQ(recorder.mPercentages.size(), 1u);
    progress.Reset();
    EXPECT_FALSE(progress.IsCanceled());
    EXPECT_EQ(progress.GetPercent(), 0.0f);
    EXPECT_EQ(progress.GetTotal(), 100.0f);
}

TEST(ZozProgress, CompleteWithoutCallbackOnlySetsValues)
{
    ZozProgress progress;
    progress.SetTotal(40);
    progress.Update(3, "x");
    progress.Complete("end");
    ZozString text;
    EXPECT_EQ(progress.GetProgress(&text), 100.0f);
    EXPECT_STREQ(text.Buffer(), "end");
    // With no callback the answer is true, so its absence does not look like a cancel.
    EXPECT_TRUE(progress.ExecuteCallback());
}

TEST(ZozProgress, StatusIsTheLastTextWhateverItsLength)
{
    // The status keeps its room from text to text: longer, shorter, empty and null texts in turn.
    const char* const kTexts[] = {"Bone1",
                                  "Bone10",
                                  "B",
                                  "",
                                  "a much longer status than any before it",
                                  nullptr,
                                  "Bone2",
                                  "x",
                                  "a much longer status than any before it!",
                                  "Bone1250"};
    ZozProgress progress;
    for (const char* text : kTexts) {
        progress.Update(0, text);
        // Filled beforehand, so an empty status must really overwrite the caller's string to pass.
        ZozString status("stale");
        progress.GetProgress(&status);
        EXPECT_STREQ(status.Buffer(), text ? text : "") << (text ? text : "(null)");
    }
    progress.Reset();
    ZozString status("stale");
    progress.GetProgress(&status);
    EXPECT_TRUE(status.IsEmpty());

    // A callback may hand back the text it was given, or a part of it.
    struct Echo
    {
        ZozProgress* mProgress;
        int mCalls;
        static bool Callback(void* data, float, const char* text)
        {
            Echo& self = *static_cast<Echo*>(data);
            // The count is raised before the nested updates, so a callback fired from inside them
            // returns at once instead of recursing.
            if (self.mCalls++ == 0) {
                self.mProgress->Update(0, text);
                // Passes the tail of the same text, which must still be readable after the update
                // above; "Bone77" becomes "ne77".
                self.mProgress->Update(0, text + 2);
            }
            return true;
        }
    } echo{&progress, 0};
    progress.SetProgressCallback(&Echo::Callback, &echo);
    progress.Update(50, "Bone77");
    // Drops the pointer to echo, which is declared after progress and so is destroyed before it.
    progress.SetProgressCallback(nullptr, nullptr);
    progress.GetProgress(&status);
    EXPECT_STREQ(status.Buffer(), "ne77");
}

TEST(ZozStatistics, BaseCollectsNothingAndPairsAreBounded)
{
    ZozStatistics base;
    ZozString name("Model");
    EXPECT_FALSE(base.AddItem(name, 3));
    EXPECT_EQ(base.GetNbItems(), 0);

    CollectingStatistics stats;
    ZozString a("Model"), b("Geometry");
    EXPECT_TRUE(stats.AddItem(a, 3));
    EXPECT_TRUE(stats.AddItem(b, 5));
    ZozString out("untouched");
    int count = -7;
    // With two items only 0 and 1 are valid; a refused index leaves both output arguments as they
    // were.
    EXPECT_FALSE(stats.GetItemPair(-1, out, count));
    EXPECT_FALSE(stats.GetItemPair(stats.GetNbItems(), out, count));
    EXPECT_STREQ(out.Buffer(), "untouched");
    EXPECT_EQ(count, -7);
    ASSERT_TRUE(stats.GetItemPair(1, out, count));
    EXPECT_STREQ(out.Buffer(), "Geometry");
    EXPECT_EQ(count, 5);

    // Deep copy, and a self-assignment changes nothing.
    ZozStatistics copy;
    copy = stats;
    // Emptying the source shows that the copy holds its own pairs.
    stats.Reset();
    EXPECT_EQ(stats.GetNbItems(), 0);
    ASSERT_EQ(copy.GetNbItems(), 2);
    copy = *&copy;
    ASSERT_TRUE(copy.GetItemPair(0, out, count));
    EXPECT_STREQ(out.Buffer(), "Model");
    EXPECT_EQ(count, 3);
}
