#pragma once

namespace tolvar::test {

// A listener on the loopback at a free port: it tells whether anything tried
// to reach it (the network must stay out of reach of a working directory).
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }
    bool reached() const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace tolvar::test
