/*
 * Exercises binding operators, which compute a value from named inputs, and the registry that maps
 * a function name to its code. The fixture keeps operators in an implementation and input values
 * in the properties of a target object; table entries join an operator's inputs to those
 * properties, to other operators or to constants. Evaluate runs forward and hands back a typed,
 * allocated value, while ReverseEvaluate takes an output and recovers an input, writing it to the
 * target on request. Later tests cover chained operators, cycles, input conversion, and how
 * registered functions live and die with the managers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "tests/geometry/geometry_fixture.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozconstants.h"
#include "zudavi/geometry/zozbindingoperator.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozsymbol.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// An evaluated value that the test frees with the operator that made it.
struct Result
{
    explicit Result(const ZozBindingOperator* op) : mOp(op) {}
    // Runs even when the evaluation failed, passing the undefined type and a null value. The
    // operator must still exist at this point; a test that destroys it earlier clears mOp first.
    ~Result()
    {
        if (mOp)
            mOp->FreeEvaluationResult(mType, mValue);
    }
    // The cast is unchecked, so T must be the C++ type that belongs to mType.
    template <typename T> const T& As() const { return *static_cast<const T*>(mValue); }

    const ZozBindingOperator* mOp;
    EZozType mType = eZozUndefined;
    void* mValue = nullptr;
};

// Gives each test an implementation for its operators and a target whose properties cover the
// input types. Tests name properties as sources, and some read them back after a reverse
// evaluation.
class BindingOperator : public zudavi_test::GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        mImplementation = ZozImplementation::Create(mManager, "impl");
        mTarget = ZozObject::Create(mManager, "target");
        Property(ZozDoubleDT, "A").Set(2.5);
        Property(ZozDoubleDT, "B").Set(4.0);
        Property(ZozDoubleDT, "Zero").Set(0.0);
        Property(ZozDoubleDT, "Half").Set(180.0);
        Property(ZozIntDT, "I").Set(2);
        Property(ZozBoolDT, "Yes").Set(true);
        Property(ZozBoolDT, "No").Set(false);
        Property(ZozFloatDT, "F").Set(0.0f);
        Property(ZozDistanceDT, "D").Set(ZozDistance(2.0f, "m"));
        Property(ZozStringDT, "S").Set(ZozString("map1"));
        Property(ZozDouble3DT, "V").Set(ZozDouble3(180.0, 90.0, 0.0));
        Property(ZozDouble3DT, "One").Set(ZozDouble3(1.0, 1.0, 1.0));
    }

    ZozProperty Property(const ZozDataType& type, const char* name) { return ZozProperty::Create(mTarget, type, name); }
    // Looks the property up again by name, so a test sees what a reverse evaluation has stored in
    // it.
    ZozProperty Find(const char* name)
    {
        return ZozProperty(mTarget->mRootProperty.GetPropertyHandle().Find(name, true));
    }

    // An operator of the implementation; each input binds a destination to a target property.
    ZozBindingOperator* Op(const char* function, std::initializer_list<std::pair<const char*, const char*>> inputs,
                           const char* targetName = "out")
    {
        // Many operators here share the target name "out". A distinct name matters when another
        // operator refers to this one, since that is the name it is found by.
        ZozBindingOperator* op = mImplementation->AddNewBindingOperator(targetName, function);
        for (const auto& input : inputs)
            Bind(op, input.first, input.second, "ZozPropertyEntry");
        return op;
    }
    // The entry type decides how the source string is read: as a property of the evaluated object,
    // as the target name of another operator, or as a constant of the implementation.
    static void Bind(ZozBindingOperator* op, const char* destination, const char* source, const char* type)
    {
        ZozBindingTableEntry* entry = op->AddNewEntry();
        entry->SetDestination(destination);
        entry->SetSource(source);
        entry->SetEntryType(type, true);
    }

    bool Evaluate(const ZozBindingOperator* op, Result& result)
    {
        return op->Evaluate(mTarget, &result.mType, &result.mValue);
    }
    // With setObj the recovered input is also stored in the target's property; without it the
    // value is just returned. The index picks the input to recover when an operator can recover
    // more than one.
    bool Reverse(const ZozBindingOperator* op, const void* in, Result& result, bool setObj, int index = 0)
    {
        return op->ReverseEvaluate(mTarget, in, &result.mValue, &result.mType, setObj, index);
    }
    float FloatOf(const ZozBindingOperator* op)
    {
        Result r(op);
        EXPECT_TRUE(Evaluate(op, r));
        EXPECT_EQ(r.mType, eZozFloat);
        // The float is copied out before r frees its storage. On failure the answer is -1, which
        // no caller expects as a result.
        return r.mValue && r.mType == eZozFloat ? r.As<float>() : -1.0f;
    }

    ZozImplementation* mImplementation = nullptr;
    ZozObject* mTarget = nullptr;
};

} // namespace

TEST_F(BindingOperator, ArithmeticInFloat)
{
    EXPECT_EQ(FloatOf(Op("AddOp", {{"X", "A"}, {"Y", "B"}})), 6.5f);
    EXPECT_EQ(FloatOf(Op("SubstractOp", {{"X", "A"}, {"Y", "B"}})), -1.5f);
    EXPECT_EQ(FloatOf(Op("MultiplyOp", {{"X", "A"}, {"Y", "B"}})), 10.0f);
    // A bool serves as a float input, with true read as 1, so this is 4 to the power 1.
    EXPECT_EQ(FloatOf(Op("PowerOp", {{"X", "B"}, {"Y", "Yes"}})), 4.0f);
    // Division by zero is no failure: the operator succeeds and yields infinity.
    EXPECT_TRUE(std::isinf(FloatOf(Op("OneOverXOp", {{"X", "Zero"}}))));
    EXPECT_EQ(FloatOf(Op("OneOverXOp", {{"X", "B"}})), 0.25f);
    EXPECT_EQ(FloatOf(Op("DegreeToRadian", {{"X", "Half"}})), 3.1415927f);
    // Two metres times 2.5.
    EXPECT_EQ(FloatOf(Op("MultiplyDistOp", {{"X", "D"}, {"Y", "A"}})), 5.0f);
    // Not a distance: no length.
    EXPECT_EQ(FloatOf(Op("MultiplyDistOp", {{"X", "B"}, {"Y", "A"}})), 0.0f);
}

TEST_F(BindingOperator, MissingInputsFailAndProduceNothing)
{
    // Each operator lacks something different: a second operand, the scale, a property that
    // exists, any input at all, or a function known to the registry.
    for (ZozBindingOperator* op :
         {Op("AddOp", {{"X", "A"}}), Op("TRSToMatrix", {{"T", "V"}, {"R", "V"}}), Op("AssignOp", {{"X", "Nowhere"}}),
          Op("SpotDistributionChooser", {}), Op("NoSuchFunction", {{"X", "A"}}), Op("", {{"X", "A"}})}) {
        Result r(op);
        // A failure must leave the value null, as a half-made result would otherwise reach the
        // caller.
        EXPECT_FALSE(Evaluate(op, r)) << op->FunctionName.Get().Buffer();
        EXPECT_EQ(r.mValue, nullptr);
    }
    ZozBindingOperator* op = Op("AddOp", {{"X", "A"}, {"Y", "B"}});
    Result r(op);
    // A missing object, a missing place for the type and a missing input value are each refused,
    // even though the operator itself is complete.
    EXPECT_FALSE(op->Evaluate(nullptr, &r.mType, &r.mValue));
    EXPECT_FALSE(op->Evaluate(mTarget, nullptr, &r.mValue));
    EXPECT_FALSE(op->ReverseEvaluate(mTarget, nullptr, &r.mValue, &r.mType, false, 0));
}

TEST_F(BindingOperator, AssignHandsOverTheValueAndType)
{
    ZozBindingOperator* op = Op("AssignOp", {{"X", "S"}});
    Result r(op);
    ASSERT_TRUE(Evaluate(op, r));
    // The type is that of the source property, unlike the arithmetic operators, which answer in
    // float.
    EXPECT_EQ(r.mType, eZozString);
    EXPECT_EQ(r.As<ZozString>(), "map1");
}

TEST_F(BindingOperator, ConditionalChoosesABranch)
{
    ZozBindingOperator* yes = Op("ConditionalOperator", {{"predicate", "Yes"}, {"ifTrue", "A"}, {"ifFalse", "B"}});
    ZozBindingOperator* no = Op("ConditionalOperator", {{"predicate", "No"}, {"ifTrue", "A"}, {"ifFalse", "B"}});
    ZozBindingOperator* none = Op("ConditionalOperator", {{"ifTrue", "A"}, {"ifFalse", "B"}});
    Result a(yes), b(no), c(none);
    ASSERT_TRUE(Evaluate(yes, a));
    ASSERT_TRUE(Evaluate(no, b));
    EXPECT_EQ(a.As<double>(), 2.5);
    EXPECT_EQ(b.As<double>(), 4.0);
    // Without a predicate neither branch is chosen, though both are bound.
    EXPECT_FALSE(Evaluate(none, c));

    const int in = 7;
    Result reverse(yes);
    ZozBindingOperator* intPredicate = Op("ConditionalOperator", {{"predicate", "I"}});
    // Run backwards, the incoming value goes to the predicate in the predicate's own type: the 7
    // is returned as an int and stored in I. No branch needs to be bound for this.
    ASSERT_TRUE(Reverse(intPredicate, &in, reverse, true));
    EXPECT_EQ(reverse.mType, eZozInt);
    EXPECT_EQ(reverse.As<int>(), 7);
    EXPECT_EQ(Find("I").Get<int>(), 7);
}

TEST_F(BindingOperator, SwitchFallsBackToDefault)
{
    ZozBindingOperator* withCase = Op("SwitchOperator", {{"switch", "I"}, {"case_2", "B"}, {"default", "A"}});
    ZozBindingOperator* withDefault = Op("SwitchOperator", {{"switch", "I"}, {"case_1", "B"}, {"default", "A"}});
    ZozBindingOperator* without = Op("SwitchOperator", {{"switch", "I"}, {"case_1", "B"}});
    Result a(withCase), b(withDefault), c(without);
    ASSERT_TRUE(Evaluate(withCase, a));
    ASSERT_TRUE(Evaluate(withDefault, b));
    EXPECT_EQ(a.As<double>(), 4.0);
    EXPECT_EQ(b.As<double>(), 2.5);
    EXPECT_FALSE(Evaluate(without, c));
}

TEST_F(BindingOperator, SwitchReverseFindsTheMatchingCase)
{
    Property(ZozFloatDT, "F1").Set(1.5f);
    Property(ZozFloatDT, "F2").Set(2.5f);
    ZozBindingOperator* op =
        Op("SwitchOperator", {{"switch", "I"}, {"case_0", "F"}, {"case_1", "F1"}, {"case_2", "F2"}});
    // The cases hold 0, 1.5 and 2.5. The incoming value equals the third, so the number in its
    // name, 2, becomes the switch value.
    const float in = 2.5f;
    Result r(op);
    ASSERT_TRUE(Reverse(op, &in, r, true));
    EXPECT_EQ(r.mType, eZozInt);
    EXPECT_EQ(r.As<int>(), 2);
    EXPECT_EQ(Find("I").Get<int>(), 2);

    const float missing = 9.0f;
    Result none(op);
    // A value that matches no case still succeeds, with switch value 0. The caller cannot tell
    // this from a real match on the first case.
    ASSERT_TRUE(Reverse(op, &missing, none, false));
    EXPECT_EQ(none.As<int>(), 0);

    // Without a "case_0" property there is no comparison type.
    ZozBindingOperator* bare = Op("SwitchOperator", {{"switch", "I"}, {"case_1", "F1"}});
    Result failed(bare);
    EXPECT_FALSE(Reverse(bare, &in, failed, false));
    EXPECT_EQ(failed.mValue, nullptr);
}

TEST_F(BindingOperator, TRSToMatrixBuildsTheAffineMatrix)
{
    Property(ZozDouble3DT, "T").Set(ZozDouble3(1, 2, 3));
    Property(ZozDouble3DT, "R").Set(ZozDouble3(0, 90, 0));
    // The input named T happens to read a property also named T; the first name belongs to the
    // operator, the second to the target.
    ZozBindingOperator* op = Op("TRSToMatrix", {{"T", "T"}, {"R", "R"}, {"S", "One"}});
    Result r(op);
    ASSERT_TRUE(Evaluate(op, r));
    ASSERT_EQ(r.mType, eZozDouble4x4);
    const double* values = static_cast<const double*>(r.mValue);
    const ZozAMatrix expected(ZozVector4(1, 2, 3), ZozVector4(0, 90, 0), ZozVector4(1, 1, 1));
    // The sixteen doubles lie row by row: index 6 is row 1, column 2. Equality is exact, so the
    // operator must arrive at the same bits as the matrix class.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(values[i], expected.Get(i / 4, i % 4)) << i;
}

TEST_F(BindingOperator, VectorDegreesAndSphericalCoordinates)
{
    ZozBindingOperator* vector = Op("VectorDegreeToVectorRadian", {{"X", "V"}});
    Result v(vector);
    ASSERT_TRUE(Evaluate(vector, v));
    ASSERT_EQ(v.mType, eZozDouble3);
    // Compared exactly, since the conversion is carried out in double.
    EXPECT_EQ(v.As<ZozDouble3>()[0], 180.0 * kZozDegToRad);
    EXPECT_EQ(v.As<ZozDouble3>()[1], 90.0 * kZozDegToRad);

    Property(ZozFloatDT, "rho").Set(1.0f);
    Property(ZozFloatDT, "halfPi").Set(float(kZozPi / 2));
    struct Case
    {
        const char* phi;
        const char* yUp;
        double x, y, z;
    };
    // Theta is 0 and rho is 1 throughout. Phi is measured from the up axis, so phi = 0 points
    // along y or z depending on YUp, while phi = pi / 2 points along x either way.
    const Case cases[] = {
        {"halfPi", "Yes", 1, 0, 0},
        {"halfPi", "No", 1, 0, 0},
        {"F", "Yes", 0, 1, 0},
        {"F", "No", 0, 0, 1},
    };
    for (const Case& c : cases) {
        ZozBindingOperator* op =
            Op("SphericalToCartesian", {{"rho", "rho"}, {"theta", "F"}, {"phi", c.phi}, {"YUp", c.yUp}});
        Result r(op);
        ASSERT_TRUE(Evaluate(op, r));
        ASSERT_EQ(r.mType, eZozDouble3);
        // The tolerance covers halfPi being a float, whose cosine is not quite 0.
        EXPECT_NEAR(r.As<ZozDouble3>()[0], c.x, 1e-6) << c.phi << c.yUp;
        EXPECT_NEAR(r.As<ZozDouble3>()[1], c.y, 1e-6) << c.phi << c.yUp;
        EXPECT_NEAR(r.As<ZozDouble3>()[2], c.z, 1e-6) << c.phi << c.yUp;
    }
}

TEST_F(BindingOperator, SpotDistributionTurnsOneIntoFour)
{
    const int cases[][2] = {{0, 0}, {1, 4}, {2, 2}, {3, 3}};
    ZozBindingOperator* op = Op("SpotDistributionChooser", {{"X", "I"}});
    for (const auto& c : cases) {
        // Inputs are read at each evaluation, so one operator serves all four values. Only 1 is
        // changed, to 4.
        Find("I").Set(c[0]);
        Result r(op);
        ASSERT_TRUE(Evaluate(op, r));
        EXPECT_EQ(r.mType, eZozInt);
        EXPECT_EQ(r.As<int>(), c[1]) << c[0];
    }
}

TEST_F(BindingOperator, SymbolIdsOfUVMapNames)
{
    ZozBindingOperator* op = Op("SymbolIDOp", {{"StringEntry", "S"}});
    Result r(op);
    ASSERT_TRUE(Evaluate(op, r));
    EXPECT_EQ(r.mType, eZozInt);
    // The id is an unsigned 32-bit number carried in an int, so it is cast back before comparing.
    EXPECT_EQ(uint32_t(r.As<int>()), ZozSymbol("map1", "UVMapName").GetID());

    const int channel = 3;
    Result reverse(op);
    // Backwards, channel 3 first becomes the name "UVChannel_3", and the result is the symbol id
    // of that name.
    ASSERT_TRUE(Reverse(op, &channel, reverse, true));
    const uint32_t id = ZozSymbol("UVChannel_3", "UVMapName").GetID();
    EXPECT_EQ(uint32_t(reverse.As<int>()), id);
    // The written name carries the id.
    EXPECT_EQ(Find("S").Get<ZozString>(), ZozString("UVChannel_") + ZozString(int(id)));
}

TEST_F(BindingOperator, ReverseWritesTheInputBack)
{
    ZozBindingOperator* degrees = Op("DegreeToRadian", {{"X", "F"}});
    const float pi = 3.1415927f;
    Result r(degrees);
    ASSERT_TRUE(Reverse(degrees, &pi, r, true));
    EXPECT_EQ(r.mType, eZozFloat);
    // The factor is a float and the product is taken in float, so the test repeats the same
    // arithmetic to compare exactly. The stored property is then checked against 180 with a
    // tolerance.
    EXPECT_EQ(r.As<float>(), pi * 57.29578f);
    EXPECT_NEAR(Find("F").Get<double>(), 180.0, 1e-4);

    ZozBindingOperator* inverse = Op("OneOverXOp", {{"X", "F"}});
    const float four = 4.0f;
    Result i(inverse);
    // A reciprocal is its own inverse: 4 gives 0.25, which replaces the angle stored in F by the
    // step before.
    ASSERT_TRUE(Reverse(inverse, &four, i, true));
    EXPECT_EQ(i.As<float>(), 0.25f);
    EXPECT_EQ(Find("F").Get<float>(), 0.25f);

    ZozBindingOperator* vector = Op("VectorDegreeToVectorRadian", {{"X", "V"}});
    const ZozDouble3 radians(kZozPi, 0, 0);
    Result v(vector);
    ASSERT_TRUE(Reverse(vector, &radians, v, false));
    EXPECT_EQ(v.As<ZozDouble3>()[0], kZozPi * kZozRadToDeg);
    // Had the result been stored, this component would now be 0.
    EXPECT_EQ(Find("V").Get<ZozDouble3>()[1], 90.0); // not written without setObj

    // Written into a property that is not there: the value is produced, the result says false.
    ZozBindingOperator* unbound = Op("OneOverXOp", {});
    Result u(unbound);
    EXPECT_FALSE(Reverse(unbound, &four, u, true));

    ZozBindingOperator* spherical = Op("SphericalToCartesian", {});
    const ZozDouble3 point(1, 0, 0);
    Result s(spherical);
    // Succeeds with nothing bound, although setObj is given, unlike the reciprocal above. The
    // point on the x axis gives rho 1, then phi pi / 2, then theta 0, which agrees with the
    // forward test.
    ASSERT_TRUE(Reverse(spherical, &point, s, true));
    EXPECT_NEAR(s.As<ZozDouble3>()[0], 1.0, 1e-6);
    EXPECT_NEAR(s.As<ZozDouble3>()[1], kZozPi / 2, 1e-6);
    EXPECT_NEAR(s.As<ZozDouble3>()[2], 0.0, 1e-6);

    // These functions have no way back, so the call fails and leaves no value.
    for (const char* function : {"AssignOp", "AddOp", "PowerOp", "IsSceneYUp", "NodePosition"}) {
        ZozBindingOperator* op = Op(function, {{"X", "A"}});
        Result none(op);
        EXPECT_FALSE(Reverse(op, &four, none, false)) << function;
        EXPECT_EQ(none.mValue, nullptr);
    }
}

TEST_F(BindingOperator, MultiplyDistReverseByIndex)
{
    Property(ZozDistanceDT, "Dcm").Set(ZozDistance(5.0f, "cm"));
    ZozBindingOperator* metres = Op("MultiplyDistOp", {{"X", "D"}, {"Y", "A"}});
    ZozBindingOperator* centimetres = Op("MultiplyDistOp", {{"X", "Dcm"}, {"Y", "A"}});
    const float three = 3.0f;
    Result m(metres), c(centimetres);
    // Index 1 takes the product as a plain number of metres and puts all of it into the distance,
    // with the factor set to 1. So 3 replaces the 2 m in D, and A drops from 2.5 to 1.
    ASSERT_TRUE(Reverse(metres, &three, m, true, 1));
    // The answer is in the unit of the bound distance: 3 metres come back as 300 for a property in
    // centimetres.
    ASSERT_TRUE(Reverse(centimetres, &three, c, false, 1));
    EXPECT_EQ(m.mType, eZozFloat);
    EXPECT_EQ(m.As<float>(), 3.0f);
    EXPECT_EQ(c.As<float>(), 300.0f);
    EXPECT_EQ(Find("D").Get<ZozDistance>(), ZozDistance(3.0f, "m"));
    EXPECT_EQ(Find("A").Get<double>(), 1.0);

    const ZozDistance given(7.0f, "km");
    Result d(metres);
    // Index 0 takes a whole distance, which is returned and stored with its own unit, here
    // kilometres.
    ASSERT_TRUE(Reverse(metres, &given, d, true, 0));
    EXPECT_EQ(d.mType, eZozDistance);
    EXPECT_EQ(d.As<ZozDistance>(), given);
    EXPECT_EQ(Find("D").Get<ZozDistance>(), given);

    Result other(metres);
    // There is no third input to recover.
    EXPECT_FALSE(Reverse(metres, &three, other, false, 2));
    ZozBindingOperator* noY = Op("MultiplyDistOp", {{"X", "D"}});
    Result y(noY);
    // The second operand must be bound even when the distance alone is asked for.
    EXPECT_FALSE(Reverse(noY, &given, y, true, 0));
}

TEST_F(BindingOperator, IsSceneYUpNeedsAScene)
{
    ZozBindingOperator* op = Op("IsSceneYUp", {});
    Result outside(op);
    // The target was created directly in the manager, so there is no scene to ask for an up axis.
    EXPECT_FALSE(Evaluate(op, outside));

    ZozScene* scene = ZozScene::Create(mManager, "scene");
    // Created in the scene, which is how the operator gets from this object to the global
    // settings.
    ZozObject* inScene = ZozObject::Create(scene, "inScene");
    const struct
    {
        ZozAxisSystem system;
        bool yUp;
    } cases[] = {{ZozAxisSystem::VomadiZUp, false}, {ZozAxisSystem::VomadiYUp, true}};
    for (const auto& c : cases) {
        // The operator looks at the settings on each evaluation, so the second pass sees the
        // changed axis system.
        scene->GetGlobalSettings()->SetAxisSystem(c.system);
        Result r(op);
        ASSERT_TRUE(op->Evaluate(inScene, &r.mType, &r.mValue));
        EXPECT_EQ(r.mType, eZozBool);
        EXPECT_EQ(r.As<bool>(), c.yUp);
    }
}

TEST_F(BindingOperator, NodePositionAndDirection)
{
    ZozNode* node = ZozNode::Create(mManager, "node");
    node->LclTranslation.Set(ZozDouble3(1, 2, 3));
    node->LclRotation.Set(ZozDouble3(0, 30, 0));
    ZozProperty link = Property(ZozDouble3DT, "Link");
    // The node is reached through this connection. The value of the property itself plays no part.
    ASSERT_TRUE(link.ConnectSrcObject(node));
    ZozBindingOperator* position = Op("NodePosition", {{"NodePosition", "Link"}});
    ZozBindingOperator* direction = Op("NodeDirection", {{"NodeDirection", "Link"}});
    Result p(position), d(direction);
    ASSERT_TRUE(Evaluate(position, p));
    ASSERT_TRUE(Evaluate(direction, d));
    EXPECT_EQ(p.mType, eZozDouble4);
    EXPECT_NEAR(p.As<ZozDouble4>()[0], 1.0, 1e-9);
    EXPECT_NEAR(p.As<ZozDouble4>()[2], 3.0, 1e-9);
    // The direction is the node's rotation in degrees, not a unit vector: component 1 is the 30
    // set about y.
    EXPECT_NEAR(d.As<ZozDouble4>()[1], 30.0, 1e-9);

    // No node behind the property.
    ZozBindingOperator* empty = Op("NodePosition", {{"NodePosition", "A"}});
    Result e(empty);
    EXPECT_FALSE(Evaluate(empty, e));
}

TEST_F(BindingOperator, OperatorAndConstantEntriesResolveInTheImplementation)
{
    // The returned pointer is not needed, because the outer operator finds this one by its target
    // name in the shared implementation.
    Op("AssignOp", {{"X", "A"}}, "inner");
    ZozProperty constant = ZozProperty::Create(mImplementation->GetConstants(), ZozDoubleDT, "k");
    constant.Set(10.0);
    ZozBindingOperator* outer = Op("AddOp", {});
    Bind(outer, "X", "inner", "ZozOperatorEntry");
    Bind(outer, "Y", "k", "ZozConstantEntry");
    // The inner operator passes on A, 2.5, and the constant adds 10.
    EXPECT_EQ(FloatOf(outer), 12.5f);

    // Outside any implementation neither kind resolves.
    ZozBindingOperator* loose = ZozBindingOperator::Create(mManager, "loose");
    loose->FunctionName.Set(ZozString("AssignOp"));
    Bind(loose, "X", "inner", "ZozOperatorEntry");
    Result r(loose);
    EXPECT_FALSE(Evaluate(loose, r));
    ZozBindingOperator* looseConstant = ZozBindingOperator::Create(mManager, "looseConstant");
    looseConstant->FunctionName.Set(ZozString("AssignOp"));
    Bind(looseConstant, "X", "k", "ZozConstantEntry");
    Result c(looseConstant);
    EXPECT_FALSE(Evaluate(looseConstant, c));
}

TEST_F(BindingOperator, SelfReferenceAndCyclesFail)
{
    ZozBindingOperator* self = Op("AssignOp", {}, "loop");
    // The operator's input is its own target name, so evaluating it would first require its own
    // result.
    Bind(self, "X", "loop", "ZozOperatorEntry");
    Result r(self);
    EXPECT_FALSE(Evaluate(self, r));
    EXPECT_EQ(r.mValue, nullptr);

    // Each of the two has its Y bound to a property, so the cycle through X is the one thing that
    // can make the evaluation fail.
    ZozBindingOperator* ping = Op("AddOp", {{"Y", "A"}}, "ping");
    ZozBindingOperator* pong = Op("MultiplyOp", {{"Y", "B"}}, "pong");
    Bind(ping, "X", "pong", "ZozOperatorEntry");
    Bind(pong, "X", "ping", "ZozOperatorEntry");
    Result cycle(ping);
    EXPECT_FALSE(Evaluate(ping, cycle));

    // A chain of 31 operators above one leaf stays within the bound.
    Op("AssignOp", {{"X", "A"}}, "c0");
    ZozBindingOperator* top = nullptr;
    // Each operator reads the one numbered below it. The loop stops one short of the bound, so
    // with c0 the chain has exactly kMaxEvaluationDepth operators.
    for (int i = 1; i < ZozBindingOperator::kMaxEvaluationDepth; ++i) {
        const ZozString name = ZozString("c") + ZozString(i);
        const ZozString below = ZozString("c") + ZozString(i - 1);
        top = Op("AssignOp", {}, name.Buffer());
        Bind(top, "X", below.Buffer(), "ZozOperatorEntry");
    }
    Result chain(top);
    ASSERT_TRUE(Evaluate(top, chain));
    EXPECT_EQ(chain.As<double>(), 2.5);
    // One more level is beyond it.
    ZozBindingOperator* over = Op("AssignOp", {}, "over");
    Bind(over, "X", top->TargetName.Get().Buffer(), "ZozOperatorEntry");
    Result beyond(over);
    // The failure at the bottom must travel up through the whole chain, leaving no value at the
    // top.
    EXPECT_FALSE(Evaluate(over, beyond));
    EXPECT_EQ(beyond.mValue, nullptr);
}

TEST_F(BindingOperator, ConversionsOfInputs)
{
    Property(ZozStringDT, "Text").Set(ZozString("3"));
    // In hexadecimal 0x100000005 is 2 to the power 32 plus 5, so its low half is 5.
    Property(ZozULongLongDT, "Wide").Set((unsigned long long)0x100000005ull);
    // Far beyond the int range, so the conversion must stop at 2147483647.
    Property(ZozDoubleDT, "Huge").Set(1e300);
    // Strings parse as numbers for ints, 64-bit integers give their low 32 bits, doubles truncate and saturate.
    const struct
    {
        const char* source;
        int expected;
    } cases[] = {{"Text", 3},
                 {"Wide", 5},
                 {"A", 2},
                 {"Yes", 4 /* true is 1, which the chooser turns into 4 */},
                 {"Huge", 2147483647}};
    for (const auto& c : cases) {
        // The chooser reads its input as an int and passes most values through, which makes the
        // converted number visible.
        ZozBindingOperator* op = Op("SpotDistributionChooser", {{"X", c.source}});
        Result r(op);
        ASSERT_TRUE(Evaluate(op, r)) << c.source;
        EXPECT_EQ(r.As<int>(), c.expected) << c.source;
    }
    // A 64-bit integer does not count as a float input.
    ZozBindingOperator* op = Op("AddOp", {{"X", "Wide"}, {"Y", "A"}});
    Result r(op);
    EXPECT_FALSE(Evaluate(op, r));
}

