#pragma once
// The device's callback behind the DTM's channel. Every operation takes the channel's id first; the
// defaults are the framework's answers for a device that does not override them.
#include "platform/com/BstrT.h"

class CDTMProxy;
class CDtmDeviceList;

class CChannelCallbackBase {
public:
    virtual ~CChannelCallbackBase() = default;

    // The device's channel parameters for the protocol; an empty text lets the channel answer from
    // its own parameter document, "UNSUPPORTED" (any case) makes it answer an empty text.
    virtual _bstr_t GetChannelParameters(const _bstr_t& /*channelId*/, const _bstr_t& /*protocolId*/)
    {
        return _bstr_t();
    }
    // False refuses the parameters (error 569).
    virtual bool ValidateChannelParameters(const _bstr_t& /*channelId*/, const _bstr_t& /*protocolId*/,
                                           const _bstr_t& /*parameterDocument*/)
    {
        return true;
    }
    // A child DTM was added (true) below the channel or removed (false).
    virtual void OnChildAddedOrRemoved(const _bstr_t& /*channelId*/, CDTMProxy& /*child*/, bool /*added*/) {}
    // True accepts a new child (adding) or the removal of one.
    virtual bool Callback_ValidateChild(const _bstr_t& /*channelId*/, CDTMProxy& /*child*/, bool /*adding*/)
    {
        return true;
    }
    // Applies the first bus address of each listed device to the child DTM of its system tag.
    virtual void Callback_SetChildrenAddresses(const _bstr_t& /*channelId*/, CDtmDeviceList& /*devices*/) {}
};
