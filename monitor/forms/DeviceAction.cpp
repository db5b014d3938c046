/*
 * Collects the target devices into a response list and applies a ZDHandler member function to that
 * list, with the log tags around both steps.
 */
#include "monitor/forms/DeviceAction.h"

#include "monitor/base/DebugLogClass.h"
#include "monitor/core/ZDHandler.h"

namespace monitor::forms {

ActionResponseList RunDeviceAction(ZDHandler& handler, int device, HandlerAction action, const char* openTag,
                                   const char* closeTag, bool logToFile)
{
    ActionResponseList list;
    DebugLogClass log;
    log.SetWriteToFile(logToFile);
    log.AddText(openTag);
    const int added = device == AllDevices ? handler.AddAllZanDrolixToActionResponse(list, log)
                                           : handler.AddZanDrolixToActionResponse(device, list, log);
    // With nothing added the action is skipped, but the closing tag is still logged, so the tags
    // stay paired.
    if (added > 0)
        (handler.*action)(list, log);
    log.AddText(closeTag);
    return list;
}

} // namespace monitor::forms
