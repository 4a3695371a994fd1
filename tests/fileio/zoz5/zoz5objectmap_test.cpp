// The reader's object map against a standard map under the same operations.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "zudavi/fileio/zoz5/zoz5objectmap.h"

using namespace zudavi;

namespace {

// Stand-ins for objects: only their addresses are compared.
ZozObject* Fake(int i)
{
    alignas(16) static char objects[512 * 16];
    return reinterpret_cast<ZozObject*>(&objects[i * 16]);
}

void ExpectSame(const Zoz5ObjectMap& map, const std::unordered_map<std::string, ZozObject*>& model,
                const std::vector<std::string>& names)
{
    ASSERT_EQ(map.GetCount(), model.size());
    for (const std::string& name : names) {
        auto it = model.find(name);
        EXPECT_EQ(map.Find(name.c_str()), it == model.end() ? nullptr : it->second) << name;
    }
}

TEST(Zoz5ObjectMap, MatchesAStandardMapUnderRandomOperations)
{
    // Names that share long starts, differ only at the end or in length, the empty name among them.
    std::vector<std::string> names{"", "Model::", "Model::Scene", "A", "a", "AB"};
    for (int i = 0; i < 300; ++i)
        names.push_back("Model::Node" + std::to_string(i));
    for (int i = 0; i < 40; ++i)
        names.push_back(std::string(size_t(i), 'x'));
    std::mt19937 random(84);
    for (int round = 0; round < 6; ++round) {
        Zoz5ObjectMap map;
        std::unordered_map<std::string, ZozObject*> model;
        if (round % 2)
            map.Reserve(size_t(50 * round));
        for (int step = 0; step < 4000; ++step) {
            const std::string& name = names[random() % names.size()];
            ZozObject* object = Fake(int(random() % 512));
            switch (random() % 8) {
            case 0:
                map.Erase(name.c_str());
                model.erase(name);
                break;
            case 1: {
                // Every entry of one object goes, wherever its names are.
                map.EraseIf([object](const ZozObject* held) { return held == object; });
                for (auto it = model.begin(); it != model.end();)
                    it = it->second == object ? model.erase(it) : std::next(it);
                break;
            }
            case 2:
                map[name] = object;
                model[name] = object;
                break;
            default:
                map.Set(name.c_str(), object);
                model[name] = object;
                break;
            }
            if (step % 500 == 0)
                ExpectSame(map, model, names);
            if (step == 2500 && round >= 3) {
                // A cleared map reads like a new one and fills again.
                map.Clear();
                model.clear();
                ExpectSame(map, model, names);
            }
        }
        ExpectSame(map, model, names);
        for (const std::string& name : names)
            EXPECT_EQ(map.count(name), model.count(name)) << name;
        EXPECT_EQ(map.size(), model.size());
    }
}

// Entries set later, in runs of every length, among the other operations: each use of the map finds them entered
// in order, as the same Set calls would have left it, whether or not the table grows on the way.
TEST(Zoz5ObjectMap, EntriesSetLaterMatchAStandardMap)
{
    std::vector<std::string> names{"", "Model::Scene", "A", "a"};
    for (int i = 0; i < 400; ++i)
        names.push_back("Model::Node" + std::to_string(i));
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
        Zoz5ObjectMap map;
        std::unordered_map<std::string, ZozObject*> model;
        if (round % 3 == 1)
            map.Reserve(size_t(300));
        for (int step = 0; step < 3000; ++step) {
            const std::string& name = names[random() % names.size()];
            ZozObject* object = Fake(int(random() % 512));
            switch (random() % 10) {
            case 0: {
                // A run set later, names repeated within it; the last of a name wins.
                const int run = int(random() % (round == 5 ? 400 : 40));
                for (int k = 0; k < run; ++k) {
                    const std::string& each = names[random() % names.size()];
                    ZozObject* held = Fake(int(random() % 512));
                    map.SetLater(each.c_str(), held);
                    model[each] = held;
                }
                break;
            }
            case 1:
                map.Erase(name.c_str());
                model.erase(name);
                break;
            case 2:
                map.EraseIf([object](const ZozObject* held) { return held == object; });
                for (auto it = model.begin(); it != model.end();)
                    it = it->second == object ? model.erase(it) : std::next(it);
                break;
            case 3:
                map[name] = object;
                model[name] = object;
                break;
            case 4: {
                auto it = model.find(name);
                EXPECT_EQ(map.Find(name.c_str()), it == model.end() ? nullptr : it->second) << name;
                break;
            }
            case 5:
                if (random() % 20 == 0) {
                    map.SetLater(name.c_str(), object);
                    map.Clear();
                    model.clear();
                } else {
                    map.SetLater(name.c_str(), object);
                    map.Reserve(size_t(random() % 100));
                    model[name] = object;
                }
                break;
            default:
                map.Set(name.c_str(), object);
                model[name] = object;
                break;
            }
            if (step % 300 == 0)
                ExpectSame(map, model, names);
        }
        ExpectSame(map, model, names);
    }
}

TEST(Zoz5ObjectMap, LaterEntryOfANameWinsAndRemovedNamesComeBack)
{
    Zoz5ObjectMap map;
    EXPECT_EQ(map.Find("N"), nullptr);
    map.Erase("N");
    map.Set("N", Fake(1));
    map.Set("N", Fake(2));
    EXPECT_EQ(map.Find("N"), Fake(2));
    EXPECT_EQ(map.GetCount(), 1u);
    map.Erase("N");
    EXPECT_EQ(map.Find("N"), nullptr);
    EXPECT_EQ(map.count("N"), 0u);
    map.Set("N", Fake(3));
    EXPECT_EQ(map.Find("N"), Fake(3));
    // Growth past many removed entries keeps the live ones.
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "T" + std::to_string(i);
        map.Set(name.c_str(), Fake(i % 400 + 4));
        if (i % 3)
            map.Erase(name.c_str());
    }
    EXPECT_EQ(map.Find("N"), Fake(3));
    EXPECT_EQ(map.Find("T0"), Fake(4));
    EXPECT_EQ(map.Find("T1"), nullptr);
    EXPECT_EQ(map.Find("T1997"), nullptr);
    EXPECT_EQ(map.Find("T1995"), Fake(1995 % 400 + 4));
    EXPECT_EQ(map.GetCount(), 1u + 667u);
}

} // namespace
