// Every function of the C interface given null for each handle (and null for its pointers, or a marked buffer
// where it writes) answers its neutral result with one line, never a crash, and writes nothing. The table holds one row
// per function of the header; a function added to the header without a row fails the completeness test by name.
// The same rows run again with a handle freed by its scene handle's destruction, a live handle of another kind and
// a pointer the library never made in place of each null handle: each answers exactly as null does, and under
// the sanitizers nothing is read through it.

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "host_api/tolvane.h"

namespace {

// Runs a table of calls through one loop that captures standard output, lets the row judge its own
// result and compares the printed text with what the row expects. Rows do not hold a handle: they
// ask Bad for one, and Bad answers by a file-wide mode, so the same rows serve for null, freed,
// mistyped and unknown pointers. The pointers for the last three are prepared once, on first
// request, and that request has to come while no row is being captured. A further test reads the
// header's text and compares its function names with the table's, in both directions.
enum class NullLine {
    eHandle,   // "ERROR: <function> handle is null\n", alone
    eNone,     // nothing printed (the Destroy functions, the functions without handle that refuse null silently)
    eAnyLines, // a function without handle whose lines are its own (the loads)
    eOwnLine   // the wrapper class's own line for a handle without object, exactly mText (some without line end)
};

// One row of the table. The name has three uses: it is part of the expected handle line, it labels
// a failed check, and it is the key compared with the header. It must therefore be spelled exactly
// as the C function is, even where the class behind it prints under a different name.
struct NullCase
{
    const char* mFunction;
    // A plain function pointer, so a row's lambda can capture nothing; one with a capture would
    // not convert. This is why the kind of bad handle reaches the rows through gsBadHandle and not
    // as an argument. Where the C function returns nothing and writes to no buffer, the lambda
    // returns true after the call, and the row then checks that the call comes back and what it
    // printed.
    bool (*mCallIsNeutral)();
    NullLine mLine;
    // Compared character by character, so a text without a final line end demands that the
    // function prints none. CheckEveryRow enforces the pairing both ways: an eOwnLine row without
    // a text fails, and so does a text on a row of another kind.
    const char* mText = nullptr; // eOwnLine only
};

// A host buffer filled with a mark: a refused call leaves every element as it was.
template <typename T, std::size_t N> struct MarkedBuffer
{
    // The row picks the size to suit the call, for example 16 doubles where a matrix would be
    // written or 3 floats for a colour. The member is handed to the C function as a bare pointer,
    // so T has to match the parameter's type exactly.
    T mData[N];
    // The conversion T(-7) is made here and again in Untouched, so both sides agree for whatever
    // element type is used, also for a char that has no sign, where -7 becomes 249 in both places.
    MarkedBuffer() { std::fill(mData, mData + N, T(-7)); }
    bool Untouched() const
    {
        // All elements are looked at, not just the first, so a call that writes part of its output
        // before giving up is caught too.
        return std::all_of(mData, mData + N, [](T value) { return value == T(-7); });
    }
};

// What each row's handle is: null, or one of the three handles that must answer as null does.
enum class BadHandle { eNull, eStale, eWrongKind, eForeign };
// Read by Bad at the moment a row makes its call, so a test must set it before it runs the table.
// It is shared by the tests of this file: the first sets it for itself, and the second puts it
// back to eNull when it has finished.
BadHandle gsBadHandle = BadHandle::eNull;

// One handle of every kind, all freed together with the builder that made them.
struct StaleHandles
{
    // Besides owning the others, the builder is a handle under test itself: the CloneAnimator rows
    // get the one in mStale after it was destroyed.
    CloneAnimator* mBuilder = nullptr;
    ExposeScene* mScene = nullptr;
    ExposeNode* mNode = nullptr;
    ExposeMesh* mMesh = nullptr;
    ExposeLayer* mLayer = nullptr;
    ExposeZozLayerElementUV* mLayerUV = nullptr;
    ExposeGeometryElementUV* mGeometryUV = nullptr;
    ExposeLayerElementNormal* mNormal = nullptr;
    ExposeLayerElementMaterial* mElementMaterial = nullptr;
    // Taken from the node's list of materials and not from one of the New functions, so it is a
    // general material handle. Bad relies on that when it needs something of the wrong kind for
    // the Phong and Lambert rows.
    ExposeSurfaceMaterial* mMaterial = nullptr;
    ExposeSurfaceMaterialLambert* mLambert = nullptr;
    ExposeSurfaceMaterialPhong* mPhong = nullptr;
    ExposeZozFileTexture* mTexture = nullptr;
    ExposeZozProperty* mProperty = nullptr;
    ExposeAnimationStack* mStack = nullptr;
    ExposeAnimationLayer* mAnimLayer = nullptr;
    ExposeAnimationCurve* mCurve = nullptr;
    ExposeAnimationCurveKey* mKey = nullptr;
    ExposeBlendshape* mBlendshape = nullptr;
    ExposeBlendshapeChannel* mChannel = nullptr;
    ExposeShape* mShape = nullptr;
    ExposeZozGeometry* mGeometry = nullptr;
    ExposeStatus* mStatus = nullptr;

    // Every handle made through the C functions, the way a host gets them; false when one could not be had.
    bool Make()
    {
        // Comes first because the others descend from it: the node and the scene come from the
        // builder, and the remaining handles from those two or from handles got through them. The
        // last argument names the animation stack.
        mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take");
        char name[] = "Box";
        char prefix[] = "";
        // The returned id ties the later calls to this node: the mesh, the normals, the UVs, the
        // keys and the question about the bind pose all pass it on.
        unsigned long long id = CloneAnimator_SetNode(mBuilder, 0, name, prefix, 0, 1);
        // Four numbers a point, the fourth being 1, so 16 values give the 4 points announced in
        // the call: (0,0,0), (1,0,0), (1,1,0) and (0,1,0), a unit square.
        double points[16] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
        // One polygon of size 4, so the vertex list needs exactly 4 entries, and each of them must
        // be an index from 0 to 3 into the points above.
        int sizes[1] = {4};
        int vertices[4] = {0, 1, 2, 3};
        CloneAnimator_CreatePolygonMeshAtNode(mBuilder, 4, points, 1, sizes, vertices, id);
        // Laid out like the points, four numbers for each normal: 16 values make 4 normals of
        // (0,0,1,1), one for each corner. mNormal is fetched later from the layer that holds them.
        double normals[16] = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
        CloneAnimator_AppendNormalsToMeshAtNode(mBuilder, id, 1, 0, 4, normals, nullptr);
        // Two numbers for each corner, so 8 values match the count of 4 in the call. Both mLayerUV
        // and mGeometryUV are asked for on the strength of this one set.
        double uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        CloneAnimator_AppendUVToMeshAtNode(mBuilder, id, 1, 0, 4, uvs, nullptr);
        double translation[3] = {1.0, 2.0, 3.0};
        // The key calls go in this order for one node id: begin, add, end. They are made before
        // the scene is asked for its stack, layer and curve, since mCurve and mKey need an
        // animation with at least one key in it.
        CloneAnimator_AddKeyBegin(mBuilder, id, 1, 0, 0);
        // One key at time 0.0 with the translation (1,2,3). The two other vector pointers are
        // null, and of the four flags only the first is true. That is enough here, because the
        // curve fetched below is the translation curve and the key wanted from it is the one at
        // index 0.
        CloneAnimator_AddKey(mBuilder, id, 0.0, translation, nullptr, nullptr, 3, true, false, false, false);
        CloneAnimator_AddKeyEnd(mBuilder, id);
        char pose[] = "Pose";
        // Has to come before the status is requested at the end, because that request names pose
        // 0.
        CloneAnimator_CreatePose(mBuilder, pose, false);
        // From here on the handles are reached through the scene handle, after the builder has
        // been given its mesh, key and pose.
        mScene = CloneAnimator_GetExposeScenePtr(mBuilder, false);
        // The array still holds the text given to CloneAnimator_SetNode, so the lookup finds the
        // node just made. The mesh comes from the node, and the layer from the mesh, in that
        // order.
        mNode = ExposeScene_FindNodeWithName(mScene, name);
        mMesh = ExposeNode_GetMesh(mNode);
        mLayer = ExposeMesh_GetLayerAt(mMesh, 0);
        mLayerUV = ExposeLayer_GetUVs(mLayer, 14);
        // Leads to the UV set by way of the mesh, while the line before goes through the layer.
        // The two give handles of different types, and each type has rows of its own.
        mGeometryUV = ExposeMesh_GetGeometryElementUV(mMesh, 0);
        mNormal = ExposeLayer_GetNormalsElement(mLayer);
        char element[] = "M";
        // Created and not looked up, since nothing above gives the mesh a material element.
        mElementMaterial = ExposeMesh_NewLayerElementMaterial(mMesh, element);
        char lambert[] = "L";
        // This material is made in the scene but never put on the node; only the Phong one is. The
        // handle is needed for the rows of its own type, not for its effect on the scene.
        mLambert = ExposeSurfaceMaterialLambert_New(mScene, lambert);
        char phong[] = "P";
        mPhong = ExposeSurfaceMaterialPhong_New(mScene, phong);
        // To the compiler the two handle types are unrelated, so handing a Phong handle to a
        // function that takes any material needs the cast. It is the library that has to see what
        // kind of object is behind the pointer.
        ExposeNode_AddMaterial(mNode, reinterpret_cast<ExposeSurfaceMaterial*>(mPhong));
        // Must follow the call above, which gives the node a material to hand back.
        mMaterial = ExposeNode_GetMaterialAt(mNode, 0);
        char texture[] = "T";
        mTexture = ExposeZozFileTexture_New(mScene, texture);
        // Goes through the general material handle, so it depends on the two lines that put a
        // material on the node and fetched it again.
        mProperty = ExposeSurfMat_GetPropertyAt(mMaterial, 0);
        // A chain in which each call needs the one before: the stack from the scene, the layer
        // from the stack, the curve from the node together with the layer, and the key from the
        // curve. If one link came back null, the rest would be asked with a null handle and give
        // null as well.
        mStack = ExposeScene_GetAnimationStackAtIndex(mScene, 0);
        mAnimLayer = ExposeAnimationStack_GetAnimationLayerAtIndex(mStack, 0);
        mCurve = ExposeNode_GetLclTranslationCurve(mNode, mAnimLayer, 0);
        mKey = ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(mCurve, 0);
        char blend[] = "B";
        // The same name is used for the blend shape, the channel and the shape. The three are told
        // apart by the function that makes them and by their handle types.
        mBlendshape = ExposeScene_CreateBlendShape(mScene, blend);
        mChannel = ExposeScene_CreateBlendshapeChannel(mScene, blend);
        mShape = ExposeScene_CreateShape(mScene, blend);
        // A second handle on the mesh, under the geometry type, for the rows that ask about
        // deformers.
        mGeometry = ExposeZozGeometry_New(mMesh);
        // Asks about pose 0 and the node made above. The answer as such does not matter here,
        // whether the pose is valid or not; what is needed is a status handle that is not null.
        mStatus = ExposeScene_GetIsPoseValidBindPoseStatus(mScene, 0, id);
        // No step above checks its own result. Queries given a null handle answer null, which the
        // first test of this file asserts, so a failure part of the way runs through to this list
        // and is found here. The builder is not in the list. A new kind of handle has to be added
        // here too, or its absence would go unnoticed and its stale rows would quietly run with
        // null.
        const void* all[] = {mScene,           mNode,     mMesh,    mLayer,      mLayerUV, mGeometryUV, mNormal,
                             mElementMaterial, mMaterial, mLambert, mPhong,      mTexture, mProperty,   mStack,
                             mAnimLayer,       mCurve,    mKey,     mBlendshape, mChannel, mShape,      mGeometry,
                             mStatus};
        return std::all_of(std::begin(all), std::end(all), [](const void* handle) { return handle != nullptr; });
    }
};

// Made once: the stale handles (their builder destroyed) and the live ones of the wrong kind, from a second
// builder that lives to the end of the process.
struct BadHandles
{
    // These pointers are kept after the objects are gone. They are handed to the C functions as
    // bare addresses and are not read through in this file.
    StaleHandles mStale;
    // Stays alive so that the wrong-kind rows have something real to pass: its node, its plain
    // material and its scene are what Bad hands out.
    StaleHandles mLive;
    // Stays false when either set is incomplete. The stale test asserts it before running any row,
    // since a null among the handles would turn its rows into a repeat of the null test.
    bool mMade = false;
    // Sized and aligned as a wrapper, filled with a pattern no wrapper holds.
    alignas(16) unsigned char mForeign[512];

