// The rows' type words answer what the manager answers, including after a type is registered under a word that
// named nothing before, and for more distinct words than the memo keeps.
#include <gtest/gtest.h>

#include <string>

#include "zudavi/fileio/zoz6/zozreaderzoz6typenames.h"
#include "zudavi/fileio/zozioproperties.h"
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

// An answer's storage type and its no-value mark are the type's own, kept or not, and follow a type registered
// under a word that named nothing before.
TEST(Zoz6TypeNamesTest, StorageAndValuelessMarkAreTheTypes)
{
    ZozManager* manager = ZozManager::Create();
    Zoz6TypeNames names;
    const char* kWords[] = {"int",      "double",
                            "Vector3D", "event",
                            "Compound", "action",
                            "enum",     "KString",
                            "Number",   "Lcl Translation",
                            "ColorRGB", "no such type word",
                            "",         "a type word too long to be kept by the memo"};
    for (int pass = 0; pass < 3; ++pass) {
        for (const char* word : kWords) {
            const ZozDataType expected = manager->GetDataTypeFromName(word);
            const Zoz6TypeNames::Answer answer = names.Look(*manager, word);
            EXPECT_EQ(answer.mType, expected) << word;
            if (!expected.Valid())
                continue;
            EXPECT_EQ(answer.mStorage, expected.GetType()) << word;
            EXPECT_EQ(answer.mNoValue, expected == ZozEventDT || expected == ZozActionDT || expected == ZozCompoundDT)
                << word;
        }
    }
    const char* kFresh = "Zoz6MemoFreshDouble";
    EXPECT_FALSE(names.Look(*manager, kFresh).mType.Valid());
    ASSERT_TRUE(manager->CreateDataType(kFresh, eZozDouble).Valid());
    const Zoz6TypeNames::Answer fresh = names.Look(*manager, kFresh);
    EXPECT_TRUE(fresh.mType.Valid());
    EXPECT_EQ(fresh.mStorage, eZozDouble);
    EXPECT_FALSE(fresh.mNoValue);
    manager->Destroy();
}

// A row's text looked for uncut answers what the manager answers for the text as PropertiesCut leaves it, kept or
// not, and for a type registered under a name as long as a cut leaves.
TEST(Zoz6TypeNamesTest, UncutTextsAnswerAsTheirCuts)
{
    ZozManager* manager = ZozManager::Create();
    Zoz6TypeNames names;
    const std::string longName(kPropertiesNameLimit, 't');
    ASSERT_TRUE(manager->CreateDataType(longName.c_str(), eZozInt).Valid());
    const std::string kWords[] = {"int",
                                  "double",
                                  "",
                                  "Number",
                                  "no such type word",
                                  longName,
                                  longName + "tail",
                                  std::string(kPropertiesNameLimit + 40, 'x')};
    for (int pass = 0; pass < 3; ++pass) {
        for (const std::string& word : kWords) {
            ZozString reference;
            const ZozDataType expected = manager->GetDataTypeFromName(PropertiesCut(word.c_str(), reference));
            ZozString cut;
            EXPECT_EQ(names.LookCut(*manager, word.c_str(), cut).mType, expected) << word.size() << " " << pass;
        }
    }
    ZozString cut;
    EXPECT_EQ(names.LookCut(*manager, (longName + "tail").c_str(), cut).mStorage, eZozInt);
    manager->Destroy();
}
