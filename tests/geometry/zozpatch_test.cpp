/*
 * Checks a patch, its binary content and the mesh levels of a subdivision object. A patch is
 * written to a memory stream and read back through the same content layout, and several tests edit
 * the bytes in between to see what the reader accepts. A stream has to be put back to position 0
 * before it is read. The subdivision tests follow which mesh is current as levels, a base mesh and
 * a finest mesh are set. Refused sizes are expected to leave earlier state alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/geometry/geometry_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/geometry/zozlayerelement.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozproceduralgeometry.h"
#include "zudavi/geometry/zozsubdiv.h"

using namespace zudavi;
using zudavi_test::GeometryTest;
using zudavi_test::MemoryStream;

namespace {

// A suite name for the patch tests; the fixture itself is used as it is.
typedef GeometryTest ZozPatchTest;

// A patch has no knots, so InitControlPoints needs just counts and types: 3 * 2 = 6 points.
TEST_F(ZozPatchTest, Defaults)
{
    ZozPatch* patch = ZozPatch::Create(mManager, "p");
    EXPECT_EQ(patch->GetAttributeType(), ZozNodeAttribute::ePatch);
    EXPECT_EQ(patch->GetUType(), ZozPatch::eLinear);
    EXPECT_EQ(patch->GetVType(), ZozPatch::eLinear);
    EXPECT_EQ(patch->GetUCount(), 0);
    EXPECT_EQ(patch->GetUStep(), 0);
    EXPECT_FALSE(patch->GetUClosed() || patch->GetVClosed() || patch->GetUCappedFirst() || patch->GetUCappedSecond() ||
                 patch->GetVCappedFirst() || patch->GetVCappedSecond());
    EXPECT_EQ(patch->GetSurfaceMode(), ZozGeometry::eHighWithNormals);
    patch->InitControlPoints(3, ZozPatch::eBezier, 2, ZozPatch::eBSpline);
    EXPECT_EQ(patch->GetControlPointsCount(), 6);
    patch->InitControlPoints(-3, ZozPatch::eBezier, 2, ZozPatch::eBSpline);
    // The product is 2 to the power 32 and would wrap to 0 in 32 bits. Both refused calls must
    // leave the 3 by 2 grid and its U count.
    patch->InitControlPoints(65536, ZozPatch::eBezier, 65536, ZozPatch::eBSpline);
    EXPECT_EQ(patch->GetControlPointsCount(), 6);
    EXPECT_EQ(patch->GetUCount(), 3);
    EXPECT_NE(ZozProceduralGeometry::Create(mManager, "procedural"), nullptr);
}

// The header is six 32-bit integers, six one-byte flags and a 32-bit surface mode: 24 + 6 + 4 = 34
// bytes. A change to this layout makes stored content unreadable, so the offsets are checked as
// raw numbers and not just by reading back.
TEST_F(ZozPatchTest, ContentRoundTripWithA34ByteHeader)
{
    ZozPatch* patch = ZozPatch::Create(mManager, "p");
    patch->InitControlPoints(3, ZozPatch::eBezier, 2, ZozPatch::eCardinal);
    // The two directions get different values throughout, so swapped fields show up either in the
    // bytes or after reading.
    patch->SetStep(5, 7);
    patch->SetClosed(true, false);
    patch->SetUCapped(true, false);
    patch->SetVCapped(false, true);
    patch->SetSurfaceMode(ZozGeometry::eLowWithNormals);
    for (int i = 0; i < 6; ++i)
        patch->SetControlPointAt(ZozVector4(i, 2 * i, 3 * i, 1), i);
    MemoryStream stream;
    ASSERT_TRUE(patch->ContentWriteTo(stream));
    int32_t header[6];
    std::memcpy(header, stream.mBytes.data(), sizeof(header));
    // The integers are the U and V type, the U and V count, then the U and V step, so index 2
    // holds 3 points and index 5 holds step 7.
    EXPECT_EQ(header[0], 0);
    EXPECT_EQ(header[1], 2);
    EXPECT_EQ(header[2], 3);
    EXPECT_EQ(header[5], 7);
    // Byte 24 is the first flag, U closed, and byte 29 the last, the second V cap.
    EXPECT_EQ(stream.mBytes[24], 1);
    EXPECT_EQ(stream.mBytes[29], 1);
    int32_t mode = 0;
    // Offset 30 is not a multiple of 4, so the value is copied out with memcpy and not read
    // through an int pointer.
    std::memcpy(&mode, stream.mBytes.data() + 30, 4);
    EXPECT_EQ(mode, 2);
    // After the header comes the geometry content, which starts with the point count.
    int32_t points = 0;
    std::memcpy(&points, stream.mBytes.data() + 34, 4);
    EXPECT_EQ(points, 6);

    // Writing left the position at the end, so the stream is rewound before the read.
    stream.SetPosition(0);
    ZozPatch* read = ZozPatch::Create(mManager, "read");
    ASSERT_TRUE(read->ContentReadFrom(stream));
    EXPECT_EQ(read->GetUType(), ZozPatch::eBezier);
    EXPECT_EQ(read->GetVType(), ZozPatch::eCardinal);
    EXPECT_EQ(read->GetVCount(), 2);
    EXPECT_EQ(read->GetUStep(), 5);
    EXPECT_TRUE(read->GetUClosed());
    EXPECT_TRUE(read->GetUCappedFirst());
    EXPECT_FALSE(read->GetUCappedSecond());
    EXPECT_TRUE(read->GetVCappedSecond());
    EXPECT_EQ(read->GetSurfaceMode(), ZozGeometry::eLowWithNormals);
    ASSERT_EQ(read->GetControlPointsCount(), 6);
    EXPECT_EQ(read->GetControlPointAt(5), ZozVector4(5, 10, 15, 1));
}

// The reader has to compare the counts with what the stream can hold before it sizes the grid. A
// refused read leaves no control points.
TEST_F(ZozPatchTest, ContentReadRefusesHostileHeaders)
{
    struct Row
    {
        int32_t u;
        int32_t v;
        // The length the stream is cut to, where 0 means it is left whole. 20 bytes end inside the
        // six leading integers.
        size_t cut;
    };
    const Row rows[] = {
        {2147483647, 2147483647, 0}, // a grid no stream holds
        {-1, 4, 0},
        {100, 100, 0}, // more points than bytes left
        {1, 1, 20},    // short header
    };
    for (const Row& row : rows) {
        ZozPatch* patch = ZozPatch::Create(mManager, "p");
        patch->InitControlPoints(1, ZozPatch::eLinear, 1, ZozPatch::eLinear);
        MemoryStream stream;
        ASSERT_TRUE(patch->ContentWriteTo(stream));
        // Bytes 8 and 12 hold the U and V counts, after the two types. The rest of the content
        // still describes one point.
        std::memcpy(&stream.mBytes[8], &row.u, 4);
        std::memcpy(&stream.mBytes[12], &row.v, 4);
        if (row.cut)
            stream.mBytes.resize(row.cut);
        stream.SetPosition(0);
        ZozPatch* read = ZozPatch::Create(mManager, "read");
        EXPECT_FALSE(read->ContentReadFrom(stream)) << row.u << " " << row.v;
        EXPECT_EQ(read->GetControlPointsCount(), 0);
        // The counts read before the refusal stay; a copy of a grid past 32 bits or of negative counts sizes
        // nothing.
        if (int64_t(row.u) * row.v > INT32_MAX || row.u < 0) {
            ZozPatch* copy = ZozPatch::Create(mManager, "copy");
            copy->Copy(*read);
            EXPECT_EQ(copy->GetControlPointsCount(), 0);
        }
    }
}

// A C++ bool may hold just 0 or 1, and using another byte as one is undefined behaviour. The
// reader therefore has to turn the byte 2 into true.
TEST_F(ZozPatchTest, StreamBoolsOtherThanZeroOrOneReadAsTrue)
{
    // Two patches differing only in one hole flag locate the flag's byte in the content.
    std::string bytes[2];
    for (int flag = 0; flag < 2; ++flag) {
        ZozPatch* patch = ZozPatch::Create(mManager, "p");
        patch->InitControlPoints(1, ZozPatch::eLinear, 1, ZozPatch::eLinear);
        patch->CreateElementHole()->GetDirectArray().Add(flag == 1);
        MemoryStream stream;
        ASSERT_TRUE(patch->ContentWriteTo(stream));
        bytes[flag] = stream.mBytes;
    }
    // Equal sizes are needed for the byte-by-byte search: the same offset then means the same
    // field in both streams.
    ASSERT_EQ(bytes[0].size(), bytes[1].size());
    size_t at = 0;
    while (at < bytes[0].size() && bytes[0][at] == bytes[1][at])
        ++at;
    // Without a differing byte, at would equal the size and the write below would land past the
    // content.
    ASSERT_LT(at, bytes[0].size());
    bytes[1][at] = 2;
    MemoryStream stream(bytes[1]);
    ZozPatch* read = ZozPatch::Create(mManager, "read");
    ASSERT_TRUE(read->ContentReadFrom(stream));
    // Copying reads every flag back as a bool.
    ZozPatch* copy = ZozPatch::Create(mManager, "copy");
    copy->Copy(*read);
    ASSERT_NE(copy->GetElementHole(), nullptr);
    EXPECT_TRUE(copy->GetElementHole()->GetDirectArray().GetAt(0));
}

// The U pair is false, true and the V pair true, false, so swapping either pair's members or the
// two directions changes a result.
TEST_F(ZozPatchTest, CopyKeepsCappedFlagsInArgumentOrder)
{
    ZozPatch* patch = ZozPatch::Create(mManager, "p");
    patch->InitControlPoints(2, ZozPatch::eBSpline, 2, ZozPatch::eBezierQuadric);
    patch->SetUCapped(false, true);
    patch->SetVCapped(true, false);
    ZozPatch* copy = ZozPatch::Create(mManager, "copy");
    copy->Copy(*patch);
    EXPECT_FALSE(copy->GetUCappedFirst());
    EXPECT_TRUE(copy->GetUCappedSecond());
    EXPECT_TRUE(copy->GetVCappedFirst());
    EXPECT_FALSE(copy->GetVCappedSecond());
    EXPECT_EQ(copy->GetVType(), ZozPatch::eBezierQuadric);
    EXPECT_EQ(copy->GetControlPointsCount(), 4);
}

// The subdivision tests get their own suite name over the same fixture.
typedef GeometryTest ZozSubDivTest;

// The current level starts at -1, which stands for no chosen level: the current mesh is then the
// finest one if it is set.
TEST_F(ZozSubDivTest, LevelsAndMeshes)
{
    ZozSubDiv* subdiv = ZozSubDiv::Create(mManager, "s");
    EXPECT_EQ(subdiv->GetAttributeType(), ZozNodeAttribute::eSubDiv);
    EXPECT_EQ(subdiv->GetCurrentLevel(), -1);
    EXPECT_EQ(subdiv->GetTessPattern(), ZozSubDiv::ePower2);
    EXPECT_EQ(subdiv->GetDisplaySmoothness(), ZozSubDiv::eFine);
    EXPECT_EQ(subdiv->GetCurrentMesh(), nullptr);
    subdiv->InitSubdivLevel(3, ZozSubDiv::eCatmullClark, ZozSubDiv::ePower2);
    EXPECT_EQ(subdiv->GetLevelCount(), 3);
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestMesh(), nullptr);
    ZozMesh* a = ZozMesh::Create(mManager, "a");
    ZozMesh* b = ZozMesh::Create(mManager, "b");
    EXPECT_TRUE(subdiv->SetBaseMesh(a));
    EXPECT_TRUE(subdiv->SetFinestMesh(b));
    EXPECT_EQ(subdiv->GetBaseMesh(), a);
    EXPECT_EQ(subdiv->GetFinestMesh(), b);
    EXPECT_EQ(subdiv->GetCurrentMesh(), b);
    // The finest mesh is the last level, index 2 of 3. The base mesh is kept apart from the
    // levels, so level 0 is still empty although a base is set.
    EXPECT_EQ(subdiv->GetMesh(2), b);
    EXPECT_EQ(subdiv->GetMesh(0), nullptr);
    // Storing a mesh in a level also makes that level the current one.
    subdiv->SetSubdivLevelMesh(1, a);
    EXPECT_EQ(subdiv->GetMesh(1), a);
    EXPECT_EQ(subdiv->GetCurrentLevel(), 1);
    // Index 3 is one past the last level, so nothing is stored and the current level stays at 1. A
    // negative index, in contrast, does move the current level.
    subdiv->SetSubdivLevelMesh(3, b);
    EXPECT_EQ(subdiv->GetCurrentLevel(), 1);
    subdiv->SetSubdivLevelMesh(-2, b);
    EXPECT_EQ(subdiv->GetCurrentLevel(), -2);
    // Starting over with no levels also forgets the base mesh, so there is nothing left for the
    // current mesh to fall back to.
    subdiv->InitSubdivLevel(0);
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetCurrentMesh(), nullptr);
}

// With no level chosen and no finest mesh, the base mesh is the answer.
TEST_F(ZozSubDivTest, CurrentMeshFallsBackToTheBase)
{
    ZozSubDiv* subdiv = ZozSubDiv::Create(mManager, "s");
    subdiv->InitSubdivLevel(2);
    ZozMesh* a = ZozMesh::Create(mManager, "a");
    subdiv->SetBaseMesh(a);
    EXPECT_EQ(subdiv->GetCurrentMesh(), a);
}

// Counts that are too large are refused and leave the two levels in place.
TEST_F(ZozSubDivTest, HostileLevelCountsChangeNothing)
{
    ZozSubDiv* subdiv = ZozSubDiv::Create(mManager, "s");
    subdiv->InitSubdivLevel(2);
    subdiv->InitSubdivLevel(1025);
    subdiv->InitSubdivLevel(2147483647);
    EXPECT_EQ(subdiv->GetLevelCount(), 2);
    // A negative count is stored as given, so code that uses it has to test for it: the last level
    // would otherwise be index -5 - 1 = -6.
    subdiv->InitSubdivLevel(-5);
    EXPECT_EQ(subdiv->GetLevelCount(), -5);
    EXPECT_EQ(subdiv->GetFinestMesh(), nullptr);
    EXPECT_TRUE(subdiv->SetFinestMesh(nullptr));
}

} // namespace
