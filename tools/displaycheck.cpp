// displaycheck.cpp: whether a display can be reached for the game's window, for the scripts
// that start the game (scripts/play.sh, the installed brambledash command), which explain a
// failed start with it. The game itself stays silent when its video mode fails.
//
//   displaycheck
//
// Exit 0, printing nothing, when a display answers: the X server DISPLAY names accepts a
// connection (its local socket, the abstract one Linux servers also keep, or TCP port 6000 +
// n for host:n), or the Wayland socket WAYLAND_DISPLAY names does; or when SDL_VIDEODRIVER
// names another driver, which this cannot judge. Otherwise exit 1 with one line on the
// standard output: why no display answers and what to do. A connection is only opened and
// closed again: nothing is said to the server. Each try gives up after a second.
#include <sys/socket.h>
#include <sys/un.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int CONNECT_MS = 1000;  // a display that takes longer is as good as none here
constexpr int X_TCP_PORT = 6000;  // X display n listens on 6000 + n

// 1 when a connection to addr is accepted within CONNECT_MS.
int connects(int family, const sockaddr* addr, socklen_t len)
{
    int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    int ok = connect(fd, addr, len) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p = {fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        ok = poll(&p, 1, CONNECT_MS) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
             error == 0;
    }
    close(fd);
    return ok;
}

// A local socket by path; abstract: the same name in Linux's abstract namespace.
int unix_connects(const std::string& path, int abstract)
{
    sockaddr_un a;
    memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    const size_t at = abstract ? 1 : 0;
    if (path.size() + at >= sizeof a.sun_path)
        return 0;
    memcpy(a.sun_path + at, path.data(), path.size());
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() + (abstract ? 0 : 1));
    return connects(AF_UNIX, reinterpret_cast<sockaddr*>(&a), len);
}

int tcp_connects(const std::string& host, int port)
{
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0)
        return 0;
    int ok = 0;
    for (addrinfo* a = list; a && !ok; a = a->ai_next)
        ok = connects(a->ai_family, a->ai_addr, a->ai_addrlen);
    freeaddrinfo(list);
    return ok;
}

// DISPLAY as X reads it: [host]:n[.screen] ("unix" or nothing for the local socket), or the
// path of a socket. 1 when the server answers; where says what was tried.
int x_answers(const std::string& display, std::string* where)
{
    size_t colon = display.rfind(':');
    if (display[0] == '/') {
        *where = "no X server answers at " + display;
        return unix_connects(display.substr(0, colon == std::string::npos ? display.size() : colon), 0) ||
               unix_connects(display, 0);
    }
    if (colon == std::string::npos || colon + 1 >= display.size()) {
        *where = "no display number";
        return 0;
    }
    std::string host = display.substr(0, colon);
    if (!host.empty() && host.back() == ':')  // host::n, the old DECnet form
        host.pop_back();
    char* end = nullptr;
    long n = strtol(display.c_str() + colon + 1, &end, 10);
    if (end == display.c_str() + colon + 1 || n < 0 || n > 65535 - X_TCP_PORT || (*end && *end != '.')) {
        *where = "no display number";
        return 0;
    }
    if (host.empty() || host == "unix") {
        std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        *where = "no X server answers at " + path;
        return unix_connects(path, 0) || unix_connects(path, 1) || (host.empty() && tcp_connects("localhost", X_TCP_PORT + static_cast<int>(n)));
    }
    *where = "no X server answers at " + host + ", port " + std::to_string(X_TCP_PORT + n);
    return tcp_connects(host, X_TCP_PORT + static_cast<int>(n));
}

// WAYLAND_DISPLAY: a socket's name in XDG_RUNTIME_DIR, or its absolute path.
int wayland_answers(const std::string& name, std::string* where)
{
    std::string path = name;
    if (name[0] != '/') {
        const char* run = getenv("XDG_RUNTIME_DIR");
        if (!run || run[0] != '/') {
            *where = "XDG_RUNTIME_DIR, where its socket lies, is not set";
            return 0;
        }
        path = std::string(run) + "/" + name;
    }
    *where = "no Wayland compositor answers at " + path;
    return unix_connects(path, 0);
}

}  // namespace

int main()
{
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && *driver && strcmp(driver, "x11") != 0 && strcmp(driver, "wayland") != 0)
        return 0;
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const int has_x = x && *x, has_wayland = wayland && *wayland;
    if (!has_x && !has_wayland) {
        printf("brambledash: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set; "
               "start it from a desktop session (over ssh, connect with ssh -X)\n");
        return 1;
    }
    std::string why;
    if (has_wayland) {
        std::string where;
        if (wayland_answers(wayland, &where))
            return 0;
        why = "WAYLAND_DISPLAY=" + std::string(wayland) + " (" + where + ")";
    }
    if (has_x) {
        std::string where;
        if (x_answers(x, &where))
            return 0;
        why += (why.empty() ? "" : ", ") + std::string("DISPLAY=") + x + " (" + where + ")";
    }
    printf("brambledash: the display cannot be opened: %s; start it from a desktop session, "
           "or set DISPLAY to one that runs\n",
           why.c_str());
    return 1;
}
