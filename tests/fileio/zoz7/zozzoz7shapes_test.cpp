// Blend-shape targets written and read back in every body form (legacy, extended, nested in the base's
// record), their sparse attribute differences, and hand-written shape records with hostile indices.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/fileio/zoz7/zoz7_fixture.h"
#include "tests/fileio/zoz7/zoz7_roundtrip.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;
using zudavi_test::MemoryStream;
using zudavi_test::Zoz7Ascii;
using zudavi_test::Zoz7AsciiPreamble;
using zudavi_test::Zoz7ReadTest;

namespace {

// Returns the index-th object of class T connected to the document's root property. The cast is
// unchecked and relies on the class criteria having selected only T objects.
template <typename T> T* FirstOf(ZozDocument* document, int index = 0)
{
    return static_cast<T*>(document->mRootProperty.GetSrcObject(ZozCriteria::ObjectType(T::ClassId), index));
}

// Counts by the same criteria as FirstOf, so indices from 0 to this count less one are the ones to
// pass there.
template <typename T> int CountOf(ZozDocument* document)
{
    return document->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(T::ClassId));
}

// Item k's value, through the index array when the element has one.
template <typename T> T ItemOf(ZozLayerElementTemplate<T>* element, int k)
{
    // Neither k nor the stored index is checked here: k must lie below ItemCount, and the index
    // array must hold no "unchanged" entries such as -1.
    if (element->GetReferenceMode() == ZozLayerElement::eIndexToDirect)
        return element->GetDirectArray().GetAt(element->GetIndexArray().GetAt(k));
    return element->GetDirectArray().GetAt(k);
}

// An indexed element has as many items as its index array, not as its stored values: the UVs of
// Grid have 9 values but 16 items, one for each corner of four quads.
template <typename T> int ItemCount(ZozLayerElementTemplate<T>* element)
{
    return element->GetReferenceMode() == ZozLayerElement::eIndexToDirect ? element->GetIndexArray().GetCount()
                                                                          : element->GetDirectArray().GetCount();
}

using ShapeFile = zudavi_test::Zoz7File;

// Versions whose files can hold UV and colour differences of a shape besides its points and
// normals.
const ShapeFile kExtendedFiles[] = {{ZozWriterZoz7::eBINARY, "ZOZ202000"}, {ZozWriterZoz7::eASCII, "ZOZ202000"}};
// Other tests pick entries by position: 0 and 1 must stay the binary and text forms of
// "ZOZ201800", and the "ZOZ201100" pair must stay last.
const ShapeFile kLegacyFiles[] = {{ZozWriterZoz7::eBINARY, "ZOZ201800"},
                                  {ZozWriterZoz7::eASCII, "ZOZ201800"},
                                  {ZozWriterZoz7::eBINARY, "ZOZ201100"},
                                  {ZozWriterZoz7::eASCII, "ZOZ201100"}};

// Builds the label for failure messages, such as "ZOZ202000 binary", so that a failure inside a
// loop tells which file it belongs to.
std::string Where(const ShapeFile& file)
{
    return std::string(file.mVersion) + (file.mMode == ZozWriterZoz7::eASCII ? " text" : " binary");
}

// Builds the scene that the tests write and read back. Grid has to come first: Target copies the
// mesh and takes the UVs and colours from its layer 0, so a mesh without them would not do for an
// extended target.
class Zoz7ShapeRoundTrip : public zudavi_test::Zoz7RoundTripTest
{
protected:
    // A 3 x 3 grid of points in four quads, normals generated per point, UVs per corner through an index
    // array and colours per point.
    ZozMesh* Grid(bool normalsByCorner = false)
    {
        ZozMesh* mesh = ZozMesh::Create(mScene, "Grid");
        ZozNode* node = ZozNode::Create(mScene, "GridNode");
        mScene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(mesh);
        mesh->InitControlPoints(9);
        // Integer division gives the row: point 5 is at (2, 1, 0). The points lie flat in z = 0.
        for (int i = 0; i < 9; ++i)
            mesh->SetControlPointAt(ZozVector4(i % 3, i / 3, 0.0, 1.0), i);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                // a is the quad's corner with the lowest number. For x = 1, y = 1 it is 4 and the
                // quad is 4, 5, 8, 7. This winding runs counter-clockwise seen from +z, so the
                // flat grid's normals point along +z.
                const int a = y * 3 + x;
                mesh->BeginPolygon();
                for (int corner : {a, a + 1, a + 4, a + 3})
                    mesh->AddPolygon(corner);
                mesh->EndPolygon();
            }
        mesh->BuildMeshEdgeArray();
        // The second argument chooses between one normal per point and one per polygon corner;
        // LegacyNormalsByCornerAreRebuiltFromTheShape asserts the latter mapping.
        mesh->GenerateNormals(true, !normalsByCorner, false);
        ZozLayer* layer = mesh->GetLayer(0);
        auto* uvs =
            static_cast<ZozLayerElementUV*>(layer->CreateLayerElementOfType(ZozLayerElement::eTextureDiffuse, true));
        uvs->SetName("map1");
        uvs->SetMappingMode(ZozLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(ZozLayerElement::eIndexToDirect);
        // One stored value per point, in steps of a half: point 4 has (0.5, 0.5).
        for (int i = 0; i < 9; ++i)
            uvs->GetDirectArray().Add(ZozVector2(0.5 * (i % 3), 0.5 * (i / 3)));
        // A corner's index is the number of its point, so 16 corners share 9 values, and changing
        // stored value 4 changes the UV of all four corners that meet at the centre.
        for (int c = 0; c < mesh->GetPolygonVertexCount(); ++c)
            uvs->GetIndexArray().Add(mesh->GetPolygonVertices()[c]);
        auto* colours =
            static_cast<ZozLayerElementVertexColor*>(layer->CreateLayerElementOfType(ZozLayerElement::eVertexColor));
        colours->SetMappingMode(ZozLayerElement::eByControlPoint);
        colours->SetReferenceMode(ZozLayerElement::eDirect);
        // The red part differs from point to point, so a colour read back at the wrong point would
        // show.
        for (int i = 0; i < 9; ++i)
            colours->GetDirectArray().Add(ZozColor(0.1 * i, 0.5, 0.25, 1.0));
        return mesh;
    }

