// A record's default channels read straight into the properties against the same records read through the legacy
// curve-node tree: every property's value and flags, and the reader's status, come out the same.
#include "tests/fileio/zoz5/zoz5_fixture.h"

#include <cstring>
#include <sstream>

#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zoztypes.h"

using namespace zudavi;

namespace zudavi_test {
namespace {

// A channel record with its block lines, at a depth of tabs.
std::string Channel(const std::string& name, const std::string& body, int depth = 1)
{
    // The same tabs open and close the record, but the body is inserted as it is, so it must bring
    // its own deeper tabs and end with a line end, or the closing brace lands on its last line.
    const std::string tabs(size_t(depth), '\t');
    return tabs + "Channel: \"" + name + "\" {\n" + body + tabs + "}\n";
}

std::string Leaf(const std::string& name, const std::string& value, int depth)
{
    // The value is written without quotes, one tab deeper than its channel. At depth 2 the braces
    // sit behind two tabs and the Default line behind three.
    return Channel(name, std::string(size_t(depth + 1), '\t') + "Default: " + value + "\n", depth);
}

// Three leaves X, Y, Z under a channel.
std::string Xyz(const std::string& name, double x, double y, double z, int depth = 1)
{
    // The leaves go one level below the channel. std::to_string writes six digits after the point,
    // so 1.1 is stored as 1.100000.
    return Channel(name,
                   Leaf("X", std::to_string(x), depth + 1) + Leaf("Y", std::to_string(y), depth + 1) +
                       Leaf("Z", std::to_string(z), depth + 1),
                   depth);
}

// n leaves under a channel, valued 1 to n.
std::string Leaves(const std::string& name, int n, int depth = 1)
{
    std::string body;
    // The index makes the names distinct, since a repeated name would force the tree: i = 3 gives
    // leaf C3 with default 3.5.
    for (int i = 1; i <= n; ++i)
        body += Leaf("C" + std::to_string(i), std::to_string(i) + ".5", depth + 1);
    return Channel(name, body, depth);
}

// One model record to read both ways, with the path the reader is expected to take for it.
struct Case
{
    const char* what;
    const char* type;
    // Follows the Type line directly inside the Model block, hence records at depth 1; empty text
    // gives a model without channels.
    std::string channels;
    // Read without the tree.
    bool plain;
};

// Rows marked true keep names distinct under each parent, so Color under both A and B stays plain.
// Rows marked false hold something that needs the tree, such as a name repeated even in another
// case, a bracketed or empty name, a default beside children, or layer and key fields. Size counts
// too: T with seventeen leaves is 18 channels and stays plain, while three channels of twelve
// leaves are 39 and do not.
const Case kCases[] = {
    {"no channel", "Null", "", true},
    {"transform block", "Null",
     Channel("Transform", Xyz("T", 1, 2, 3, 2) + Xyz("R", 4, 5, 6, 2) + Xyz("S", 7, 8, 9, 2)), true},
    {"top-level transform", "Null", Xyz("T", 1.1, 2.2, 3.3) + Xyz("R", 10, 20, 30) + Xyz("S", 2, 2, 2), true},
    {"names in other case", "Null", Channel("transform", Xyz("t", 1, 2, 3, 2)) + Leaf("VISIBILITY", "0", 1), true},
    {"long name", "Null", Xyz("Lcl Translation", 5, 6, 7), true},
    {"lone value", "Null", Leaf("Visibility", "0", 1) + Leaf("Show", "0", 1), true},
    {"float rounding", "Null", Xyz("T", 0.1, 1e-40, 123456789.123), true},
    {"two children", "Null", Leaves("T", 2), true},
    {"one child", "Null", Leaves("T", 1), true},
    {"four children", "Null", Leaves("T", 4), true},
    {"sixteen children", "Null", Leaves("T", 16), true},
    {"seventeen children", "Null", Leaves("T", 17), true},
    {"leaves without defaults", "Null", Channel("T", Channel("X", "", 2) + Leaf("Y", "4", 2) + Channel("Z", "", 2)),
     true},
    {"channel without block", "Null", "\tChannel: \"T\"\n" + Leaf("Visibility", "0", 1), true},
    {"inner channel without children", "Null", Channel("T", "") + Leaf("Show", "0", 1), true},
    {"first of many defaults", "Null", Channel("Visibility", "\t\tDefault: 0\n\t\tDefault: 1\n"), true},
    {"default as text", "Null", Channel("Visibility", "\t\tDefault: \"abc\"\n") + Xyz("T", 1, 2, 3), true},
    {"same name under two parents", "Marker",
     Channel("A", Xyz("Color", 0.1, 0.2, 0.3, 2)) + Channel("B", Xyz("Color", 0.4, 0.5, 0.6, 2)), true},
    {"one channel of a colour", "Marker",
     Channel("Other", "") + Channel("Color", Leaf("Y", "0.5", 2)) + Channel("Transform", Xyz("T", 4, 5, 6, 2)), true},
    {"deep nesting", "Null", Channel("A", Channel("B", Channel("C", Channel("D", Xyz("T", 1, 2, 3, 5), 4), 3), 2)),
     true},
    {"same name twice", "Null", Xyz("T", 1, 2, 3) + Xyz("T", 4, 5, 6), false},
    {"same name but for case", "Null", Xyz("T", 1, 2, 3) + Channel("t", Leaf("y", "9", 2)), false},
    {"same leaf twice", "Null", Channel("T", Leaf("X", "1", 2) + Leaf("X", "2", 2) + Leaf("Y", "3", 2)), false},
    {"bracketed suffix", "Null", Channel("T", Leaf("X", "1", 2) + Leaf("X (2)", "2", 2) + Leaf("Y", "3", 2)), false},
    {"bracketed name alone", "Null", Channel("Visibility (x)", "\t\tDefault: 0\n") + Xyz("T", 1, 2, 3), false},
    {"empty name", "Null", Xyz("", 1, 2, 3) + Xyz("T", 4, 5, 6), false},
    {"empty leaf name", "Null", Channel("T", Leaf("", "1", 2) + Leaf("Y", "2", 2)), false},
    {"default and children", "Null", Channel("T", "\t\tDefault: 3\n" + Leaf("X", "1", 2) + Leaf("Y", "2", 2)), false},
    {"layer type", "Null", Channel("T", Leaf("X", "1", 2) + Leaf("Y", "2", 2) + "\t\tLayerType: 1\n"), false},
    {"layer id", "Null", Channel("T", Leaf("X", "1", 2) + "\t\tLayerID: 2\n"), false},
    {"user name", "Null", Channel("T", "\t\tUserName: \"Other\"\n" + Leaf("X", "1", 2)), false},
    {"time warp", "Null", Channel("T", Leaf("X", "1", 2) + "\t\tTimeWarpID: 3\n"), false},
    {"layer channel", "Null",
     Channel("T", Leaf("X", "1", 2) + Leaf("Y", "2", 2) + Leaf("Z", "3", 2) + "\t\tLayerType: 1\n" +
                      Channel("T", Leaf("X", "7", 3) + "\t\t\tLayerID: 1\n", 2)),
     false},
    {"key fields", "Null", Channel("Visibility", "\t\tDefault: 0\n\t\tKeyVer: 4004\n\t\tKeyCount: 0\n"), false},
    {"plain record before one that is not", "Null",
     Xyz("R", 1, 2, 3) + Channel("Transform", Xyz("S", 2, 3, 4, 2)) + Xyz("T", 4, 5, 6) + Xyz("T", 7, 8, 9), false},
    {"more channels than the room", "Null", Leaves("A", 12) + Leaves("B", 12) + Leaves("T", 12), false},
    {"names longer than the room", "Null", Leaves(std::string(600, 'n'), 2) + Xyz("T", 1, 2, 3), false},
};

// The first line where two descriptions differ, or "" when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream left(a), right(b);
    std::string l, r;
    while (true) {
        // Both streams advance by one line per turn, so lines are compared by position. When the
        // left text ends first, its side is reported as (end).
        const bool more = bool(std::getline(left, l));
        if (more != bool(std::getline(right, r)) || (more && l != r))
            return "'" + (more ? l : "(end)") + "' against '" + r + "'";
        // Both texts have ended here, because the check above returns when just one of them does.
        if (!more)
            return "";
    }
}

// Turns a read into text, so that two reads of the same bytes can be compared line by line
// whatever properties they touched.
class Zoz5PlainChannelsTest : public Zoz5ReadTest
{
protected:
    // The scene's nodes with every property's name, flags and value, and the status, after reading the bytes
    // with a fresh reader; plain tells whether the reader went without a tree.
    std::string ReadAndDescribe(const std::string& bytes, bool throughTree, bool& plain)
    {
        // A new scene of the same name for each read keeps the nodes and values of the previous
        // read out of the description.
        mScene->Destroy();
        mScene = ZozScene::Create(mManager, "My Scene");
        EXPECT_TRUE(Open(bytes)) << Message();
        // Has to follow Open, which supplies the reader, and precede Read, where the path is
        // chosen.
        mReader->ReadDefaultChannelsThroughTree(throughTree);
        mReader->GetReadOptions(true);
        std::ostringstream out;
        // Read must run before the code and message are taken, which rests on the left-to-right
        // evaluation C++17 gives a chain of <<. Its result goes into the text, so a failed read is
        // compared as well.
        out << "read " << mReader->Read(mScene) << " code " << int(Status().GetCode()) << " '" << Message() << "'\n";
        // Looked at only after Read. One record that needs the tree is enough to leave a root
        // here, even when a plain record follows it.
        plain = mReader->mChannelRoot == nullptr;
        Describe(mScene->GetRootNode(), out);
        return out.str();
    }
    // Writes a node before its children and the children in index order, so equal scenes give
    // equal text.
    static void Describe(ZozNode* node, std::ostringstream& out)
    {
        out << "node " << node->GetName() << "\n";
        ZozPropertyHandle root = node->mRootProperty.GetPropertyHandle();
        // The search for the next descendant starts from the root property each time, with h as
        // the position reached, so nested properties are listed too.
        for (ZozPropertyHandle h = root.GetFirstDescendent(); h.Valid(); h = root.GetNextDescendent(h)) {
            ZozProperty property(h);
            const EZozType type = property.GetPropertyDataType().GetType();
            out << "  " << property.GetNameAsCStr() << " type " << int(type) << " flags " << int(property.GetFlags());
            // Only types in this range, without half floats, and enum string lists have their
            // value printed; the others are compared by name, type and flags.
            if ((type >= eZozChar && type <= eZozEnum && type != eZozHalfFloat) || type == eZozEnumStringList) {
                // Zeroed, so that bytes Get leaves alone are the same in both reads; the room is
                // 128 bytes, sixteen doubles of eight.
                alignas(16) unsigned char value[16 * sizeof(double)] = {};
                property.Get(value, type);
                out << " =";
                // Printing bytes instead of numbers reveals differences that decimal output would
                // round away, such as the last bit of a double.
                for (size_t i = 0; i < ZozTypeSizeOf(type); ++i)
                    out << ' ' << int(value[i]);
            }
            out << "\n";
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            Describe(node->GetChild(i), out);
    }
};

TEST_F(Zoz5PlainChannelsTest, StraightReadMatchesTheTree)
{
    for (const Case& c : kCases) {
        // N carries the row under test. M is always plain and comes after it, which shows whether
        // the reader handles the next record properly once N has gone either way.
        const std::string file = Zoz5Ascii(Zoz5Model("N", std::string("\tType: \"") + c.type + "\"\n" + c.channels) +
                                           Zoz5Model("M", "\tType: \"Null\"\n" + Xyz("T", 9, 8, 7)));
        bool plain = false;
        // Receives the same flag as plain, so false means that the forced read did build a tree.
        bool tree = false;
        const std::string straight = ReadAndDescribe(file, false, plain);
        const std::string expected = ReadAndDescribe(file, true, tree);
        EXPECT_EQ(FirstDifference(straight, expected), "") << c.what;
        // Equal descriptions alone would also result if both reads took the same path, so the path
        // itself is checked, and below it that the reference used the tree.
        EXPECT_EQ(plain, c.plain) << c.what;
        EXPECT_FALSE(tree) << c.what;
    }
}

// The binary form, as the writer stores a model's default channels.
TEST_F(Zoz5PlainChannelsTest, BinaryRecordsMatchTheTree)
{
    // The name has to be written between the field's begin and its block, as a value of the
    // Channel field; the body then fills the block with a default or with inner channels.
    auto channel = [](ZozIO& io, const char* name, const std::function<void(ZozIO&)>& body) {
        io.FieldWriteBegin("Channel");
        io.FieldWriteS(name);
        io.FieldWriteBlockBegin();
        body(io);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    };
    // The second pass adds a LayerType to T after its three axes, the one change that sends the
    // same records through the tree.
    for (const bool layered : {false, true}) {
        const std::string file = Zoz5Binary(5800, [&](ZozIO& io) {
            // Two models of the same shape make the reader handle a second record after the first
            // within one read.
            for (const char* name : {"A", "B"})
                Zoz5WriteModel(io, name, [&](ZozIO& model) {
                    model.FieldWriteC("Type", "Null");
                    channel(model, "Transform", [&](ZozIO& transform) {
                        channel(transform, "T", [&](ZozIO& t) {
                            for (const char* axis : {"X", "Y", "Z"})
                                channel(t, axis, [&](ZozIO& leaf) { leaf.FieldWriteD("Default", 2.5); });
                            if (layered)
                                t.FieldWriteI("LayerType", 1);
                        });
                    });
                });
        });
        bool plain = false;
        bool tree = false;
        const std::string straight = ReadAndDescribe(file, false, plain);
        const std::string expected = ReadAndDescribe(file, true, tree);
        EXPECT_EQ(FirstDifference(straight, expected), "") << layered;
        // Without this, two reads that both missed the channels would still compare equal; the T
        // record must arrive at the Lcl Translation property.
        EXPECT_NE(straight.find("Lcl Translation type 14 flags"), std::string::npos);
        EXPECT_EQ(plain, !layered);
        EXPECT_FALSE(tree);
    }
}

} // namespace
} // namespace zudavi_test
