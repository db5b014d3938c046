#include "implementation/dtm/device/tests/DeviceTestSupport.h"

#include <cstdio>
#include <stdexcept>

namespace devicetest {

std::string Utf8(const _bstr_t& text)
{
    return text.toUtf8();
}

void RecordingNotifier::NotifyUserControl(const _bstr_t& progId, std::uint32_t notificationId, const _bstr_t& text)
{
    // Eight hexadecimal digits and the terminator need 9 characters. The number 26 is recorded as
    // 0000001A, and an empty text leaves no trailing blank.
    char id[16];
    std::snprintf(id, sizeof id, "%08X", notificationId);
    std::lock_guard guard(lock_);
    notifications.push_back(Utf8(progId) + " " + id + (text.length() != 0 ? " " + Utf8(text) : ""));
}

std::vector<std::string> RecordingNotifier::snapshot() const
{
    // Returns a copy made under the lock, so a test can examine it while further notifications
    // arrive.
    std::lock_guard guard(lock_);
    return notifications;
}

void FakeContainer::ShowDialog(long messageType, const _bstr_t& title, const _bstr_t& text)
{
    dialogs.push_back(std::to_string(messageType) + " " + Utf8(title) + ": " + Utf8(text));
}

void FakeContainer::GetChildren(const _bstr_t& channelId, std::vector<_bstr_t>& systemTags)
{
    channelsAsked.push_back(Utf8(channelId));
    // The caller's list is replaced, not extended.
    systemTags.clear();
    for (const std::string& tag : frameChildren)
        systemTags.push_back(_bstr_t::fromUtf8(tag));
}

namespace {

// Holds just a tag and looks up the child on each document access, so changes a test makes to the
// container are seen at once. The container must outlive the proxy.
class StubProxy : public IChildDtmProxy {
public:
    StubProxy(FakeContainer& container, std::string tag) : container_(container), tag_(std::move(tag)) {}
    _bstr_t GetSystemTag() const override { return _bstr_t::fromUtf8(tag_); }
    _bstr_t GetParameterDocument() override
    {
        StubChild& child = Child();
        ++child.reads;
        return _bstr_t::fromUtf8(child.document);
    }
    void SetParameterDocument(const _bstr_t& document) override
    {
        StubChild& child = Child();
        // The check comes before any change, so a refused write leaves both the counter and the
        // document as they were.
        if (child.refuseWrite)
            throw std::runtime_error("the child refused its parameter document");
        ++child.writes;
        child.document = Utf8(document);
    }

private:
    StubChild& Child()
    {
        // Uses find because operator[] would silently add an empty child for an unknown tag.
        const auto found = container_.children.find(tag_);
        if (found == container_.children.end())
            throw std::runtime_error("no child " + tag_);
        return found->second;
    }