    // A target of the mesh on a channel of its own: the centre point raised, its normals those of the raised
    // grid, and (extended) one UV moved and colours changed, equal to the base, and the default colour.
    ZozShape* Target(ZozMesh& mesh, const char* name, bool absolute, bool legacy, bool normalsByCorner = false)
    {
        // The first call creates the deformer and later calls reuse it, so several targets of one
        // mesh share the blend shape "Shapes" and each gets its own channel.
        ZozBlendShape* blendShape = mesh.GetDeformerCount(ZozDeformer::eBlendShape) > 0
                                        ? static_cast<ZozBlendShape*>(mesh.GetDeformer(0, ZozDeformer::eBlendShape))
                                        : nullptr;
        if (!blendShape) {
            blendShape = ZozBlendShape::Create(mScene, "Shapes");
            mesh.AddDeformer(blendShape);
        }
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, name);
        blendShape->AddBlendShapeChannel(channel);
        // The name joins the blend shape's and the channel's with a dot. A shape nested in its
        // base's record is read back with just this name to restore both, so the format matters to
        // LegacyAndNestedShapesKeepPointsAndNormals.
        ZozShape* shape = ZozShape::Create(mScene, (std::string("Shapes.") + name).c_str());
        shape->SetLegacyStyle(legacy);
        shape->SetAbsoluteMode(absolute);
        // EXPECT and not ASSERT, because a fatal gtest assertion can stand only in a function
        // returning void.
        EXPECT_TRUE(channel->AddTargetShape(shape, 100.0));

        // A scratch copy that belongs to the manager and not to the scene, so it is no part of
        // what gets written. It lives until the normals have been taken from it.
        ZozMesh* raised = ZozMesh::Create(mManager, "raised");
        raised->SetObjectFlags(ZozObject::eCloneCopy, true);
        raised->Copy(mesh);
        raised->SetControlPointAt(ZozVector4(1.0, 1.0, 0.5, 1.0), 4);
        // The mapping must be the one Grid was built with, or the target's normals would not match
        // the base's item by item.
        raised->GenerateNormals(true, !normalsByCorner, false);
        // As many points as the base has, so no point indices are needed. The points are full
        // positions in relative mode too, unlike the offsets of a sparse relative target.
        shape->InitControlPoints(9);
        for (int i = 0; i < 9; ++i)
            shape->SetControlPointAt(raised->GetControlPointAt(i), i);
        shape->CreateLayer();
        ZozLayer* layer = shape->GetLayer(0);
        // The assignment below fills an element of the shape's own; it has to outlast the scratch
        // mesh, which is destroyed before the return.
        auto* normals = ZozLayerElementNormal::Create(shape, "");
        *normals = *raised->GetLayer(0)->GetNormals();
        layer->SetNormals(normals);
        // Legacy targets get points and normals only.
        if (!legacy) {
            auto* uvs = ZozLayerElementUV::Create(shape, "map1");
            *uvs = *mesh.GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse);
            // Stored value 4 goes from (0.5, 0.5) to (0.75, 0.25), a difference of (0.25, -0.25)
            // that the four centre corners see through the index array.
            uvs->GetDirectArray().SetAt(4, ZozVector2(0.75, 0.25));
            layer->SetUVs(uvs, ZozLayerElement::eTextureDiffuse);
            auto* colours = ZozLayerElementVertexColor::Create(shape, "");
            *colours = *mesh.GetLayer(0)->GetVertexColors();
            // Item 1 becomes red and item 2 all zeros, while the other seven keep the base's
            // colour. A zero colour must not be mistaken for "no change".
            colours->GetDirectArray().SetAt(1, ZozColor(1.0, 0.0, 0.0, 1.0));
            colours->GetDirectArray().SetAt(2, ZozColor(0.0, 0.0, 0.0, 0.0));
            layer->SetVertexColors(colours);
        }
        // The points and normals have been copied into the shape by now, so the scratch mesh can
        // go.
        raised->Destroy();
        return shape;
    }
};

