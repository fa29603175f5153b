#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvar::test {

LoopbackListener::LoopbackListener()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    ::close(fd_);
}

bool LoopbackListener::reached() const
{
    // Because the socket is non-blocking, accept returns at once: false when nobody connected.
    // Each true takes one pending connection off the queue.
    const int client = ::accept(fd_, nullptr, nullptr);
    if (client < 0)
        return false;
    ::close(client);
    return true;
}

}  // namespace tolvar::test
