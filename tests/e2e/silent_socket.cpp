// silent_socket.cpp: a test-only stand-in for a display server that never answers: it
// listens on a unix socket, takes every connection and then says nothing, until it is ended.
// usage: silent_socket PATH
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

static constexpr int MAX_HELD = 64;  // connections kept open, unanswered

int main(int argc, char* argv[])
{
    if (argc != 2 || strlen(argv[1]) >= sizeof(sockaddr_un{}.sun_path)) {
        fprintf(stderr, "usage: silent_socket PATH (shorter than %zu bytes)\n", sizeof(sockaddr_un{}.sun_path));
        return 2;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, argv[1], strlen(argv[1]));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, MAX_HELD) != 0) {
        perror(argv[1]);
        return 1;
    }
    // Accepted connections stay open and unread; past MAX_HELD they are closed.
    for (int n = 0;;) {
        const int c = accept(fd, nullptr, nullptr);
        if (c >= 0 && ++n > MAX_HELD)
            close(c);
    }
}
