/*
 * Loads the satellite server through COM registration and exercises its channel dictionary from
 * creation to clearing. The test first shows that the class cannot be created, registers the
 * library, then fills the dictionary through the edit interface and reads it through the
 * collection interface of the same object. Small local channels carry a path, and that path tells
 * which channel a lookup returned.
 */
#include "platform/com/Apartment.h"
#include "platform/com/BstrT.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/VariantT.h"
#include "platform/fdt/FdtIds.h"
#include "platform/fdt/IDtmChannel.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A minimal channel whose only working method returns its path. The parameter methods answer
// E_NOTIMPL, as the dictionary stores channels without calling them.
class Channel : public IFdtChannel {
public:
    using Interfaces = com::InterfaceMap<IFdtChannel, com::As<IDispatch, IFdtChannel>>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO
    explicit Channel(std::u16string path) : path_(std::move(path)) {}
    HRESULT GetChannelPath(BSTR* path) override
    {
        *path = SysAllocString(path_.c_str());
        return S_OK;
    }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

protected:
    ~Channel() = default;

private:
    std::u16string path_;
};

// Turns a lookup into one comparable value: the channel's path, or "(none)" when Item fails or
// yields no channel.
_bstr_t pathOf(IFdtChannelCollection* channels, const _variant_t& index)
{
    com::ComPtr<IFdtChannel> channel;
    if (FAILED(channels->Item(index, channel.put())) || !channel)
        return _bstr_t(u"(none)");
    BSTR path = nullptr;
    channel->GetChannelPath(&path);
    // Passing false hands the BSTR over without copying it, so the returned object frees it.
    return _bstr_t(path, false);
}

TEST(FdtSatellite, TheChannelDictionaryIsCreatedRunAndFilledAsADtmDoes)
{
    com::ApartmentScope apartment;
    const std::filesystem::path library = std::filesystem::canonical(ZX_FDT_SATELLITE);
    EXPECT_EQ(library.filename().string(), fdt::satelliteLibraryName);
    com::ComPtr<IUnknown> object;
    // This has to run before the registration below, as it checks that registering is what makes
    // the class available.
    EXPECT_TRUE(FAILED(CoCreateInstance(fdt::CLSID_ChannelDictionary, nullptr, CLSCTX_ALL, IID_IUnknown,
                                        object.putVoid())));
    ASSERT_EQ(com::registerServerLibrary(library.string()), S_OK);
    ASSERT_EQ(CoCreateInstance(fdt::CLSID_ChannelDictionary, nullptr, CLSCTX_ALL, IID_IUnknown, object.putVoid()),
              S_OK);
    // The dictionary has no IRunnableObject, and OleRun reports S_OK for such objects.
    ASSERT_EQ(OleRun(object.get()), S_OK);
    auto channels = object.as<IFdtChannelCollection>();
    auto edit = object.as<IFdtChannelCollectionEdit>();
    ASSERT_TRUE(channels && edit);

    // The temporary pointer ends with this statement, so the dictionary's own reference keeps the
    // channel alive.
    ASSERT_EQ(edit->Add(_bstr_t(u"Channel1"), com::makeObject<Channel>(u"dtm/Channel1").get()), S_OK);
    ASSERT_EQ(edit->Add(_bstr_t(u"Channel2"), com::makeObject<Channel>(u"dtm/Channel2").get()), S_OK);
    ASSERT_EQ(edit->Add(_bstr_t(u"Channel1"), com::makeObject<Channel>(u"dtm/Channel1b").get()), S_OK);
    EXPECT_EQ(edit->Add(_bstr_t(u"Channel3"), nullptr), E_POINTER);
    LONG count = 0;
    ASSERT_EQ(channels->GetCount(&count), S_OK);
    // Four calls leave two entries: the second Channel1 replaced the first, and the null channel
    // was refused.
    EXPECT_EQ(count, 2);

    EXPECT_EQ(pathOf(channels.get(), _variant_t(1L)), _bstr_t(u"dtm/Channel1b"));
    EXPECT_EQ(pathOf(channels.get(), _variant_t(2L)), _bstr_t(u"dtm/Channel2"));
    EXPECT_EQ(pathOf(channels.get(), _variant_t(u"Channel2")), _bstr_t(u"dtm/Channel2"));
    // With two entries, 0 and 3 lie just outside the valid indexes, and Channel9 was never added.
    for (const _variant_t& missing : {_variant_t(0L), _variant_t(3L), _variant_t(u"Channel9")})
        EXPECT_EQ(pathOf(channels.get(), missing), _bstr_t(u"(none)"));

    ASSERT_EQ(edit->RemoveAll(), S_OK);
    ASSERT_EQ(channels->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

} // namespace