// Compares x, y and z but not the fourth component. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void ExpectSamePoints(ZozShape* read, ZozShape* written, const std::string& where)
{
    ASSERT_EQ(read->GetControlPointsCount(), written->GetControlPointsCount()) << where;
    for (int i = 0; i < read->GetControlPointsCount(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(read->GetControlPointAt(i).mData[c], written->GetControlPointAt(i).mData[c], 1e-12)
                << where << " point " << i;
}

// Compares item by item through ItemOf, so the two elements may differ in reference mode, one
// direct and one indexed. The written shape must have a layer 0 with normals; the read one may
// lack them, which is a failure and not a crash.
void ExpectSameNormals(ZozShape* read, ZozShape* written, const std::string& where)
{
    ZozLayerElementNormal* a = read->GetLayer(0) ? read->GetLayer(0)->GetNormals() : nullptr;
    ZozLayerElementNormal* b = written->GetLayer(0)->GetNormals();
    ASSERT_TRUE(a) << where;
    ASSERT_EQ(ItemCount(a), ItemCount(b)) << where;
    for (int k = 0; k < ItemCount(a); ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(ItemOf(a, k).mData[c], ItemOf(b, k).mData[c], 1e-9) << where << " normal " << k;
}

// Returns the first shape of that name, or null if there is none. Looking up by name keeps the
// tests independent of the order in which shapes are read.
ZozShape* ShapeNamed(ZozScene* scene, const char* name)
{
    for (int i = 0; i < CountOf<ZozShape>(scene); ++i)
        if (std::string(FirstOf<ZozShape>(scene, i)->GetName()) == name)
            return FirstOf<ZozShape>(scene, i);
    return nullptr;
}

} // namespace

// Both targets sit on one mesh and travel in the same file. Each is compared with its source still
// in memory, so the expected values are those of Target and not numbers repeated here.
TEST_F(Zoz7ShapeRoundTrip, ExtendedRelativeAndAbsoluteShapesKeepPointsNormalsUVsAndColours)
{
    ZozMesh* mesh = Grid();
    ZozShape* relative = Target(*mesh, "Relative", false, false);
    ZozShape* absolute = Target(*mesh, "Absolute", true, false);
    for (const ShapeFile& file : kExtendedFiles) {
        const std::string where = Where(file);
        ZozScene* back = Read(Write(file), where);
        for (ZozShape* written : {relative, absolute}) {
            ZozShape* read = ShapeNamed(back, written->GetName());
            ASSERT_TRUE(read) << where << " " << written->GetName();
            const std::string what = where + " " + written->GetName();
            EXPECT_EQ(read->IsAbsoluteMode(), written->IsAbsoluteMode()) << what;
            ExpectSamePoints(read, written, what);
            ExpectSameNormals(read, written, what);
            ZozLayerElementUV* uvs = read->GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse);
            // The source still has 9 stored values behind 16 indices. Only the resolved items are
            // compared, so the element read back is free to store them otherwise.
            ZozLayerElementUV* uvsWritten = written->GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse);
            ASSERT_TRUE(uvs) << what;
            ASSERT_EQ(ItemCount(uvs), ItemCount(uvsWritten)) << what;
            for (int k = 0; k < ItemCount(uvs); ++k) {
                EXPECT_NEAR(ItemOf(uvs, k).mData[0], ItemOf(uvsWritten, k).mData[0], 1e-12) << what << " uv " << k;
                EXPECT_NEAR(ItemOf(uvs, k).mData[1], ItemOf(uvsWritten, k).mData[1], 1e-12) << what << " uv " << k;
            }
            // A changed colour, one equal to its base and the default colour all come back as they were.
            ZozLayerElementVertexColor* colours = read->GetLayer(0)->GetVertexColors();
            ZozLayerElementVertexColor* coloursWritten = written->GetLayer(0)->GetVertexColors();
            ASSERT_TRUE(colours) << what;
            ASSERT_EQ(ItemCount(colours), 9) << what;
            for (int k = 0; k < 9; ++k)
                EXPECT_TRUE(ItemOf(colours, k) == ItemOf(coloursWritten, k)) << what << " colour " << k;
        }
        // The scene's own shapes are left as they were by the write.
        EXPECT_EQ(relative->GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse)->GetDirectArray().GetCount(), 9);
        // The lookup cannot be null here, since the loop above asserted it for this name. The
        // links from shape to channel, to deformer, to geometry must lead back to the base.
        ZozBlendShapeChannel* channel = ShapeNamed(back, "Shapes.Relative")->GetBlendShapeChannel();
        ASSERT_TRUE(channel && channel->GetBlendShapeDeformer()) << where;
        EXPECT_STREQ(channel->GetBlendShapeDeformer()->GetGeometry()->GetName(), "Grid") << where;
        back->Destroy();
    }
}

TEST_F(Zoz7ShapeRoundTrip, LegacyAndNestedShapesKeepPointsAndNormals)
{
    ZozMesh* mesh = Grid();
    ZozShape* shape = Target(*mesh, "Raise", false, true);
    for (const ShapeFile& file : kLegacyFiles) {
        const std::string where = Where(file);
        // False for the first two files and true for the last two. The savable flag below is set
        // anew from it on every pass, so no pass depends on what the one before left.
        const bool nested = std::string(file.mVersion) == "ZOZ201100";
        // "ZOZ201100" files keep shapes inside their base's record only: the write's preparation makes the
        // shape objects unsavable there, as this does.
        for (ZozObject* object :
             {static_cast<ZozObject*>(shape), static_cast<ZozObject*>(shape->GetBlendShapeChannel()),
              static_cast<ZozObject*>(shape->GetBlendShapeChannel()->GetBlendShapeDeformer())})
            object->SetObjectFlags(ZozObject::eSavable, !nested);
        const std::string bytes = Write(file);
        // The record name can be searched for in text files only. It must appear when the shape is
        // nested in its base and must be absent when the shape is an object of its own.
        if (file.mMode == ZozWriterZoz7::eASCII)
            EXPECT_EQ(bytes.find("Shape: \"Shapes.Raise\"") != std::string::npos, nested) << where;
        ZozScene* back = Read(bytes, where);
        // Exactly one shape: the nested record and the object form must not both produce one.
        ASSERT_EQ(CountOf<ZozShape>(back), 1) << where;
        ZozShape* read = FirstOf<ZozShape>(back);
        EXPECT_STREQ(read->GetName(), "Shapes.Raise") << where;
        ExpectSamePoints(read, shape, where);
        ExpectSameNormals(read, shape, where);
        ASSERT_TRUE(read->GetBlendShapeChannel()) << where;
        EXPECT_STREQ(read->GetBlendShapeChannel()->GetName(), "Raise") << where;
        // A nested record has no deformer or channel objects beside it, so the reader has to make
        // them: "Shapes.Raise" yields the blend shape "Shapes" and the channel "Raise", with a
        // full weight of 100.
        if (nested) {
            EXPECT_STREQ(read->GetBlendShapeChannel()->GetBlendShapeDeformer()->GetName(), "Shapes") << where;
            EXPECT_DOUBLE_EQ(read->GetBlendShapeChannel()->GetTargetShapeFullWeights()[0], 100.0) << where;
        }
        back->Destroy();
    }
}

