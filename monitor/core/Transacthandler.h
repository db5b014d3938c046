#pragma once
// One request-response exchange with a head station's data server on an open connection.
#include "monitor/base/DebugLogClass.h"
#include "monitor/core/DeviceAddressRecord.h"
#include "monitor/core/HttpResponse.h"
#include "monitor/core/PollingLoop.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/Waker.h"

namespace monitor {

// Sends the request for the query and waits up to timeoutMs (in passes of at most 10 ms) for the whole
// answer, which must fit into ResponseBufferSize bytes. Afterwards the response's buffer holds the
// body with its "%XX" escapes decoded, ready for DisectResponse.
// Results: TransactionComplete; TransactionNoRequest (no request could be made, or a broken chunked
// body); TransactionTimeout (the answer did not complete in time); TransactionSocketError (send or
// receive failed, the head station closed the connection, the answer is too long for the buffer, or
// the waker ended the wait). The log gets the request (cookie redacted), every block received and
// the answer.
int DoZDTransaction(net::TcpSocket& socket, const DeviceAddressRecord& record, const char* query,
                    HttpResponse& response, int timeoutMs, DebugLogClass& log, const net::Waker* waker = nullptr);
// The same exchange, waiting through the context (a polling loop's, or one that blocks in place);
// a stop of the context ends it as the waker does.
PollTask<int> DoZDTransaction(PollContext& context, net::TcpSocket& socket, const DeviceAddressRecord& record,
                              const char* query, HttpResponse& response, int timeoutMs, DebugLogClass& log);

} // namespace monitor
