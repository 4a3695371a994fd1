// The connection section's search by path, which keeps the first part of the last path found, against the
// search by path itself, over random edits of a page family between the searches.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "zudavi/fileio/zoz7/zozreaderzoz7linkfind.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozsymbol.h"

using namespace zudavi;

namespace {

std::vector<ZozPropertyHandle> Descendents(const ZozPropertyHandle& root)
{
    std::vector<ZozPropertyHandle> all;
    for (ZozPropertyHandle at = root.GetFirstDescendent(); at.Valid(); at = root.GetNextDescendent(at))
        all.push_back(at);
    return all;
}

TEST(ZozLinkPathFinder, AnswersAsTheSearchByPathOverRandomEdits)
{
    ZozStringSymbol::AllocateGlobalStringSymbolMap();
    ZozPropertyHandle number = ZozDataType::Create("Number", eZozDouble);
    ZozPropertyHandle compound = ZozDataType::Create("Compound", eZozUndefined);
    ZozPropertyHandle model = ZozPropertyHandle::Create("Model", eZozUndefined);
    std::vector<ZozPropertyHandle> pages{model, ZozPropertyHandle::Create(model), ZozPropertyHandle::Create(model)};
    const char* const names[] = {"d", "X", "Y", "e", ""};
    std::mt19937 random(7);
    auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    auto name = [&]() { return names[pick(5)]; };
    ZozLinkPathFinder finder;
    int found = 0;
    int compared = 0;
    // The page and the first part stay for a while, so that the edits fall between rows the finder answers from
    // what it kept.
    ZozPropertyHandle root = pages[0];
    std::string first = "d";
    for (int step = 0; step < 6000; ++step) {
        if (pick(4) == 0)
            root = pages[size_t(pick(3))];
        if (pick(4) == 0)
            first = name();
        std::vector<ZozPropertyHandle> all = Descendents(root);
        ZozPropertyHandle some = all.empty() ? root : all[size_t(pick(int(all.size())))];
        switch (pick(12)) {
        case 0:
        case 1: {
            // Under the root or under any property, of either type.
            ZozPropertyHandle parent = pick(2) ? root : some;
            parent.Add(name(), pick(2) ? number : compound);
            break;
        }
        case 2:
            // Most often the first property of the kept name, so that a later one of the name is found instead.
            if (ZozPropertyHandle kept = root.Find(first.c_str(), true); kept.Valid() && pick(2))
                kept.Destroy();
            else if (some != root && pick(3) == 0)
                some.Destroy();
            break;
        case 3:
            if (some != root)
                some.SetParent(pick(2) ? root : all[size_t(pick(int(all.size())))]);
            break;
        case 4: {
            const double value = step;
            some.Set(&value, eZozDouble, false);
            break;
        }
        case 5: {
            // A link makes the page's own entry of an inherited property.
            ZozPropertyHandle other = pages[size_t(pick(3))];
            std::vector<ZozPropertyHandle> others = Descendents(other);
            if (!others.empty() && some != root)
                some.ConnectSrc(others[size_t(pick(int(others.size())))], ZozConnection::eNone);
            break;
        }
        default: {
            // Runs of paths that share their first part, as a compound's rows come.
            for (int row = pick(4) + 1; row > 0; --row) {
                std::string path = first + "|" + name();
                if (pick(4) == 0)
                    path += std::string("|") + name();
                if (pick(10) == 0)
                    path = name();
                if (pick(20) == 0)
                    path = std::string(70, 'd') + "|X";
                const ZozPropertyHandle expected = root.Find(path.c_str(), "|", true);
                EXPECT_EQ(finder.Find(root, path.c_str()), expected) << path << " at step " << step;
                found += expected.Valid() ? 1 : 0;
                ++compared;
            }
            break;
        }
        }
    }
    // The edits left paths to find as well as paths not found.
    EXPECT_GT(found, compared / 10);
    EXPECT_LT(found, compared);
    for (size_t i = pages.size(); i-- > 0;)
        pages[i].Destroy();
    number.Destroy();
    compound.Destroy();
    ZozStringSymbol::FreeGlobalStringSymbolMap();
}

} // namespace
