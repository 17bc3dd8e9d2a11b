// io.cpp: bounded reads of regular files and whole-or-nothing writes for the tools.
#include "io.h"

#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files.h"

namespace {

constexpr size_t READ_STEP = 4096;      // the first read of a file that gives no size
constexpr size_t TEMP_NAME_KEEP = 200;  // bytes of the target's name kept in the temporary one
// Room in memory for a BMP beyond its pixels at 4 bytes each: the longest header SDL writes
// and a palette of 256 colours.
constexpr size_t BMP_HEAD_ROOM = 2048;

void set_why(std::string* why, const char* path, const char* reason)
{
    if (why)
        *why = std::string(path) + ": " + reason;
}

void set_write_why(std::string* why, const char* path, int err)
{
    if (why)
        *why = std::string("cannot write ") + path + ": " + strerror(err);
}

// Opens path for reading when it is a regular file; -1 with why set otherwise.
int open_regular_fd(const char* path, struct stat* st, std::string* why)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        set_why(why, path, strerror(errno));
        return -1;
    }
    if (fstat(fd, st) != 0) {
        set_why(why, path, strerror(errno));
        close(fd);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        set_why(why, path, S_ISDIR(st->st_mode) ? "is a folder, not a file" : "not a regular file");
        close(fd);
        return -1;
    }
    return fd;
}

// Writes all of data to fd, through short writes and interruptions; 0 with errno set.
int write_all(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return 0;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 1;
}

// A device or a pipe named as the output: written as it is, every write checked.
int write_in_place(const char* path, const void* data, size_t size, std::string* why)
{
    // A pipe without a reader is refused at once rather than waited for.
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        set_write_why(why, path, errno);
        return 0;
    }
    int err = 0;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !write_all(fd, data, size))
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (err) {
        set_write_why(why, path, err);
        return 0;
    }
    return 1;
}

// The temporary file's name: hidden beside the target, so that no glob of the folder's
// pictures or levels ever takes it, and short enough for any file system's names.
std::string temp_name(const char* path)
{
    const std::string p(path);
    const size_t slash = p.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    return dir + "." + base.substr(0, TEMP_NAME_KEEP) + ".tmp-XXXXXX";
}

}  // namespace

int io_read(const char* path, size_t limit, int cut, std::string* out, std::string* why)
{
    out->clear();
    struct stat st;
    const int fd = open_regular_fd(path, &st, why);
    if (fd < 0)
        return 0;
    if (!cut && static_cast<unsigned long long>(st.st_size) > limit) {
        set_why(why, path, ("larger than " + std::to_string(limit) + " bytes").c_str());
        close(fd);
        return 0;
    }
    // The size may change under us, so the read itself is bounded too, one byte past the
    // limit to tell a file that grew.
    const size_t want = limit < SIZE_MAX ? limit + 1 : limit;
    const size_t sized = static_cast<size_t>(st.st_size) < want ? static_cast<size_t>(st.st_size) : want;
    const size_t start = sized > 0 ? sized : (READ_STEP < want ? READ_STEP : want);
    out->resize(start);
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

int io_readable(const char* path, std::string* why)
{
    struct stat st;
    const int fd = open_regular_fd(path, &st, why);
    if (fd < 0)
        return 0;
    close(fd);
    return 1;
}

SDL_Surface* io_load_picture(const char* path, std::string* why)
{
    std::string bytes;
    if (!io_read(path, IO_PICTURE_MAX, 0, &bytes, why))
        return nullptr;
    SDL_Surface* s = load_picture_mem(bytes.data(), bytes.size());
    if (!s)
        set_why(why, path, SDL_GetError());
    return s;
}

int io_write(const char* path, const void* data, size_t size, std::string* why)
{
    struct stat st;
    const int exists = stat(path, &st) == 0;
    if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
        return write_in_place(path, data, size, why);
    std::string tmp = temp_name(path);
    const int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        set_write_why(why, path, errno);
        return 0;
    }
    // mkstemp makes the file 0600; give it what a plain creation would.
    mode_t mode;
    if (exists) {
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
        set_write_why(why, path, err);
        return 0;
    }
    return 1;
}

int io_save_bmp(const char* path, SDL_Surface* surface, std::string* why)
{
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        if (why)
            *why = std::string("cannot write ") + path + ": no picture";
        return 0;
    }
    const size_t row_bytes = (size_t(surface->w) * 4 + 3) & ~size_t(3);
    std::string bytes(BMP_HEAD_ROOM + row_bytes * size_t(surface->h), '\0');
    if (bytes.size() > size_t(INT32_MAX)) {
        if (why)
            *why = std::string("cannot write ") + path + ": the picture is too large";
        return 0;
    }
    SDL_RWops* rw = SDL_RWFromMem(&bytes[0], int(bytes.size()));
    SDL_ClearError();
    const int saved = rw && SDL_SaveBMP_RW(surface, rw, 0) == 0;
    const long size = rw ? SDL_RWtell(rw) : -1;
    if (rw)
        SDL_RWclose(rw);
    if (!saved || size <= 0) {
        if (why)
            *why = std::string("cannot write ") + path + ": " + SDL_GetError();
        return 0;
    }
    return io_write(path, bytes.data(), size_t(size), why);
}

int io_write_stdout(const void* data, size_t size, std::string* why)
{
    errno = 0;
    if ((size > 0 && fwrite(data, 1, size, stdout) != size) || fflush(stdout) != 0) {
        if (why)
            *why = std::string("cannot write the standard output: ") + strerror(errno ? errno : EIO);
        return 0;
    }
    return 1;
}
