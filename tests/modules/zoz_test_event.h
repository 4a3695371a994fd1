#pragma once
// The event that the test plug-ins listen for, shared by the plug-in module and the tests that load it.

#include "zudavi/objects/zozevent.h"

namespace zudavi_test {

class PluginTestEvent : public zudavi::ZozEvent<PluginTestEvent>
{
public:
    static constexpr const char* sEventName = "ZozPluginTestEvent";
};

class OtherTestEvent : public zudavi::ZozEvent<OtherTestEvent>
{
public:
    static constexpr const char* sEventName = "ZozOtherTestEvent";
};

} // namespace zudavi_test
