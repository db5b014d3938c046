/*
 * Checks the per-thread error object and the _com_error built from it. One test publishes a
 * description and source, then reads them on another thread and on its own; the other raises an
 * error with no error object behind it.
 */
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// The casts are needed because the setters take non-const strings.
void publish(const char16_t* description, const char16_t* source)
{
    com::ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(source));
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.as(info), S_OK);
    ASSERT_EQ(SetErrorInfo(0, info.get()), S_OK);
}

TEST(ErrorInfo, IsReadBackOnceOnTheSameThreadOnly)
{
    publish(u"Operation rejected by the state machine", u"Osmarel.DTMCore.1");

    // The other thread looks first, because the read below removes the object and would make its
    // empty result meaningless.
    std::thread other([] {
        IErrorInfo* info = nullptr;
        EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
        EXPECT_EQ(info, nullptr);
    });
    other.join();

    IErrorInfo* raw = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &raw), S_OK);
    const _com_error error(0x8004020D, raw); // adopts the reference
    EXPECT_EQ(error.Description(), u"Operation rejected by the state machine");
    EXPECT_EQ(error.Source(), u"Osmarel.DTMCore.1");
    // WCode is the distance from 0x80040200: 0x8004020D - 0x80040200 = 0x0D = 13.
    EXPECT_EQ(error.WCode(), 13);

    IErrorInfo* again = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE) << "reading takes the error object away";
}

TEST(ErrorInfo, ComErrorWithoutErrorObjectHasEmptyTextsAndAMessage)
{
    try {
        _com_issue_error(E_POINTER);
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
        EXPECT_EQ(e.Description().length(), 0u);
        EXPECT_EQ(e.Source().length(), 0u);
        EXPECT_EQ(std::u16string(e.ErrorMessage()), u"Invalid pointer");
        const _com_error copy = e;
        EXPECT_EQ(copy.Error(), E_POINTER);
    }
    // A code without a known text is shown as eight hexadecimal digits.
    EXPECT_EQ(com::errorMessageOf(static_cast<HRESULT>(0x80041234)), u"Unknown error 0x80041234");
}

} // namespace
