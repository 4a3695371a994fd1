/*
 * Checks ZozNameHandler, which keeps an initial name, a current name, a parent name and a
 * namespace. The current name follows the initial one until it is set, and setting the initial
 * name makes it follow again. Small tests fix these rules one at a time. The last test then
 * applies random calls to four handlers and to a plain string model of each, and compares them
 * after every step.
 */
#include "zudavi/objects/zoznamehandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace zudavi;

TEST(ZozNameHandler, CopyAndAssignment)
{
    ZozNameHandler source("Cube");
    source.SetCurrentName("Box");
    source.SetNameSpace("ns");
    source.SetParentName("Root");

    // Copy construction takes the initial and current names but leaves the namespace and parent
    // name empty; assignment, below, takes all four.
    ZozNameHandler copied(source);
    EXPECT_STREQ(copied.GetInitialName(), "Cube");
    EXPECT_STREQ(copied.GetCurrentName(), "Box");
    EXPECT_STREQ(copied.GetNameSpace(), "");
    EXPECT_STREQ(copied.GetParentName(), "");

    ZozNameHandler assigned("other");
    assigned = source;
    EXPECT_STREQ(assigned.GetNameSpace(), "ns");
    EXPECT_STREQ(assigned.GetParentName(), "Root");
    EXPECT_TRUE(assigned.IsRenamed());
}

TEST(ZozNameHandler, InitialNameResetsCurrentName)
{
    ZozNameHandler handler("a");
    handler.SetCurrentName("b");
    EXPECT_TRUE(handler.IsRenamed());
    handler.SetInitialName("c");
    EXPECT_STREQ(handler.GetCurrentName(), "c");
    EXPECT_FALSE(handler.IsRenamed());
}

// The current name follows the initial one until it is set, and each name can be set from the other's text.
TEST(ZozNameHandler, CurrentNameFollowsInitialUntilSet)
{
    ZozNameHandler handler("Bone");
    ZozNameHandler kept(handler);
    ZozNameHandler assigned("x");
    assigned.SetCurrentName("y");
    // The target had a current name of its own, "y". Assigning from a handler that still follows
    // must drop it, or the target would read as renamed.
    assigned = handler;
    for (const ZozNameHandler* h : {&handler, &kept, &assigned}) {
        EXPECT_STREQ(h->GetCurrentName(), "Bone");
        EXPECT_FALSE(h->IsRenamed());
    }

    handler.SetInitialName("Joint");
    EXPECT_STREQ(handler.GetCurrentName(), "Joint");
    EXPECT_STREQ(kept.GetCurrentName(), "Bone");

    // The argument may point into the handler's own storage, so the setter has to read it before
    // replacing anything.
    handler.SetCurrentName(handler.GetCurrentName());
    handler.SetInitialName("Other");
    EXPECT_STREQ(handler.GetCurrentName(), "Other");
    handler.SetCurrentName("Renamed");
    // Here the argument is the current name, which this same call resets. The text must be taken
    // over before it is released.
    handler.SetInitialName(handler.GetCurrentName());
    EXPECT_STREQ(handler.GetInitialName(), "Renamed");
    EXPECT_STREQ(handler.GetCurrentName(), "Renamed");
    EXPECT_FALSE(handler.IsRenamed());

    // Renamed means that the texts differ, not that a setter was called: an equal current name
    // does not count.
    handler.SetCurrentName("Renamed");
    EXPECT_FALSE(handler.IsRenamed());
    // An empty current name is a set value like others, not a return to following the initial
    // name.
    handler.SetCurrentName("");
    EXPECT_TRUE(handler.IsRenamed());
    EXPECT_STREQ(handler.GetInitialName(), "Renamed");
}

TEST(ZozNameHandler, NameSpaceArrayLastSegmentFirst)
{
    struct Case
    {
        const char* nameSpace;
        std::vector<std::string> parts;
    };
    // Empty segments are kept, so "a::b" gives three parts and "a:" gives an empty part first, yet
    // an empty namespace gives no parts at all.
    const Case kCases[] = {
        {"a:b:c", {"c", "b", "a"}}, {"a::b", {"b", "", "a"}}, {"single", {"single"}}, {"", {}}, {"a:", {"", "a"}},
    };
    for (const Case& c : kCases) {
        ZozNameHandler handler("n");
        handler.SetNameSpace(c.nameSpace);
        ZozArray<ZozString*> parts = handler.GetNameSpaceArray(':');
        std::vector<std::string> got;
        for (int i = 0; i < parts.GetCount(); ++i)
            got.push_back(parts[i]->Buffer());
        EXPECT_EQ(got, c.parts) << c.nameSpace;
        // The array holds pointers to strings that the caller must free.
        ZozArrayDelete(parts);
    }
}

