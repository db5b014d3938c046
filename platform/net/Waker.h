#pragma once
// A descriptor another thread can make readable, so a poll() on a socket can be cut short (close,
// shut-down). An eventfd: wake() may be called any number of times before clear().
namespace net {

class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    void wake() const;
    void clear() const;
    int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace net
