// The classes the ZOZ 7 writer writes with record writers of its own: the generic writer must leave exactly
// these (and their subclasses), or an object goes out twice or as bare properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;

// Checks the writer's list of classes, read as names, against a list kept by hand. When a class
// gains or loses a record writer of its own, both lists have to change together, or this test
// fails.
TEST(Zoz7OwnWriters, TheListNamesEveryClassWithAWriterOfItsOwn)
{
    // The order counts, because the two vectors are compared element by element. A new name
    // belongs at the index where Zoz7OwnWriterClass returns its class, which need not be the end.
    const std::vector<std::string> expected = {"ZozSurfaceMaterial",
                                               "ZozVideo",
                                               "ZozTexture",
                                               "ZozImplementation",
                                               "ZozBindingTable",
                                               "ZozBindingOperator",
                                               "ZozFileTexture",
                                               "ZozLayeredTexture",
                                               "ZozProceduralTexture",
                                               "ZozCollection",
                                               "ZozSelectionNode",
                                               "ZozSelectionSet",
                                               "ZozThumbnail",
                                               "ZozCache",
                                               "ZozDocument",
                                               "ZozGeometry",
                                               "ZozMesh",
                                               "ZozNurbs",
                                               "ZozPatch",
                                               "ZozNurbsCurve",
                                               "ZozBoundary",
                                               "ZozNurbsSurface",
                                               "ZozGeometryWeightedMap",
                                               "ZozSkin",
                                               "ZozBlendShape",
                                               "ZozBlendShapeChannel",
                                               "ZozCluster",
                                               "ZozVertexCacheDeformer",
                                               "ZozConstraint",
                                               "ZozNode",
                                               "ZozCharacter",
                                               "ZozCharacterPose",
                                               "ZozControlSetPlug",
                                               "ZozPose",
                                               "ZozNodeAttribute",
                                               "ZozLayerContainer",
                                               "ZozGenericNode",
                                               "ZozGlobalSettings",
                                               "ZozDocumentInfo",
                                               "ZozAnimCurve",
                                               "ZozAnimCurveNode",
                                               "ZozAnimLayer",
                                               "ZozAnimStack",
                                               "ZozAudio",
                                               "ZozAudioLayer",
                                               "ZozContainer",
                                               "ZozSceneReference"};
    // Class ids take their names when the first manager registers the built-in classes.
    ZozManager* manager = ZozManager::Create();
    // Holds the names as strings of its own, so the comparison at the end can run after the
    // manager is gone.
    std::vector<std::string> listed;
    // Runs only once the manager exists, since before that the ids would have no names to read.
    // For the 47 names expected here the index has to run from 0 to 46.
    for (int i = 0; i < Zoz7OwnWriterClassCount(); ++i)
        listed.emplace_back(Zoz7OwnWriterClass(i).GetName());
    // Has to stay behind the loop that reads the names. Destroying the manager before the
    // comparison also means that a mismatch cannot leave it behind.
    manager->Destroy();
    // A missing name, an extra one, a duplicate or two swapped ones all fail here, since vector
    // equality needs the same length and the same string at each index.
    EXPECT_EQ(listed, expected);
}
