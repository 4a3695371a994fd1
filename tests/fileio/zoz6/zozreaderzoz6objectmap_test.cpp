// The reader's map of objects by full name must answer as an ordered map of the same inserts and removals
// would: a name inserted twice keeps its first object, a removed name is gone until inserted again, and the first
// name holding an object is the one a walk of the names in order meets first.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "zudavi/fileio/zoz6/zozreaderzoz6objectmap.h"

using namespace zudavi;

namespace {

ZozObject* Fake(uintptr_t n)
{
    return reinterpret_cast<ZozObject*>(n * 16 + 16);
}

void ExpectSame(const Zoz6ObjectMap& map, const std::map<std::string, ZozObject*>& model,
                const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        auto it = model.find(name);
        ASSERT_EQ(map.Find(name.c_str()), it == model.end() ? nullptr : it->second) << "name '" << name << "'";
    }
    ASSERT_EQ(map.GetCount(), int(model.size()));
    // Every object held, and one never held, by the first name in order.
    std::map<ZozObject*, std::string> first;
    for (const auto& [name, object] : model)
        first.emplace(object, name);
    for (const auto& [object, name] : first) {
        const char* found = map.FirstNameOf(object);
        ASSERT_TRUE(found);
        ASSERT_EQ(std::string(found), name);
    }
    ASSERT_EQ(map.FirstNameOf(Fake(1u << 20)), nullptr);
}

TEST(Zoz6ObjectMap, AnswersAsTheOrderedMapThroughInsertsRemovalsAndGrowth)
{
    // Names that share prefixes, differ in case or by one character, the empty name and long names.
    std::vector<std::string> names = {"",
                                      "Model::",
                                      "Model::A",
                                      "Model::a",
                                      "Model::A ",
                                      "Model::AB",
                                      std::string(300, 'x'),
                                      std::string(300, 'x') + "y"};
    for (int i = 0; i < 3000; ++i)
        names.push_back((i % 3 ? "Model::Node" : "Material::Node") + std::to_string(i));
    std::mt19937 random(84);
    for (int round = 0; round < 3; ++round) {
        Zoz6ObjectMap map;
        std::map<std::string, ZozObject*> model;
        uintptr_t next = 100;
        // Fill past several doublings, then churn: removals leave gone marks that later growth must drop.
        for (int step = 0; step < 12000; ++step) {
            const std::string& name = names[random() % names.size()];
            const int what = int(random() % 10);
            if (what < (step < 4000 ? 8 : 4)) {
                // Some objects under several names, as a texture kept under two.
                ZozObject* object = what == 0 ? Fake(random() % 8 + 1) : Fake(next++);
                map.Insert(ZozString(name.c_str()), object);
                model.emplace(name, object);
            } else {
                map.Remove(name.c_str());
                model.erase(name);
            }
            if (step % 1500 == 0)
                ExpectSame(map, model, names);
        }
        ExpectSame(map, model, names);
        // Everything removed, then inserted again with new objects.
        for (const std::string& name : names)
            map.Remove(name.c_str());
        model.clear();
        ExpectSame(map, model, names);
        for (size_t i = 0; i < names.size(); i += 2) {
            map.Insert(ZozString(names[i].c_str()), Fake(next));
            model.emplace(names[i], Fake(next++));
        }
        ExpectSame(map, model, names);
        map.Clear();
        model.clear();
        ExpectSame(map, model, names);
        map.Insert(ZozString("Model::A"), Fake(1));
        model.emplace("Model::A", Fake(1));
        ExpectSame(map, model, names);
    }
}

} // namespace