// Only the "ZOZ201800" pair is tried. Points must come back exactly, but the corner normals are
// checked for their properties and not against the written values.
TEST_F(Zoz7ShapeRoundTrip, LegacyNormalsByCornerAreRebuiltFromTheShape)
{
    ZozMesh* mesh = Grid(true);
    ZozShape* shape = Target(*mesh, "Raise", false, true, true);
    // Guards the premise: with normals per point this test would not reach the rebuild per corner.
    ASSERT_EQ(shape->GetLayer(0)->GetNormals()->GetMappingMode(), ZozLayerElement::eByPolygonVertex);
    for (const ShapeFile& file : {kLegacyFiles[0], kLegacyFiles[1]}) {
        const std::string where = Where(file);
        ZozScene* back = Read(Write(file), where);
        ZozShape* read = FirstOf<ZozShape>(back);
        ASSERT_TRUE(read) << where;
        ExpectSamePoints(read, shape, where);
        ASSERT_TRUE(read->GetLayer(0) && read->GetLayer(0)->GetNormals()) << where;
        ZozLayerElementNormal* normals = read->GetLayer(0)->GetNormals();
        EXPECT_EQ(normals->GetMappingMode(), ZozLayerElement::eByPolygonVertex) << where;
        // Per corner the file holds one difference per moved point: the rebuild approximates the corners from the
        // shape's own smoothed normals. They are unit normals of every corner, tilted where the grid bends.
        ASSERT_EQ(ItemCount(normals), mesh->GetPolygonVertexCount()) << where;
        // Counts the normals that are not straight up. The flat base has z = 1 everywhere, so a
        // count of zero would mean that the normals were those of the base and not of the raised
        // shape.
        int tilted = 0;
        for (int k = 0; k < ItemCount(normals); ++k) {
            const ZozVector4 n = ItemOf(normals, k);
            // The squared length is compared, which is 1 exactly when the length is 1.
            EXPECT_NEAR(n.mData[0] * n.mData[0] + n.mData[1] * n.mData[1] + n.mData[2] * n.mData[2], 1.0, 1e-9)
                << where << " " << k;
            tilted += std::fabs(n.mData[2] - 1.0) > 1e-6 ? 1 : 0;
        }
        EXPECT_GT(tilted, 0) << where;
        back->Destroy();
    }
}

// A target without moved points cannot be written as an empty list; it is written as a single
// marker index instead. One file must hold both markers, and reading must give the base's points
// again.
TEST_F(Zoz7ShapeRoundTrip, UnchangedShapesWriteTheMarkers)
{
    ZozMesh* mesh = Grid();
    ZozShape* relative = Target(*mesh, "Same", false, false);
    ZozShape* absolute = Target(*mesh, "SameAbsolute", true, false);
    // Undoes the raised centre, so that no point differs from the base. The normals, UVs and
    // colours of the targets keep their changes.
    for (ZozShape* shape : {relative, absolute})
        for (int i = 0; i < 9; ++i)
            shape->SetControlPointAt(mesh->GetControlPointAt(i), i);
    const std::string text = Write({ZozWriterZoz7::eASCII, "ZOZ202000"});
    // The search includes the line break and tabs, so it depends on the exact layout and depth of
    // the text record. A lone 0 is the marker of a relative shape and a lone -1 that of an
    // absolute one; ReadingEdges reads both.
    EXPECT_NE(text.find("Indexes: *1 {\n\t\t\ta: 0\n"), std::string::npos);
    EXPECT_NE(text.find("Indexes: *1 {\n\t\t\ta: -1\n"), std::string::npos);
    ZozScene* back = Read(text, "markers");
    for (ZozShape* written : {relative, absolute}) {
        ZozShape* read = ShapeNamed(back, written->GetName());
        ASSERT_TRUE(read);
        ExpectSamePoints(read, written, written->GetName());
    }
    back->Destroy();
}

// Sparse targets as a host builds them: three points over base points 1, 3 and 5, each naming its base point;
// relative they hold offsets, absolute new positions. Written in every body form and read back as full targets.
TEST_F(Zoz7ShapeRoundTrip, SparseTargetsLeaveAsTheirPoints)
{
    ZozMesh* mesh = Grid();
    // Entry k here belongs to entry k of kOffsets. The indices must be below 9, the number of
    // points of the base.
    const int kIndices[3] = {1, 3, 5};
    // The fourth component is 0, so adding an offset to a base point leaves that point's own
    // fourth component as it was.
    const ZozVector4 kOffsets[3] = {ZozVector4(0.0, 0.0, 0.5, 0.0), ZozVector4(0.25, 0.0, 0.0, 0.0),
                                    ZozVector4(0.0, -0.5, 1.0, 0.0)};
    ZozBlendShape* blendShape = ZozBlendShape::Create(mScene, "Shapes");
    mesh->AddDeformer(blendShape);
    for (const bool absolute : {false, true}) {
        const char* name = absolute ? "Shapes.Placed" : "Shapes.Moved";
        // Skips the seven characters of "Shapes.", leaving "Moved" or "Placed" as the channel's
        // name.
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(mScene, name + 7);
        blendShape->AddBlendShapeChannel(channel);
        ZozShape* shape = ZozShape::Create(mScene, name);
        shape->SetLegacyStyle(false);
        shape->SetAbsoluteMode(absolute);
        ASSERT_TRUE(channel->AddTargetShape(shape, 100.0));
        // Fewer points than the base has, so the shape is sparse and needs one index for each of
        // its points.
        shape->InitControlPoints(3);
        for (int k = 0; k < 3; ++k) {
            const ZozVector4 base = mesh->GetControlPointAt(kIndices[k]);
            // For base point 3 at (0, 1, 0) the absolute shape stores (0.25, 1, 0) and the
            // relative one just (0.25, 0, 0). Both describe the same target.
            shape->SetControlPointAt(absolute ? base + kOffsets[k] : kOffsets[k], k);
            shape->AddControlPointIndex(kIndices[k]);
        }
    }
    for (const ShapeFile& file : {kExtendedFiles[0], kExtendedFiles[1], kLegacyFiles[0], kLegacyFiles[1]}) {
        const std::string where = Where(file);
        ZozScene* back = Read(Write(file), where);
        for (const char* name : {"Shapes.Moved", "Shapes.Placed"}) {
            ZozShape* read = ShapeNamed(back, name);
            ASSERT_TRUE(read) << where << " " << name;
            // The sparse target comes back with all nine points, those it does not name included.
            ASSERT_EQ(read->GetControlPointsCount(), 9) << where << " " << name;
            // One expected value serves both shapes. Point 5 at (2, 1, 0) becomes (2, 0.5, 1), and
            // a point that is not in kIndices stays at its base position.
            for (int i = 0; i < 9; ++i) {
                ZozVector4 expected = mesh->GetControlPointAt(i);
                for (int k = 0; k < 3; ++k)
                    if (kIndices[k] == i)
                        expected = expected + kOffsets[k];
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(read->GetControlPointAt(i).mData[c], expected.mData[c], 1e-12)
                        << where << " " << name << " point " << i;
            }
        }
        back->Destroy();
    }
}

