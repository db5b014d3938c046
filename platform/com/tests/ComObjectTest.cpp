/*
 * Checks how objects built from an interface map answer queries, fail during construction, count
 * references and hold their module. Sample and Channel supply two maps; the tests create them
 * through makeObject, createObject, a class factory or com::Object and then move from one
 * interface to another. The module lock count and liveSamples outlast a single test, so references
 * have to be dropped before a test ends, or the absolute counts expected elsewhere would no longer
 * hold.
 */
#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

namespace {

class IFirst : public IDispatch {
public:
    virtual HRESULT First(LONG* out) = 0;
};
class ISecond : public IDispatch {
public:
    virtual HRESULT Second(LONG* out) = 0;
};
class IMissing : public IUnknown {};

} // namespace

ZX_COM_INTERFACE_ID(IFirst, "{11111111-0000-0000-0000-000000000001}");
ZX_COM_INTERFACE_ID(ISecond, "{11111111-0000-0000-0000-000000000002}");
ZX_COM_INTERFACE_ID(IMissing, "{11111111-0000-0000-0000-000000000003}");

namespace {

// Raised by Sample's constructor and lowered by its destructor, so 0 also proves that an object
// whose construction failed was destroyed.
int liveSamples = 0;

// Both bases derive from IDispatch, so the object holds two IDispatch tables and a plain
// conversion to IDispatch would be ambiguous; the map has to name one.
class Sample : public IFirst, public ISecond {
public:
    // IDispatch is answered with the second table, as a class with several dual interfaces chooses.
    using Interfaces = com::InterfaceMap<IFirst, com::As<IDispatch, ISecond>, ISecond>;

    // The result is kept for FinalConstruct, which lets a test fail the creation after the
    // constructor has already counted the object.
    explicit Sample(HRESULT construct = S_OK) : construct_(construct) { ++liveSamples; }
    HRESULT FinalConstruct() { return construct_; }

    // The comma expression stores the value and then yields S_OK. First gives 1 and Second gives
    // 2, so the number tells which table a call went through.
    HRESULT First(LONG* out) override { return *out = 1, S_OK; }
    HRESULT Second(LONG* out) override { return *out = 2, S_OK; }
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

protected:
    ~Sample() { --liveSamples; }

private:
    HRESULT construct_;
};

TEST(ComObject, AnswersTheMapInOrderWithTheFirstEntryAsIdentity)
{
    const long modulesBefore = com::moduleLockCount();
    {
        com::ComPtr<IFirst> first = com::makeObject<Sample>();
        ASSERT_TRUE(first);
        EXPECT_EQ(com::moduleLockCount(), modulesBefore + 1);

        com::ComPtr<IUnknown> identity;
        ASSERT_EQ(first.as(identity), S_OK);
        // Compared as raw addresses: the IUnknown answer has to be the very pointer of the map's
        // first entry, IFirst.
        EXPECT_EQ(static_cast<void*>(identity.get()), static_cast<void*>(first.get()));

        com::ComPtr<IDispatch> dispatch;
        ASSERT_EQ(first.as(dispatch), S_OK);
        com::ComPtr<ISecond> second;
        ASSERT_EQ(first.as(second), S_OK);
        EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(second.get()));
        LONG value = 0;
        second->Second(&value);
        EXPECT_EQ(value, 2);
        // The two pointers differ in address because they belong to different bases, so sameness
        // has to be decided by the object's identity and not by comparing them.
        EXPECT_TRUE(com::isSameObject(second.get(), first.get()));

        com::ComPtr<IMissing> missing;
        EXPECT_EQ(first.as(missing), E_NOINTERFACE);
        EXPECT_FALSE(missing);
    }
    EXPECT_EQ(liveSamples, 0) << "the last Release destroys the object";
    EXPECT_EQ(com::moduleLockCount(), modulesBefore);
}

TEST(ComObject, FailedFinalConstructDestroysTheObject)
{
    // The non-null start value shows that a failed creation writes null to the caller's pointer
    // instead of leaving it untouched.
    IFirst* first = reinterpret_cast<IFirst*>(1);
    EXPECT_EQ(com::createObject<Sample>(com::uuidOf<IFirst>(), reinterpret_cast<void**>(&first), E_FAIL), E_FAIL);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(liveSamples, 0);
}

TEST(ComObject, FactoryCreatesRefusesAggregationAndLocksTheModule)
{
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(com::ClassFactory<Sample>::create(IID_IClassFactory, factory.putVoid()), S_OK);
    // An absolute count, unlike the relative one in the first test: the factory makes 1, the
    // Sample 2, its release 1 again, LockServer(TRUE) 2 and LockServer(FALSE) 1.
    EXPECT_EQ(com::moduleLockCount(), 1) << "a live factory holds its module";

    com::ComPtr<ISecond> second;
    ASSERT_EQ(factory->CreateInstance(nullptr, com::uuidOf<ISecond>(), second.putVoid()), S_OK);
    EXPECT_EQ(com::moduleLockCount(), 2);
    second = nullptr;
    factory->LockServer(TRUE);
    EXPECT_EQ(com::moduleLockCount(), 2);
    factory->LockServer(FALSE);
    EXPECT_EQ(com::moduleLockCount(), 1);

    // A non-null outer object is what gets the call refused; a Sample serves here just because it
    // has an IUnknown.
    com::ComPtr<IUnknown> outer = com::makeObject<Sample, IUnknown>();
    IUnknown* aggregated = nullptr;
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION);
    // Both hold the module, so they are released before asking whether it can be unloaded.
    outer = nullptr;
    factory = nullptr;
    EXPECT_EQ(com::moduleCanUnloadNow(), S_OK);
}

} // namespace

namespace {

// Offers ISecond only in some states, through a query function between fixed entries.
class Channel : public IFirst, public ISecond, public IMissing {
public:
    // The result steers the query: S_OK ends it with an interface, E_NOINTERFACE ends it without
    // one, and S_FALSE passes the id on to the next map entry.
    HRESULT QueryByState(REFIID iid, void** out)
    {
        if (iid == com::uuidOf<ISecond>()) {
            if (!offersSecond)
                return E_NOINTERFACE; // ends the query: the fixed entry below is not reached
            auto* second = static_cast<ISecond*>(this);
            // The caller receives a reference of its own, as from any QueryInterface.
            second->AddRef();
            *out = second;
            return S_OK;
        }
        return S_FALSE;
    }
    using Interfaces = com::InterfaceMap<IFirst, com::QueryFunction<&Channel::QueryByState>, ISecond, IMissing>;

    HRESULT First(LONG* out) override { return *out = 1, S_OK; }
    HRESULT Second(LONG* out) override { return *out = 2, S_OK; }
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    bool offersSecond = false;

protected:
    ~Channel() = default;
};

TEST(ComObject, AQueryFunctionAnswersByTheObjectsStateInItsPlaceInTheOrder)
{
    // The plain pointer is kept to change offersSecond later and stays valid while one of the
    // ComPtrs holds the object. A new object starts with no reference, which is why three pointers
    // and one AddRef make 4 below.
    auto* channel = new com::Object<Channel>();
    com::ComPtr<IFirst> first(channel);
    com::ComPtr<ISecond> second;
    com::ComPtr<IMissing> missing;
    EXPECT_EQ(first.as(second), E_NOINTERFACE);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first.as(missing), S_OK) << "ids the function passes on reach the entries after it";
    channel->offersSecond = true;
    ASSERT_EQ(first.as(second), S_OK);
    LONG value = 0;
    second->Second(&value);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(first->AddRef(), 4u) << "first, second, missing and this one";
    first->Release();
}

} // namespace
