// io.cpp: bounded reads of regular files and whole-or-nothing writes for the tools.
#include "io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void set_why(std::string* why, const char* path, const char* reason)
{
    if (why)
        *why = std::string(path) + ": " + reason;
}

// Writes all of data to fd, through short writes and interruptions.
int write_all(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 1;
}

}  // namespace

int io_read(const char* path, size_t limit, int cut, std::string* out, std::string* why)
{
    out->clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        set_why(why, path, strerror(errno));
        return 0;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        set_why(why, path, strerror(errno));
        close(fd);
        return 0;
    }
    if (!S_ISREG(st.st_mode)) {
        set_why(why, path, S_ISDIR(st.st_mode) ? "is a folder, not a file" : "not a regular file");
        close(fd);
        return 0;
    }
    if (!cut && static_cast<unsigned long long>(st.st_size) > limit) {
        set_why(why, path, ("larger than " + std::to_string(limit) + " bytes").c_str());
        close(fd);
        return 0;
    }
    // The size may change under us, so the read itself is bounded too, one byte past the
    // limit to tell a file that grew.
    const size_t want = limit < SIZE_MAX ? limit + 1 : limit;
    size_t start = static_cast<size_t>(st.st_size) < want ? static_cast<size_t>(st.st_size) : want;
    out->resize(start > 0 ? start : 4096);
    size_t got = 0;
    for (;;) {
        if (got == out->size()) {
            if (out->size() >= want)
                break;
            out->resize(out->size() * 2 < want ? out->size() * 2 : want);
        }
        const ssize_t n = read(fd, &(*out)[got], out->size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            set_why(why, path, strerror(errno));
            close(fd);
            out->clear();
            return 0;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got > limit) {
        if (!cut) {
            set_why(why, path, ("larger than " + std::to_string(limit) + " bytes").c_str());
            out->clear();
            return 0;
        }
        got = limit;
    }
    out->resize(got);
    return 1;
}

int io_write(const char* path, const void* data, size_t size, std::string* why)
{
    std::string tmp = std::string(path) + ".tmp-XXXXXX";
    const int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        if (why)
            *why = std::string("cannot write ") + path + ": " + strerror(errno);
        return 0;
    }
    // mkstemp makes the file 0600; give it what a plain creation would.
    struct stat st;
    mode_t mode;
    if (stat(path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    int err = 0;
    if (fchmod(fd, mode) != 0 || !write_all(fd, data, size))
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (!err && rename(tmp.c_str(), path) != 0)
        err = errno;
    if (err) {
        unlink(tmp.c_str());
        if (why)
            *why = std::string("cannot write ") + path + ": " + strerror(err);
        return 0;
    }
    return 1;
}

int io_write_stdout(const void* data, size_t size, std::string* why)
{
    if ((size > 0 && fwrite(data, 1, size, stdout) != size) || fflush(stdout) != 0) {
        if (why)
            *why = std::string("cannot write the standard output: ") + strerror(errno);
        return 0;
    }
    return 1;
}
