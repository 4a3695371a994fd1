#pragma once
// The built-in classes as the first manager of the process registered them, kept in registration order from then
// until the last manager releases them. ZozManager::ClassInit and these functions live in the registration unit,
// zudavi/zozbuiltinclasses.cpp, which stands above every layer since it ties all their classes to their records.
// It also fills every table of calls that go up a layer (zudavi/base/zozservices.h).

#include "zudavi/objects/zozclassid.h"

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
