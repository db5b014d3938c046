/*
 * Takes one DTM through its life for the control tests: the constructor registers the library and
 * makes the frame, Start creates and configures the DTM, and Release or the destructor ends it.
 * Waits go through the event loop, so the Qt thread keeps working while a condition is pending.
 * communicating_ links the two ways of releasing: it tells Release whether the communication has
 * to be taken back first.
 */
#include "implementation/ui/common/tests/RealDtm.h"

#include "platform/com/BstrT.h"
#include "tools/fdtframe/FakeCommunication.h"

#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>

namespace ui::test {

bool ServeUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit)
{
    return coretest::ServeUntil(
        [&] {
            // Runs ahead of the condition in each check, so the condition sees what the queued Qt
            // events have done.
            QCoreApplication::processEvents();
            return ready();
        },
        limit);
}

RealDtm::RealDtm()
{
    EXPECT_TRUE(driver.serving());
    driver.SetInterfaces("\"board A\"");
    EXPECT_EQ(installation_.Register(), S_OK);
    auto made = coretest::MakeFrame();
    container_ = made.container;
    frame = made.frame;
}

RealDtm::~RealDtm()
{
    if (dtm_)
        Release();
}

void RealDtm::Start(IStream* stored, const char16_t* user)
{
    ASSERT_NO_FATAL_FAILURE(coretest::CreateDtm(*frame, stored, dtm_));
    VARIANT_BOOL result = VARIANT_FALSE;
    ASSERT_EQ(dtm_->Config(_bstr_t(user).GetBSTR(), &result), S_OK);
    ASSERT_EQ(result, VARIANT_TRUE);
}

void RealDtm::Release()
{
    // A frame takes the communication back before it releases the DTM.
    if (communicating_)
        ReleaseCommunication();
    // Counted before the call, so that a notice logged during PrepareToRelease itself is not
    // missed and one of an earlier DTM is not taken for this one: with 1 logged already, the wait
    // is for the 2nd.
    const std::size_t released = frame->log().callsOf("IDtmEvents::OnPreparedToRelease").size();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(dtm_->PrepareToRelease(&result), S_OK);
    EXPECT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToRelease", released + 1));
    dtm_ = nullptr;
}

com::ComPtr<IStream> RealDtm::DataSetWithTopology(const std::u16string& topology)
{
    return coretest::DataSetWithTopology(As<IPersistStreamInit>().get(), topology);
}

bool RealDtm::SetCommunication()
{
    auto communication = com::makeObject<fdtframe::FakeCommunication>();
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(dtm_->SetCommunication(communication.get(), &result), S_OK);
    communicating_ = result == VARIANT_TRUE;
    return communicating_;
}

void RealDtm::ReleaseCommunication()
{
    const std::size_t before = frame->log().callsOf("IDtmEvents::OnPreparedToReleaseCommunication").size();
    VARIANT_BOOL result = VARIANT_FALSE;
    // Cleared ahead of the asserts, which leave the method when they fail; Release would otherwise
    // repeat the whole sequence.
    communicating_ = false;
    ASSERT_EQ(dtm_->PrepareToReleaseCommunication(&result), S_OK);
    ASSERT_TRUE(frame->log().serveUntil("IDtmEvents::OnPreparedToReleaseCommunication", before + 1));
    ASSERT_EQ(dtm_->ReleaseCommunication(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
}

bool RealDtm::Sent(const std::string& command) const
{
    const std::vector<std::string> commands = driver.commands();
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

bool RealDtm::ServeUntilSent(const std::string& command)
{
    return ServeUntil([&] { return Sent(command); });
}

} // namespace ui::test
