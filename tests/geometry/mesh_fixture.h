/*
 * Adds ready-made meshes to the fixture that owns a manager: a unit square cut along its diagonal
 * for each test, and a builder for other shapes. The base SetUp must run first because every mesh
 * is created in its manager. No mesh is destroyed here; the manager is destroyed in the base
 * TearDown.
 */
#pragma once
// The two-triangle mesh (0, 1, 2), (2, 1, 3) over four control points, shared by the geometry tests.

#include <initializer_list>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi_test {

class MeshTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        mMesh = MakeTwoTriangles("mesh");
    }

    zudavi::ZozMesh* MakeTwoTriangles(const char* name)
    {
        zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(mManager, name);
        mesh->InitControlPoints(4);
        mesh->SetControlPointAt(zudavi::ZozVector4(0, 0, 0, 1), 0);
        mesh->SetControlPointAt(zudavi::ZozVector4(1, 0, 0, 1), 1);
        mesh->SetControlPointAt(zudavi::ZozVector4(0, 1, 0, 1), 2);
        mesh->SetControlPointAt(zudavi::ZozVector4(1, 1, 0, 1), 3);
        // The shared edge runs from 1 to 2 in the first triangle and from 2 to 1 in the second, so
        // both wind counter-clockwise seen from +z.
        const int corners[2][3] = {{0, 1, 2}, {2, 1, 3}};
        for (const auto& polygon : corners) {
            mesh->BeginPolygon();
            for (int corner : polygon)
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
        return mesh;
    }

    // Points as (x, y, z); each polygon lists its control points.
    zudavi::ZozMesh* MakeMesh(const char* name, std::initializer_list<zudavi::ZozVector4> points,
                              std::initializer_list<std::initializer_list<int>> polygons)
    {
        zudavi::ZozMesh* mesh = zudavi::ZozMesh::Create(mManager, name);
        mesh->InitControlPoints(int(points.size()));
        int index = 0;
        for (const zudavi::ZozVector4& point : points)
            mesh->SetControlPointAt(point, index++);
        // Corners are positions in the points list, counted from 0. They are passed on unchecked,
        // and an empty list leaves a mesh of bare points.
        for (const auto& polygon : polygons) {
            mesh->BeginPolygon();
            for (int corner : polygon)
                mesh->AddPolygon(corner);
            mesh->EndPolygon();
        }
        return mesh;
    }

    zudavi::ZozMesh* mMesh = nullptr;
};

} // namespace zudavi_test
