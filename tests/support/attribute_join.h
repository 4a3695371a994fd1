#pragma once
// A read node's attribute held against the same kind of attribute given to a fresh node by SetNodeAttribute: both
// nodes must end alike (one attribute, the default index, the root's first source, the attribute's node and
// document). The read node's attribute serves readNodes nodes; the fresh node's, one. The fresh node goes again at
// the end.

#include <gtest/gtest.h>

#include <string>

#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zoznodeattribute.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi_test {

inline void ExpectJoinedAsSetNodeAttribute(zudavi::ZozManager* manager, zudavi::ZozScene* scene, zudavi::ZozNode* node,
                                           const char* word, int readNodes)
{
    using namespace zudavi;
    ZozNodeAttribute* attribute = node->GetNodeAttribute();
    ASSERT_NE(attribute, nullptr) << word;
    ZozNode* plain = ZozNode::Create(scene, "Plain");
    ZozNodeAttribute* same = ZozObjectAs<ZozNodeAttribute>(
        manager->CreateNewObjectFromClassId(attribute->GetClassId(), "", nullptr, nullptr));
    ASSERT_NE(same, nullptr) << word;
    EXPECT_EQ(plain->SetNodeAttribute(same), nullptr) << word;
    for (ZozNode* n : {node, plain}) {
        const std::string label = std::string(word) + (n == plain ? " (plain)" : "");
        EXPECT_EQ(n->GetNodeAttributeCount(), 1) << label;
        EXPECT_EQ(n->GetDefaultNodeAttributeIndex(), 0) << label;
        EXPECT_EQ(n->mRootProperty.GetSrcObject(0), n->GetNodeAttribute()) << label;
        EXPECT_EQ(n->GetNodeAttribute()->GetNodeCount(), n == plain ? 1 : readNodes) << label;
        EXPECT_EQ(n->GetNodeAttribute()->GetNode(), n) << label;
        EXPECT_EQ(ZozObjectOf(n->GetNodeAttribute()->GetDocument()), ZozObjectOf(scene)) << label;
    }
    plain->Destroy();
}

} // namespace zudavi_test