namespace {

// Claims the name of a built-in function but fails at everything, so an addition would stop
// working if this class took the name over.
class OtherAdd : public ZozBindingOperator::Function
{
public:
    static const char* FunctionName;
    bool Evaluate(const ZozBindingOperator*, ZozObject*, EZozType*, void**) const override { return false; }
    bool ReverseEvaluate(const ZozBindingOperator*, ZozObject*, const void*, void**, EZozType*, bool,
                         int) const override
    {
        return false;
    }
};
const char* OtherAdd::FunctionName = "AddOp";

// Hides the inherited name with its own, so the creator template registers the same behaviour
// under a name not yet in use.
class Custom : public OtherAdd
{
public:
    static const char* FunctionName;
};
const char* Custom::FunctionName = "CustomOp";

} // namespace

TEST_F(BindingOperator, ARegisteredNameKeepsItsFirstCreator)
{
    const ZozBindingOperator::FunctionCreatorBase* builtIn =
        ZozBindingOperator::FunctionRegistry::FindFunctionCreator("AddOp");
    ASSERT_NE(builtIn, nullptr);
    // The registry keeps the address of the creator, as the comparison with &sCustom shows, so the
    // objects must outlive their registration. Static storage ensures that.
    static const ZozBindingOperator::FunctionCreator<OtherAdd> sOther;
    static const ZozBindingOperator::FunctionCreator<Custom> sCustom;
    // The name is taken, so this registration has no effect: the lookup below still returns the
    // built-in creator.
    ZozBindingOperator::FunctionRegistry::RegisterFunctionCreator(sOther);
    ZozBindingOperator::FunctionRegistry::RegisterFunctionCreator(sCustom);
    EXPECT_EQ(ZozBindingOperator::FunctionRegistry::FindFunctionCreator("AddOp"), builtIn);
    EXPECT_EQ(ZozBindingOperator::FunctionRegistry::FindFunctionCreator("CustomOp"), &sCustom);
    // Looks past the pointer comparison: evaluation too must still reach the built-in addition.
    EXPECT_EQ(FloatOf(Op("AddOp", {{"X", "A"}, {"Y", "B"}})), 6.5f);
    // Removed again so that the registry is left without the test's own function.
    ZozBindingOperator::FunctionRegistry::UnregisterFunctionCreator("CustomOp");
    EXPECT_EQ(ZozBindingOperator::FunctionRegistry::FindFunctionCreator("CustomOp"), nullptr);
}

