#pragma once
// The FDL mailbox of a command client's head-station side: sends the FDL telegrams of the slave scan
// and of the station-address change (XWKIP_FDL_CMD_SEND_FDL) and keeps the answer for the procedure
// that asked.
//
// The head station's answer names neither the station nor the service, so only the order tells whose
// answer it is. The mailbox therefore has at most one telegram under way: a procedure that wants to
// send while another telegram waits for its answer is told to try again on its next step. So neither
// procedure ever takes the other's answer. An answer nobody waits for any more (a procedure started
// again, a Set_Slave_Add that is not awaited, a telegram its procedure gave up on) is dropped when it
// arrives; a telegram lost with the head-station connection frees the mailbox, and its procedure is
// told that the answer is missing.
//
// A telegram under way has a bounded life. After fdl::AnswerWait its procedure is told that the
// answer is missing and goes on; the telegram stays under way, so an answer that still comes is known
// as its late answer and dropped. After fdl::AnswerLost the answer counts as lost (AnswerLost): as
// nothing identifies an answer, the next telegram's answer could not be told from the lost one's, so
// the session closes the head-station connection, which frees the mailbox.
#include "platform/win32/Clock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quandrix {

class ZD_PB_Client;

enum class FdlUser : int { Scan = 0, SetAddress = 1 };

struct FdlAnswer {
    std::uint32_t status = 0;
    std::vector<std::uint8_t> data; // at most 255 bytes
};

class FdlMailbox {
public:
    enum class Sent { Yes, Busy, Failed };

    FdlMailbox(ZD_PB_Client& client, win32::Clock& clock) : client_(client), clock_(clock) {}

    // Sends the telegram for `user` (data beyond 244 bytes is not sent). Busy while another telegram
    // waits for its answer; Failed when the request could not be sent. A telegram sent without
    // `awaited` has its answer dropped.
    Sent FdlRequest(FdlUser user, std::uint8_t ssap, std::uint8_t dsap, std::uint8_t address,
                    std::span<const std::uint8_t> data, std::uint8_t service1, std::uint8_t service2,
                    bool awaited = true);
    // An answer of the head station: stored for the user of the telegram under way. -1 when no
    // telegram was under way.
    int FdlAnswerArrived(std::uint32_t status, std::span<const std::uint8_t> data);
    // 0 with the user's answer (taken out of the box), 1 while it has none. An answer that will not
    // come (overdue, or lost with the connection) is given as status FdlStatusMissing without data.
    int FdlTakeAnswer(FdlUser user, FdlAnswer& answer);
    // The user starts again: an answer stored or still to come for it is dropped.
    void Abandon(FdlUser user);
    // The head-station connection is down: a telegram under way will never be answered.
    void ConnectionDown();
    // True once the telegram under way has gone unanswered for fdl::AnswerLost.
    bool AnswerLost() const;

private:
    struct UnderWay {
        FdlUser user;
        bool awaited;
        win32::Clock::TimePoint sent;
    };

    ZD_PB_Client& client_;
    win32::Clock& clock_;
    std::optional<UnderWay> underWay_;
    std::array<std::optional<FdlAnswer>, 2> answers_;
};

} // namespace quandrix