// Short initial names live in the handler and long ones in a block of their own: random renames, copies and
// assignments, with texts of every length around the room's size and texts taken from the handlers' own names,
// read the same as plain strings that follow the rules of each call.
TEST(ZozNameHandler, NamesAgreeWithPlainStringsAcrossTheInlineRoom)
{
    struct Model
    {
        std::string initial;
        std::string current;
        // Tells a current name that was not set from one set to the same text: both read alike,
        // but the model needs to know which value a getter should follow.
        bool currentIsInitial = true;
        std::string parent;
        std::string nameSpace;
    };
    constexpr int kHandlers = 4;
    std::vector<ZozNameHandler> handlers(kHandlers);
    std::vector<Model> models(kHandlers);
    // A fixed seed repeats the same sequence, so the step number in a failure message is enough to
    // reach that state again.
    std::mt19937 random(20261221);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    auto text = [&](int length) {
        std::string made;
        for (int i = 0; i < length; ++i)
            made += alphabet[random() % alphabet.size()];
        return made;
    };
    for (int step = 0; step < 20000; ++step) {
        const int h = int(random() % kHandlers);
        ZozNameHandler& handler = handlers[h];
        Model& model = models[h];
        // A fresh text of 0 to 40 characters, or the tail of one of this handler's own names.
        std::string fresh = text(int(random() % 41));
        const char* argument = fresh.c_str();
        // 1 and 2 take the argument from the handler's own names, 0 and 3 use the fresh text, and
        // 3 also selects the null name in the default case.
        const int source = int(random() % 4);
        if (source == 1 || source == 2) {
            const char* own = source == 1 ? handler.GetInitialName() : handler.GetCurrentName();
            const size_t length = std::strlen(own);
            // The offset may equal the length, which gives an empty text: for a name of three
            // characters it runs from 0 to 3.
            argument = own + (length > 0 ? random() % (length + 1) : 0);
        }
        // Copied before the call, because the argument may point into storage that the call
        // overwrites or frees.
        const std::string value = argument;
        const int other = int(random() % kHandlers);
        switch (random() % 6) {
        case 0:
            handler.SetInitialName(argument);
            model.initial = value;
            model.current.clear();
            model.currentIsInitial = true;
            break;
        case 1:
            handler.SetCurrentName(argument);
            model.current = value;
            model.currentIsInitial = false;
            break;
        case 2:
            handler.SetNameSpace(argument);
            handler.SetParentName(fresh.c_str());
            model.nameSpace = value;
            model.parent = fresh;
            break;
        case 3:
            // Both indices can be the same, so this covers self-assignment too.
            handler = handlers[other];
            model = models[other];
            if (model.currentIsInitial)
                model.current.clear();
            break;
        case 4: {
            // Going through a copy loses the parent name and namespace, which is why the model
            // built below leaves them empty.
            ZozNameHandler copied(handlers[other]);
            handler = copied;
            Model made;
            made.initial = models[other].initial;
            made.currentIsInitial = models[other].currentIsInitial;
            if (!made.currentIsInitial)
                made.current = models[other].current;
            model = made;
            break;
        }
        default:
            // The temporary is built from the argument before the assignment replaces the handler,
            // so a text inside that handler is still readable. A null name counts as empty.
            handler = ZozNameHandler(source == 3 ? nullptr : argument);
            model = Model();
            model.initial = source == 3 ? "" : value;
            break;
        }
        // Checks all the handlers, not just the changed one, so that storage shared by mistake
        // between copies would show.
        for (int i = 0; i < kHandlers; ++i) {
            const Model& m = models[i];
            ASSERT_STREQ(handlers[i].GetInitialName(), m.initial.c_str()) << "step " << step;
            ASSERT_STREQ(handlers[i].GetCurrentName(), (m.currentIsInitial ? m.initial : m.current).c_str())
                << "step " << step;
            ASSERT_EQ(handlers[i].IsRenamed(), !m.currentIsInitial && m.initial != m.current) << "step " << step;
            ASSERT_STREQ(handlers[i].GetParentName(), m.parent.c_str()) << "step " << step;
            ASSERT_STREQ(handlers[i].GetNameSpace(), m.nameSpace.c_str()) << "step " << step;
        }
    }
}
