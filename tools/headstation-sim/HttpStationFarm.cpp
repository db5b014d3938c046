/*
 * Serves many HTTP data servers in one process with a few poll() threads. Start opens every
 * listener before it launches a worker, so the vectors keep their size while the workers index
 * them. Each worker serves a fixed share of the stations and keeps their connections in local
 * variables that need no lock; the counters, the stop flag and the waker are shared. Bytes go from
 * recv into an input buffer, through Respond one request head at a time, into an output buffer and
 * out as the socket takes them. Stop joins the workers before it drops the listeners.
 */
#include "tools/headstation-sim/HttpStationFarm.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace headstation {

namespace {

constexpr int PollTimeoutMs = 200;
constexpr int Backlog = 16;

struct Connection {
    net::TcpSocket socket;
    std::size_t station = 0;
    std::string in;
    std::string out;
    std::size_t sent = 0;
};

} // namespace

HttpStationFarm::~HttpStationFarm() { Stop(); }

bool HttpStationFarm::Start(const Options& options, std::string* error)
{
    if (!threads_.empty()) {
        if (error)
            *error = "already serving";
        return false;
    }
    for (std::size_t i = 0; i < options.stations; ++i) {
        const std::uint16_t port =
            options.firstPort == 0 ? 0 : static_cast<std::uint16_t>(options.firstPort + i);
        int failure = 0;
        net::TcpListener listener = net::TcpListener::listen(options.address, port, Backlog, &failure);
        if (!listener.valid()) {
            if (error)
                *error = "station " + std::to_string(i + 1) + ": " + std::strerror(failure);
            // One failed port undoes the whole start; no worker runs yet that could be using these
            // vectors.
            stations_.clear();
            listeners_.clear();
            ports_.clear();
            return false;
        }
        auto station = std::make_unique<HttpDataServer>(options.cookieMultiplier);
        station->SetRecordRequests(false);
        ports_.push_back(listener.port());
        listeners_.push_back(std::move(listener));
        stations_.push_back(std::move(station));
    }
    // An earlier Stop left the flag and the waker set, and new workers would return at once if
    // they stayed so.
    stopping_ = false;
    waker_.clear();
    // At least one worker but no more than stations: 4 threads for 3 stations give 3. It must be
    // set before the first thread starts, as Serve uses it as its stride.
    workers_ = std::max<std::size_t>(1, std::min(options.threads, std::max<std::size_t>(1, options.stations)));
    for (std::size_t worker = 0; worker < workers_; ++worker)
        threads_.emplace_back([this, worker] { Serve(worker); });
    return true;
}

void HttpStationFarm::Stop()
{
    stopping_ = true;
    waker_.wake();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
    listeners_.clear();
}

void HttpStationFarm::Serve(std::size_t worker)
{
    // Worker 1 of 4 with 10 stations takes 1, 5 and 9, so no two workers share a listener.
    std::vector<std::size_t> mine;
    for (std::size_t i = worker; i < listeners_.size(); i += workers_)
        mine.push_back(i);
    std::vector<Connection> connections;
    std::vector<pollfd> fds;
    char block[4096];

    while (!stopping_) {
        // The order is fixed: the waker, this worker's listeners, then its connections. The index
        // arithmetic below relies on it.
        fds.clear();
        fds.push_back({waker_.fd(), POLLIN, 0});
        for (std::size_t station : mine)
            fds.push_back({listeners_[station].fd(), POLLIN, 0});
        for (const Connection& c : connections) {
            // POLLOUT is asked for only while output waits; an idle socket is nearly always
            // writable and would make poll return at once.
            const short events = static_cast<short>(POLLIN | (c.sent < c.out.size() ? POLLOUT : 0));
            fds.push_back({c.socket.fd(), events, 0});
        }
        if (::poll(fds.data(), fds.size(), PollTimeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents != 0)
            return;

        // New connections.
        for (std::size_t k = 0; k < mine.size(); ++k) {
            if (!(fds[1 + k].revents & POLLIN))
                continue;
            int failure = 0;
            net::TcpSocket socket = listeners_[mine[k]].accept(net::Timeout(0), nullptr, &failure);
            if (!socket.valid())
                continue;
            socket.setNoDelay(true);
            ++accepted_;
            Connection connection;
            connection.socket = std::move(socket);
            connection.station = mine[k];
            connections.push_back(std::move(connection));
        }

        // Traffic on the connections that were polled (those accepted just now come next round).
        const std::size_t first = 1 + mine.size();
        for (std::size_t k = 0; first + k < fds.size(); ++k) {
            Connection& c = connections[k];
            const short revents = fds[first + k].revents;
            bool drop = false;
            if (revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::recv(c.socket.fd(), block, sizeof block, MSG_DONTWAIT);
                if (got > 0) {
                    c.in.append(block, static_cast<std::size_t>(got));
                } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    drop = true;
                }
            }
            // Answer every whole request head that has come.
            for (std::size_t end; !drop && (end = c.in.find("\r\n\r\n")) != std::string::npos;) {
                // With the blank line found at 60, 64 bytes are answered and removed; pipelined
                // bytes behind them stay for the next turn.
                c.out += stations_[c.station]->Respond(c.in.substr(0, end + 4));
                c.in.erase(0, end + 4);
                ++served_;
            }
            if (c.in.size() > MaxRequestHead)
                drop = true;
            while (!drop && c.sent < c.out.size()) {
                const ssize_t put =
                    ::send(c.socket.fd(), c.out.data() + c.sent, c.out.size() - c.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (put > 0) {
                    c.sent += static_cast<std::size_t>(put);
                } else {
                    drop = put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
                    break;
                }
            }
            if (c.sent == c.out.size()) {
                c.out.clear();
                c.sent = 0;
            }
            if (drop)
                c.socket.close(); // removed below
        }
        // Erasing waits until the loop is over, because removing a connection earlier would shift
        // the others against their fds entries.
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const Connection& c) { return !c.socket.valid(); }),
                          connections.end());
    }
}

} // namespace headstation