// A target whose points name no place on its base fails the write, and the message names it: it is never
// written as the empty marker.
TEST_F(Zoz7ShapeRoundTrip, TargetsThatCannotBePlacedFailTheWriteByName)
{
    // The shape has three points in each case and only its index list varies. mMessage is searched
    // for within the status text, so other words may surround it.
    struct Case
    {
        const char* mLabel;
        std::vector<int> mIndices;
        const char* mMessage;
    };
    // Three points need three indices, so none and two both fail by count. The last two have the
    // right count but a bad value: 9 is one past the last point, 8, and -1 is refused here
    // although it serves as a marker in files.
    const Case kCases[] = {
        {"no indices", {}, "Blend-shape target \"Shapes.Odd\" holds 3 points for a base of 9 and 0 indices"},
        {"too few indices", {1, 3}, "Blend-shape target \"Shapes.Odd\" holds 3 points for a base of 9 and 2 indices"},
        {"outside the base", {1, 3, 9}, "Blend-shape target \"Shapes.Odd\" names point 9 of a base of 9 points"},
        {"negative", {-1, 3, 5}, "Blend-shape target \"Shapes.Odd\" names point -1 of a base of 9 points"},
    };
    ZozMesh* mesh = Grid();
    ZozShape* shape = Target(*mesh, "Odd", false, false);
    for (const Case& c : kCases) {
        // Cuts the nine points that Target made down to three, which is what makes the shape
        // depend on its indices.
        shape->InitControlPoints(3);
        // The count has to be set before the indices are written through the pointer below. With
        // no indices the loop does not run and the list stays empty.
        shape->SetControlPointIndicesCount(int(c.mIndices.size()));
        for (size_t k = 0; k < c.mIndices.size(); ++k)
            shape->GetControlPointIndices()[k] = c.mIndices[k];
        for (const ShapeFile& file : {kExtendedFiles[0], kLegacyFiles[1]}) {
            // The exporter's status is shared by the passes. Without clearing it, the message of
            // an earlier failure could satisfy the search below.
            mExporter->GetStatus().Clear();
            MemoryStream stream;
            ZozWriterZoz7 writer(*mManager, *mExporter, file.mMode, 0, mExporter->GetStatus());
            writer.SetFileExportVersion(ZozString(file.mVersion));
            ASSERT_TRUE(writer.FileCreate(&stream, nullptr));
            // The write itself must report failure; a message in the status beside a successful
            // return would not be enough.
            EXPECT_FALSE(writer.Write(mScene)) << c.mLabel << " " << Where(file);
            writer.FileClose();
            EXPECT_NE(std::string(mExporter->GetStatus().GetErrorString()).find(c.mMessage), std::string::npos)
                << c.mLabel << " " << Where(file) << ": " << mExporter->GetStatus().GetErrorString();
        }
    }
}

// ---- Hand-written records

namespace {

// A six-point mesh "Base" on a node, a blend shape, one channel and the given shape record, connected.
std::string ShapeFileText(const std::string& shapeBody, const char* version = "7.7.0")
{
    // Base point i lies at (i % 3, i / 3, 0), so point 5 is at (2, 1, 0). The two quads are 0, 1,
    // 4, 3 and 1, 2, 5, 4: -4 and -5 close them as points 3 and 4. shapeBody goes in unchanged
    // between the braces of the shape's record, so it brings its own Version line and must end
    // with a line break.
    return Zoz7Ascii(Zoz7AsciiPreamble("Model,Geometry,Deformer") +
                         "Objects:  {\n"
                         "Model: 1, \"Model::BaseNode\", \"Mesh\" {\n}\n"
                         "Geometry: 2, \"Geometry::Base\", \"Mesh\" {\n"
                         "Vertices: *18 {\na: 0,0,0, 1,0,0, 2,0,0, 0,1,0, 1,1,0, 2,1,0\n}\n"
                         "PolygonVertexIndex: *8 {\na: 0,1,4,-4, 1,2,5,-5\n}\n"
                         "}\n"
                         "Deformer: 3, \"Deformer::Blend\", \"BlendShape\" {\n}\n"
                         "Deformer: 4, \"SubDeformer::Channel\", \"BlendShapeChannel\" {\n}\n"
                         "Geometry: 5, \"Geometry::Target\", \"Shape\" {\n" +
                         shapeBody +
                         "}\n"
                         "}\n"
                         "Connections:  {\n"
                         "C: \"OO\",1,0\nC: \"OO\",2,1\nC: \"OO\",3,2\nC: \"OO\",4,3\nC: \"OO\",5,4\n"
                         "}\n",
                     version);
}

class Zoz7ShapeRead : public Zoz7ReadTest
{
protected:
    // Null when the import kept no shape, which ReadingEdges expects in one of its cases.
    ZozShape* Shape() { return CountOf<ZozShape>(mScene) > 0 ? FirstOf<ZozShape>(mScene) : nullptr; }
};

} // namespace

