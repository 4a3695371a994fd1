#include "host_api/exposeanimationcurve.h"

ExposeAnimationCurve::ExposeAnimationCurve(ExposeScene* scene, zudavi::ZozAnimCurve* curve)
    : ExposeBase(scene), _animCurve(curve)
{
}