TEST_F(BindingOperator, EveryBuiltInNameIsRegistered)
{
    for (const char* name : {"AssignOp", "ConditionalOperator", "SwitchOperator", "TRSToMatrix", "AddOp", "SubstractOp",
                             "MultiplyOp", "MultiplyDistOp", "OneOverXOp", "PowerOp", "DegreeToRadian",
                             "VectorDegreeToVectorRadian", "SphericalToCartesian", "IsSceneYUp", "SymbolIDOp",
                             "SpotDistributionChooser", "NodePosition", "NodeDirection"}) {
        const ZozBindingOperator::FunctionCreatorBase* creator =
            ZozBindingOperator::FunctionRegistry::FindFunctionCreator(name);
        ASSERT_NE(creator, nullptr) << name;
        // The name a creator reports must equal the key it is found under.
        EXPECT_STREQ(creator->GetFunctionName(), name);
    }
}

TEST_F(BindingOperator, ASecondManagerStillFindsTheFunctions)
{
    ZozManager* second = ZozManager::Create();
    // Destroyed while the second manager is still alive, so the registered functions have to stay.
    mManager->Destroy();
    // The base TearDown skips a null manager, so it would not destroy this one twice if the test
    // ended early.
    mManager = nullptr;
    ZozImplementation* implementation = ZozImplementation::Create(second, "impl");
    ZozObject* target = ZozObject::Create(second, "target");
    ZozProperty::Create(target, ZozDoubleDT, "A").Set(1.5);
    ZozBindingOperator* op = implementation->AddNewBindingOperator("out", "AddOp");
    // Both operands read the same property, giving 1.5 + 1.5 = 3.
    Bind(op, "X", "A", "ZozPropertyEntry");
    Bind(op, "Y", "A", "ZozPropertyEntry");
    Result r(op);
    ASSERT_TRUE(op->Evaluate(target, &r.mType, &r.mValue));
    EXPECT_EQ(r.As<float>(), 3.0f);
    // The value must be freed while the operator exists, which ends when the second manager is
    // destroyed below. Clearing mOp keeps the destructor of r, which runs at the end of the test,
    // from using the operator after that.
    r.mOp = nullptr;
    op->FreeEvaluationResult(r.mType, r.mValue);
    second->Destroy();

    // The last manager took the functions with it; the next first manager registers them again.
    EXPECT_EQ(ZozBindingOperator::FunctionRegistry::FindFunctionCreator("AddOp"), nullptr);
    // Stored in mManager so that TearDown destroys it as usual.
    mManager = ZozManager::Create();
    EXPECT_NE(ZozBindingOperator::FunctionRegistry::FindFunctionCreator("AddOp"), nullptr);
}