    BadHandles()
    {
        // The same byte is put in all 512 places, so whatever offset a careless read might use, it
        // would find 0xA5 and not a zero that could pass for a null member.
        std::fill(std::begin(mForeign), std::end(mForeign), static_cast<unsigned char>(0xA5));
        // Making the handles prints, and that text is of no interest, so it is caught and dropped.
        // Google Test allows one capture of standard output at a time, so this constructor must
        // not run while CheckEveryRow is capturing a row.
        testing::internal::CaptureStdout();
        // The second set is tried only if the first is complete. If the first fails, mLive keeps
        // its null members and mMade is false.
        mMade = mStale.Make() && mLive.Make();
        // Comes after both sets are made. While the stale handles are still allocated, a live one
        // cannot get the same address; with the order turned round, new handles might land on
        // freed addresses and a stale pointer would then name a living object.
        CloneAnimator_Destroy(mStale.mBuilder);
        // Ends the capture begun above, which must happen before the first row starts its own. The
        // returned text is thrown away.
        testing::internal::GetCapturedStdout();
    }
    static BadHandles& Get()
    {
        // Built at the first call and once for the process. The first caller therefore pays for it
        // and decides when it happens, which is why the stale test asks for it before it touches
        // the table.
        static BadHandles sHandles;
        return sHandles;
    }
};

// Declared without a general definition on purpose of the lookup by type: a handle type that has
// no line in the list below fails when the program is linked, instead of being given some other
// pointer at run time.
template <typename T> T* StaleOf(const StaleHandles& handles);
// Each use writes out the specialization that returns one member of the set it is given. Which set
// that is, stale or live, is left to the caller; here Bad passes the stale one.
#define STALE_OF(Type, member)                                                                                         \
    template <> Type* StaleOf<Type>(const StaleHandles& handles)                                                       \
    {                                                                                                                  \
        return handles.member;                                                                                         \
    }
// A new kind of handle takes four steps: a member in StaleHandles, a line in Make that fills it,
// an entry in the list Make checks, and a line here.
STALE_OF(CloneAnimator, mBuilder)
STALE_OF(ExposeScene, mScene)
STALE_OF(ExposeNode, mNode)
STALE_OF(ExposeMesh, mMesh)
STALE_OF(ExposeLayer, mLayer)
STALE_OF(ExposeZozLayerElementUV, mLayerUV)
STALE_OF(ExposeGeometryElementUV, mGeometryUV)
STALE_OF(ExposeLayerElementNormal, mNormal)
STALE_OF(ExposeLayerElementMaterial, mElementMaterial)
STALE_OF(ExposeSurfaceMaterial, mMaterial)
STALE_OF(ExposeSurfaceMaterialLambert, mLambert)
STALE_OF(ExposeSurfaceMaterialPhong, mPhong)
STALE_OF(ExposeZozFileTexture, mTexture)
STALE_OF(ExposeZozProperty, mProperty)
STALE_OF(ExposeAnimationStack, mStack)
STALE_OF(ExposeAnimationLayer, mAnimLayer)
STALE_OF(ExposeAnimationCurve, mCurve)
STALE_OF(ExposeAnimationCurveKey, mKey)
STALE_OF(ExposeBlendshape, mBlendshape)
STALE_OF(ExposeBlendshapeChannel, mChannel)
STALE_OF(ExposeShape, mShape)
STALE_OF(ExposeZozGeometry, mGeometry)
STALE_OF(ExposeStatus, mStatus)
#undef STALE_OF

// The row's handle of type T for the current kind of bad handle. Of the wrong kind: a live node where a scene is
// asked, the live scene handle anywhere else (a material where a Phong material is asked is covered by the
// Phong rows: the node's material is a plain material handle).
template <typename T> T* Bad()
{
    // Returns before BadHandles::Get, so the null test neither builds the objects nor depends on
    // the library being able to make them. It also means that the null test can run first without
    // a capture inside a capture.
    if (gsBadHandle == BadHandle::eNull)
        return nullptr;
    // Made before the rows run (the test asks for them first): making them prints.
    BadHandles& handles = BadHandles::Get();
    // The four kinds are all named, also the one already dealt with above, so a compiler that
    // checks switches over enumerations can point here when a kind is added.
    switch (gsBadHandle) {
    case BadHandle::eNull:
        return nullptr;
    case BadHandle::eStale:
        // The type alone picks the pointer: Bad<ExposeNode> gives the freed node, and
        // Bad<CloneAnimator> the destroyed builder.
        return StaleOf<T>(handles.mStale);
    case BadHandle::eWrongKind:
        // A scene row cannot take the live scene as the rest do, because that would be a proper
        // handle and the call would go through. It gets the live node instead.
        if (std::is_same<T, ExposeScene>::value)
            return reinterpret_cast<T*>(handles.mLive.mNode);
        // The handle given here does belong to a material, but it was got as a general material
        // handle. It is a closer miss than the scene: a check that asked only whether the pointer
        // is some material would let it pass.
        if (std::is_same<T, ExposeSurfaceMaterialPhong>::value || std::is_same<T, ExposeSurfaceMaterialLambert>::value)
            return reinterpret_cast<T*>(handles.mLive.mMaterial);
        // Serves the remaining types, the builder and the general material among them. One live
        // scene is shared by these rows, so a row that harmed it would disturb the ones after it.
        return reinterpret_cast<T*>(handles.mLive.mScene);
    case BadHandle::eForeign:
        // One address for all types. The cast does not read the bytes; only a library that
        // followed the pointer would meet the pattern.
        return reinterpret_cast<T*>(handles.mForeign);
    }
    // Reached only if the variable held a value outside the four named ones. It gives the function
    // a result on that path too.
    return nullptr;
}

// A load refused from the start still gives a handle, only an invalid one.
bool InvalidAndDestroyed(ExposeScene* scene)
{
    // Validity has to be read before the handle is destroyed. A null scene makes the result false,
    // since a refused load must still give a handle, and the validity question is then not asked.
    bool neutral = scene && !ExposeScene_IsSceneValid(scene);
    ExposeScene_Destroy(scene);
    return neutral;
}

// Each lambda makes one call, or a few that belong together, and judges the result; the printing
// is judged outside, by CheckEveryRow. Rows that use Bad are different calls in each of the four
// modes. Rows without it, such as ConvertFileToASCII, make the same call each time and must answer
// the same way. To add a row, give the function's name as in the header, the lambda and the kind
// of line, with a text only for eOwnLine. Two rows for one function are reported as an error.
const NullCase kNullCases[] = {
    // Functions without handle.
    {"VexilLinker_LibraryAvailabilityTest", [] { return VexilLinker_LibraryAvailabilityTest() == 1; }, NullLine::eNone},
    {"ConvertFileToASCII", [] { return !ConvertFileToASCII(nullptr); }, NullLine::eAnyLines},
    {"ExposeScene_LoadZozFromFile", [] { return InvalidAndDestroyed(ExposeScene_LoadZozFromFile(nullptr, false)); },
     NullLine::eAnyLines},
    {"ExposeScene_LoadZozFromBytes",
     [] { return InvalidAndDestroyed(ExposeScene_LoadZozFromBytes(nullptr, 16, false)); }, NullLine::eAnyLines},
    {"Utility_ContinuesRotation",
     [] {
         // There is no handle and no result here. The row asks that three null pointers are taken
         // without a crash and without a word.
         Utility_ContinuesRotation(nullptr, nullptr, nullptr);
         return true;
     },
     NullLine::eNone},
    // Scene handle.
    {"ExposeScene_IsSceneValid", [] { return !ExposeScene_IsSceneValid(Bad<ExposeScene>()); }, NullLine::eHandle},
    {"ExposeScene_Destroy",
     [] {
         // Silent, unlike the other scene functions. In the stale mode this is a second
         // destruction of the same scene handle, and in the wrong-kind mode it is given the live
         // node; neither may free anything, because the later rows go on using both sets.
         ExposeScene_Destroy(Bad<ExposeScene>());
         return true;
     },
     NullLine::eNone},
    {"ExposeScene_GetRootNode", [] { return ExposeScene_GetRootNode(Bad<ExposeScene>()) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_GetNumberOfAnimationStacks", [] { return ExposeScene_GetNumberOfAnimationStacks(Bad<ExposeScene>()) == 0; },
     NullLine::eHandle},
    {"ExposeScene_GetAnimationStackAtIndex", [] { return ExposeScene_GetAnimationStackAtIndex(Bad<ExposeScene>(), 0) == nullptr; },
     NullLine::eHandle},
    {"ExposeScene_GetUpVector", [] { return ExposeScene_GetUpVector(Bad<ExposeScene>()) == -1; }, NullLine::eHandle},
    {"ExposeScene_GetFrontVector", [] { return ExposeScene_GetFrontVector(Bad<ExposeScene>()) == -1; }, NullLine::eHandle},
    {"ExposeScene_GetCoordSystem", [] { return ExposeScene_GetCoordSystem(Bad<ExposeScene>()) == -1; }, NullLine::eHandle},
    {"ExposeScene_SetUnitScaleToCm",
     [] {
         // Nothing comes back from this call, so the printed line is the whole evidence that the
         // handle was refused.
         ExposeScene_SetUnitScaleToCm(Bad<ExposeScene>());
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_GetUnitScalingFactor", [] { return ExposeScene_GetUnitScalingFactor(Bad<ExposeScene>()) == 0.0f; },
     NullLine::eHandle},
    {"ExposeScene_SetLeftHandAxisSystem",
     [] {
         // Judged by its line alone, like the unit scale row above.
         ExposeScene_SetLeftHandAxisSystem(Bad<ExposeScene>());
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_SetAxisSystem",
     [] {
         // The other arguments are filled in, so that the handle is the one thing wrong and its
         // line the one thing printed.
         ExposeScene_SetAxisSystem(Bad<ExposeScene>(), 2, 2, 1, true);
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_GetOriginalUpAxis", [] { return ExposeScene_GetOriginalUpAxis(Bad<ExposeScene>()) == -1; }, NullLine::eHandle},
    {"ExposeScene_FindNodeWithName", [] { return ExposeScene_FindNodeWithName(Bad<ExposeScene>(), nullptr) == nullptr; },
     NullLine::eHandle},
    {"ExposeScene_FindNodeWithId", [] { return ExposeScene_FindNodeWithId(Bad<ExposeScene>(), 1) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_CreateShape", [] { return ExposeScene_CreateShape(Bad<ExposeScene>(), nullptr) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_CreateBlendShape", [] { return ExposeScene_CreateBlendShape(Bad<ExposeScene>(), nullptr) == nullptr; },
     NullLine::eHandle},
    {"ExposeScene_CreateBlendshapeChannel",
     [] { return ExposeScene_CreateBlendshapeChannel(Bad<ExposeScene>(), nullptr) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_RemoveNode", [] { return !ExposeScene_RemoveNode(Bad<ExposeScene>(), 1); }, NullLine::eHandle},
    {"ExposeScene_GetOutputFileBufferSize", [] { return ExposeScene_GetOutputFileBufferSize(Bad<ExposeScene>()) == 0; },
     NullLine::eHandle},
    {"ExposeScene_CopyOutputFileToBuffer",
     [] {
         // The buffer is null too, although a size of 8 is announced. The exact match with the
         // handle line shows that the handle is judged first: a message about the buffer, before
         // or after it, would fail the row.
         ExposeScene_CopyOutputFileToBuffer(Bad<ExposeScene>(), nullptr, 8);
         return true;
     },
     NullLine::eHandle},
    {"ExposeScene_GetErrorOutputFileBufferSize", [] { return ExposeScene_GetErrorOutputFileBufferSize(Bad<ExposeScene>()) == 0; },
     NullLine::eHandle},
    {"ExposeScene_CopyErrorOutputFileToBuffer",
     [] {
         // Same arrangement as the output file row: a null buffer with a size of 8, and just the
         // handle line allowed.
         ExposeScene_CopyErrorOutputFileToBuffer(Bad<ExposeScene>(), nullptr, 8);
         return true;
     },
     NullLine::eHandle},
    // Node handle.
    {"ExposeNode_GetChildCount", [] { return ExposeNode_GetChildCount(Bad<ExposeNode>()) == 0; }, NullLine::eHandle},
    {"ExposeNode_GetChildAtIndex", [] { return ExposeNode_GetChildAtIndex(Bad<ExposeNode>(), 0) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_GetLengthOfName", [] { return ExposeNode_GetLengthOfName(Bad<ExposeNode>()) == 0; }, NullLine::eHandle},
    {"ExposeNode_CopyNameToBuffer", [] { return !ExposeNode_CopyNameToBuffer(Bad<ExposeNode>(), nullptr, 8); },
     NullLine::eHandle},
    {"ExposeNode_CopyLocalTransformToBuffer",
     [] {
         // With a null destination, a write would not be reported as a changed mark; it would stop
         // the test program. The rows further down that pass a marked buffer can tell the two
         // apart.
         ExposeNode_CopyLocalTransformToBuffer(Bad<ExposeNode>(), nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetIsRotationPropertyActive", [] { return !ExposeNode_GetIsRotationPropertyActive(Bad<ExposeNode>()); },
     NullLine::eHandle},
    {"ExposeNode_CopyPrePostRotationToBuffer",
     [] {
         // The pointer is null and the last argument is 0, and still the line must speak of the
         // handle alone. The geometric and the pivot row below are built the same way.
         ExposeNode_CopyPrePostRotationToBuffer(Bad<ExposeNode>(), nullptr, 0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_CopyGeometricTransformationToBuffer",
     [] {
         // Checks its own name in the line: three neighbouring functions take the same arguments,
         // so a line copied from one to the other would show up here.
         ExposeNode_CopyGeometricTransformationToBuffer(Bad<ExposeNode>(), nullptr, 0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_CopyPivotTransformationToBuffer",
     [] {
         // The last of the three alike. Together they make sure that each reports under its own C
         // name and not under a shared one.
         ExposeNode_CopyPivotTransformationToBuffer(Bad<ExposeNode>(), nullptr, 0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetRotationOrder", [] { return ExposeNode_GetRotationOrder(Bad<ExposeNode>(), 0) == -1; }, NullLine::eHandle},
    {"ExposeNode_GetLclTranslationCurve",
     [] { return ExposeNode_GetLclTranslationCurve(Bad<ExposeNode>(), nullptr, 0) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_GetLclRotationCurve", [] { return ExposeNode_GetLclRotationCurve(Bad<ExposeNode>(), nullptr, 0) == nullptr; },
     NullLine::eHandle},
    {"ExposeNode_GetLclScaleCurve", [] { return ExposeNode_GetLclScaleCurve(Bad<ExposeNode>(), nullptr, 0) == nullptr; },
     NullLine::eHandle},
    {"ExposeNode_GetUniqueID", [] { return ExposeNode_GetUniqueID(Bad<ExposeNode>()) == 0; }, NullLine::eHandle},
    {"ExposeNode_GetMesh", [] { return ExposeNode_GetMesh(Bad<ExposeNode>()) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_IsSkeletonBone", [] { return !ExposeNode_IsSkeletonBone(Bad<ExposeNode>()); }, NullLine::eHandle},
    {"ExposeNode_GetSkeletonType", [] { return ExposeNode_GetSkeletonType(Bad<ExposeNode>()) == -1; }, NullLine::eHandle},
    {"ExposeNode_GetSkeletonSize", [] { return ExposeNode_GetSkeletonSize(Bad<ExposeNode>()) == -1.0; }, NullLine::eHandle},
    {"ExposeNode_GetSkeletonLength", [] { return ExposeNode_GetSkeletonLength(Bad<ExposeNode>()) == -1.0; }, NullLine::eHandle},
    {"ExposeNode_EvaluateGlobalTransform",
     [] {
         // The transform functions return nothing, so the pointer is null and the handle line is
         // what is checked.
         ExposeNode_EvaluateGlobalTransform(Bad<ExposeNode>(), nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_EvaluateLocalTransform",
     [] {
         // Differs from the global one in its name only, and the name is exactly what the expected
         // line contains.
         ExposeNode_EvaluateLocalTransform(Bad<ExposeNode>(), nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_EvaluateLocalTransformAtTime",
     [] {
         // The time of 1.0 is an ordinary value; a bad handle has to be refused before the time
         // has any meaning.
         ExposeNode_EvaluateLocalTransformAtTime(Bad<ExposeNode>(), nullptr, 1.0);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetLocalTranslation",
     [] {
         // In the first file of tests this function fills a host array from a good handle. Here it
         // gets no array at all, so a call that went on past the handle would have nowhere to
         // write.
         ExposeNode_GetLocalTranslation(Bad<ExposeNode>(), nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetLocalScaling",
     [] {
         // The counterpart of the translation row, with the same null destination.
         ExposeNode_GetLocalScaling(Bad<ExposeNode>(), nullptr);
         return true;
     },
     NullLine::eHandle},
    {"ExposeNode_GetMaterialCount", [] { return ExposeNode_GetMaterialCount(Bad<ExposeNode>()) == 0; }, NullLine::eHandle},
    {"ExposeNode_GetMaterialAt", [] { return ExposeNode_GetMaterialAt(Bad<ExposeNode>(), 0) == nullptr; }, NullLine::eHandle},
    {"ExposeNode_AddMaterial",
     [] {
         // Both the node and the material are null in the first mode, and the one line allowed
         // names this function's handle. In the other modes the material stays null while the node
         // is the bad pointer.
         ExposeNode_AddMaterial(Bad<ExposeNode>(), nullptr);
         return true;
     },
     NullLine::eHandle},
    {"SetShadingMode",
     [] {
         // The C name has no class prefix here, and the expected line is put together from the
         // row's name as it stands, so it reads "ERROR: SetShadingMode handle is null".
         SetShadingMode(Bad<ExposeNode>(), 1);
         return true;
     },
     NullLine::eHandle},
    // Builder handle: a null builder is ignored silently, as an inert one is.
    {"CloneAnimator_New",
     [] {
         // Not a handle: a null stack name counts as empty and the builder is made.
         CloneAnimator* builder = CloneAnimator_New(30.0, 1.0, 1.0, nullptr);
         // Noted before the builder is destroyed, because the pointer means nothing afterwards.
         // The row makes a real object each time it runs, so it has to free it itself.
         bool made = builder != nullptr;
         CloneAnimator_Destroy(builder);
         return made;
     },
     NullLine::eAnyLines},
    {"CloneAnimator_NewFromScene",
     [] {
         // The builder takes a null scene handle as an inert builder, which every call then ignores.
         CloneAnimator* builder = CloneAnimator_NewFromScene(Bad<ExposeScene>());
         // Two things must hold: a builder came back, and it has no scene to give. The first part
         // guards the second, as a null builder would also give no scene and could pass for an
         // inert one. The builder is a real object even when inert, so the next line frees it.
         bool inert = builder && CloneAnimator_GetExposeScenePtr(builder, false) == nullptr;
         CloneAnimator_Destroy(builder);
         return inert;
     },
     NullLine::eNone},
    {"CloneAnimator_Destroy",
     [] {
         // For the stale mode this is the builder that BadHandles has already destroyed, so it
         // must not be freed again. For the wrong-kind mode it is the live scene handle, which has
         // to survive because many rows after this one still receive it.
         CloneAnimator_Destroy(Bad<CloneAnimator>());
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_GetExposeScenePtr", [] { return CloneAnimator_GetExposeScenePtr(Bad<CloneAnimator>(), true) == nullptr; },
     NullLine::eNone},
    {"CloneAnimator_SetNode", [] { return CloneAnimator_SetNode(Bad<CloneAnimator>(), 0, nullptr, nullptr, 0, 1) == 0; },
     NullLine::eNone},
    {"CloneAnimator_SetNodeTransform",
     [] {
         // The id is an ordinary one and the three vectors are null. A builder that is ignored
         // must return before it looks at either, and must stay silent as well.
         CloneAnimator_SetNodeTransform(Bad<CloneAnimator>(), 1, nullptr, nullptr, nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_SetNodeDOF",
     [] {
         // No line is allowed, in contrast to the node functions above, so a handle message added
         // to the builder functions would fail here.
         CloneAnimator_SetNodeDOF(Bad<CloneAnimator>(), 1, 0, nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_AddKeyBegin",
     [] {
         // The begin call is made alone, without a matching end. On an ignored builder that leaves
         // nothing open for the rows that follow.
         CloneAnimator_AddKeyBegin(Bad<CloneAnimator>(), 1, 1, 1, 1);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_AddKey",
     [] {
         // All three of the first flags are true while the three vectors are null. If the builder
         // were not refused first, the call would be told to use vectors that are not there.
         CloneAnimator_AddKey(Bad<CloneAnimator>(), 1, 0.0, nullptr, nullptr, nullptr, 3, true, true, true, false);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_SetKey",
     [] {
         // Asks to change key 0 of a node, again with null vectors. Neither the key nor the node
         // can exist without a builder, and that must pass in silence.
         CloneAnimator_SetKey(Bad<CloneAnimator>(), 1, 0, 0.0, nullptr, nullptr, nullptr, 3);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_AddKeyEnd",
     [] {
         // An end without a begin. The rows do not depend on each other, so each of the key calls
         // has to cope on its own.
         CloneAnimator_AddKeyEnd(Bad<CloneAnimator>(), 1);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_Export",
     [] { return !CloneAnimator_Export(Bad<CloneAnimator>(), 0, nullptr, nullptr, false, false, false, 0, false); },
     NullLine::eNone},
    // Builder meshes, skins and poses: a null builder is ignored silently.
    {"CloneAnimator_CreatePolygonMeshAtNode", [] { CloneAnimator_CreatePolygonMeshAtNode(Bad<CloneAnimator>(), 0, nullptr, 0, nullptr, nullptr, 1); return true; }, NullLine::eNone},
    {"CloneAnimator_CreateTriangleMeshAtNode", [] { CloneAnimator_CreateTriangleMeshAtNode(Bad<CloneAnimator>(), 0, nullptr, 0, nullptr, 1); return true; }, NullLine::eNone},
    {"CloneAnimator_AppendNormalsToMeshAtNode", [] { CloneAnimator_AppendNormalsToMeshAtNode(Bad<CloneAnimator>(), 1, 1, 0, 0, nullptr, nullptr); return true; }, NullLine::eNone},
    {"CloneAnimator_AppendUVToMeshAtNode", [] { CloneAnimator_AppendUVToMeshAtNode(Bad<CloneAnimator>(), 1, 1, 0, 0, nullptr, nullptr); return true; }, NullLine::eNone},
    {"CloneAnimator_SetSkeletonAtNode", [] { CloneAnimator_SetSkeletonAtNode(Bad<CloneAnimator>(), 1, 1, 12.5); return true; }, NullLine::eNone},
    {"CloneAnimator_AppendSkinningToMeshAtNode", [] { CloneAnimator_AppendSkinningToMeshAtNode(Bad<CloneAnimator>(), 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr); return true; }, NullLine::eNone},
    {"CloneAnimator_CreateBindPoseForMesh", [] { return !CloneAnimator_CreateBindPoseForMesh(Bad<CloneAnimator>(), 1, 0, nullptr); }, NullLine::eNone},
    {"CloneAnimator_CreatePose", [] { return CloneAnimator_CreatePose(Bad<CloneAnimator>(), nullptr, true) == -1; }, NullLine::eNone},
    {"CloneAnimator_AddPoseTransform", [] { CloneAnimator_AddPoseTransform(Bad<CloneAnimator>(), 0, 1, nullptr); return true; }, NullLine::eNone},
    // Poses of the scene handle, and the status they give.
    {"ExposeScene_GetNumberOfPoses", [] { return ExposeScene_GetNumberOfPoses(Bad<ExposeScene>()) == 0; }, NullLine::eHandle},
    {"ExposeScene_IsPoseBindPose", [] { return !ExposeScene_IsPoseBindPose(Bad<ExposeScene>(), 0); }, NullLine::eHandle},
    {"ExposeScene_IsPoseValidBindPose", [] { return !ExposeScene_IsPoseValidBindPose(Bad<ExposeScene>(), 0, 1); }, NullLine::eHandle},
    {"ExposeScene_GetIsPoseValidBindPoseStatus", [] { return ExposeScene_GetIsPoseValidBindPoseStatus(Bad<ExposeScene>(), 0, 1) == nullptr; }, NullLine::eHandle},
    {"ExposeScene_GetNumberOfNodesInPose", [] { return ExposeScene_GetNumberOfNodesInPose(Bad<ExposeScene>(), 0) == 0; }, NullLine::eHandle},
    {"ExposeScene_FindBindPoseForMesh", [] { return ExposeScene_FindBindPoseForMesh(Bad<ExposeScene>(), 1, 0) == -1; }, NullLine::eHandle},
    {"ExposeScene_CopyTransformOfPoseNode", [] { MarkedBuffer<double, 9> out; bool neutral = ExposeScene_CopyTransformOfPoseNode(Bad<ExposeScene>(), 0, 0, out.mData) == nullptr; return neutral && out.Untouched(); }, NullLine::eHandle},
    {"ExposeScene_CopyMatrixOfPoseNode", [] { MarkedBuffer<double, 16> out; bool neutral = ExposeScene_CopyMatrixOfPoseNode(Bad<ExposeScene>(), 0, 0, out.mData) == 0; return neutral && out.Untouched(); }, NullLine::eHandle},
    {"ExposeStatus_GetMessageSize", [] { return ExposeStatus_GetMessageSize(Bad<ExposeStatus>()) == 0; }, NullLine::eHandle},
    {"ExposeStatus_GetMessage", [] { MarkedBuffer<char, 8> out; ExposeStatus_GetMessage(Bad<ExposeStatus>(), out.mData, 8); return out.Untouched(); }, NullLine::eHandle},
    {"CloneAnimator_ConvertPivotAnimation",
     [] {
         // No file, node or pointer is involved; a builder that is not there is the one thing
         // wrong, and nothing may be printed about it.
         CloneAnimator_ConvertPivotAnimation(Bad<CloneAnimator>(), 0.0, false);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_ExportBVH",
     [] { return CloneAnimator_ExportBVH(Bad<CloneAnimator>(), nullptr, 0.1, 0.0, 1.0, nullptr, -1, 0.0) == -1; },
     NullLine::eNone},
    {"CloneAnimator_AddBlendAnimation",
     [] {
         // Null and 0 are passed for the data that would go with the node id, so nothing could be
         // read even if the call got past the builder.
         CloneAnimator_AddBlendAnimation(Bad<CloneAnimator>(), 1, nullptr, 0, 0.0f, 0.0f);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_CreateHead",
     [] {
         // Both of the other pointers are null as well. The row demands silence about all of them,
         // not just about the builder.
         CloneAnimator_CreateHead(Bad<CloneAnimator>(), nullptr, nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_CreateHeadAtNode",
     [] {
         // Takes one pointer more than CloneAnimator_CreateHead and has to be just as quiet when
         // none of them leads anywhere.
         CloneAnimator_CreateHeadAtNode(Bad<CloneAnimator>(), nullptr, nullptr, nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_SetCurve",
     [] {
         // A builder and a curve, both missing. The row allows no line for the curve, so the
         // builder has to be judged first or the curve ignored in silence too.
         CloneAnimator_SetCurve(Bad<CloneAnimator>(), nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_SetBlendshape",
     [] {
         // The same for a blend shape in place of the curve. The two value functions that follow
         // return a pointer and must answer null.
         CloneAnimator_SetBlendshape(Bad<CloneAnimator>(), nullptr);
         return true;
     },
     NullLine::eNone},
    {"CloneAnimator_SetCurveValue", [] { return CloneAnimator_SetCurveValue(Bad<CloneAnimator>(), 0.0, 0.0) == nullptr; },
     NullLine::eNone},
    {"CloneAnimator_SetBlendshapeValue", [] { return CloneAnimator_SetBlendshapeValue(Bad<CloneAnimator>(), 0.0, 0.0) == nullptr; },
     NullLine::eNone},
    // Mesh handle: a null handle answers as a handle without mesh, with the mesh wrapper's own lines.
    {"ExposeMesh_GetNumberOfControlPoints", [] { return ExposeMesh_GetNumberOfControlPoints(Bad<ExposeMesh>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetNumberOfControlPoints _mesh is null\n"},
    {"ExposeMesh_GetControlPoints", [] { return ExposeMesh_GetControlPoints(Bad<ExposeMesh>()) == -1; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetControlPoints _mesh is null\n"},
    {"ExposeMesh_GetNumberOfPolygons", [] { return ExposeMesh_GetNumberOfPolygons(Bad<ExposeMesh>()) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetNumberOfPolygons _mesh is null\n"},
    {"ExposeMesh_GetNumberOfPolygonsVertices", [] { return ExposeMesh_GetNumberOfPolygonsVertices(Bad<ExposeMesh>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetNumberOfPolygonsVertices _mesh is null\n"},
    {"ExposeMesh_GetPolygonVertexCount", [] { return ExposeMesh_GetPolygonVertexCount(Bad<ExposeMesh>()) == -1; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetPolygonVertexCount _mesh is null\n"},
    {"ExposeMesh_GetLayerCount", [] { return ExposeMesh_GetLayerCount(Bad<ExposeMesh>()) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetLayerCount _mesh is null\n"},
    {"ExposeMesh_GetPolygonVertex", [] { return ExposeMesh_GetPolygonVertex(Bad<ExposeMesh>(), 0, 0) == -1; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetPolygonVertex _mesh is null\n"},
    {"ExposeMesh_GetPolygonSize", [] { return ExposeMesh_GetPolygonSize(Bad<ExposeMesh>(), 0) == -1; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetPolygonSize _mesh is null\n"},
    {"ExposeMesh_CopyMeshInformationToBuffers",
     [] {
         // Three separate buffers, because the call fills three arrays at once. They are real
         // memory of 4 elements each, so a stray write is seen as a changed mark.
         MarkedBuffer<double, 4> points;
         MarkedBuffer<int, 4> sizes;
         MarkedBuffer<int, 4> vertices;
         ExposeMesh_CopyMeshInformationToBuffers(Bad<ExposeMesh>(), points.mData, sizes.mData, vertices.mData);
         // All three are checked, so a call that fills the points and then stops does not pass for
         // one that wrote nothing.
         return points.Untouched() && sizes.Untouched() && vertices.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeMesh::CopyMeshInformationToBuffers _mesh is null\n"},
    // The normal queries answer a missing mesh as a missing normal layer.
    {"ExposeMesh_GetNumberOfNormals", [] { return ExposeMesh_GetNumberOfNormals(Bad<ExposeMesh>()) == 0; }, NullLine::eOwnLine,
     "Warning: ExposeMesh::GetNumberOfNormals no normal layer found\n"},
    {"ExposeMesh_GetNumberOfNormalReferences", [] { return ExposeMesh_GetNumberOfNormalReferences(Bad<ExposeMesh>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetNumberOfNormalReferences no normal layer found\n"},
    {"ExposeMesh_GetNormalMappingMode", [] { return ExposeMesh_GetNormalMappingMode(Bad<ExposeMesh>()) == -1; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetNormalMappingMode no normal layer found\n"},
    {"ExposeMesh_GetNormalReferenceMode", [] { return ExposeMesh_GetNormalReferenceMode(Bad<ExposeMesh>()) == -1; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetNormalReferenceMode no normal layer found\n"},
    {"ExposeMesh_CopyNormalsToBuffer",
     [] {
         // Two outputs for one call, the normals as doubles and the references as ints. The text
         // expected below speaks of a missing layer, so it is the line that differs from the other
         // mesh rows, not the rule about the buffers.
         MarkedBuffer<double, 4> normals;
         MarkedBuffer<int, 4> indices;
         ExposeMesh_CopyNormalsToBuffer(Bad<ExposeMesh>(), normals.mData, indices.mData);
         return normals.Untouched() && indices.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeMesh::CopyNormalsToBuffer no normal layer found\n"},
    {"ExposeMesh_GetNumberOfSkinDerformers", [] { return ExposeMesh_GetNumberOfSkinDerformers(Bad<ExposeMesh>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetNumberOfSkinDerformers _mesh is null\n"},
    {"ExposeMesh_GetNumberOfClusters", [] { return ExposeMesh_GetNumberOfClusters(Bad<ExposeMesh>(), 0) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetNumberOfClusters _mesh is null\n"},
    // The cluster queries answer a missing mesh as a missing cluster, naming the indices asked for.
    {"ExposeMesh_GetClusterLink", [] { return ExposeMesh_GetClusterLink(Bad<ExposeMesh>(), 1, 2) == nullptr; },
     NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetClusterLink cluster for given indices is null (skinidx=1,clusteridx=2)\n"},
    {"ExposeMesh_GetClusterLinkMode", [] { return ExposeMesh_GetClusterLinkMode(Bad<ExposeMesh>(), 1, 2) == -1; },
     NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetClusterLinkMode cluster for given indices is null (skinidx=1,clusteridx=2)\n"},
    {"ExposeMesh_GetClusterTransformMatrix",
     [] {
         // Room for 16 doubles, the size of a 4 by 4 matrix. The indices 1 and 2 are chosen
         // unequal, so a text that mixed up skin and cluster would read skinidx=2,clusteridx=1 and
         // fail the comparison.
         MarkedBuffer<double, 16> matrix;
         ExposeMesh_GetClusterTransformMatrix(Bad<ExposeMesh>(), 1, 2, matrix.mData);
         return matrix.Untouched();
     },
     NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetClusterTransformMatrix cluster for given indices is null (skinidx=1,clusteridx=2)\n"},
    {"ExposeMesh_GetClusterTransformLinkMatrix",
     [] {
         // The same buffer and indices as the row above. What tells the two apart is the method
         // name in the text, which differs by the word Link.
         MarkedBuffer<double, 16> matrix;
         ExposeMesh_GetClusterTransformLinkMatrix(Bad<ExposeMesh>(), 1, 2, matrix.mData);
         return matrix.Untouched();
     },
     NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetClusterTransformLinkMatrix cluster for given indices is null (skinidx=1,clusteridx=2)\n"},
    {"ExposeMesh_GetNumberOfWeights", [] { return ExposeMesh_GetNumberOfWeights(Bad<ExposeMesh>(), 1, 2) == 0; },
     NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetNumberOfWeights cluster for given indices is null (skinidx=1,clusteridx=2)\n"},
    {"ExposeMesh_CopyClusterWeights",
     [] {
         // The indices come first and are ints, the weights second and doubles. The announced skin
         // and cluster do not exist, so there is no count the host could have used, and both
         // buffers must stay as they are.
         MarkedBuffer<int, 4> indices;
         MarkedBuffer<double, 4> weights;
         ExposeMesh_CopyClusterWeights(Bad<ExposeMesh>(), 1, 2, indices.mData, weights.mData);
         return indices.Untouched() && weights.Untouched();
     },
     NullLine::eOwnLine,
     "ERROR: ExposeMesh::CopyClusterWeights cluster for given indices is null (skinidx=1,clusteridx=2)\n"},
    {"ExposeMesh_GenerateNormals",
     [] {
         // Nothing is returned and nothing handed over, so the row consists of the call and the
         // line it must print.
         ExposeMesh_GenerateNormals(Bad<ExposeMesh>());
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GenerateNormals _mesh is null\n"},
    {"ExposeMesh_Triangulate",
     [] {
         // The second pointer is null in all four modes. The expected text names the mesh alone,
         // so the mesh has to be found missing before anything is said about the other argument.
         ExposeMesh_Triangulate(Bad<ExposeMesh>(), nullptr);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeMesh::Triangulate _mesh is null\n"},
    {"ExposeMesh_GenerateSmoothingGroups",
     [] {
         // As for the triangulation: two pointers without an object, and one line about the mesh.
         ExposeMesh_GenerateSmoothingGroups(Bad<ExposeMesh>(), nullptr);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GenerateSmoothingGroups _mesh is null\n"},
    {"ExposeMesh_GetLayerAt", [] { return ExposeMesh_GetLayerAt(Bad<ExposeMesh>(), 0) == nullptr; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetLayerAt _mesh is null\n"},
    {"ExposeMesh_GetElementMaterialCount", [] { return ExposeMesh_GetElementMaterialCount(Bad<ExposeMesh>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetElementMaterialCount _mesh is null\n"},
    {"ExposeMesh_GetElementMaterial", [] { return ExposeMesh_GetElementMaterial(Bad<ExposeMesh>(), 0) == nullptr; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetElementMaterial _mesh is null\n"},
    {"ExposeMesh_GetElementMaterialIndexArray",
     [] { return ExposeMesh_GetElementMaterialIndexArray(Bad<ExposeMesh>(), nullptr) == nullptr; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetElementMaterialIndexArray _mesh is null\n"},
    {"ExposeMesh_GetElementMaterialMappingMode",
     [] { return ExposeMesh_GetElementMaterialMappingMode(Bad<ExposeMesh>(), nullptr) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetElementMaterialMappingMode _mesh is null\n"},
    // The index-array queries test only the array pointer: without a scene handle no pointer is known.
    {"ExposeMesh_GetElementMaterialIndicesCount",
     [] { return ExposeMesh_GetElementMaterialIndicesCount(Bad<ExposeMesh>(), nullptr) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetElementMaterialIndicesCount currentMaterial pointer is null\n"},
    {"ExposeMesh_GetElementMaterialIndexAt",
     [] { return ExposeMesh_GetElementMaterialIndexAt(Bad<ExposeMesh>(), nullptr, 0) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetElementMaterialIndexAt currentMaterial pointer is null\n"},
    {"ExposeMesh_GetTextureUVIndex", [] { return ExposeMesh_GetTextureUVIndex(Bad<ExposeMesh>(), 0, 0) == -1; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetTextureUVIndex _mesh is null\n"},
    {"ExposeMesh_GetElementPolygonGroupCount", [] { return ExposeMesh_GetElementPolygonGroupCount(Bad<ExposeMesh>()) == -1; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetElementPolygonGroupCount _mesh is null\n"},
    {"ExposeMesh_GetUvSetCount", [] { return ExposeMesh_GetUvSetCount(Bad<ExposeMesh>()) == -1; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::GetUvSetCount _mesh is null\n"},
    {"ExposeMesh_GetGeometryElementUV", [] { return ExposeMesh_GetGeometryElementUV(Bad<ExposeMesh>(), 0) == nullptr; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetGeometryElementUV _mesh is null\n"},
    {"ExposeMesh_CreateElement", [] { return ExposeMesh_CreateElement(Bad<ExposeMesh>(), nullptr) == nullptr; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::CreateElementUV _mesh is null\n"},
    {"ExposeMesh_NewLayerElementMaterial",
     [] { return ExposeMesh_NewLayerElementMaterial(Bad<ExposeMesh>(), nullptr) == nullptr; }, NullLine::eOwnLine,
     "ERROR:: ExposeLayerElementMaterial::ExposeLayerElementMaterial meshPtr is null"},
    {"ExposeMesh_AddDeformer", [] { return ExposeMesh_AddDeformer(Bad<ExposeMesh>(), nullptr) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::AddDeformer _mesh is null\n"},
    {"ExposeMesh_HasSmoothingGroups", [] { return !ExposeMesh_HasSmoothingGroups(Bad<ExposeMesh>()); }, NullLine::eOwnLine,
     "ERROR: ExposeMesh::HasSmoothingGroups _mesh is null\n"},
    {"ExposeMesh_GetSmoothingGroupMapping", [] { return ExposeMesh_GetSmoothingGroupMapping(Bad<ExposeMesh>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetSmoothingGroupMapping _mesh is null\n"},
    {"ExposeMesh_GetSmoothingGroupByPolygon", [] { return ExposeMesh_GetSmoothingGroupByPolygon(Bad<ExposeMesh>(), 0) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeMesh::GetSmoothingGroupByPolygon _mesh is null\n"},
    // Layer handle.
    {"ExposeLayer_GetNumberOfVertexColors", [] { return ExposeLayer_GetNumberOfVertexColors(Bad<ExposeLayer>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeLayer::GetNumberOfVertexColors Layer has invalid number of colors\n"},
    {"ExposeLayer_GetNumberOfVertexColorChannels",
     [] { return ExposeLayer_GetNumberOfVertexColorChannels(Bad<ExposeLayer>()) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeLayer::GetNumberOfVertexColorChannels Layer has invalid number of colors\n"},
    {"ExposeLayer_GetVertexColorChannels",
     [] {
         // Doubles here and floats in the next row, following what each function takes. The text
         // speaks of the number of colours although the layer is what is missing.
         MarkedBuffer<double, 4> colors;
         ExposeLayer_GetVertexColorChannels(Bad<ExposeLayer>(), colors.mData);
         return colors.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeLayer::GetVertexColorChannels Layer has invalid number of colors\n"},
    {"ExposeLayer_GetVertexColor",
     [] {
         // Asks for the colour at index 0. The text says that the layer is null, so this function
         // has a line of its own and does not share the one used by the other colour functions.
         MarkedBuffer<float, 4> color;
         ExposeLayer_GetVertexColor(Bad<ExposeLayer>(), 0, color.mData);
         return color.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeLayer::GetVertexColor Layer is null\n"},
    {"ExposeLayer_GetLayerIndexAt", [] { return ExposeLayer_GetLayerIndexAt(Bad<ExposeLayer>(), 0) == -1; }, NullLine::eOwnLine,
     "ERROR: ExposeLayer::GetLayerIndexAt Layer is null\n"},
    {"ExposeLayer_GetColorMappingMode", [] { return ExposeLayer_GetColorMappingMode(Bad<ExposeLayer>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeLayer::GetColorMappingMode unsupported color mapping mode for polygon vertex\n"},
    {"ExposeLayer_GetColorRefferenceMode", [] { return ExposeLayer_GetColorRefferenceMode(Bad<ExposeLayer>()) == 0; },
     NullLine::eOwnLine,
     "ERROR: ExposeLayer::GetColorRefferenceMode unsupported color mapping mode for polygon vertex\n"},
    // Both UV getters print under the method name GetUVs, each with its own text.
    {"ExposeLayer_GetUvs", [] { return ExposeLayer_GetUvs(Bad<ExposeLayer>()) == nullptr; }, NullLine::eOwnLine,
     "ERROR: ExposeLayer::GetUVs Layer has invalid number of colors\n"},
    {"ExposeLayer_GetUVs", [] { return ExposeLayer_GetUVs(Bad<ExposeLayer>(), 14) == nullptr; }, NullLine::eOwnLine,
     "ERROR: ExposeLayer::GetUVs _layer is null\n"},
    {"ExposeLayer_GetNormalsElement", [] { return ExposeLayer_GetNormalsElement(Bad<ExposeLayer>()) == nullptr; },
     NullLine::eOwnLine, "ERROR: ExposeLayer::GetNormalsElement Layer has invalid number of colors\n"},
    // The material is tested before the layer: with both null, only the material's line.
    {"ExposeLayer_SetMaterials",
     [] {
         // In the modes other than null, the layer is a bad pointer while the material stays null,
         // and the expected text is the same in all of them.
         ExposeLayer_SetMaterials(Bad<ExposeLayer>(), nullptr);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeLayer::SetMaterials materialLayer is null\n"},
    // Frees nothing, and a host buffer handed to it stays the host's.
    {"ExposeLayer_DestroyColorsPointer",
     [] {
         // The row makes two calls, with a marked buffer and with null, and one empty output has
         // to cover both. The buffer lies on the stack, so freeing it would be an error in itself.
         MarkedBuffer<double, 4> colors;
         ExposeLayer_DestroyColorsPointer(Bad<ExposeLayer>(), colors.mData);
         ExposeLayer_DestroyColorsPointer(Bad<ExposeLayer>(), nullptr);
         return colors.Untouched();
     },
     NullLine::eNone},
    // UV element of a layer.
    {"ExposeZozLayerElementUV_GetMappingMode", [] { return ExposeZozLayerElementUV_GetMappingMode(Bad<ExposeZozLayerElementUV>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::GetMappingMode _uvSet is null\n"},
    {"ExposeZozLayerElementUV_GetReferenceMode", [] { return ExposeZozLayerElementUV_GetReferenceMode(Bad<ExposeZozLayerElementUV>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::GetReferenceMode _uvSet is null\n"},
    {"ExposeZozLayerElementUV_SetMappingMode",
     [] {
         // The mode passed is 1, a plain value that is never looked at. The text must carry the
         // setter's own name, since getter and setter report the same missing member.
         ExposeZozLayerElementUV_SetMappingMode(Bad<ExposeZozLayerElementUV>(), 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::SetMappingMode _uvSet is null\n"},
    {"ExposeZozLayerElementUV_SetReferenceMode",
     [] {
         // The counterpart for the reference mode. With one row for each of the four mode
         // functions, a text copied between them is found.
         ExposeZozLayerElementUV_SetReferenceMode(Bad<ExposeZozLayerElementUV>(), 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::SetReferenceMode _uvSet is null\n"},
    {"ExposeZozLayerElementUV_GetDirectArrayLength",
     [] { return ExposeZozLayerElementUV_GetDirectArrayLength(Bad<ExposeZozLayerElementUV>()) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeZozLayerElementUV::GetDirectArrayLength _uvSet is null\n"},
    {"ExposeZozLayerElementUV_GetDirectArrayAt",
     [] {
         // Two floats, one u and one v. The call returns nothing, so the marks and the line are
         // the evidence.
         MarkedBuffer<float, 2> uv;
         ExposeZozLayerElementUV_GetDirectArrayAt(Bad<ExposeZozLayerElementUV>(), 0, uv.mData);
         return uv.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::GetDirectArrayAt _uvSet is null\n"},
    {"ExposeZozLayerElementUV_AddToDirectArray",
     [] {
         // The pair is passed by value, so there is no buffer to watch. Two unequal numbers are
         // given, but with no element there is nowhere to add them.
         ExposeZozLayerElementUV_AddToDirectArray(Bad<ExposeZozLayerElementUV>(), 0.5f, 0.25f);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::AddToDirectArray _uvSet is null\n"},
    {"ExposeZozLayerElementUV_GetIndexArrayAt", [] { return ExposeZozLayerElementUV_GetIndexArrayAt(Bad<ExposeZozLayerElementUV>(), 0) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::GetIndexArrayAt _uvSet is null\n"},
    {"ExposeZozLayerElementUV_SetIndexArrayCount",
     [] {
         // Asks for 4 index places on an element that is not there. The next row writes to such a
         // place and does not build on this call.
         ExposeZozLayerElementUV_SetIndexArrayCount(Bad<ExposeZozLayerElementUV>(), 4);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::SetIndexArrayCount _uvSet is null\n"},
    {"ExposeZozLayerElementUV_SetIndexArrayAt",
     [] {
         // Puts 1 at index 0. Since the element is missing, the index is not out of range but
         // without meaning, and the text has to speak of the element.
         ExposeZozLayerElementUV_SetIndexArrayAt(Bad<ExposeZozLayerElementUV>(), 0, 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeZozLayerElementUV::SetIndexArrayAt _uvSet is null\n"},
    // UV set of a mesh: this class's lines end without a line end.
    {"ExposeGeometryElementUV_GetMappingMode", [] { return ExposeGeometryElementUV_GetMappingMode(Bad<ExposeGeometryElementUV>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::GetMappingMode _element is null"},
    {"ExposeGeometryElementUV_GetReferenceMode", [] { return ExposeGeometryElementUV_GetReferenceMode(Bad<ExposeGeometryElementUV>()) == 0; },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::GetReferenceMode _element is null"},
    {"ExposeGeometryElementUV_SetMappingMode",
     [] {
         // A line end added to this text in the library would fail the row, as the comparison is
         // exact. The same holds for the other rows of this class.
         ExposeGeometryElementUV_SetMappingMode(Bad<ExposeGeometryElementUV>(), 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::SetMappingMode _element is null"},
    {"ExposeGeometryElementUV_SetReferenceMode",
     [] {
         // Differs from the mapping row in the method name only, which is what keeps the two lines
         // apart.
         ExposeGeometryElementUV_SetReferenceMode(Bad<ExposeGeometryElementUV>(), 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::SetReferenceMode _element is null"},
    {"ExposeGeometryElementUV_GetDirectArrayLength",
     [] { return ExposeGeometryElementUV_GetDirectArrayLength(Bad<ExposeGeometryElementUV>()) == -1; }, NullLine::eOwnLine,
     "ERROR: ExposeGeometryElementUV::GetDirectArrayLength _element is null"},
    {"ExposeGeometryElementUV_GetIndexArrayLength",
     [] { return ExposeGeometryElementUV_GetIndexArrayLength(Bad<ExposeGeometryElementUV>()) == 0; }, NullLine::eOwnLine,
     "ERROR: ExposeGeometryElementUV::GetIndexArrayLength _element is null"},
    {"ExposeGeometryElementUV_GetDirectArrayAt",
     [] {
         // Takes room for one pair of floats, while the copy function further down works in
         // doubles.
         MarkedBuffer<float, 2> uv;
         ExposeGeometryElementUV_GetDirectArrayAt(Bad<ExposeGeometryElementUV>(), 0, uv.mData);
         return uv.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::GetDirectArrayAt _element is null"},
    {"ExposeGeometryElementUV_GetIndexArrayAt",
     [] { return ExposeGeometryElementUV_GetIndexArrayAt(Bad<ExposeGeometryElementUV>(), 0) == -1; }, NullLine::eOwnLine,
     "ERROR: ExposeGeometryElementUV::GetIndexArrayAt _element is null"},
    {"ExposeGeometryElementUV_CopyToBuffer",
     [] {
         // The two outputs have different types, doubles for the values and ints for the indices,
         // and both must keep their marks.
         MarkedBuffer<double, 4> direct;
         MarkedBuffer<int, 4> indices;
         ExposeGeometryElementUV_CopyToBuffer(Bad<ExposeGeometryElementUV>(), direct.mData, indices.mData);
         return direct.Untouched() && indices.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::CopyToBuffer _element is null"},
    {"ExposeGeometryElementUV_CopyFromBuffer",
     [] {
         // Here the buffers are input. The counts of 1 and 1 fit them, one pair of doubles and one
         // index, so the handle is all that is wrong. The marks show that the host's data is not
         // changed on the way.
         MarkedBuffer<double, 2> direct;
         MarkedBuffer<int, 1> indices;
         ExposeGeometryElementUV_CopyFromBuffer(Bad<ExposeGeometryElementUV>(), 1, direct.mData, 1, indices.mData);
         return direct.Untouched() && indices.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::CopyFromBuffer _element is null"},
    {"ExposeGeometryElementUV_DirectArrayAdd",
     [] {
         // The pair is handed over as a pointer, unlike ExposeZozLayerElementUV_AddToDirectArray,
         // which takes two floats by value. That is why this row can check the buffer as well.
         MarkedBuffer<float, 2> uv;
         ExposeGeometryElementUV_DirectArrayAdd(Bad<ExposeGeometryElementUV>(), uv.mData);
         return uv.Untouched();
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::DirectArrayAdd _element is null"},
    {"ExposeGeometryElementUV_IndexArraySetCount",
     [] {
         // The word order in the name is turned round compared with the layer element's
         // SetIndexArrayCount, and the expected text follows this class's own order.
         ExposeGeometryElementUV_IndexArraySetCount(Bad<ExposeGeometryElementUV>(), 4);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::IndexArraySetCount _element is null"},
    {"ExposeGeometryElementUV_IndexArraySetAt",
     [] {
         // Index 0 and value 1, as in the layer element's row, but with the text of this class and
         // no line end.
         ExposeGeometryElementUV_IndexArraySetAt(Bad<ExposeGeometryElementUV>(), 0, 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR: ExposeGeometryElementUV::IndexArraySetAt _element is null"},
    // Normal element.
    {"ExposeLayerElementNormal_GetMappingMode", [] { return ExposeLayerElementNormal_GetMappingMode(Bad<ExposeLayerElementNormal>()) == -1; },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::GetMappingMode _layerElement is null\n"},
    {"ExposeLayerElementNormal_GetReferenceMode",
     [] { return ExposeLayerElementNormal_GetReferenceMode(Bad<ExposeLayerElementNormal>()) == -1; }, NullLine::eOwnLine,
     "Error: ExposeLayerElementNormal::GetReferenceMode _layerElement is null\n"},
    {"ExposeLayerElementNormal_SetMappingMode",
     [] {
         // The lines of this class begin with "Error:" and not with "ERROR:". The comparison
         // respects case, so the texts must not be brought into one form here without changing the
         // library as well.
         ExposeLayerElementNormal_SetMappingMode(Bad<ExposeLayerElementNormal>(), 1);
         return true;
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::SetMappingMode _layerElement is null\n"},
    {"ExposeLayerElementNormal_SetReferenceMode",
     [] {
         // The same value 1 as for the mapping mode; the method name in the text is what the row
         // adds.
         ExposeLayerElementNormal_SetReferenceMode(Bad<ExposeLayerElementNormal>(), 1);
         return true;
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::SetReferenceMode _layerElement is null\n"},
    {"ExposeLayerElementNormal_GetDirectArrayLength",
     [] { return ExposeLayerElementNormal_GetDirectArrayLength(Bad<ExposeLayerElementNormal>()) == 0; }, NullLine::eOwnLine,
     "Error: ExposeLayerElementNormal::GetDirectArrayLength _layerElement is null\n"},
    {"ExposeLayerElementNormal_GetIndexArrayLength",
     [] { return ExposeLayerElementNormal_GetIndexArrayLength(Bad<ExposeLayerElementNormal>()) == 0; }, NullLine::eOwnLine,
     "Error: ExposeLayerElementNormal::GetIndexArrayLength _layerElement is null\n"},
    {"ExposeLayerElementNormal_GetDirectArrayAt",
     [] {
         // Three doubles for a single normal, while the buffers of the copy functions below are
         // sized in fours.
         MarkedBuffer<double, 3> normal;
         ExposeLayerElementNormal_GetDirectArrayAt(Bad<ExposeLayerElementNormal>(), 0, normal.mData);
         return normal.Untouched();
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::GetDirectArrayAt _layerElement is null\n"},
    {"ExposeLayerElementNormal_GetIndexArrayAt",
     [] { return ExposeLayerElementNormal_GetIndexArrayAt(Bad<ExposeLayerElementNormal>(), 0) == -1; }, NullLine::eOwnLine,
     "Error: ExposeLayerElementNormal::GetIndexArrayAt _layerElement is null\n"},
    {"ExposeLayerElementNormal_CopyToBuffer",
     [] {
         // Room for one normal of four numbers and for four indices. Both are checked, since the
         // call could fill one and refuse the other.
         MarkedBuffer<double, 4> direct;
         MarkedBuffer<int, 4> indices;
         ExposeLayerElementNormal_CopyToBuffer(Bad<ExposeLayerElementNormal>(), direct.mData, indices.mData);
         return direct.Untouched() && indices.Untouched();
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::CopyToBuffer _layerElement is null\n"},
    {"ExposeLayerElementNormal_CopyFromBuffer",
     [] {
         // Input again, with a count of 1 for each. One normal takes 4 doubles here where one UV
         // pair took 2, so the buffer is sized to match what a working call would read.
         MarkedBuffer<double, 4> direct;
         MarkedBuffer<int, 1> indices;
         ExposeLayerElementNormal_CopyFromBuffer(Bad<ExposeLayerElementNormal>(), 1, direct.mData, 1, indices.mData);
         return direct.Untouched() && indices.Untouched();
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::CopyFromBuffer _layerElement is null\n"},
    {"ExposeLayerElementNormal_DirectArrayAdd",
     [] {
         // Floats in this call, doubles in the one above; three of them, without the fourth number
         // that the buffer functions use.
         MarkedBuffer<float, 3> normal;
         ExposeLayerElementNormal_DirectArrayAdd(Bad<ExposeLayerElementNormal>(), normal.mData);
         return normal.Untouched();
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::DirectArrayAdd _layerElement is null\n"},
    {"ExposeLayerElementNormal_IndexArraySetCount",
     [] {
         // Asks for 4 places on a missing element. As nothing is returned, the line is the only
         // sign of the refusal.
         ExposeLayerElementNormal_IndexArraySetCount(Bad<ExposeLayerElementNormal>(), 4);
         return true;
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::IndexArraySetCount _layerElement is null\n"},
    {"ExposeLayerElementNormal_IndexArraySetAt",
     [] {
         // Writes value 1 at index 0 and must be refused for the missing element, in the words of
         // this class.
         ExposeLayerElementNormal_IndexArraySetAt(Bad<ExposeLayerElementNormal>(), 0, 1);
         return true;
     },
     NullLine::eOwnLine, "Error: ExposeLayerElementNormal::IndexArraySetAt _layerElement is null\n"},
    // Material element: this class's lines end without a line end.
    {"ExposeElementMaterial_SetMappingMode",
     [] {
         // Three things in this text are easily lost in editing: the prefix has two colons, there
         // is no line end, and the class is called ExposeLayerElementMaterial while the C
         // function's name says ExposeElementMaterial. The row's name must follow the header and
         // the text must follow the class.
         ExposeElementMaterial_SetMappingMode(Bad<ExposeLayerElementMaterial>(), 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR:: ExposeLayerElementMaterial::SetMappingMode _elementMaterial is null"},
    {"ExposeElementMaterial_SetReferenceMode",
     [] {
         // Same pattern as the mapping mode, with the two names again differing between function
         // and text.
         ExposeElementMaterial_SetReferenceMode(Bad<ExposeLayerElementMaterial>(), 1);
         return true;
     },
     NullLine::eOwnLine, "ERROR:: ExposeLayerElementMaterial::SetReferenceMode _elementMaterial is null"},
    {"ExposeElementMaterial_AddToIndexArray",
     [] {
         // The index 0 would be a valid one on a real element, so it gives no second reason to
         // refuse the call.
         ExposeElementMaterial_AddToIndexArray(Bad<ExposeLayerElementMaterial>(), 0);
         return true;
     },
     NullLine::eOwnLine, "ERROR:: ExposeLayerElementMaterial::AddToIndexArray _elementMaterial is null"},
    // Materials: a null handle answers as a handle without material, with the material wrapper's own lines.
    {"ExposeSurfMat_GetMaterialNameLength", [] { return ExposeSurfMat_GetMaterialNameLength(Bad<ExposeSurfaceMaterial>()) == 0; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetMaterialNameLength _material pointer is null\n"},
    {"ExposeSurfMat_GetMaterialName", [] { MarkedBuffer<char, 8> out; bool neutral = !ExposeSurfMat_GetMaterialName(Bad<ExposeSurfaceMaterial>(), out.mData, 8); return neutral && out.Untouched(); }, NullLine::eOwnLine, "ERROR: CopyNameOnlyToBuffer object is null\n"},
    {"ExposeSurfMat_MaterialClassIdIsZozSurfacePhong", [] { return !ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(Bad<ExposeSurfaceMaterial>()); }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::MaterialClassIdIsZozSurfacePhong _material pointer is null\n"},
    {"ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert", [] { return !ExposeSurfMat_MaterialClassIdIsZozSurfaceLambert(Bad<ExposeSurfaceMaterial>()); }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::MaterialClassIdIsZozSurfaceLambert _material pointer is null\n"},
    {"ExposeSurfMat_GetAmbientColor", [] { MarkedBuffer<float, 3> out; ExposeSurfMat_GetAmbientColor(Bad<ExposeSurfaceMaterial>(), out.mData); return out.Untouched(); }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetAmbientColor _material pointer is null\n"},
    {"ExposeSurfMat_GetDiffuseColor", [] { MarkedBuffer<float, 3> out; ExposeSurfMat_GetDiffuseColor(Bad<ExposeSurfaceMaterial>(), out.mData); return out.Untouched(); }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetDiffuseColor _material pointer is null\n"},
    {"ExposeSurfMat_GetEmissive", [] { MarkedBuffer<float, 3> out; ExposeSurfMat_GetEmissive(Bad<ExposeSurfaceMaterial>(), out.mData); return out.Untouched(); }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetEmissive _material pointer is null\n"},
    {"ExposeSurfMat_GetSpecular", [] { MarkedBuffer<float, 3> out; ExposeSurfMat_GetSpecular(Bad<ExposeSurfaceMaterial>(), out.mData); return out.Untouched(); }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetSpecular _material pointer is null\n"},
    {"ExposeSurfMat_GetReflection", [] { MarkedBuffer<float, 3> out; ExposeSurfMat_GetReflection(Bad<ExposeSurfaceMaterial>(), out.mData); return out.Untouched(); }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetReflection _material pointer is null\n"},
    {"ExposeSurfMat_GetTransparencyFactor", [] { return ExposeSurfMat_GetTransparencyFactor(Bad<ExposeSurfaceMaterial>()) == 0.0f; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetTransparencyFactor _material pointer is null\n"},
    {"ExposeSurfMat_GetShininess", [] { return ExposeSurfMat_GetShininess(Bad<ExposeSurfaceMaterial>()) == 0.0f; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetShininess _material pointer is null\n"},
    {"ExposeSurfMat_GetSpecularFactor", [] { return ExposeSurfMat_GetSpecularFactor(Bad<ExposeSurfaceMaterial>()) == 0.0f; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetSpecularFactor _material pointer is null\n"},
    {"ExposeSurfMat_GetReflectionFactor", [] { return ExposeSurfMat_GetReflectionFactor(Bad<ExposeSurfaceMaterial>()) == 0.0f; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetReflectionFactor _material pointer is null\n"},
    {"ExposeSurfMat_GetTextureCount", [] { return ExposeSurfMat_GetTextureCount(Bad<ExposeSurfaceMaterial>()) == 0; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetTextureCount _material pointer is null\n"},
    {"ExposeSurfMat_GetPropertyAt", [] { return ExposeSurfMat_GetPropertyAt(Bad<ExposeSurfaceMaterial>(), 0) == nullptr; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::GetPropertyAt _material pointer is null\n"},
    {"ExposeSurfMat_SetBaseTexture", [] { ExposeSurfMat_SetBaseTexture(Bad<ExposeSurfaceMaterial>(), nullptr, true, true); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::SetBaseTexture _material pointer is null\n"},
    {"ExposeSurfMat_SetNormalTexture", [] { ExposeSurfMat_SetNormalTexture(Bad<ExposeSurfaceMaterial>(), nullptr, true, true); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::SetNormalTexture _material pointer is null\n"},
    {"ExposeSurfMat_SetEmissiveTexture", [] { ExposeSurfMat_SetEmissiveTexture(Bad<ExposeSurfaceMaterial>(), nullptr, true, true); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::SetEmissiveTexture _material pointer is null\n"},
    {"ExposeSurfMat_SetSpecularTexture", [] { ExposeSurfMat_SetSpecularTexture(Bad<ExposeSurfaceMaterial>(), nullptr, true, true); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterial::SetSpecularTexture _material pointer is null\n"},
    // ExposeSurfaceMaterialLambert: made without scene handle, the handle holds no material.
    {"ExposeSurfaceMaterialLambert_New", [] { char name[] = "M"; return ExposeSurfaceMaterialLambert_New(Bad<ExposeScene>(), name) != nullptr; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialLambert::ExposeSurfaceMaterialLambert scenePtr is null\n"},
    {"ExposeSurfaceMaterialLambert_SetEmissive", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialLambert_SetEmissive(Bad<ExposeSurfaceMaterialLambert>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialLambert::SetEmissive _material is null\n"},
    {"ExposeSurfaceMaterialLambert_SetDiffuse", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialLambert_SetDiffuse(Bad<ExposeSurfaceMaterialLambert>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialLambert::SetDiffuse _material is null\n"},
    {"ExposeSurfaceMaterialLambert_SetAmbient", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialLambert_SetAmbient(Bad<ExposeSurfaceMaterialLambert>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialLambert::SetAmbient _material is null\n"},
    {"ExposeSurfaceMaterialLambert_SetTransparencyFactor", [] { ExposeSurfaceMaterialLambert_SetTransparencyFactor(Bad<ExposeSurfaceMaterialLambert>(), 0.5f); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialLambert::SetTransparencyFactor _material is null\n"},
    // ExposeSurfaceMaterialPhong: made without scene handle, the handle holds no material.
    {"ExposeSurfaceMaterialPhong_New", [] { char name[] = "M"; return ExposeSurfaceMaterialPhong_New(Bad<ExposeScene>(), name) != nullptr; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::ExposeSurfaceMaterialPhong scenePtr is null\n"},
    {"ExposeSurfaceMaterialPhong_SetEmissive", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialPhong_SetEmissive(Bad<ExposeSurfaceMaterialPhong>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetEmissive _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetDiffuse", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialPhong_SetDiffuse(Bad<ExposeSurfaceMaterialPhong>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetDiffuse _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetAmbient", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialPhong_SetAmbient(Bad<ExposeSurfaceMaterialPhong>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetAmbient _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetTransparencyFactor", [] { ExposeSurfaceMaterialPhong_SetTransparencyFactor(Bad<ExposeSurfaceMaterialPhong>(), 0.5f); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetTransparencyFactor _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetSpecular", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialPhong_SetSpecular(Bad<ExposeSurfaceMaterialPhong>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetSpecular _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetReflection", [] { float rgb[3] = {1.0f, 0.5f, 0.25f}; ExposeSurfaceMaterialPhong_SetReflection(Bad<ExposeSurfaceMaterialPhong>(), rgb); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetReflection _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetShininess", [] { ExposeSurfaceMaterialPhong_SetShininess(Bad<ExposeSurfaceMaterialPhong>(), 0.5f); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetShininess _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetSpecularFactor", [] { ExposeSurfaceMaterialPhong_SetSpecularFactor(Bad<ExposeSurfaceMaterialPhong>(), 0.5f); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetSpecularFactor _material is null\n"},
    {"ExposeSurfaceMaterialPhong_SetReflectionFactor", [] { ExposeSurfaceMaterialPhong_SetReflectionFactor(Bad<ExposeSurfaceMaterialPhong>(), 0.5f); return true; }, NullLine::eOwnLine, "ERROR: ExposeSurfaceMaterialPhong::SetReflectionFactor _material is null\n"},
    // File texture and texture channel.
    {"ExposeZozFileTexture_New", [] { char name[] = "T"; return ExposeZozFileTexture_New(Bad<ExposeScene>(), name) != nullptr; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::ExposeZozFileTexture scenePtr is null\n"},
    {"ExposeZozFileTexture_SetFileName", [] { char name[] = "a.png"; ExposeZozFileTexture_SetFileName(Bad<ExposeZozFileTexture>(), name); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetFileName _fileTexture is null\n"},
    {"ExposeZozFileTexture_SetTextureUse", [] { ExposeZozFileTexture_SetTextureUse(Bad<ExposeZozFileTexture>(), 1); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetTextureUse _fileTexture is null\n"},
    {"ExposeZozFileTexture_SetMappingType", [] { ExposeZozFileTexture_SetMappingType(Bad<ExposeZozFileTexture>(), 1); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetMappingType _fileTexture is null\n"},
    {"ExposeZozFileTexture_SetMaterialUse", [] { ExposeZozFileTexture_SetMaterialUse(Bad<ExposeZozFileTexture>(), 1); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetMaterialUse _fileTexture is null\n"},
    {"ExposeZozFileTexture_SetSwapUV", [] { ExposeZozFileTexture_SetSwapUV(Bad<ExposeZozFileTexture>(), true); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetSwapUV _fileTexture is null\n"},
    {"ExposeZozFileTexture_SetTranslation", [] { float uv[2] = {1.0f, 2.0f}; ExposeZozFileTexture_SetTranslation(Bad<ExposeZozFileTexture>(), uv); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetTranslation _fileTexture is null\n"},
    {"ExposeZozFileTexture_SetScale", [] { float uv[2] = {1.0f, 2.0f}; ExposeZozFileTexture_SetScale(Bad<ExposeZozFileTexture>(), uv); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetScale _fileTexture is null\n"},
    {"ExposeZozFileTexture_SetRotation", [] { float uv[2] = {1.0f, 2.0f}; ExposeZozFileTexture_SetRotation(Bad<ExposeZozFileTexture>(), uv); return true; }, NullLine::eOwnLine, "ERROR: ExposeZozFileTexture::SetRotation _fileTexture is null\n"},
    {"ExposeZozProperty_IsValid", [] { return !ExposeZozProperty_IsValid(Bad<ExposeZozProperty>()); }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::IsValid _property is null\n"},
    {"ExposeZozProperty_GetTextureType", [] { const char* type = ExposeZozProperty_GetTextureType(Bad<ExposeZozProperty>()); return type && *type == 0; }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::GetTextureType _property is null\n"},
    {"ExposeZozProperty_GetTextureSrcObjectCount", [] { return ExposeZozProperty_GetTextureSrcObjectCount(Bad<ExposeZozProperty>()) == 0; }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::GetTextureSrcObjectCount _property is null\n"},
    {"ExposeZozProperty_GetTextureGetSrcObject", [] { return ExposeZozProperty_GetTextureGetSrcObject(Bad<ExposeZozProperty>(), 0) == nullptr; }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::GetTextureGetSrcObject _property is null\n"},
    {"ExposeZozProperty_GetLayeredTextureGetSrcObject", [] { return ExposeZozProperty_GetLayeredTextureGetSrcObject(Bad<ExposeZozProperty>(), 0) == nullptr; }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::GetLayeredTextureGetSrcObject _property is null\n"},
    {"ExposeZozProperty_IsFileTexture", [] { return !ExposeZozProperty_IsFileTexture(Bad<ExposeZozProperty>(), nullptr); }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::IsFileTexture _property is null\n"},
    {"ExposeZozProperty_GetTextureAsTextureFile", [] { return ExposeZozProperty_GetTextureAsTextureFile(Bad<ExposeZozProperty>(), nullptr) == nullptr; }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::GetTextureAsTextureFile _property is null\n"},
    {"ExposeZozProperty_GetFileTextureFileName", [] { return ExposeZozProperty_GetFileTextureFileName(Bad<ExposeZozProperty>(), nullptr) == nullptr; }, NullLine::eOwnLine, "ERROR: ExposeZozProperty::GetFileTextureFileName _property is null\n"},
    // Animation: stacks, layers and curves answer as handles without object; a key handle always holds a key.
    {"ExposeAnimationStack_GetNumberOfAnimationLayers", [] { return ExposeAnimationStack_GetNumberOfAnimationLayers(Bad<ExposeAnimationStack>()) == 0; }, NullLine::eOwnLine, "ERROR: ExposeAnimationStack::GetNumberOfAnimationLayers _animStack is null\n"},
    {"ExposeAnimationStack_GetAnimationLayerAtIndex", [] { return ExposeAnimationStack_GetAnimationLayerAtIndex(Bad<ExposeAnimationStack>(), 0) == nullptr; }, NullLine::eOwnLine, "ERROR: ExposeAnimationStack::GetAnimationLayerAtIndex _animStack is null\n"},
    {"ExposeAnimationStack_GetLengthOfName", [] { return ExposeAnimationStack_GetLengthOfName(Bad<ExposeAnimationStack>()) == 0; }, NullLine::eOwnLine, "ERROR: ExposeAnimationStack::GetLengthOfName _animStack is null\n"},
    {"ExposeAnimationStack_CopyNameToBuffer", [] { MarkedBuffer<char, 8> out; bool neutral = !ExposeAnimationStack_CopyNameToBuffer(Bad<ExposeAnimationStack>(), out.mData, 8); return neutral && out.Untouched(); }, NullLine::eOwnLine, "ERROR: CopyNameToBuffer object is null\n"},
    {"ExposeAnimationLayer_GetLengthOfName", [] { return ExposeAnimationLayer_GetLengthOfName(Bad<ExposeAnimationLayer>()) == 0; }, NullLine::eOwnLine, "ERROR: ExposeAnimationLayer::GetLengthOfName _animLayer is null\n"},
    {"ExposeAnimationLayer_CopyNameToBuffer", [] { MarkedBuffer<char, 8> out; bool neutral = !ExposeAnimationLayer_CopyNameToBuffer(Bad<ExposeAnimationLayer>(), out.mData, 8); return neutral && out.Untouched(); }, NullLine::eOwnLine, "ERROR: CopyNameToBuffer object is null\n"},
    {"ExposeAnimationCurve_GetNumberOfKeys", [] { return ExposeAnimationCurve_GetNumberOfKeys(Bad<ExposeAnimationCurve>()) == 0; }, NullLine::eOwnLine, "ERROR: ExposeAnimationCurve::GetNumberOfKeys _animCurve is null\n"},
    {"ExposeAnimationCurve_GetAnimationCurveKeyAtIndex", [] { return ExposeAnimationCurve_GetAnimationCurveKeyAtIndex(Bad<ExposeAnimationCurve>(), 0) == nullptr; }, NullLine::eOwnLine, "ERROR: ExposeAnimationCurve::GetAnimationCurveKeyAtIndex _animCurve is null\n"},
    {"ExposeAnimationCurve_CopyKeyDataToBuffer", [] { MarkedBuffer<long long, 2> times; MarkedBuffer<float, 2> values; MarkedBuffer<signed char, 2> interpolations; ExposeAnimationCurve_CopyKeyDataToBuffer(Bad<ExposeAnimationCurve>(), times.mData, values.mData, interpolations.mData); return times.Untouched() && values.Untouched() && interpolations.Untouched(); }, NullLine::eOwnLine, "ERROR: ExposeAnimationCurve::CopyKeyDataToBuffer _animCurve is null\n"},
    {"ExposeAnimationCurveKey_GetTimeInMilliseconds", [] { return ExposeAnimationCurveKey_GetTimeInMilliseconds(Bad<ExposeAnimationCurveKey>()) == 0; }, NullLine::eHandle},
    {"ExposeAnimationCurveKey_GetValue", [] { return ExposeAnimationCurveKey_GetValue(Bad<ExposeAnimationCurveKey>()) == 0.0f; }, NullLine::eHandle},
    {"ExposeAnimationCurveKey_GetInterpolationMethod", [] { return ExposeAnimationCurveKey_GetInterpolationMethod(Bad<ExposeAnimationCurveKey>()) == 0; }, NullLine::eHandle},
    // Blend shapes: geometry, blend-shape, channel and shape handles answer as handles without object.
    {"ExposeZozGeometry_New", [] { return ExposeZozGeometry_New(Bad<ExposeMesh>()) != nullptr; }, NullLine::eOwnLine, "Error: ExposeZozGeometry::ExposeZozGeometry geometryPtr is null\n"},
    {"ExposeZozGeometry_GetDeformerTypeCount", [] { return ExposeZozGeometry_GetDeformerTypeCount(Bad<ExposeZozGeometry>(), 2) == 0; }, NullLine::eOwnLine, "Error: ExposeZozGeometry::GetDeformerOfTypeCount _geometry is null\n"},
    {"ExposeZozGeometry_GetBlendshapeDeformer", [] { return ExposeZozGeometry_GetBlendshapeDeformer(Bad<ExposeZozGeometry>(), 0) == nullptr; }, NullLine::eOwnLine, "Error: ExposeZozGeometry::GetBlendshapeDeformer _geometry is null\n"},
    {"ExposeZozGeometry_GetAttributeType", [] { return ExposeZozGeometry_GetAttributeType(Bad<ExposeZozGeometry>()) == 1; }, NullLine::eOwnLine, "Error: ExposeZozGeometry::GetAttributeType _geometry is null\n"},
    {"ExposeBlendshape_New", [] { return ExposeBlendshape_New(nullptr, nullptr) != nullptr; }, NullLine::eOwnLine, "Error: ExposeBlendshape::ExposeBlendshape deformer is null\n"},
    {"ExposeBlendshape_GetShapeNameLength", [] { return ExposeBlendshape_GetShapeNameLength(Bad<ExposeBlendshape>()) == 0; }, NullLine::eOwnLine, "Error: ExposeBlendshape::GetShapeNameLength _blendshape is null\n"},
    {"ExposeBlendshape_GetShapeName", [] { MarkedBuffer<char, 8> out; bool neutral = !ExposeBlendshape_GetShapeName(Bad<ExposeBlendshape>(), out.mData, 8); return neutral && out.Untouched(); }, NullLine::eOwnLine, "ERROR: CopyNameOnlyToBuffer object is null\n"},
    {"ExposeBlendshape_GetShapeChannelCount", [] { return ExposeBlendshape_GetShapeChannelCount(Bad<ExposeBlendshape>()) == 0; }, NullLine::eOwnLine, "Error: ExposeBlendshape::GetShapeChannelCount _blendshape is null\n"},
    {"ExposeBlendshape_GetShapeChannel", [] { return ExposeBlendshape_GetShapeChannel(Bad<ExposeBlendshape>(), 0) == nullptr; }, NullLine::eOwnLine, "Error: ExposeBlendshape::GetShapeChannel _blendshape is null\n"},
    {"ExposeBlendshape_AddBlendshapeChannel", [] { return !ExposeBlendshape_AddBlendshapeChannel(Bad<ExposeBlendshape>(), nullptr); }, NullLine::eOwnLine, "Error: ExposeBlendshape::AddBlendshapeChannel _blendshape is null\n"},
    {"ExposeBlendshapeChannel_GetBlendshapeNameLength", [] { return ExposeBlendshapeChannel_GetBlendshapeNameLength(Bad<ExposeBlendshapeChannel>()) == 0; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::GetBlendshapeNameLength _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_GetBlendshapeName", [] { MarkedBuffer<char, 8> out; bool neutral = !ExposeBlendshapeChannel_GetBlendshapeName(Bad<ExposeBlendshapeChannel>(), out.mData, 8); return neutral && out.Untouched(); }, NullLine::eOwnLine, "ERROR: CopyNameOnlyToBuffer object is null\n"},
    {"ExposeBlendshapeChannel_GetDeformValue", [] { return ExposeBlendshapeChannel_GetDeformValue(Bad<ExposeBlendshapeChannel>()) == -1.0f; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::GetDeformValue _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_SetDeformValue", [] { ExposeBlendshapeChannel_SetDeformValue(Bad<ExposeBlendshapeChannel>(), 50.0); return true; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::SetDeformValue _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_GetTargetShapeCount", [] { return ExposeBlendshapeChannel_GetTargetShapeCount(Bad<ExposeBlendshapeChannel>()) == 0; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::GetTargetShapeCount _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_GetTargetShape", [] { return ExposeBlendshapeChannel_GetTargetShape(Bad<ExposeBlendshapeChannel>(), 0) == nullptr; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::GetTargetShape _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_IsTargetShapeAbsolute", [] { return !ExposeBlendshapeChannel_IsTargetShapeAbsolute(Bad<ExposeBlendshapeChannel>(), 0); }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::IsTargetShapeAbsolute _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_SetTargetShapeAbsolute", [] { ExposeBlendshapeChannel_SetTargetShapeAbsolute(Bad<ExposeBlendshapeChannel>(), 0, true); return true; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::SetTargetShapeAbsolute _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_GetWeights", [] { return ExposeBlendshapeChannel_GetWeights(Bad<ExposeBlendshapeChannel>(), 0) == 0.0f; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::GetWeights _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_SetWeightsCount", [] { ExposeBlendshapeChannel_SetWeightsCount(Bad<ExposeBlendshapeChannel>(), 2); return true; }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::SetWeightsCount _blendshapeChannel is null\n"},
    {"ExposeBlendshapeChannel_AddTargetShape", [] { return !ExposeBlendshapeChannel_AddTargetShape(Bad<ExposeBlendshapeChannel>(), nullptr, 100.0, true); }, NullLine::eOwnLine, "Error: ExposeBlendshapeChannel::AddTargetShape _blendshapeChannel is null\n"},
    {"ExposeShape_GetShapeNameLength", [] { return ExposeShape_GetShapeNameLength(Bad<ExposeShape>()) == 0; }, NullLine::eOwnLine, "Error: ExposeShape::GetShapeNameLength _shape is null\n"},
    {"ExposeShape_GetShapeName", [] { MarkedBuffer<char, 8> out; bool neutral = !ExposeShape_GetShapeName(Bad<ExposeShape>(), out.mData, 8); return neutral && out.Untouched(); }, NullLine::eOwnLine, "ERROR: CopyNameOnlyToBuffer object is null\n"},
    {"ExposeShape_GetControlPointsCount", [] { return ExposeShape_GetControlPointsCount(Bad<ExposeShape>()) == 0; }, NullLine::eOwnLine, "Error: ExposeShape::GetControlPointsCount _shape is null\n"},
    {"ExposeShape_GetControlPointAt", [] { MarkedBuffer<float, 3> out; bool neutral = !ExposeShape_GetControlPointAt(Bad<ExposeShape>(), 0, out.mData); return neutral && out.Untouched(); }, NullLine::eOwnLine, "Error: ExposeShape::GetControlPointAt _shape is null\n"},
    {"ExposeShape_GetControlPointBuffer", [] { MarkedBuffer<double, 4> out; bool neutral = !ExposeShape_GetControlPointBuffer(Bad<ExposeShape>(), out.mData); return neutral && out.Untouched(); }, NullLine::eOwnLine, "Error: ExposeShape::GetControlPointBuffer _shape is null\n"},
    {"ExposeShape_InitControlPoints", [] { ExposeShape_InitControlPoints(Bad<ExposeShape>(), 3); return true; }, NullLine::eOwnLine, "Error: ExposeShape::InitControlPoints _shape is null\n"},
    {"ExposeShape_SetControlPointAt", [] { double in[3] = {1.0, 2.0, 3.0}; ExposeShape_SetControlPointAt(Bad<ExposeShape>(), in, 0); return true; }, NullLine::eOwnLine, "Error: ExposeShape::SetControlPointAt _shape is null\n"},
    {"ExposeShape_SetControlPointBuffer", [] { double points[4] = {1.0, 2.0, 3.0, 1.0}; int indices[1] = {0}; ExposeShape_SetControlPointBuffer(Bad<ExposeShape>(), points, 1, indices); return true; }, NullLine::eOwnLine, "Error: ExposeShape::SetControlPointBuffer _shape is null\n"},
    // A handle without shape sets nothing, silently; a null handle gets its line.
    {"ExposeShape_SetNormalsBuffer", [] { double normals[4] = {0.0, 0.0, 1.0, 1.0}; ExposeShape_SetNormalsBuffer(Bad<ExposeShape>(), 1, normals); return true; }, NullLine::eOwnLine, "Error: ExposeShape::SetNormalsBuffer _shape is null\n"},
    {"ExposeShape_GetNormalsBuffer", [] { MarkedBuffer<double, 4> normals; MarkedBuffer<int, 2> indices; bool neutral = ExposeShape_GetNormalsBuffer(Bad<ExposeShape>(), normals.mData, indices.mData) == 0; return neutral && normals.Untouched() && indices.Untouched(); }, NullLine::eOwnLine, "Error: ExposeShape::GetNormalsBuffer _shape is null\n"},
    {"ExposeShape_CreateElementNormal", [] { return ExposeShape_CreateElementNormal(Bad<ExposeShape>()) == nullptr; }, NullLine::eOwnLine, "Error: ExposeShape::CreateElementNormal _shape is null\n"},
    {"ExposeShape_GetLayerCount", [] { return ExposeShape_GetLayerCount(Bad<ExposeShape>()) == 0; }, NullLine::eOwnLine, "Error: ExposeShape::GetLayerCount _shape is null\n"},
    {"ExposeShape_GetLayerAt", [] { return ExposeShape_GetLayerAt(Bad<ExposeShape>(), 0) == nullptr; }, NullLine::eOwnLine, "Error: ExposeShape::GetLayerAt _shape is null\n"},
};

// Runs the whole table once for the mode now set in gsBadHandle. A wrong result or a wrong line is
// reported and the loop goes on, so one run shows all rows that fail. The mode must be set
// beforehand, and for the kinds other than null the bad handles must already have been made.
void CheckEveryRow()
{
    for (const NullCase& c : kNullCases) {
        // A capture for each row, so that a line can be laid to the call that printed it. Nothing
        // is checked until the capture has ended, because Google Test reports failures on standard
        // output too and the report would be swallowed.
        testing::internal::CaptureStdout();
        bool neutral = c.mCallIsNeutral();
        // Fetches the text and gives standard output back. It has to follow directly on the call:
        // left out, the next row's capture would be a second one at the same time.
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(neutral) << c.mFunction;
        if (c.mLine == NullLine::eHandle) {
            // For ExposeNode_GetMesh this builds "ERROR: ExposeNode_GetMesh handle is null" and a
            // line end. Equality, not a search, is what makes it the only line. The std::string at
            // the front is needed because two char pointers cannot be added.
            EXPECT_EQ(printed, std::string("ERROR: ") + c.mFunction + " handle is null\n") << c.mFunction;
        } else if (c.mLine == NullLine::eNone) {
            // Silence is a result to be checked, not a lack of one. The kind eAnyLines has no
            // branch here, so the text of those rows is not looked at.
            EXPECT_EQ(printed, "") << c.mFunction;
        } else if (c.mLine == NullLine::eOwnLine) {
            // An assertion, because the comparison below would read through a null text. It leaves
            // this function at once, so the rows after it are not run in this pass; the caller
            // carries on.
            ASSERT_NE(c.mText, nullptr) << c.mFunction;
            EXPECT_EQ(printed, c.mText) << c.mFunction;
        }
        // The reverse rule. A text on a row of another kind would never be compared, and its
        // author might believe that it was.
        if (c.mLine != NullLine::eOwnLine) {
            EXPECT_EQ(c.mText, nullptr) << c.mFunction << ": a text only for eOwnLine";
        }
    }
}

// The base run, with null for each handle. It makes no objects, so it still tells something when
// the library cannot build a scene.
TEST(TolvaneNullHandles, EveryFunctionAnswersNeutrallyWithItsLine)
{
    // Set here and not taken from the variable's starting value, so the result does not depend on
    // which test ran before.
    gsBadHandle = BadHandle::eNull;
    CheckEveryRow();
}

// A handle freed with its scene handle, one of another kind, or a pointer never made here: as null, line for line.
TEST(TolvaneNullHandles, StaleWrongKindAndForeignHandlesAnswerAsNull)
{
    // Does two jobs. The call to Get builds the handles now, outside any row's capture, and the
    // assertion ends the test if one of them is missing. The mode is still eNull at this point, so
    // leaving early changes nothing for other tests.
    ASSERT_TRUE(BadHandles::Get().mMade);
    // Pairs each mode with the word that will appear in a failure message. The null mode is left
    // out, since the test above covers it.
    const struct
    {
        BadHandle mBad;
        const char* mName;
    } kModes[] = {
        {BadHandle::eStale, "stale"}, {BadHandle::eWrongKind, "wrong kind"}, {BadHandle::eForeign, "foreign"}};
    for (const auto& mode : kModes) {
        // The messages in CheckEveryRow name the C function but not the mode, and the same row
        // runs three times here. The trace adds the mode to whatever fails inside the loop body
        // and is taken off at the end of each pass.
        SCOPED_TRACE(mode.mName);
        // Must be set before the table runs, since Bad reads it during each call. An assertion
        // that fails in CheckEveryRow leaves only that function, so the next mode is still tried.
        gsBadHandle = mode.mBad;
        CheckEveryRow();
    }
    // Gives the shared variable its starting value back for whatever runs next in the same
    // process.
    gsBadHandle = BadHandle::eNull;
}

// The rows and the header name the same functions: one row per declaration, no row for a function that is gone.
TEST(TolvaneNullHandles, TableCoversEveryFunctionOfTheHeader)
{
    // This file lies in tests/host_api of the source tree, beside which host_api holds the header.
    std::string source = __FILE__;
    // Cuts the path before the last "/tests/host_api/": from
    // "/work/tests/host_api/nullhandles_test.cpp" it leaves "/work". If that part does not occur,
    // the whole path is kept, and no header can be opened below it.
    std::string root = source.substr(0, source.rfind("/tests/host_api/"));
    std::ifstream header(root + "/host_api/tolvane.h");
    // Without the header the set of declared names would be empty and each row would be reported
    // as superfluous. The assertion stops before that and prints the folder that was tried.
    ASSERT_TRUE(header.good()) << root;
    // Takes the name that stands directly before the first bracket, after a space or a star. From
    // "TOLVANE_API ExposeNode* ExposeNode_GetMesh(ExposeNode* node);" it picks ExposeNode_GetMesh.
    // The macro must start the line, and the macro, the name and the bracket must stand on one
    // line, since the header is read line by line; a declaration broken before its bracket would
    // not be counted.
    const std::regex declaration(R"(^TOLVANE_API[^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\()");
    std::set<std::string> declared;
    // The line is declared in the loop's head, so it outlives the match made in the body, which
    // points into it. The name is copied into the set before the next line is read.
    for (std::string line; std::getline(header, line);) {
        std::smatch match;
        if (std::regex_search(line, match, declaration))
            declared.insert(match[1]);
    }
    // Filled while checking: insert reports whether the name was new, so a function with two rows
    // is named at once. Duplicates in the header, by contrast, merge without a message.
    std::set<std::string> rows;
    for (const NullCase& c : kNullCases)
        EXPECT_TRUE(rows.insert(c.mFunction).second) << "two rows for " << c.mFunction;
    // The first direction finds functions of the header that nobody has given a row.
    for (const std::string& name : declared)
        EXPECT_TRUE(rows.count(name)) << "no null-handle row for " << name;
    // The other direction finds rows whose function was renamed or left the header's text. It also
    // finds a name misspelled in the table, which would otherwise go unnoticed in rows where the
    // name is only a label.
    for (const std::string& name : rows)
        EXPECT_TRUE(declared.count(name)) << "a row for " << name << ", which the header does not declare";
    // A floor under the count of names read from the header. Should the pattern stop fitting the
    // way declarations are written, this says so in one line beside the long list of rows without
    // a declaration. The number is unsigned to match the type of size.
    EXPECT_GT(declared.size(), 60u);
}

} // namespace