TEST_F(Zoz7ShapeRead, RelativeShapeMovesItsPoints)
{
    // The vertices are differences from the base: point 2 goes from x = 2 to 3 and point 5 from y
    // = 1 to 2. The 0.0000005 in z lies below the limit for a difference.
    ASSERT_TRUE(Import(ShapeFileText("Version: 100\nIndexes: *2 {\na: 2,5\n}\n"
                                     "Vertices: *6 {\na: 1,0,0, 0,1,0.0000005\n}\n"
                                     "Normals: *6 {\na: 0,0,0, 0,0,0\n}\n")))
        << Message();
    ZozShape* shape = Shape();
    ASSERT_TRUE(shape);
    // The record lists two points, yet the shape read is a full one with as many points as its
    // base.
    ASSERT_EQ(shape->GetControlPointsCount(), 6);
    EXPECT_EQ(shape->GetControlPointAt(2).mData[0], 3.0);
    EXPECT_EQ(shape->GetControlPointAt(5).mData[1], 2.0);
    // A difference of 0.000001 or less reads as none.
    EXPECT_EQ(shape->GetControlPointAt(5).mData[2], 0.0);
    // A point that the record does not name keeps the base's position.
    EXPECT_EQ(shape->GetControlPointAt(0).mData[0], 0.0);
    EXPECT_FALSE(Status().Error()) << Message();
}

TEST_F(Zoz7ShapeRead, HostileIndicesAreSkippedAndReported)
{
    // Indices outside the base's six points, but for the markers, move nothing and are reported.
    ASSERT_TRUE(Import(ShapeFileText("Version: 100\nIndexes: *3 {\na: -7,6,1\n}\n"
                                     "Vertices: *9 {\na: 5,5,5, 5,5,5, 0,2,0\n}\n"
                                     "Normals: *9 {\na: 0,0,0, 0,0,0, 0,0,0\n}\n")));
    ZozShape* shape = Shape();
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->GetControlPointsCount(), 6);
    // The valid third entry still takes effect after two refused ones: point 1 moves from (1, 0,
    // 0) to (1, 2, 0).
    EXPECT_EQ(shape->GetControlPointAt(1).mData[1], 2.0);
    // The refused entries would add 5 to x, and no base point has x above 2, so staying below 3
    // proves that neither was applied to another point.
    for (int i : {0, 2, 3, 4, 5})
        EXPECT_LT(shape->GetControlPointAt(i).mData[0], 3.0) << i;
    // The import as a whole succeeded above; the bad indices show only in the status.
    EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_EQ(Message(), "Bad value in array (Shape) would cause an out of bounds access");
}

TEST_F(Zoz7ShapeRead, ReadingEdges)
{
    // mKept tells whether the scene still holds the shape after the import, and mCode and mMessage
    // what the status reports. A shape may be kept although an error was reported.
    struct Case
    {
        const char* mBody;
        bool mKept;
        int mCode;
        const char* mMessage;
    };
    const Case cases[] = {
        // More vertices than indices: the points are refused; a legacy shape without normals goes.
        {"Version: 100\nIndexes: *1 {\na: 1\n}\nVertices: *6 {\na: 1,0,0, 1,0,0\n}\n", false,
         ZozStatus::eInvalidParameter, "Invalid parameter while reading shape vertices"},
        // ... and is kept when its normals could be read.
        {"Version: 100\nIndexes: *1 {\na: 1\n}\nVertices: *6 {\na: 1,0,0, 1,0,0\n}\nNormals: *3 {\na: 0,0,0\n}\n", true,
         ZozStatus::eInvalidParameter, "Invalid parameter while reading shape vertices"},
        // The empty markers change nothing and report nothing.
        {"Version: 100\nIndexes: *1 {\na: 0\n}\nVertices: *3 {\na: 0,0,0\n}\nNormals: *3 {\na: 0,0,0\n}\n", true,
         ZozStatus::eSuccess, ""},
        {"Version: 101\nIndexes: *1 {\na: -1\n}\nVertices: *3 {\na: 0,0,0\n}\n"
         "Properties70:  {\nP: \"AbsoluteMode\", \"bool\", \"\", \"\",1\nP: \"LegacyStyle\", \"bool\", \"\", "
         "\"\",0\n}\n",
         true, ZozStatus::eSuccess, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Import(ShapeFileText(c.mBody))) << c.mBody;
        ZozShape* shape = Shape();
        EXPECT_EQ(shape != nullptr, c.mKept) << c.mBody;
        EXPECT_EQ(Status().GetCode(), c.mCode) << c.mBody;
        // The text is compared only where an error is expected.
        if (c.mCode != ZozStatus::eSuccess)
            EXPECT_EQ(Message(), c.mMessage) << c.mBody;
        // Reading without an error must leave the base's positions, where x is i % 3. A marker
        // taken for a real index would be harmless here, since its difference is zero, but a
        // reported error would not.
        if (shape && c.mCode == ZozStatus::eSuccess)
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(shape->GetControlPointAt(i).mData[0], double(i % 3)) << c.mBody;
        // Empties the scene, so that Shape() finds the next case's shape and not this one's.
        mScene->Clear();
    }
}

