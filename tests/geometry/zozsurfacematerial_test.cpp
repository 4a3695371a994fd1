/*
 * Checks surface materials against fixed expectations. The names, order, types, values and
 * animatable flags of a new Phong material's properties are compared with one table, and the other
 * tests cover the shading model text, the words the classes use in files and the parameter
 * helpers. Objects come from the fixture's mManager, and no material is shared between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;
using zudavi_test::GeometryTest;

namespace {

typedef GeometryTest ZozSurfaceMaterialTest;

struct Default
{
    const char* mName;
    const ZozDataType* mType;
    double mValue[3];
    bool mAnimatable;
};

// Every property of a Phong material in declaration order; factors hold their value in the first slot.
const Default kPhongDefaults[] = {
    {"ShadingModel", &ZozStringDT, {}, false},
    {"MultiLayer", &ZozBoolDT, {}, false},
    {"EmissiveColor", &ZozColor3DT, {0, 0, 0}, true},
    {"EmissiveFactor", &ZozDoubleDT, {1}, true},
    {"AmbientColor", &ZozColor3DT, {0.2, 0.2, 0.2}, true},
    {"AmbientFactor", &ZozDoubleDT, {1}, true},
    {"DiffuseColor", &ZozColor3DT, {0.8, 0.8, 0.8}, true},
    {"DiffuseFactor", &ZozDoubleDT, {1}, true},
    {"Bump", &ZozDouble3DT, {0, 0, 0}, false},
    {"NormalMap", &ZozDouble3DT, {0, 0, 0}, false},
    {"BumpFactor", &ZozDoubleDT, {1}, false},
    {"TransparentColor", &ZozColor3DT, {0, 0, 0}, true},
    {"TransparencyFactor", &ZozDoubleDT, {0}, true},
    {"DisplacementColor", &ZozColor3DT, {0, 0, 0}, false},
    {"DisplacementFactor", &ZozDoubleDT, {1}, false},
    {"VectorDisplacementColor", &ZozColor3DT, {0, 0, 0}, false},
    {"VectorDisplacementFactor", &ZozDoubleDT, {1}, false},
    {"SpecularColor", &ZozColor3DT, {0.2, 0.2, 0.2}, true},
    {"SpecularFactor", &ZozDoubleDT, {1}, true},
    {"ShininessExponent", &ZozDoubleDT, {20}, true},
    {"ReflectionColor", &ZozColor3DT, {0, 0, 0}, true},
    {"ReflectionFactor", &ZozDoubleDT, {1}, true},
};

// Collects the names of the whole tree under the root property, nested ones included, in the order
// of the walk. The next step is asked of root, not of p, so the walk ends when root's descendants
// run out.
std::vector<std::string> PropertyNames(ZozObject* object)
{
    std::vector<std::string> names;
    ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle p = root.GetFirstDescendent(); p.Valid(); p = root.GetNextDescendent(p))
        names.push_back(p.GetName());
    return names;
}

TEST_F(ZozSurfaceMaterialTest, PhongDefaultsInOrder)
{
    // The second pass repeats the checks on another material from the same manager, so defaults
    // that hold only for the first instance would fail here.
    for (int instance = 0; instance < 2; ++instance) {
        ZozSurfacePhong* phong = ZozSurfacePhong::Create(mManager, "phong");
        ZozObject* object = phong;
        std::vector<std::string> names = PropertyNames(object);
        // Has to stop the test on a mismatch: the loop indexes the 22-row table by position in
        // names, and one extra property would read past its end.
        ASSERT_EQ(names.size(), std::size(kPhongDefaults));
        for (size_t i = 0; i < names.size(); ++i) {
            const Default& d = kPhongDefaults[i];
            EXPECT_EQ(names[i], d.mName) << i;
            ZozProperty property(object->mRootProperty.GetPropertyHandle().Find(d.mName, true));
            ASSERT_TRUE(property.IsValid()) << d.mName;
            EXPECT_EQ(property.GetPropertyDataType(), *d.mType) << d.mName;
            EXPECT_EQ(property.GetFlag(ZozPropertyFlags::eAnimatable), d.mAnimatable) << d.mName;
            EXPECT_TRUE(property.GetFlag(ZozPropertyFlags::eStatic)) << d.mName;
            // Strings and bools match neither branch, so the {} in their rows is not compared;
            // ShadingModel and MultiLayer are checked after the loop. A double uses slot 0 alone,
            // for example 20 for ShininessExponent.
            if (*d.mType == ZozDoubleDT) {
                EXPECT_EQ(property.Get<double>(), d.mValue[0]) << d.mName;
            } else if (*d.mType == ZozColor3DT || *d.mType == ZozDouble3DT) {
                ZozDouble3 value = property.Get<ZozDouble3>();
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(value[k], d.mValue[k]) << d.mName << k;
            }
        }
        EXPECT_EQ(phong->ShadingModel.Get(), "Phong");
        EXPECT_FALSE(phong->MultiLayer.Get());
        EXPECT_TRUE(phong->GetClassId().Is(ZozSurfaceLambert::ClassId));
        EXPECT_TRUE(phong->GetClassId().Is(ZozSurfaceMaterial::ClassId));
    }
}

TEST_F(ZozSurfaceMaterialTest, ShadingModels)
{
    EXPECT_EQ(ZozSurfaceMaterial::Create(mManager, "m")->ShadingModel.Get(), "Unknown");
    ZozSurfaceLambert* lambert = ZozSurfaceLambert::Create(mManager, "l");
    EXPECT_EQ(lambert->ShadingModel.Get(), "Lambert");
    EXPECT_EQ(lambert->TransparencyFactor.Get(), 0.0);
    // Init writes the class's shading model again, so a value set by a caller is lost: Other turns
    // back into Lambert.
    lambert->ShadingModel.Set(ZozString("Other"));
    lambert->Init();
    EXPECT_EQ(lambert->ShadingModel.Get(), "Lambert");
    EXPECT_EQ(ZozSurfaceLambert::Create(mManager, "l2")->ShadingModel.Get(), "Lambert");
}

TEST_F(ZozSurfaceMaterialTest, ClassWords)
{
    const ZozClassId classes[] = {ZozSurfaceMaterial::ClassId, ZozSurfaceLambert::ClassId, ZozSurfacePhong::ClassId};
    for (const ZozClassId& classId : classes) {
        EXPECT_STREQ(classId.GetZozFileTypeName(), "Material") << classId.GetName();
        EXPECT_STREQ(classId.GetZozFileSubTypeName(), "") << classId.GetName();
    }
    EXPECT_STREQ(ZozSurfaceMaterial::ClassId.GetObjectTypePrefix(), "Material::");
}

TEST_F(ZozSurfaceMaterialTest, ColourParametersDropTheAlpha)
{
    ZozSurfaceLambert* lambert = ZozSurfaceLambert::Create(mManager, "l");
    lambert->SetColorParameter(lambert->Diffuse, ZozColor(0.1, 0.2, 0.3, 0.5));
    // The starting alpha 0.75 differs from the 0.5 passed in above, which shows that reading
    // replaces red, green and blue and leaves alpha as the caller had it: (0.1, 0.2, 0.3, 0.75).
    ZozColor read(1, 1, 1, 0.75);
    EXPECT_TRUE(lambert->GetColorParameter(lambert->Diffuse, read));
    EXPECT_EQ(read, ZozColor(0.1, 0.2, 0.3, 0.75));
    lambert->SetDoubleParameter(lambert->DiffuseFactor, 0.5);
    double factor = 0;
    EXPECT_TRUE(lambert->GetDoubleParameter(lambert->DiffuseFactor, factor));
    EXPECT_EQ(factor, 0.5);
}

} // namespace
