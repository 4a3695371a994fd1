/*
 * Exercises a list of strings that each carry an integer reference: splitting and joining text at
 * tildes, lookup, sorting, removal, refused indexes, copying and virtual dispatch. Texts turns a
 * list into a vector so that whole contents compare in one step, and RecordingList logs the
 * virtual calls that the base class makes. Each test builds its own lists, so none depends on
 * another having run.
 */
#include "zudavi/base/zozstringlist.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/support/alloc_hooks.h"

using namespace zudavi;

namespace {
std::vector<std::string> Texts(const ZozStringList& list)
{
    std::vector<std::string> out;
    // Staying below GetCount matters: GetStringAt gives null outside the range, and a std::string
    // cannot be built from null.
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetStringAt(i));
    return out;
}

// Records every change made through the virtual operations.
class RecordingList : public ZozStringList
{
public:
    int InsertAt(int index, const char* text, uint64_t reference) override
    {
        mLog += "+";
        return ZozStringList::InsertAt(index, text, reference);
    }
    void RemoveAt(int index) override
    {
        mLog += "-";
        ZozStringList::RemoveAt(index);
    }
    void Clear() override
    {
        mLog += "c";
        ZozStringList::Clear();
    }
    std::string mLog;
};
} // namespace

TEST(ZozStringList, SetTextSplitsAtTilde)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> items;
    };
    // A tilde ends an item, so "a~" holds one item, not two, while "~a" starts with an empty one.
    // Empty and null text both give no items.
    const Case kCases[] = {
        {"a~b~~c", {"a", "b", "", "c"}}, {"a~", {"a"}}, {"~a", {"", "a"}}, {"", {}}, {nullptr, {}},
    };
    for (const Case& c : kCases) {
        ZozStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Texts(list), c.items) << (c.text ? c.text : "(null)");
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetReferenceAt(i), 0u);
    }
    ZozStringList list;
    // Returns 3 although four items are stored, so the result is not the item count.
    EXPECT_EQ(list.SetText("a~b~~c"), 3);
    ZozString out("x");
    // GetText appends: the "x" already in out stays, and no tilde follows the last item.
    list.GetText(out);
    EXPECT_STREQ(out, "xa~b~~c");
}

TEST(ZozStringList, SearchAndSort)
{
    ZozStringList list;
    list.Add("b", 1);
    list.Add("A", 2);
    list.Add("c", 3);
    list.Sort();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "b", "c"}));
    // FindEqual ignores case, so "B" finds "b"; FindCaseSensitive and FindIndex do not.
    ZozStringListItem** found = list.FindEqual("B");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ((*found)->mString, "b");
    EXPECT_EQ(list.FindCaseSensitive("B"), nullptr);
    EXPECT_EQ(list.FindIndex("a"), -1);
    EXPECT_EQ(list.FindIndex("A"), 0);
    EXPECT_EQ(list.FindIndex(uint64_t(3)), 2);
    // An absent string reads as 0, the same as an item stored with reference 0.
    EXPECT_EQ(list.FindReference("absent"), 0u);
    EXPECT_EQ(list.FindReference("c"), 3u);
    EXPECT_EQ(list.Find(list.GetItemAt(1)), 1);
}

TEST(ZozStringList, RemovalAndRefusedIndexes)
{
    ZozStringList list;
    list.Add("x", 1);
    list.Add("y", 2);
    list.Add("x", 3);
    // Only the first match goes: "y" moves to index 0 and the second "x", reference 3, to index 1.
    EXPECT_TRUE(list.Remove("x"));
    EXPECT_EQ(list.GetReferenceAt(1), 3u);
    EXPECT_FALSE(list.Remove("absent"));
    EXPECT_EQ(list.GetCount(), 2);

    EXPECT_FALSE(list.SetStringAt(2, "z"));
    EXPECT_FALSE(list.SetStringAt(-1, "z"));
    EXPECT_EQ(list.GetStringAt(2), nullptr);
    EXPECT_EQ(list.GetStringAt(-1), nullptr);
    EXPECT_EQ(list.InsertAt(-1, "z", 9), -1);
    EXPECT_EQ(list.GetCount(), 2);
    // An index past the end is clamped to the count, here 2, while a negative one is refused.
    EXPECT_EQ(list.InsertAt(100, "tail", 4), 2);
    EXPECT_TRUE(list.SetStringAt(0, nullptr));
    EXPECT_STREQ(list.GetStringAt(0), "");
    list.RemoveLast();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"", "x"}));
}

TEST(ZozStringList, CopiesAreIndependent)
{
    zudavi_test::ScopedCountingAllocator hooks;
    {
        // The inner scope destroys all the lists before the live allocations are counted.
        ZozStringList source;
        source.Add("one", 11);
        source.Add("two", 22);
        ZozStringList copy(source);
        copy[0] = "changed";
        EXPECT_STREQ(source.GetStringAt(0), "one");
        EXPECT_EQ(copy.GetReferenceAt(1), 22u);

        ZozStringList assigned;
        assigned.Add("old");
        assigned = source;
        EXPECT_EQ(Texts(assigned), Texts(source));
        assigned = assigned;
        EXPECT_EQ(assigned.GetCount(), 2);
        // Copying onto itself keeps the list rather than emptying it.
        assigned.CopyFrom(&assigned);
        EXPECT_EQ(assigned.GetCount(), 2);
        copy.CopyFrom(&source);
        EXPECT_EQ(Texts(copy), Texts(source));
    }
    EXPECT_EQ(hooks.Live(), 0);
}

TEST(ZozStringList, ChangesGoThroughVirtualOperations)
{
    RecordingList list;
    list.SetText("a~b");
    // SetText clears once, then inserts each item through InsertAt, so an override sees every
    // step.
    EXPECT_EQ(list.mLog, "c++");
    list.Remove("a");
    list.RemoveLast();
    EXPECT_EQ(list.mLog, "c++--");
}