namespace {

// A triangle with UVs by point and a shape whose UV element is the given index array over one stored value.
std::string SparseUVFile(const char* uvIndex)
{
    // The base has UVs (0,0), (1,0) and (1,1), one per point. The shape stores the single
    // difference (0.5, 0.25), and uvIndex says which points use it. uvIndex must be a whole
    // UVIndex record ending in a line break. The shape's points are the empty marker, so only UVs
    // can change, and LegacyStyle 0 makes it an extended shape.
    return Zoz7Ascii(Zoz7AsciiPreamble("Model,Geometry,Deformer") +
                     "Objects:  {\nModel: 1, \"Model::BaseNode\", \"Mesh\" {\n}\n"
                     "Geometry: 2, \"Geometry::Base\", \"Mesh\" {\n"
                     "Vertices: *9 {\na: 0,0,0, 1,0,0, 1,1,0\n}\nPolygonVertexIndex: *3 {\na: 0,1,-3\n}\n"
                     "LayerElementUV: 0 {\nVersion: 101\nName: \"map1\"\nMappingInformationType: \"ByVertice\"\n"
                     "ReferenceInformationType: \"Direct\"\nUV: *6 {\na: 0,0, 1,0, 1,1\n}\n}\n"
                     "Layer: 0 {\nVersion: 100\nLayerElement:  {\nType: \"LayerElementUV\"\nTypedIndex: 0\n}\n}\n}\n"
                     "Deformer: 3, \"Deformer::Blend\", \"BlendShape\" {\n}\n"
                     "Deformer: 4, \"SubDeformer::Channel\", \"BlendShapeChannel\" {\n}\n"
                     "Geometry: 5, \"Geometry::Target\", \"Shape\" {\nVersion: 101\n"
                     "Properties70:  {\nP: \"LegacyStyle\", \"bool\", \"\", \"\",0\n}\n"
                     "Indexes: *1 {\na: 0\n}\nVertices: *3 {\na: 0,0,0\n}\n"
                     "LayerElementUV: 0 {\nVersion: 101\nName: \"map1\"\nMappingInformationType: \"ByVertice\"\n"
                     "ReferenceInformationType: \"IndexToDirect\"\nUV: *2 {\na: 0.5,0.25\n}\n" +
                     std::string(uvIndex) +
                     "}\n"
                     "Layer: 0 {\nVersion: 100\nLayerElement:  {\nType: \"LayerElementUV\"\nTypedIndex: 0\n}\n}\n}\n}\n"
                     "Connections:  {\nC: \"OO\",1,0\nC: \"OO\",2,1\nC: \"OO\",3,2\nC: \"OO\",4,3\nC: \"OO\",5,4\n}\n");
}

} // namespace

TEST_F(Zoz7ShapeRead, SparseUVsExpandAgainstTheBaseWhenStrictOrRelaxed)
{
    // The shape changes point 1's UV only: strict checking counts the sparse element against the base.
    for (bool relaxed : {false, true}) {
        // In the index array -1 means "as in the base" and 0 names the first stored difference.
        // Point 1 becomes (1, 0) + (0.5, 0.25) = (1.5, 0.25), and points 0 and 2 keep the base's
        // values.
        ASSERT_TRUE(Import(SparseUVFile("UVIndex: *3 {\na: -1,0,-1\n}\n"), [relaxed](ZozIOSettings& settings) {
            settings.SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", relaxed);
        }));
        EXPECT_FALSE(Status().Error()) << Message();
        ZozShape* shape = FirstOf<ZozShape>(mScene);
        ASSERT_TRUE(shape && shape->GetLayer(0)) << relaxed;
        ZozLayerElementUV* uvs = shape->GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse);
        ASSERT_TRUE(uvs) << relaxed;
        ASSERT_EQ(ItemCount(uvs), 3) << relaxed;
        // The expansion replaces the sparse indices by one value per point, so nothing is left
        // that refers to the base.
        EXPECT_EQ(uvs->GetReferenceMode(), ZozLayerElement::eDirect) << relaxed;
        EXPECT_EQ(ItemOf(uvs, 0).mData[0], 0.0) << relaxed;
        EXPECT_EQ(ItemOf(uvs, 1).mData[0], 1.5) << relaxed;
        EXPECT_EQ(ItemOf(uvs, 1).mData[1], 0.25) << relaxed;
        EXPECT_EQ(ItemOf(uvs, 2).mData[1], 1.0) << relaxed;
        // Both passes read the first shape of the same scene, so the first pass's shape has to go.
        mScene->Clear();
    }
}

TEST_F(Zoz7ShapeRead, SparseElementsThatDoNotFitTheBase)
{
    struct Case
    {
        const char* mIndex;
        int mCode;
        const char* mMessage;
    };
    // The base has three UV items and the shape one stored value. Two indices are one too few;
    // index 1 is past the only value, 0; and -2 is below -1, the one negative number with a
    // meaning.
    const Case cases[] = {
        {"UVIndex: *2 {\na: -1,0\n}\n", ZozStatus::eInvalidParameter,
         "[LayerElement] Bad number of elements in array (UVIndex)"},
        {"UVIndex: *3 {\na: -1,1,-1\n}\n", ZozStatus::eIndexOutOfRange,
         "[LayerElement] Bad value in array (UVIndex) would cause an out of bounds access"},
        {"UVIndex: *3 {\na: -2,0,-1\n}\n", ZozStatus::eIndexOutOfRange,
         "[LayerElement] Bad value in array (UVIndex) would cause an out of bounds access"},
    };
    for (const Case& c : cases) {
        // A bad element does not fail the import, which still returns true; the fault is found in
        // the status.
        ASSERT_TRUE(Import(SparseUVFile(c.mIndex))) << c.mIndex;
        EXPECT_EQ(Status().GetCode(), c.mCode) << c.mIndex;
        EXPECT_EQ(Message(), c.mMessage) << c.mIndex;
        ZozShape* shape = FirstOf<ZozShape>(mScene);
        ASSERT_TRUE(shape) << c.mIndex;
        // The refused element is left empty; the points are still rebuilt.
        ZozLayerElementUV* uvs =
            shape->GetLayer(0) ? shape->GetLayer(0)->GetUVs(ZozLayerElement::eTextureDiffuse) : nullptr;
        // The shape may come back with no layer or no UV element at all, and that passes too. If
        // the element is there, it must hold no values.
        if (uvs)
            EXPECT_EQ(uvs->GetDirectArray().GetCount(), 0) << c.mIndex;
        EXPECT_EQ(shape->GetControlPointsCount(), 3) << c.mIndex;
        mScene->Clear();
    }
}

