// The name list's walk order: byte-wise by name, the later of equal names first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zudavi/fileio/zoz5/zoz5namelist.h"

using namespace zudavi;

namespace {

// The order the list must walk: a plain sort of (name, position) pairs.
std::vector<int> ExpectedOrder(const std::vector<std::string>& names)
{
    std::vector<int> order(names.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = std::strcmp(names[size_t(a)].c_str(), names[size_t(b)].c_str());
        return c != 0 ? c < 0 : a > b;
    });
    return order;
}

std::vector<int> WalkOrder(const std::vector<std::string>& names, std::vector<int>& values)
{
    Zoz5NameList<int> list;
    for (size_t i = 0; i < names.size(); ++i)
        list.Add(names[i].c_str(), &values[i]);
    std::vector<int> order;
    for (int i = 0; i < list.GetCount(); ++i)
        order.push_back(*list.At(i).mValue);
    return order;
}

} // namespace

TEST(Zoz5NameList, WalksInByteOrderWithTheLaterOfEqualNamesFirst)
{
    const std::vector<std::vector<std::string>> tables = {
        {},
        {"only"},
        {"Model::Node10", "Model::Node9", "Model::Node1", "Model::Node100", "Model::Node1"},
        // Ends inside and at the edge of the eight bytes after the shared start, and past them.
        {"Model::Ab", "Model::Abcdefgh", "Model::Abcdefg", "Model::Abcdefghi", "Model::Abcdefgh", "Model::A"},
        {"", "a", "", "TstB", "Tsta", "\xc3\xa9t\xc3\xa9", "zz", "Z"},
        {"same", "same", "same"},
        {"Model::Prefix-common-to-all/123456789", "Model::Prefix-common-to-all/123456780",
         "Model::Prefix-common-to-all/12345678", "Model::Prefix-common-to-all/1234567890"},
    };
    for (const auto& names : tables) {
        std::vector<int> values(names.size());
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = int(i);
        EXPECT_EQ(WalkOrder(names, values), ExpectedOrder(names)) << names.size();
    }
    // Random names over a few letters with long shared starts, many of them equal or one another's start.
    std::mt19937 random(84);
    for (int round = 0; round < 50; ++round) {
        const std::string start = round % 2 ? "Model::Node" : "";
        std::vector<std::string> names;
        const int count = 1 + int(random() % 200);
        for (int i = 0; i < count; ++i) {
            std::string name = start;
            const int length = int(random() % 14);
            for (int c = 0; c < length; ++c)
                name += "ab\x7f\x80"[random() % 4];
            names.push_back(name);
        }
        std::vector<int> values(names.size());
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = int(i);
        ASSERT_EQ(WalkOrder(names, values), ExpectedOrder(names)) << round;
    }
}

TEST(Zoz5NameList, FindsTheFirstOfEqualNamesAfterAnySort)
{
    Zoz5NameList<int> list;
    int values[4] = {0, 1, 2, 3};
    list.Add("Model::Node2", &values[0]);
    list.Add("Model::Node1", &values[1]);
    list.Add("Model::Node2", &values[2]);
    EXPECT_EQ(list.Get("Model::Node2"), &values[2]);
    EXPECT_EQ(list.Get("Model::Node1"), &values[1]);
    EXPECT_EQ(list.Get("Model::Node"), nullptr);
    list.Add("Model::Node", &values[3]);
    EXPECT_EQ(list.Get("Model::Node"), &values[3]);
    EXPECT_EQ(list.Find("Model::Node3"), -1);
    EXPECT_EQ(list.Get(nullptr), nullptr);
}

TEST(Zoz5NameList, NamesStayTheirsThroughGrowthRemovalAndClear)
{
    Zoz5NameList<int> list;
    std::vector<int> values(3000);
    std::vector<std::string> names;
    for (int round = 0; round < 2; ++round) {
        names.clear();
        // Enough names, some long, that the room of the names grows many times over.
        for (int i = 0; i < 3000; ++i) {
            values[size_t(i)] = i;
            names.push_back("Model::N" + std::to_string((i * 7919) % 3000) + std::string(size_t(i % 40), 'x'));
            list.Add(names.back().c_str(), &values[size_t(i)]);
            // A lookup between adds sorts what is there; the later adds must not move the names it read.
            if (i % 500 == 0)
                EXPECT_EQ(list.Get(names.back().c_str()), &values[size_t(i)]);
        }
        list.Add(nullptr, nullptr);
        ASSERT_EQ(list.GetCount(), 3001);
        EXPECT_STREQ(list.At(0).mName, "");
        list.RemoveAt(0);
        for (int i = 0; i < list.GetCount(); ++i) {
            const Zoz5NameList<int>::Listed entry = list.At(i);
            EXPECT_EQ(entry.mName, names[size_t(*entry.mValue)]) << i;
            EXPECT_EQ(list.Get(entry.mName), entry.mValue) << i;
        }
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.Get("Model::N0"), nullptr);
    }
}
