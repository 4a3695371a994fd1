#include "zudavi/fileio/zoz7/zozreaderzoz7.h"

#include <gtest/gtest.h>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

const char kTwoNodes[] = "Objects:  {\n"
                         "\tModel: 1, \"Model::Parent\", \"Null\" {\n"
                         "\t\tProperties70:  {\n"
                         "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,2.5,3\n"
                         "\t\t}\n"
                         "\t}\n"
                         "\tModel: 2, \"Model::Child\", \"Null\" {\n"
                         "\t}\n"
                         "}\n"
                         "Connections:  {\n"
                         "\tC: \"OO\",1,0\n"
                         "\tC: \"OO\",2,1\n"
                         "}\n";

} // namespace

TEST_F(Zoz7ReadTest, AsciiNodesWithPropertiesAndConnections)
{
    ASSERT_TRUE(Import(Zoz7Ascii(Zoz7AsciiPreamble("Model") + kTwoNodes))) << Message();
    ZozNode* root = mScene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    ZozNode* parent = root->GetChild(0);
    EXPECT_STREQ(parent->GetName(), "Parent");
    ASSERT_EQ(parent->GetChildCount(), 1);
    EXPECT_STREQ(parent->GetChild(0)->GetName(), "Child");
    ZozDouble3 translation = parent->LclTranslation.Get();
    EXPECT_DOUBLE_EQ(translation[1], 2.5);
    EXPECT_STREQ(mScene->GetName(), "Scene");
}