TEST_F(Zoz7ShapeRead, NestedShapesNameTheirBlendShapeAndChannels)
{
    // The shapes stand inside the geometry's own record, and the file has no deformer, channel or
    // shape objects. The first shape is faulty in two ways: index 9 is outside a base of three
    // points, and there are three vertices for two indices.
    const std::string file = Zoz7Ascii(
        Zoz7AsciiPreamble("Model,Geometry") +
            "Objects:  {\nModel: 1, \"Model::BaseNode\", \"Mesh\" {\n}\n"
            "Geometry: 2, \"Geometry::Base\", \"Mesh\" {\n"
            "Vertices: *9 {\na: 0,0,0, 1,0,0, 1,1,0\n}\nPolygonVertexIndex: *3 {\na: 0,1,-3\n}\n"
            "Shape: \"Face.Smile\" {\nIndexes: *2 {\na: 1,9\n}\nVertices: *9 {\na: 0.0000005,1,0, 0,0,1, 7,7,7\n}\n}\n"
            "Shape: \"Frown\" {\nIndexes: *1 {\na: 2\n}\nVertices: *3 {\na: 0,-1,0\n}\n}\n"
            "}\n}\n"
            "Connections:  {\nC: \"OO\",1,0\nC: \"OO\",2,1\n}\n",
        "7.1.0");
    ASSERT_TRUE(Import(file));
    // Both records go to one blend shape. "Face.Smile" is split at the dot into the blend shape
    // "Face" and the channel "Smile"; "Frown" has no dot and becomes a second channel under its
    // full name.
    ASSERT_EQ(CountOf<ZozBlendShape>(mScene), 1);
    ZozBlendShape* blendShape = FirstOf<ZozBlendShape>(mScene);
    EXPECT_STREQ(blendShape->GetName(), "Face");
    ASSERT_EQ(blendShape->GetBlendShapeChannelCount(), 2);
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(0)->GetName(), "Smile");
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(1)->GetName(), "Frown");
    ZozShape* smile = blendShape->GetBlendShapeChannel(0)->GetTargetShape(0);
    ASSERT_TRUE(smile);
    // The bad index was stored as 0 and reported; the surplus vertex was cut; nested values stay unrounded.
    EXPECT_EQ(smile->GetControlPointAt(1).mData[1], 1.0);
    // The base's x of 1 plus 0.0000005. The same difference in a shape that is an object of its
    // own would read as none, as RelativeShapeMovesItsPoints shows.
    EXPECT_EQ(smile->GetControlPointAt(1).mData[0], 1.0000005);
    // Index 9 became 0, so the second vertex, (0, 0, 1), lifts point 0.
    EXPECT_EQ(smile->GetControlPointAt(0).mData[2], 1.0);
    // The status holds one error while the record has two faults; the one that remains is that of
    // the surplus vertex.
    EXPECT_EQ(Status().GetCode(), ZozStatus::eInvalidParameter);
    EXPECT_EQ(Message(), "[Shape] Bad number of elements in array (Control Points)");
}

TEST_F(Zoz7ShapeRead, NestedBadIndexReportsTheShapeText)
{
    // The index is the smallest 32-bit integer, whose negative does not fit in an int, so a check
    // may not rely on negating it. The vertices match the indices in number, which leaves the bad
    // index as the only fault to report.
    const std::string file =
        Zoz7Ascii(Zoz7AsciiPreamble("Model,Geometry") +
                      "Objects:  {\nModel: 1, \"Model::BaseNode\", \"Mesh\" {\n}\n"
                      "Geometry: 2, \"Geometry::Base\", \"Mesh\" {\n"
                      "Vertices: *9 {\na: 0,0,0, 1,0,0, 1,1,0\n}\nPolygonVertexIndex: *3 {\na: 0,1,-3\n}\n"
                      "Shape: \"Smile\" {\nIndexes: *2 {\na: 1,-2147483648\n}\nVertices: *6 {\na: 0,1,0, 0,0,1\n}\n}\n"
                      "}\n}\n"
                      "Connections:  {\nC: \"OO\",1,0\nC: \"OO\",2,1\n}\n",
                  "7.1.0");
    ASSERT_TRUE(Import(file));
    ZozBlendShape* blendShape = FirstOf<ZozBlendShape>(mScene);
    ASSERT_TRUE(blendShape);
    // No dot: an empty blend-shape name and a channel of the full name.
    EXPECT_STREQ(blendShape->GetName(), "");
    EXPECT_STREQ(blendShape->GetBlendShapeChannel(0)->GetName(), "Smile");
    // With the counts in order, the out-of-range code is what remains, unlike in the test above,
    // where the count error does.
    EXPECT_EQ(Status().GetCode(), ZozStatus::eIndexOutOfRange);
    EXPECT_EQ(Message(), "Bad value in array (Shape) would cause an out of bounds access");
}
