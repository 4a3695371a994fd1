#pragma once
// The one shape for calls that go up a layer.
//
// A lower layer that must reach a higher one declares a plain struct of function pointers, named after the
// caller with the suffix "Services" (ZozManagerServices, ZozSceneServices, ...). Every entry is null until it
// is installed, and a null entry skips its step or gives the neutral answer stated beside it, so a layer works
// on its own in tests. Each entry is filled by the code that provides it, in a filler function of its own file
// (ZozFillPropertyAnimationServices, ZozFillManagerIOServices, ...); the built-in registration unit beside
// zudavi/zudavi.h calls the fillers in order, once, before the first manager is made, and lists the slots it
// leaves empty on purpose.
// No other code installs services. Tests that install their own tables use ZozScopedServices (tests/support),
// which puts the previous table back.

namespace zudavi {

template <typename Table> class ZozServices
{
public:
    static const Table& Get() { return sTable; }
    static void Set(const Table& table) { sTable = table; }

private:
    static inline Table sTable{};
};

} // namespace zudavi
