#pragma once
// The head station's HTTP data server as the monitor speaks to it: the resource, the request's fixed
// header lines, the separators of an answer and the limits and result codes of one exchange.
#include <cstddef>

namespace monitor {

constexpr const char* DataServerPath = "data_srv.cgi";
constexpr const char* HttpAccept = "text/html,text/plain";
constexpr const char* CookieName = "userpass";
constexpr const char* HttpClientName = "Ferrovane/1.0";

// Answer body: groups (one per item asked) / items / fields.
constexpr char GroupSeparator = 0x1D;
constexpr char ItemSeparator = 0x1E;
constexpr char FieldSeparator = 0x1F;

// Room for one whole answer, headers included; one byte stays free for the terminating zero.
constexpr std::size_t ResponseBufferSize = 10240;
// The dissection's tables may take up to this many times the answer buffer.
constexpr std::size_t DissectionArenaFactor = 10;
// Fields are converted to numbers from at most this many characters.
constexpr std::size_t NumberFieldLength = 127;
// A chunk-size line is read from at most this many characters.
constexpr std::size_t ChunkSizeLineLength = 60;
// The cookie's encoded password is written into a buffer of this size (terminating zero included).
constexpr std::size_t CookieBufferSize = 128;
// A receive pass waits this long for data.
constexpr int ReceivePassMilliseconds = 10;

// Results of DoZDTransaction.
constexpr int TransactionComplete = 0;
constexpr int TransactionNoRequest = 1; // also a broken chunked body
constexpr int TransactionTimeout = 2;
constexpr int TransactionSocketError = 3; // send or receive failed, connection closed, answer too long

// Results of HttpResponse::DisectResponse.
constexpr int DissectOk = 0;
constexpr int DissectNoBuffer = -2;
constexpr int DissectArenaFull = -3;

} // namespace monitor
