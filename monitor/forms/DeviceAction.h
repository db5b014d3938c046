#pragma once
// A remote action of the monitor's windows on head stations (resetting the indicators, clearing all
// data, leaving maintenance mode): the devices go into the action's response list, the action runs when
// any device was added, and all of it is logged between the window's open and close tags.
#include "monitor/core/ActionResponseItem.h"

namespace monitor {
class DebugLogClass;
class ZDHandler;
} // namespace monitor

namespace monitor::forms {

using HandlerAction = void (ZDHandler::*)(ActionResponseList& list, DebugLogClass& log);

// The device index that stands for every device of the table.
inline constexpr int AllDevices = -1;

// Runs the action on the device (or on AllDevices) and gives the responses; empty when no device was
// there to act on. The log is written to its file when logToFile is set.
ActionResponseList RunDeviceAction(ZDHandler& handler, int device, HandlerAction action, const char* openTag,
                                   const char* closeTag, bool logToFile);

} // namespace monitor::forms
