#pragma once
// Chief header of the double-precision math: vectors, quaternions, matrices,
// rotation orders, limits and the node transform model.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozdualquaternion.h"
#include "zudavi/base/zozeuler.h"
#include "zudavi/base/zozlimits.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozquaternion.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zoztransform.h"
#include "zudavi/base/zozvector2.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/base/zozvectortemplate.h"
