// Stand-in for the framework satellite server: its channel dictionary, the collection each DTM
// instance hands the frame as its channels. Channels are kept by name in the order they were added
// (a name added again replaces its channel in place) and are found by index from 1 or by name.
#include "platform/com/ServerExports.h"
#include "platform/fdt/FdtIds.h"
#include "platform/fdt/IDtmChannel.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Written both into the class registration and into the application entries, so that the class and
// its application id stay tied together.
const GUID appId = com::guid("{0AEA4AC3-24B0-42A2-9D10-7DADA38DDB4E}");

// Entries live in one vector, and its order is the index order callers see. Both interfaces work
// on that vector, and each method takes the mutex before touching it.
class ChannelDictionary : public IFdtChannelCollection, public IFdtChannelCollectionEdit {
public:
    using Interfaces = com::InterfaceMap<IFdtChannelCollection, com::As<IDispatch, IFdtChannelCollection>,
                                         IFdtChannelCollectionEdit>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    HRESULT GetCount(LONG* count) override
    {
        if (count == nullptr)
            return E_POINTER;
        std::lock_guard lock(mutex_);
        *count = static_cast<LONG>(channels_.size());
        return S_OK;
    }

    HRESULT Item(VARIANT index, IFdtChannel** channel) override
    {
        if (channel == nullptr)
            return E_POINTER;
        *channel = nullptr;
        std::lock_guard lock(mutex_);
        if (index.vt == VT_BSTR) {
            // The length comes from SysStringLen, so a name with an embedded null character is
            // compared in full. A null BSTR counts as the empty name, here and in Add.
            const std::u16string name(index.bstrVal == nullptr ? u"" : index.bstrVal,
                                      index.bstrVal == nullptr ? 0 : SysStringLen(index.bstrVal));
            for (const Entry& entry : channels_)
                if (entry.name == name)
                    return entry.channel.copyTo(channel);
            return E_INVALIDARG;
        }
        // Any other variant is coerced to a 32-bit number. A string never gets this far: the text
        // "1" is looked up as a channel name, not as an index.
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, &index, 0, VT_I4)))
            return DISP_E_TYPEMISMATCH;
        // The lower bound is tested first because a negative number cast to size_t would turn into
        // a huge one. With two channels, 1 and 2 pass, while 0 and 3 give E_INVALIDARG.
        if (number.lVal < 1 || static_cast<std::size_t>(number.lVal) > channels_.size())
            return E_INVALIDARG;
        return channels_[static_cast<std::size_t>(number.lVal) - 1].channel.copyTo(channel);
    }

    HRESULT Add(BSTR name, IFdtChannel* channel) override
    {
        // Null is refused before anything changes, so every stored entry has a channel for Item to
        // hand out.
        if (channel == nullptr)
            return E_POINTER;
        const std::u16string key(name == nullptr ? u"" : name, name == nullptr ? 0 : SysStringLen(name));
        std::lock_guard lock(mutex_);
        for (Entry& entry : channels_) {
            if (entry.name == key) {
                // Only the channel is exchanged. Adding A, B and then A again leaves the count at
                // 2, with the new A still at index 1.
                entry.channel = channel;
                return S_OK;
            }
        }
        channels_.push_back({key, com::ComPtr<IFdtChannel>(channel)});
        return S_OK;
    }

    HRESULT RemoveAll() override
    {
        // Declared outside the locked block so that it outlives the lock. Releasing a channel can
        // run its destructor, which is foreign code that might call back into this dictionary and
        // block on the mutex.
        std::vector<Entry> gone;
        {
            std::lock_guard lock(mutex_);
            gone.swap(channels_);
        }
        return S_OK; // the channels are released outside the lock
    }

protected:
    ~ChannelDictionary() = default;

private:
    struct Entry {
        std::u16string name;
        com::ComPtr<IFdtChannel> channel;
    };
    std::mutex mutex_;
    std::vector<Entry> channels_;
};

ZX_COM_CLASS(fdt::CLSID_ChannelDictionary, ChannelDictionary);

std::vector<com::RegistryEntry> script()
{
    com::ClassRegistration registration;
    registration.clsid = fdt::CLSID_ChannelDictionary;
    registration.description = "ChannelDictionary Class";
    registration.progId = "dtmKORVANESatellite.ChannelDictionary.1";
    registration.versionIndependentProgId = "dtmKORVANESatellite.ChannelDictionary";
    // Objects may be created in single-threaded and multithreaded apartments alike and called
    // directly there, which is why the methods lock.
    registration.threadingModel = "Both";
    registration.appId = appId;
    auto entries = com::appIdEntries(appId, "dtmKORVANESatellite",
                                     std::filesystem::path(com::modulePath()).filename().string());
    for (auto& entry : com::classEntries(registration))
        entries.push_back(std::move(entry));
    return entries;
}

} // namespace

ZX_COM_SERVER_EXPORTS(script)
