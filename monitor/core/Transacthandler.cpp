/*
 * Carries out one HTTP exchange with a head station: build the request, send it, collect the
 * answer in the response's buffer and leave the decoded body there. The blocking overload drives
 * the coroutine to its end, so both share one course of events. Sending is bounded by a clock,
 * receiving by a number of passes. After each block TestHttpMessage decides whether the answer is
 * complete, broken, too long or needs more bytes.
 */
#include "monitor/core/Transacthandler.h"

#include "monitor/base/PasswordEncoding.h"
#include "monitor/core/DataServerProtocol.h"
#include "monitor/core/HttpMessage.h"
#include "monitor/core/Httphandler.h"

#include <cstring>
#include <poll.h>

namespace monitor {

namespace {

// The coroutine's exits go through here, so the opening tag in the log gets its closing one
// whatever the result.
int finish(DebugLogClass& log, int result)
{
    log.AddText("</DoZDTransaction>");
    return result;
}

} // namespace

int DoZDTransaction(net::TcpSocket& socket, const DeviceAddressRecord& record, const char* query,
                    HttpResponse& response, int timeoutMs, DebugLogClass& log, const net::Waker* waker)
{
    // This context lives on the caller's stack, which is enough because RunToEnd returns after the
    // coroutine has ended.
    PollContext inPlace(win32::Clock::system(), waker);
    return RunToEnd(DoZDTransaction(inPlace, socket, record, query, response, timeoutMs, log));
}

// The coroutine keeps references and the plain query pointer, not copies, so the arguments must
// stay alive until the task has finished.
PollTask<int> DoZDTransaction(PollContext& context, net::TcpSocket& socket, const DeviceAddressRecord& record,
                              const char* query, HttpResponse& response, int timeoutMs, DebugLogClass& log)
{
    log.AddText("<DoZDTransaction>");
    std::optional<std::string> request = BuildHttpRequest(record, DataServerPath, query);
    if (!request) {
        log.AddText("HttpRequest == NULL");
        co_return finish(log, TransactionNoRequest);
    }
    log.Add("HttpRequest (%u bytes):", static_cast<unsigned>(request->size()));
    if (log.Recording())
        log.AddText(RedactedRequest(*request)); // a copy of the request for a log that keeps no lines is waste
    log.AddText("(end of HttpRequest)");

    // A request the socket takes only in parts is continued until it is all out or the time-out ends.
    const std::size_t length = request->size();
    // A negative timeoutMs counts as 0, which still allows one attempt to write before the loop
    // gives up.
    const auto sendEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    std::size_t sentCount = 0;
    bool sentAll = false;
    for (;;) {
        const net::IoResult sent = socket.writeAll(request->data() + sentCount, length - sentCount, net::Timeout(0));
        // A partial write counts too: if 300 of 500 bytes went out, the next attempt starts at
        // offset 300 with 200 left.
        sentCount += sent.count;
        if (sent.status == net::IoResult::Status::Ok) {
            sentAll = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(sendEnd - std::chrono::steady_clock::now());
        if (sent.status != net::IoResult::Status::TimedOut || left.count() <= 0)
            break;
        // Zero or less covers the time-out, a stop of the context and a socket error; all of them
        // end the sending.
        if (co_await context.WaitSocket(socket.fd(), POLLOUT, static_cast<int>(left.count())) <= 0)
            break;
    }
    // The request carries the login cookie, so its bytes are overwritten before the memory is
    // freed, on the failure path as well.
    WipeSecret(*request);
    request.reset(); // freed before the wait for the answer, so the next request gets the same memory
    if (!sentAll || sentCount != length) {
        log.Add("SentBytes != HttpReqLength: %d != %d", static_cast<int>(sentCount), static_cast<int>(length));
        co_return finish(log, TransactionSocketError);
    }

    response.SetReadBuffer(ResponseBufferSize); // every read below ends the bytes with a zero
    char* buffer = response.Buffer();
    const std::size_t capacity = response.BufferSize();
    int result = TransactionTimeout;
    // The division rounds down: with passes of 10 ms, 95 ms gives 9 passes, and less than 10 ms
    // gives none, so the result stays TransactionTimeout.
    const int passes = timeoutMs / ReceivePassMilliseconds;
    log.Add("Wating for responses: %u ms, at %u ms interval.", static_cast<unsigned>(timeoutMs > 0 ? timeoutMs : 0),
            static_cast<unsigned>(ReceivePassMilliseconds));

    std::size_t total = 0;
    for (int pass = 0; pass < passes; ++pass) {
        // One byte is held back for the closing zero written after each block.
        const std::size_t room = capacity - 1 - total;
        if (room == 0) {
            log.Add("Response does not fit into %u bytes", static_cast<unsigned>(capacity - 1));
            result = TransactionSocketError;
            break;
        }
        // The answer takes a while: wait for it first, then read what is there.
        net::IoResult got;
        const int ready = co_await context.WaitSocket(socket.fd(), POLLIN, ReceivePassMilliseconds);
        if (ready > 0)
            got = socket.readSome(buffer + total, room, net::Timeout(0));
        else if (ready == 0)
            got.status = net::IoResult::Status::TimedOut;
        else
            got.status = ready == -1 ? net::IoResult::Status::WokenUp : net::IoResult::Status::Error;
        // A silent pass leaves the result at TransactionTimeout, which is what the caller gets
        // when the passes run out.
        if (got.status == net::IoResult::Status::TimedOut)
            continue;
        if (got.status == net::IoResult::Status::Closed) {
            // The head station ended the connection: no more bytes can come, so do not wait for them.
            log.Add("Connection closed by the head station after %u bytes", static_cast<unsigned>(total));
            result = TransactionSocketError;
            break;
        }
        if (got.status != net::IoResult::Status::Ok) {
            log.Add("Receive returned with an error: %d, %d", -1, got.error);
            result = TransactionSocketError;
            break;
        }
        total += got.count;
        buffer[total] = '\0';
        log.Add("HttpBlock (%u bytes block, %u bytes total):", static_cast<unsigned>(got.count),
                static_cast<unsigned>(total));
        log.AddText(std::string_view(buffer, total));
        log.AddText("(end of received HttpBlock)");

        const MessageTestResult test = TestHttpMessage(buffer, total, capacity);
        if (test.state == MessageState::Complete) {
            log.AddText("Complete message received.");
            // From here the first bodyLength bytes of the buffer are the answer, so the zero
            // written after the loop ends the body there.
            total = test.bodyLength;
            result = TransactionComplete;
            break;
        }
        if (test.state == MessageState::Broken) {
            log.Add("Incomplete/errorous message received: %d", TransactionNoRequest);
            result = TransactionNoRequest;
            break;
        }
        if (test.state == MessageState::TooLong) {
            log.Add("Response announces more than %u bytes", static_cast<unsigned>(capacity - 1));
            result = TransactionSocketError;
            break;
        }
    }
    buffer[total] = '\0';
    log.Add("HttpResponse (%u bytes):", static_cast<unsigned>(total));
    log.AddText(std::string_view(buffer, total));
    log.AddText("(end of HttpResponse)");

    // Decoding waits for the whole body, since an escape such as "%41" may be split between two
    // blocks.
    if (result == TransactionComplete)
        DecodePercentEscapes(buffer, total);
    else
        std::memset(buffer, 0, capacity); // what came of a failed exchange is no body
    co_return finish(log, result);
}

} // namespace monitor
