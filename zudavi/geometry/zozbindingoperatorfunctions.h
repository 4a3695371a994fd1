#pragma once
// The built-in functions of binding operators, registered under their FunctionName by
// ZozBindingOperator::RegisterFunctions. Functions without a reverse form answer false to ReverseEvaluate.

#include "zudavi/geometry/zozbindingoperator.h"

namespace zudavi {

#define ZOZ_BINDING_OPERATOR_FUNCTION(Class)                                                                           \
    class Class : public ZozBindingOperator::Function                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        static const char* FunctionName;                                                                               \
        bool Evaluate(const ZozBindingOperator* op, ZozObject* target, EZozType* resultType,                           \
                      void** result) const override;                                                                   \
        bool ReverseEvaluate(const ZozBindingOperator* op, ZozObject* target, const void* in, void** out,              \
                             EZozType* outType, bool setObj, int index) const override;                                \
    }

// X: its value and type unchanged.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozAssignBOF);
// "predicate" as bool chooses "ifTrue" or "ifFalse".
ZOZ_BINDING_OPERATOR_FUNCTION(ZozConditionalBOF);
// "switch" as int n chooses "case_n", or "default" when that does not evaluate.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozSwitchBOF);
// "T", "R" (degrees) and "S" to an affine matrix of 16 doubles.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozTRSToMatrixBOF);
// X + Y in float.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozAddBOF);
// X - Y in float.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozSubstractBOF);
// X * Y in float.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozMultiplyBOF);
// X's distance in metres times Y, in float.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozMultiplyDistBOF);
// 1 / X in float.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozOneOverXBOF);
// X to the power Y, computed in double, stored as float.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozPowerBOF);
// X degrees in radians, in float.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozDegreeToRadianBOF);
// Each component of X from degrees to radians.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozVectorDegreeToVectorRadianBOF);
// "rho", "theta", "phi" and "YUp" to a point.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozSphericalToCartesianBOF);
// Whether the target's scene has an up axis other than Z.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozIsYupBOF);
// The symbol id of "StringEntry" as a UV map name.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozSymbolIDBOF);
// X as int, 1 turned into 4.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozSpotDistributionChooserBOF);
// The global translation of the node bound to the entry of the same name.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozNodePositionBOF);
// The global rotation, in degrees, of the node bound to the entry of the same name.
ZOZ_BINDING_OPERATOR_FUNCTION(ZozNodeDirectionBOF);

#undef ZOZ_BINDING_OPERATOR_FUNCTION

} // namespace zudavi