    FakeContainer& container_;
    std::string tag_;
};

} // namespace

std::unique_ptr<IChildDtmProxy> FakeContainer::CreateProxy(const _bstr_t& systemTag)
{
    // The tag is not checked here; an unknown one raises at the first document access.
    return std::make_unique<StubProxy>(*this, Utf8(systemTag));
}

// The address "-" leaves out the bus information altogether, while an empty address writes
// busAddress="". The arguments are inserted without escaping.
std::string ChildDocument(const std::string& tag, const std::string& name, const std::string& address)
{
    const std::string busInformation =
        address == "-" ? "" : "<BusInformation><MasterSlaveBus busAddress=\"" + address + "\"/></BusInformation>";
    return "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><DtmDevice fdt:tag=\"" + tag + "\">"
           "<fdt:VersionInformation name=\"" + name + "\" version=\"1.0\" vendor=\"Vendor\"/>" + busInformation +
           "</DtmDevice></FDT>";
}

ScriptedDriver::ScriptedDriver()
{
    // The callback keeps a pointer to this object, which must therefore stay at its address while
    // the driver can call it.
    driver.setFallback([this](const std::string& command) { return Answer(command); });
}

DriverRig::~DriverRig()
{
    // Closes the pipe while the other members still exist. The pointer is null if Open was not
    // called.
    if (adapter_)
        adapter_->ClosePipe();
}

bool DriverRig::Open(std::uint32_t answerMs)
{
    // The one answer time serves for all four timeouts. The adapter is kept even if false is
    // returned below, so the destructor still closes it.
    adapter_ = std::make_unique<CQVMAdapter>(&owner_, answerMs, answerMs, answerMs, answerMs);
    factory_.Attach(adapter_.get());
    adapter_->SetCallbacks(&factory_, nullptr);
    if (!serving())
        return false;
    adapter_->OpenPipe(1, 250);
    clear();
    return adapter_->IsPipeOpen();
}

std::vector<std::string> ScriptedDriver::commands() const
{
    return driver.commands();
}

void ScriptedDriver::SetValue(const std::string& name, const std::string& value)
{
    std::lock_guard guard(lock_);
    values_[name] = value;
}

void ScriptedDriver::SetDefault(const std::string& name, const std::string& value)
{
    std::lock_guard guard(lock_);
    defaults_[name] = value;
}

void ScriptedDriver::SetInterfaces(const std::string& list)
{
    std::lock_guard guard(lock_);
    interfaces_ = list;
}

void ScriptedDriver::Refuse(const std::string& name)
{
    std::lock_guard guard(lock_);
    // Expects the bare name without ".Val", unlike SetValue, whose key must equal everything after
    // "BusPrm." in the command.
    refused_.insert(name);
}

void ScriptedDriver::SetCheckOk(bool ok)
{
    std::lock_guard guard(lock_);
    checkOk_ = ok;
}

namespace {

bool Take(const std::string& text, const std::string& head, std::string& rest)
{
    // compare limits itself to the length of text, so a shorter text just fails to match. rest is
    // changed on a match only.
    if (text.compare(0, head.size(), head) != 0)
        return false;
    rest = text.substr(head.size());
    return true;
}

} // namespace

// Answers as the driver and its host do: values in quotes, unknown names "unknownprm".
std::vector<std::string> ScriptedDriver::Answer(const std::string& command)
{
    std::lock_guard guard(lock_);
    std::string rest;
    if (Take(command, "GetPrm BusPrm.", rest)) {
        const auto found = values_.find(rest);
        if (found == values_.end())
            return {"#GetPrm unknownprm,BusPrm." + rest};
        return {"#GetPrm ok,BusPrm." + rest + ",\"" + found->second + "\""};
    }
    if (Take(command, "GetPrm DefBusPrm.", rest)) {
        const auto found = defaults_.find(rest);
        if (found == defaults_.end())
            return {"#GetPrm unknownprm,DefBusPrm." + rest};
        return {"#GetPrm ok,DefBusPrm." + rest + ",\"" + found->second + "\""};
    }
    if (Take(command, "SetPrm BusPrm.", rest)) {
        // For "SetPrm BusPrm.A.Val,5" the name is A; without ".Val," the whole rest is taken. An
        // accepted value is echoed but not stored, so a later GetPrm still gives what SetValue
        // set.
        const std::string name = rest.substr(0, rest.find(".Val,"));
        if (refused_.count(name) != 0)
            return {"#SetPrm outofrange,BusPrm." + name + ".Val"};
        return {"#SetPrm ok,BusPrm." + rest};
    }
    if (command == "GetInterfaceList")
        return {"#GetInterfaceList ok," + interfaces_};
    if (Take(command, "SetInterface ", rest))
        return {"#SetInterface ok," + rest};
    if (command == "CheckBusPrms")
        return {checkOk_ ? "#CheckBusPrms ok" : "#CheckBusPrms error"};
    if (command == "Connect" || command == "Disconnect")
        return {"#" + command + " ok"};
    // A command that matches none of the forms above gets no answer lines.
    return {};
}

} // namespace devicetest
