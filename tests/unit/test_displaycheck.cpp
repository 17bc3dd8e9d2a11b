// test_displaycheck.cpp: displaycheck, which the scripts that start the game ask whether a
// display answers: each way DISPLAY and WAYLAND_DISPLAY name one, a socket that listens, one
// that is gone, and a driver it cannot judge.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "test_util.h"

namespace {

// Quoted here once, since the path is pasted into a command string below and a build folder's name
// may hold spaces.
const std::string DISPLAYCHECK = test_util::shell_word(std::string(BD_TOOLS_DIR) + "/displaycheck");

// A listening socket at path (short: a socket's path holds at most 107 bytes); -1 on failure.
int listen_at(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a;
    // Zeroed first so that the path copied below, which has to be shorter than sun_path, is always
    // followed by a terminating zero.
    memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof a.sun_path)
        return -1;
    memcpy(a.sun_path, path.c_str(), path.size());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(Displaycheck, SaysInOneLineWhyNoDisplayAnswers)
{
    // A writable array, because mkdtemp fills in the Xs in place. The short folder keeps the
    // longest socket path, with /wayland-9 added, at 27 bytes.
    char dir[] = "/tmp/bd-dc.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    // Nothing here accepts, so connections stay in the listen queue of 4. Three rows below name
    // this socket, one of them as DISPLAY; many more could fill the queue.
    int wayland = listen_at(d + "/wayland-9");
    int gone = listen_at(d + "/gone");
    ASSERT_GE(wayland, 0);
    ASSERT_GE(gone, 0);
    close(gone);  // its file stays, nothing listens: a display that went away
    struct Case {
        std::string env;   // env's words
        int status;        // 0 answers, 1 not
        std::string says;  // the line, for status 1
    };
    // Shared by the rows where a display is named but does not answer; with neither variable set
    // the advice differs.
    const std::string end = "; start it from a desktop session, or set DISPLAY to one that runs\n";
    // Every row sets or unsets both DISPLAY and WAYLAND_DISPLAY, so the desktop running the test
    // cannot change a result. With both set and both dead, the line names Wayland first.
    const Case cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY", 1,
         "brambledash: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set; "
         "start it from a desktop session (over ssh, connect with ssh -X)\n"},
        {"-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy", 0, ""},
        {"-u WAYLAND_DISPLAY DISPLAY=:65000", 1,
         "brambledash: the display cannot be opened: DISPLAY=:65000 (no display number)" + end},
        {"-u WAYLAND_DISPLAY DISPLAY=:59000.0", 1,
         "brambledash: the display cannot be opened: DISPLAY=:59000.0 (no X server answers at "
         "/tmp/.X11-unix/X59000)" + end},
        {"-u WAYLAND_DISPLAY DISPLAY=nonsense", 1,
         "brambledash: the display cannot be opened: DISPLAY=nonsense (no display number)" + end},
        {"-u DISPLAY WAYLAND_DISPLAY=" + d + "/wayland-9", 0, ""},
        {"-u DISPLAY WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR=" + d, 0, ""},
        {"-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-9", 1,
         "brambledash: the display cannot be opened: WAYLAND_DISPLAY=wayland-9 (XDG_RUNTIME_DIR, where its "
         "socket lies, is not set)" + end},
        {"-u DISPLAY WAYLAND_DISPLAY=gone XDG_RUNTIME_DIR=" + d, 1,
         "brambledash: the display cannot be opened: WAYLAND_DISPLAY=gone (no Wayland compositor answers at " + d +
             "/gone)" + end},
        {"DISPLAY=" + d + "/gone WAYLAND_DISPLAY=gone XDG_RUNTIME_DIR=" + d, 1,
         "brambledash: the display cannot be opened: WAYLAND_DISPLAY=gone (no Wayland compositor answers at " + d +
             "/gone), DISPLAY=" + d + "/gone (no X server answers at " + d + "/gone)" + end},
        {"DISPLAY=" + d + "/wayland-9 -u WAYLAND_DISPLAY", 0, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        // env's -u words first: reorder so every NAME=VALUE follows them.
        std::string unsets, sets;
        size_t at = 0;
        // Words are split at single spaces, so no value in a row may contain one.
        while (at < c.env.size()) {
            size_t next = c.env.find(' ', at);
            std::string word = c.env.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (word == "-u") {
                // -u takes the next word as well: in "-u DISPLAY WAYLAND_DISPLAY=gone", next goes
                // from 2 to 10 and the loop resumes at 11. When the name ends the row, next
                // becomes npos and the loop stops.
                size_t after = c.env.find(' ', next + 1);
                unsets += " -u " + c.env.substr(next + 1, after == std::string::npos ? std::string::npos : after - next - 1);
                next = after;
            } else {
                sets += " " + test_util::shell_word(word);
            }
            at = next == std::string::npos ? c.env.size() : next + 1;
        }
        // An inherited SDL_VIDEODRIVER is dropped first; the row that sets it to dummy still wins,
        // as env applies assignments after its unsets.
        int status = test_util::run_tool("env -u SDL_VIDEODRIVER" + unsets + sets + " " + DISPLAYCHECK, &out, nullptr);
        // EXPECT rather than ASSERT, so a failing row still lets the others and the cleanup run.
        EXPECT_EQ(status, c.status) << c.env;
        EXPECT_EQ(out, c.says) << c.env;
    }
    close(wayland);
    // Closing a socket leaves its file behind, and rmdir removes only an empty folder.
    unlink((d + "/wayland-9").c_str());
    unlink((d + "/gone").c_str());
    rmdir(dir);
}
