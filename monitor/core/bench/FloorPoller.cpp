/*
 * Provides the two halves of the floor measurement: a relay that copies bytes both ways between
 * one client and a loopback server while cutting the client's side into requests, and a loop that
 * replays such requests on many connections. The relay works in its own thread, started by the
 * constructor and joined by the destructor, and shares its state with the caller through atomics
 * and a lock. The replay runs wholly in the calling thread, so that thread's processor time is its
 * cost. Each station has at most one request outstanding, and its next one waits for both the
 * complete answer and the due time.
 */
#include "FloorPoller.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace floorpoll {

namespace {

using Clock = std::chrono::steady_clock;

// The status engine's loop tick: the floor sends each tick's due requests as one burst too.
constexpr auto Tick = std::chrono::milliseconds(2);

// Returns a connected blocking socket that the caller must close, or -1 with nothing left open.
int ConnectLoopback(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // Without this, Nagle's algorithm could hold back a small segment while earlier data is
    // unacknowledged, which would distort the pace.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Counts the calling thread alone, so both readings of a difference must come from the same
// thread.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Whether `data` holds one whole answer: the header and as many body bytes as it announces, or a
// chunked body up to its last chunk.
bool AnswerComplete(const std::string& data)
{
    const std::size_t headerEnd = data.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return false;
    const std::string_view header(data.data(), headerEnd);
    // The 16 skips the field name, colon and space. With the blank line at offset 40 and a length
    // of 10, the answer is complete from 54 bytes on.
    if (const std::size_t at = header.find("Content-Length: "); at != std::string_view::npos)
        return data.size() >= headerEnd + 4 + std::strtoul(data.c_str() + at + 16, nullptr, 10);
    // The 9 is the 4-byte blank line plus the 5 bytes of the last chunk, so the header's own end
    // cannot be taken for part of that chunk.
    return data.size() >= headerEnd + 9 && data.compare(data.size() - 5, 5, "0\r\n\r\n") == 0;
}

} // namespace

// Shared between the relay thread and the owner: the flags are atomic and the lock guards the
// request list, while the unfinished rest in pending is touched by the relay thread only.
struct Relay::State {
    int listener = -1;
    std::atomic<bool> stop{false};
    std::atomic<bool> recording{false};
    mutable std::mutex lock;
    std::vector<std::string> requests;
    std::string pending;
    std::thread thread;

    void run(std::uint16_t serverPort)
    {
        pollfd waiting{listener, POLLIN, 0};
        // The 50 ms timeout bounds how long a stop goes unnoticed while no client has connected.
        while (!stop && poll(&waiting, 1, 50) == 0) {
        }
        if (stop)
            return;
        const int client = accept(listener, nullptr, nullptr);
        const int server = ConnectLoopback(serverPort);
        char buffer[16384];
        while (!stop && client >= 0 && server >= 0) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(fds, 2, 50) <= 0)
                continue;
            bool ended = false;
            for (int side = 0; side < 2; ++side) {
                if (fds[side].revents == 0)
                    continue;
                const ssize_t n = recv(fds[side].fd, buffer, sizeof buffer, 0);
                // A closed peer, an error or a short send ends the relay for both directions;
                // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a
                // process-ending SIGPIPE.
                if (n <= 0 || send(fds[1 - side].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                    ended = true;
                    break;
                }
                if (side == 0 && recording)
                    keep(std::string_view(buffer, static_cast<std::size_t>(n)));
            }
            if (ended)
                break;
        }
        if (client >= 0)
            close(client);
        if (server >= 0)
            close(server);
    }

    void keep(std::string_view bytes)
    {
        std::lock_guard guard(lock);
        pending += bytes;
        // TCP keeps no message borders: one read may hold several requests or part of one. Each
        // blank line cuts off a request, and the remainder waits for the next bytes.
        for (std::size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
            requests.push_back(pending.substr(0, end + 4));
            pending.erase(0, end + 4);
        }
    }
};

Relay::Relay(std::uint16_t serverPort) : state_(std::make_unique<State>())
{
    state_->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the system choose a free port, which getsockname then reports. On
    // failure port_ stays 0 and no thread starts.
    if (state_->listener < 0 || bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(state_->listener, 1) != 0 ||
        getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    state_->thread = std::thread([state = state_.get(), serverPort] { state->run(serverPort); });
}

Relay::~Relay()
{
    // The join must come before the listener is closed and the state freed, because the thread
    // uses both through a plain pointer.
    state_->stop = true;
    if (state_->thread.joinable())
        state_->thread.join();
    if (state_->listener >= 0)
        close(state_->listener);
}

void Relay::setRecording(bool on)
{
    state_->recording = on;
}

std::vector<std::string> Relay::requests() const
{
    std::lock_guard guard(state_->lock);
    return state_->requests;
}

FloorResult RunFloor(const std::vector<std::uint16_t>& ports, const std::vector<std::string>& requests,
                     std::chrono::microseconds period, unsigned seconds)
{
    struct Station {
        int fd = -1;
        std::size_t next = 0;
        bool awaiting = false;
        Clock::time_point due;
        std::string answer;
    };
    FloorResult result;
    // An empty list would make the modulo below divide by zero.
    if (requests.empty())
        return result;
    std::vector<Station> stations(ports.size());
    const auto begin = Clock::now();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        stations[i].fd = ConnectLoopback(ports[i]);
        // Spread over one period, as the pollers' own starts are.
        stations[i].due = begin + period * static_cast<long>(i) / static_cast<long>(std::max<std::size_t>(1, ports.size()));
        // Stations start at different points of the cycle, so they don't all send the same request
        // together: with 12 requests, station 13 begins at index 1.
        stations[i].next = i % requests.size();
    }
    std::vector<pollfd> fds;
    std::vector<Station*> polled;
    char buffer[16384];
    const double cpuStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const auto now = Clock::now();
        fds.clear();
        polled.clear();
        for (Station& station : stations) {
            if (station.fd < 0)
                continue;
            if (!station.awaiting && station.due <= now) {
                const std::string& request = requests[station.next];
                if (send(station.fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
                    ++result.failures;
                    close(station.fd);
                    station.fd = -1;
                    continue;
                }
                station.next = (station.next + 1) % requests.size();
                station.awaiting = true;
                // Counted from the actual send, so a late request moves the later ones back
                // instead of causing a catch-up burst.
                station.due = now + period;
                station.answer.clear();
            }
            if (station.awaiting) {
                fds.push_back({station.fd, POLLIN, 0});
                // Kept parallel to fds, so index i names the same station in both; the pointers
                // hold because stations is never resized.
                polled.push_back(&station);
            }
        }
        // Sleeping out the tick before a poll that doesn't wait lets answers gather, so one pass
        // handles them together.
        std::this_thread::sleep_until(now + Tick);
        if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0)
            continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents == 0)
                continue;
            Station& station = *polled[i];
            for (;;) {
                const ssize_t n = recv(station.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    station.answer.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                // The socket is drained for now, and a partial answer stays for a later tick.
                // Anything else here, including an orderly close (n is 0), drops the station for
                // the rest of the run.
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    break;
                ++result.failures;
                close(station.fd);
                station.fd = -1;
                break;
            }
            if (station.fd >= 0 && AnswerComplete(station.answer)) {
                station.awaiting = false;
                ++result.exchanges;
            }
        }
    }
    result.elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    result.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    for (Station& station : stations)
        if (station.fd >= 0)
            close(station.fd);
    return result;
}

} // namespace floorpoll
