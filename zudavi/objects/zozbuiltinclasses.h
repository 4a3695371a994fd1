#pragma once
// The built-in classes as the first manager of the process registered them, kept in registration order from then
// until the last manager releases them. ZozManager::ClassInit and these functions live in the registration unit,
// zudavi/zozbuiltinclasses.cpp, which stands above every layer since it ties all their classes to their records.
// It also installs every table of calls that go up a layer (zudavi/base/zozservices.h), each from the fillers of
// the layers that provide its entries.

#include "zudavi/objects/zozclassid.h"

#include <cstddef>

namespace zudavi {

class ZozClassRegistry;

// Installs every services table; a first manager calls it before it makes anything, so each later generation
// starts from the built-in tables again.
void ZozInstallServices();

// 99 while the built-in classes are registered, 0 otherwise.
int ZozGetBuiltInClassCount();
// The class registered at that position; an invalid id outside the range.
ZozClassId ZozGetBuiltInClass(int index);
// Indexes every built-in class registered with a type name, in registration order, so that a manager made while
// others live resolves the duplicate type and subtype pairs as the first manager did: the earlier class wins.
void ZozIndexBuiltInFileClasses(ZozClassRegistry& index);

} // namespace zudavi
