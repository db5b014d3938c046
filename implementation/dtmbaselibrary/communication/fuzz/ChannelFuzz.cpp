// Outside texts through every channel operation that takes a document or a tag from the frame
// application: channel parameters (set by the framework and by the frame), tags, children's
// addresses, and the parameters read back afterwards. The channel's COM methods catch everything, so
// nothing may leave them, crash or read past its input.
#include "implementation/dtmbaselibrary/communication/Channel.h"
#include "implementation/dtmbaselibrary/communication/ChannelCallbackBase.h"
#include "implementation/dtmbaselibrary/documents/tests/FakeDtmBase.h"
#include "implementation/dtmbaselibrary/Logger.h"

#include <cstdint>
#include <string>

namespace {

constexpr const char* DeviceType =
    "<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType><fdt:VersionInformation name='Osmarel' "
    "vendor='V' version='1' date='2024-03-15'/></fdt:DtmDeviceType></FDT>";
constexpr const char* Dpv1 = "036D1499-387B-11D4-86E1-00E0987270B9";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const _bstr_t text = _bstr_t::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    doctest::FakeDtmBase base(DeviceType);
    CChannelCallbackBase device;
    const com::ComPtr<IFdtChannel> channel =
        CChannel::Create(ChannelModeCommunication | ChannelModeProcessValue, &base, nullptr, &device, 0);
    const com::ComPtr<IChannelConfiguration> configuration = channel.as<IChannelConfiguration>();
    configuration->AddSupportedProtocol(_bstr_t(Dpv1), _bstr_t("Profibus DP/V1"));
    configuration->SetChannelId(_bstr_t("PROFIBUS DPV1"));

    VARIANT_BOOL result = VARIANT_FALSE;
    channel->SetChannelParameters(nullptr, _bstr_t(Dpv1), text, &result);
    configuration->SetParameterXML(text);
    configuration->SetChannelTag(text);
    _bstr_t answer;
    channel.as<IFdtChannelSubTopology2>()->SetChildrenAddresses(text, answer.GetAddress());
    channel->GetChannelParameters(nullptr, text, _bstr_t().GetAddress());
    configuration->GetParameterXML(answer.GetAddress());
    return 0;
}
