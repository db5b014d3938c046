#pragma once
// What the sources of the channel (Channel*.cpp) share: every location names the file "Channel",
// whichever source holds the method; every method runs its work in DTM_TRY and ends it with
// CHANNEL_CATCH_LOG (the methods with an out flag through RunFlagMethod, which does so), which logs
// what the work threw with the DTM's tag (Component()) and the method's location. SetChannelTag
// alone keeps the exception (CHANNEL_CATCH_KEEP) to answer by it.
#include "implementation/dtmbaselibrary/CallGuard.h"
#include "implementation/dtmbaselibrary/XmlCall.h"
#include "implementation/dtmbaselibrary/communication/Channel.h"
#include "implementation/dtmbaselibrary/communication/ChannelTexts.h"
#include "implementation/dtmbaselibrary/IDTMStatus.h"
#include "platform/msxml/XmlDocument.h"

#include <utility>

#define CHANNEL_SITE(method) DTM_CALL_SITE_IN(method, ::ChannelTexts::File)
#define CHANNEL_CATCH_LOG(method)                                                                        \
    catch (...)                                                                                          \
    {                                                                                                    \
        ::LogCaughtException(Component(), CHANNEL_SITE(method));                                         \
    }
#define CHANNEL_CATCH_KEEP(kept, method)                                                                 \
    catch (...)                                                                                          \
    {                                                                                                    \
        (kept) = ::ConvertCaughtException(CHANNEL_SITE(method));                                         \
    }

namespace ChannelSupport {

// A text the caller frees; an empty text, not a null one.
inline BSTR NewEmptyText()
{
    return SysAllocString(u"");
}

// The document's text.
inline _bstr_t XmlOf(const msxml::XmlDocument& document)
{
    return XmlCall([&] { return _bstr_t(document.xml16()); });
}

} // namespace ChannelSupport

template <class Work>
HRESULT CChannel::RunFlagMethod(long conditionId, const char* method, VARIANT_BOOL* result, Work&& work)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    DTM_TRY
    {
        Status(method).VerifyCondition(conditionId);
        std::forward<Work>(work)();
    }
    CHANNEL_CATCH_LOG(method)
    return S_OK;
}

template <class Request>
HRESULT CChannel::HandOver(long conditionId, const char* method, VARIANT_BOOL* result, Request&& request)
{
    return RunFlagMethod(conditionId, method, result, [&] { std::forward<Request>(request)(JobHandler(method)); });
}
