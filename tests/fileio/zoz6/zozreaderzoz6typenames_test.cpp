// The rows' type words answer what the manager answers, including after a type is registered under a word that
// named nothing before, and for more distinct words than the memo keeps.
#include <gtest/gtest.h>

#include <string>

#include "zudavi/fileio/zoz6/zozreaderzoz6typenames.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

TEST(Zoz6TypeNamesTest, AnswersAsTheManagerDoes)
{
    ZozManager* manager = ZozManager::Create();
    Zoz6TypeNames names;
    const char* kWords[] = {"int",
                            "double",
                            "bool",
                            "Vector3D",
                            "Lcl Translation",
                            "Visibility",
                            "enum",
                            "KString",
                            "Lcl Scaling",
                            "Number",
                            "ColorRGB",
                            "no such type word",
                            "",
                            "a type word too long to be kept by the memo"};
    for (int pass = 0; pass < 3; ++pass)
        for (const char* word : kWords)
            EXPECT_EQ(names.Find(*manager, word), manager->GetDataTypeFromName(word)) << word << " " << pass;
    EXPECT_EQ(names.Find(*manager, nullptr), manager->GetDataTypeFromName(nullptr));

    // A word answered as no type, then registered: the memo must not keep the old answer.
    const char* kFresh = "Zoz6MemoFreshType";
    EXPECT_FALSE(names.Find(*manager, kFresh).Valid());
    const ZozDataType made = manager->CreateDataType(kFresh, eZozInt);
    ASSERT_TRUE(made.Valid());
    EXPECT_EQ(names.Find(*manager, kFresh), made);
    EXPECT_EQ(names.Find(*manager, "int"), manager->GetDataTypeFromName("int"));
    manager->Destroy();
}
