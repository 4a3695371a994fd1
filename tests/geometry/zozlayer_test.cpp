/*
 * Checks a single layer: which slot an element lands in, how the layer is streamed and cloned, and
 * how polygon indices are spread to polygon corners. Each test gets a new mesh with one empty
 * layer. The stream tests write that layer to memory and read the bytes into a second, local
 * layer, which they clear before it goes out of scope. The malformed cases rely on the fixed
 * record order and field offsets of the written bytes, so any change to the format shows up here
 * first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/geometry/geometry_fixture.h"
#include "tests/support/memory_stream.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozlayercontainer.h"
#include "zudavi/geometry/zozlayerelementuserdata.h"
#include "zudavi/geometry/zozmesh.h"

using namespace zudavi;
using zudavi_test::GeometryTest;
using zudavi_test::MemoryStream;

namespace {

typedef ZozLayerElement E;

// Keeps the mesh as well as its layer, because elements are created with the mesh as their owner.
class ZozLayerTest : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        mMesh = ZozMesh::Create(mManager, "mesh");
        mMesh->CreateLayer();
        mLayer = mMesh->GetLayer(0);
    }

    // One normal of one value, no index, an empty name.
    std::string OneNormalContent()
    {
        // The element stays in the test's layer after the bytes are returned, so the layer is no
        // longer empty for code that follows.
        ZozLayerElementNormal* normals =
            static_cast<ZozLayerElementNormal*>(mLayer->CreateLayerElementOfType(E::eNormal));
        normals->GetDirectArray().Add(ZozVector4(1, 2, 3, 0));
        MemoryStream stream;
        EXPECT_TRUE(mLayer->ContentWriteTo(stream));
        return stream.mBytes;
    }

    // Reads into a layer separate from the one that wrote the bytes, so nothing already stored can
    // make a bad read look good. Clear runs after failed reads too, since elements made before the
    // failure would otherwise be left behind.
    bool ReadIntoFreshLayer(const std::string& bytes)
    {
        MemoryStream stream(bytes);
        ZozLayer layer(mMesh);
        bool read = layer.ContentReadFrom(stream);
        layer.Clear();
        return read;
    }

    ZozMesh* mMesh = nullptr;
    ZozLayer* mLayer = nullptr;
};

TEST_F(ZozLayerTest, SlotsAndTheirAliases)
{
    // eUV is an alias for the UV set of the diffuse channel, so adding a specular set does not
    // change what it finds.
    ZozLayerElementUV* uv = ZozLayerElementUV::Create(mMesh, "uv");
    mLayer->SetUVs(uv, E::eTextureDiffuse);
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::eUV), uv);
    ZozLayerElementUV* specular = ZozLayerElementUV::Create(mMesh, "spec");
    mLayer->SetUVs(specular, E::eTextureSpecular);
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::eUV), uv);
    // Offering the specular set to the diffuse slot leaves uv in place, and setting uv where it
    // already sits changes nothing. The layer still has two sets, listed as diffuse, then
    // specular.
    mLayer->SetLayerElementOfType(specular, E::eTextureDiffuse, true);
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::eUV), uv);
    mLayer->SetLayerElementOfType(uv, E::eTextureDiffuse, true);
    EXPECT_EQ(mLayer->GetUVSetCount(), 2);
    ZozArray<E::EType> channels = mLayer->GetUVSetChannels();
    ASSERT_EQ(channels.GetCount(), 2);
    EXPECT_EQ(channels[1], E::eTextureSpecular);

    // A texture channel has two slots, one for the texture and one for its UVs, and the flag picks
    // between them. Creating both under the same type must give two separate elements.
    ZozLayerElement* bumpTexture = mLayer->CreateLayerElementOfType(E::eTextureBump, false);
    ZozLayerElement* bumpUV = mLayer->CreateLayerElementOfType(E::eTextureBump, true);
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::eTextureBump, false), bumpTexture);
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::eTextureBump, true), bumpUV);
    EXPECT_NE(bumpTexture, bumpUV);
    EXPECT_EQ(*bumpTexture->GetDataType(), ZozLayerElementTextureDT);
    ZozLayerElement* normals = mLayer->CreateLayerElementOfType(E::eNormal);
    // Kinds that are not texture channels have a single slot, so the UV flag makes no difference
    // to this lookup.
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::eNormal, true), normals);
    EXPECT_EQ(mLayer->GetNormals(), normals);
    // Types without a slot give null instead of indexing outside the tables: eUnknown, and a
    // number that belongs to no kind.
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::eUnknown), nullptr);
    EXPECT_EQ(mLayer->GetLayerElementOfType(E::EType(31)), nullptr);
    // User data needs its field types and names at creation, which this call has no way to pass,
    // so it gives null.
    EXPECT_EQ(mLayer->CreateLayerElementOfType(E::eUserData), nullptr);
    EXPECT_EQ(mLayer->CreateLayerElementOfType(E::EType(31)), nullptr);

    mLayer->Clear();
    // Walks both slots of each type, since the flag decides which of the two a lookup sees.
    // Clearing must also take the elements out of the mesh, which is why its own count drops to 0.
    for (int type = 1; type <= E::sTypeTextureEndIndex; ++type) {
        EXPECT_EQ(mLayer->GetLayerElementOfType(E::EType(type), false), nullptr) << type;
        EXPECT_EQ(mLayer->GetLayerElementOfType(E::EType(type), true), nullptr) << type;
    }
    EXPECT_EQ(mMesh->GetLayerElementsCount(), 0);
}

TEST_F(ZozLayerTest, ContentOfOneNormal)
{
    // The normal's record takes 57 bytes: type 4, presence 1, value count 4, one value 32, index
    // count 4, eight more bytes, and a name length of 4 with no characters. The other 230 bytes
    // are 46 empty records of 5 bytes each, a type and a zero presence byte.
    std::string bytes = OneNormalContent();
    ASSERT_EQ(bytes.size(), 287u);
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end. They are type 1 as a little-endian integer, then the presence byte.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x00\x00\x00\x01", 5));
    int32_t directCount = 0;
    // The count starts at offset 5, which is not aligned for an int32_t, so it is copied out and
    // not read through a cast pointer.
    std::memcpy(&directCount, bytes.data() + 5, 4);
    EXPECT_EQ(directCount, 1);
}

TEST_F(ZozLayerTest, ContentRoundTrip)
{
    ZozLayerElementNormal* normals = static_cast<ZozLayerElementNormal*>(mLayer->CreateLayerElementOfType(E::eNormal));
    normals->GetDirectArray().Add(ZozVector4(1, 2, 3, 0));
    normals->GetIndexArray().Add(0);
    normals->SetMappingMode(E::eByPolygonVertex);
    normals->SetReferenceMode(E::eIndexToDirect);
    normals->SetName("normals");
    // The texture and the UV set below both use the diffuse channel, so a reader that mixed up the
    // two slots would fail the checks on the copy.
    ZozLayerElementTexture* diffuse =
        static_cast<ZozLayerElementTexture*>(mLayer->CreateLayerElementOfType(E::eTextureDiffuse, false));
    diffuse->SetMappingMode(E::eAllSame);
    diffuse->SetName("tex");
    ZozLayerElementUV* uvs = static_cast<ZozLayerElementUV*>(mLayer->CreateLayerElementOfType(E::eUV));
    uvs->GetDirectArray().Add(ZozVector2(0.5, 0.25));
    MemoryStream stream;
    ASSERT_TRUE(mLayer->ContentWriteTo(stream));

    // Writing left the position at the end, so it must go back to the start before reading.
    stream.mPosition = 0;
    ZozLayer copy(mMesh);
    ASSERT_TRUE(copy.ContentReadFrom(stream));
    // The reader must consume exactly what was written; a mesh streams further layers after this
    // one, and leftover bytes would shift them.
    EXPECT_EQ(stream.mPosition, stream.mBytes.size());
    ASSERT_NE(copy.GetNormals(), nullptr);
    EXPECT_STREQ(copy.GetNormals()->GetName(), "normals");
    EXPECT_EQ(copy.GetNormals()->GetMappingMode(), E::eByPolygonVertex);
    EXPECT_EQ(copy.GetNormals()->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(copy.GetNormals()->GetDirectArray().GetAt(0), ZozVector4(1, 2, 3, 0));
    EXPECT_EQ(copy.GetNormals()->GetIndexArray().GetCount(), 1);
    ASSERT_NE(copy.GetTextures(E::eTextureDiffuse), nullptr);
    EXPECT_STREQ(copy.GetTextures(E::eTextureDiffuse)->GetName(), "tex");
    EXPECT_EQ(copy.GetTextures(E::eTextureDiffuse)->GetMappingMode(), E::eAllSame);
    ASSERT_NE(copy.GetUVs(E::eTextureDiffuse), nullptr);
    EXPECT_EQ(copy.GetLayerElementOfType(E::eUV), copy.GetUVs(E::eTextureDiffuse));
    EXPECT_EQ(copy.GetUVs(E::eTextureDiffuse)->GetDirectArray().GetAt(0), ZozVector2(0.5, 0.25));
    // A kind written as an empty record stays null and is not created as an empty element.
    EXPECT_EQ(copy.GetBinormals(), nullptr);
    copy.Clear();
}

TEST_F(ZozLayerTest, MalformedContentFails)
{
    std::string good = OneNormalContent();
    // The unpatched bytes must read first, or the failures below would prove nothing about the
    // damage done to them.
    EXPECT_TRUE(ReadIntoFreshLayer(good));
    // Tries all proper prefixes, 0 to 286 bytes. Even a cut after the normal fails, because the
    // empty records that follow are required.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(ReadIntoFreshLayer(good.substr(0, length))) << length;

    struct Patch
    {
        const char* mWhat;
        size_t mOffset;
        int32_t mValue;
    };
    // The offsets follow the record of one normal: value count at 5, index count at 5 + 4 + 32 =
    // 41, name length at 53. INT32_MAX values of 32 bytes would overflow a 32-bit size, so the
    // count must be checked before multiplying or allocating. Type 2 in the first record fails
    // because records come in type order.
    const Patch patches[] = {
        {"direct count beyond the stream", 5, 1000000},
        {"direct count of 2^31 - 1", 5, INT32_MAX},
        {"negative direct count", 5, -1},
        {"negative index count", 5 + 4 + 32, -3},
        {"name length beyond the stream", 5 + 4 + 32 + 4 + 8, 100},
        {"negative name length", 5 + 4 + 32 + 4 + 8, -1},
        {"first record of another type", 0, 2},
    };
    for (const Patch& patch : patches) {
        // Each patch starts from the good bytes, so exactly one field is wrong at a time.
        std::string bad = good;
        std::memcpy(&bad[patch.mOffset], &patch.mValue, 4);
        EXPECT_FALSE(ReadIntoFreshLayer(bad)) << patch.mWhat;
    }
    // The presence byte must be 0 or 1; 2 is refused, not taken as true.
    std::string badPresent = good;
    badPresent[4] = 2;
    EXPECT_FALSE(ReadIntoFreshLayer(badPresent));
}

TEST_F(ZozLayerTest, UserDataIsNeverStreamed)
{
    ZozArray<ZozDataType> types;
    types.Add(ZozIntDT);
    ZozArray<const char*> names;
    names.Add("a");
    mLayer->SetUserData(ZozLayerElementUserData::Create(mMesh, "ud", 1, types, names));
    MemoryStream stream;
    EXPECT_FALSE(mLayer->ContentWriteTo(stream));
    // The write is refused before any output, so the stream does not end up with the records that
    // come before user data.
    EXPECT_TRUE(stream.mBytes.empty());

    // A present user-data record cannot be read back.
    std::string bytes;
    // Builds eleven empty records and a twelfth, type 12, marked as present. All that precedes it
    // is well formed, so the failure comes at the user data.
    for (int type = 1; type <= 12; ++type) {
        int32_t value = type;
        bytes.append(reinterpret_cast<const char*>(&value), 4);
        bytes.push_back(type == 12 ? 1 : 0);
    }
    EXPECT_FALSE(ReadIntoFreshLayer(bytes));
}

TEST_F(ZozLayerTest, CloneCopiesEveryElement)
{
    ZozLayerElementTexture* texture = ZozLayerElementTexture::Create(mMesh, "bump");
    // Blend mode, alpha and the modes set below are not the defaults a fresh element would be
    // expected to show by accident, and they live outside the arrays, so copying arrays alone
    // would not pass.
    texture->SetBlendMode(ZozLayerElementTexture::eOverlay);
    texture->SetAlpha(0.25);
    mLayer->SetTextures(E::eTextureBump, texture);
    auto* uvs = static_cast<ZozLayerElementUV*>(mLayer->CreateLayerElementOfType(E::eUV));
    uvs->SetName("map");
    uvs->GetDirectArray().Add(ZozVector2(1, 2));
    auto* crease = static_cast<ZozLayerElementCrease*>(mLayer->CreateLayerElementOfType(E::eEdgeCrease));
    crease->GetDirectArray().Add(0.5);
    ZozArray<ZozDataType> types;
    types.Add(ZozIntDT);
    ZozArray<const char*> names;
    names.Add("weight");
    ZozLayerElementUserData* data = ZozLayerElementUserData::Create(mMesh, "data", 7, types, names);
    data->SetMappingMode(E::eByPolygon);
    data->SetReferenceMode(E::eIndexToDirect);
    data->GetIndexArray().Add(0);
    mLayer->SetUserData(data);

    // The clone goes into another mesh, so its elements must belong to that mesh and not to the
    // source, as the owner check at the end confirms.
    ZozMesh* other = ZozMesh::Create(mManager, "other");
    other->CreateLayer();
    ZozLayer* clone = other->GetLayer(0);
    clone->Clone(*mLayer);
    ASSERT_NE(clone->GetTextures(E::eTextureBump), nullptr);
    EXPECT_EQ(clone->GetTextures(E::eTextureBump)->GetBlendMode(), ZozLayerElementTexture::eOverlay);
    EXPECT_EQ(clone->GetTextures(E::eTextureBump)->GetAlpha(), 0.25);
    EXPECT_EQ(clone->GetTextures(E::eTextureBump)->GetReferenceCount(), 0);
    ASSERT_NE(clone->GetUVs(E::eTextureDiffuse), nullptr);
    // The alias must lead to the cloned diffuse set, just as it does in a layer filled by hand.
    EXPECT_EQ(clone->GetLayerElementOfType(E::eUV), clone->GetUVs(E::eTextureDiffuse));
    EXPECT_STREQ(clone->GetUVs(E::eTextureDiffuse)->GetName(), "map");
    EXPECT_EQ(clone->GetUVs(E::eTextureDiffuse)->GetDirectArray().GetAt(0), ZozVector2(1, 2));
    ASSERT_NE(clone->GetEdgeCrease(), nullptr);
    EXPECT_EQ(clone->GetEdgeCrease()->GetDirectArray().GetAt(0), 0.5);
    ASSERT_NE(clone->GetUserData(), nullptr);
    EXPECT_STREQ(clone->GetUserData()->GetName(), "data");
    EXPECT_EQ(clone->GetUserData()->GetReferenceMode(), E::eIndexToDirect);
    EXPECT_EQ(clone->GetUserData()->GetIndexArray().GetCount(), 1);
    EXPECT_EQ(clone->GetUserData()->GetOwner(), other);
    EXPECT_GT(clone->MemoryUsage(), int(sizeof(ZozLayer)));
}

TEST_F(ZozLayerTest, RemapIndexArrayTo)
{
    mMesh->BeginPolygon();
    for (int i = 0; i < 3; ++i)
        mMesh->AddPolygon(i);
    mMesh->EndPolygon();
    mMesh->BeginPolygon();
    for (int i = 0; i < 4; ++i)
        mMesh->AddPolygon(i);
    mMesh->EndPolygon();
    ASSERT_EQ(mMesh->GetPolygonCount(), 2);

    auto* materials = static_cast<ZozLayerElementMaterial*>(mLayer->CreateLayerElementOfType(E::eMaterial));
    materials->SetMappingMode(E::eByPolygon);
    materials->SetReferenceMode(E::eIndexToDirect);
    materials->GetIndexArray().Add(0);
    materials->GetIndexArray().Add(1);
    // Indices per polygon are repeated for each corner. The triangle contributes three and the
    // quad four, so {0, 1} becomes {0, 0, 0, 1, 1, 1, 1}. The element's own array is both source
    // and target, so old values must be taken before they are overwritten.
    EXPECT_EQ(RemapIndexArrayTo(materials, E::eByPolygonVertex, &materials->GetIndexArray()), 1);
    EXPECT_EQ(materials->GetMappingMode(), E::eByPolygonVertex);
    ZozArray<int> remapped;
    materials->GetIndexArray().CopyTo(remapped);
    const int expected[] = {0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(remapped.GetCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(remapped[i], expected[i]) << i;

    // The mode is changed by hand while the seven indices stay. Remapping from control points is
    // not supported, so it returns -1 and leaves the array as it was.
    materials->SetMappingMode(E::eByControlPoint);
    EXPECT_EQ(RemapIndexArrayTo(materials, E::eByPolygonVertex, &materials->GetIndexArray()), -1);
    EXPECT_EQ(materials->GetIndexArray().GetCount(), 7);
    // Results are 1 for done or nothing to do, 0 for missing input, and -1 for an unsupported
    // conversion. A mapping that already matches gives 1 even with a null array, so that test
    // comes before the null check on the array.
    EXPECT_EQ(RemapIndexArrayTo(nullptr, E::eByPolygonVertex, nullptr), 0);
    EXPECT_EQ(RemapIndexArrayTo(materials, E::eByControlPoint, nullptr), 1);
    materials->SetMappingMode(E::eByPolygon);
    EXPECT_EQ(RemapIndexArrayTo(materials, E::eByPolygonVertex, nullptr), 0);
    EXPECT_EQ(RemapIndexArrayTo(materials, E::eByEdge, &materials->GetIndexArray()), -1);
    // In direct mode there are no indices to spread, so the request is refused.
    materials->SetReferenceMode(E::eDirect);
    EXPECT_EQ(RemapIndexArrayTo(materials, E::eByPolygonVertex, &materials->GetIndexArray()), -1);
    // Without an owning mesh the polygon sizes are unknown, so the result is 0. No mesh owns this
    // element, so the test destroys it itself.
    ZozLayerElementMaterial* loose = ZozLayerElementMaterial::Create(nullptr, "");
    loose->SetMappingMode(E::eByPolygon);
    loose->SetReferenceMode(E::eIndex);
    EXPECT_EQ(RemapIndexArrayTo(loose, E::eByPolygonVertex, &loose->GetIndexArray()), 0);
    loose->Destroy();
}

} // namespace
