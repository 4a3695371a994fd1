/*
 * Checks where embedded binary data may go and how references are looked up while reading. A blob
 * target is given its size first and then takes appended pieces up to that size, while the file
 * target's static check decides which relative names are accepted. The reference list is filled
 * entry by entry, then asked by reference name or by document path, and can be filled again after
 * Clear.
 */
#include "zudavi/fileio/zozbinarytarget.h"

#include <gtest/gtest.h>

#include "zudavi/fileio/ktypereadreferences.h"

using namespace zudavi;

TEST(ZozBinaryTarget, BlobTakesExactlyItsSize)
{
    ZozBinaryBlobTarget target;
    EXPECT_FALSE(target.Initialize(-1));
    ASSERT_TRUE(target.Initialize(5));
    EXPECT_TRUE(target.AppendData("abc", 3));
    EXPECT_FALSE(target.AppendData("def", 3));
    // The refused piece would have made 3 + 3 = 6 bytes. It left nothing behind, so two more still
    // fit and complete the five.
    EXPECT_TRUE(target.AppendData("de", 2));
    EXPECT_EQ(std::string(static_cast<const char*>(target.GetBlob().Access()), 5), "abcde");
}

TEST(ZozBinaryTarget, SafeRelativeNames)
{
    struct Case
    {
        const char* mName;
        bool mSafe;
    };
    // Both slashes separate parts. A ".." part is refused even where the path would stay inside,
    // as in "a/..", while a "." part is accepted between names but not alone.
    const Case kCases[] = {
        {"x", true},     {"0003/x.png", true}, {"a/./b", true}, {"a\\b", true},       {"../x", false},
        {"/x", false},   {"\\x", false},       {"C:x", false},  {"a/../../x", false}, {"..\\x", false},
        {"a/..", false}, {"", false},          {"./", false},   {"x\ny", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ZozBinaryFileTarget::IsSafeRelativeName(c.mName), c.mSafe) << c.mName;
}

TEST(KTypeReadReferences, LookupsByNameAndPath)
{
    KTypeReadReferences references;
    references.AddReference(false, "Reference_1", "Model::A", "Root", "Root::Sub", 12);
    references.AddReference(true, "Reference_2", "Model::B", "Lib", "Lib", -1);
    // This name is already taken by the first entry, and the lookup below must still answer with
    // that one, Model::A and id 12.
    references.AddReference(true, "Reference_1", "Model::C", "Lib", "Lib", -1);
    ZozString name;
    long long id = 0;
    bool external = true;
    // A non-null marker that is never dereferenced; it shows that the lookup itself sets the
    // object to null.
    ZozObject* object = reinterpret_cast<ZozObject*>(1);
    ASSERT_TRUE(references.GetReferenceResolution("Reference_1", name, id, external, object));
    EXPECT_STREQ(name.Buffer(), "Model::A");
    EXPECT_EQ(id, 12);
    EXPECT_FALSE(external);
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(references.GetReferenceResolution("Reference_9", name, id, external, object));
    EXPECT_FALSE(references.AreAllExternalReferencesResolved());
    EXPECT_TRUE(references.DocumentHasExternals("Lib"));
    EXPECT_FALSE(references.DocumentHasExternals("Root::Sub"));
    // Cleared, the list answers for none of its former names.
    references.Clear();
    EXPECT_FALSE(references.GetReferenceResolution("Reference_2", name, id, external, object));
    references.AddReference(true, "Reference_2", "Model::D", "Lib", "Lib", -1);
    ASSERT_TRUE(references.GetReferenceResolution("Reference_2", name, id, external, object));
    EXPECT_STREQ(name.Buffer(), "Model::D");
}
