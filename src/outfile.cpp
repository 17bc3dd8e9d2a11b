// outfile.cpp: output files written through a temporary renamed into place.
#include "outfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

static void say(char* why, size_t size, const char* path, int err)
{
    if (why && size)
        snprintf(why, size, "cannot write %s: %s", path, strerror(err ? err : EIO));
}

// The hidden temporary beside path: DIR/.NAME.tmp-XXXXXX.
static int temp_name(const char* path, char* out, size_t size)
{
    const char* slash = strrchr(path, '/');
#ifdef _WIN32
    const char* back = strrchr(path, '\\');
    if (back && (!slash || back > slash))
        slash = back;
#endif
    const int dir = slash ? int(slash - path + 1) : 0;
    const int n = snprintf(out, size, "%.*s.%s.tmp-XXXXXX", dir, path, path + dir);
    return n > 0 && size_t(n) < size;
}

int outfile_open(OutFile* o, const char* path, char* why, size_t why_size)
{
    memset(o, 0, sizeof *o);
    if (strlen(path) >= sizeof o->path || !temp_name(path, o->tmp, sizeof o->tmp)) {
        say(why, why_size, path, ENAMETOOLONG);
        return 0;
    }
    memcpy(o->path, path, strlen(path) + 1);
    struct stat st;
    const int exists = stat(path, &st) == 0;
#ifndef _WIN32
    if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        o->in_place = 1;
        o->f = fopen(path, "wb");
        if (!o->f) {
            say(why, why_size, path, errno);
            return 0;
        }
        return 1;
    }
    const int fd = mkstemp(o->tmp);
    if (fd < 0) {
        say(why, why_size, path, errno);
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
    if (fchmod(fd, mode) != 0 || !(o->f = fdopen(fd, "wb"))) {
        const int err = errno;
        close(fd);
        unlink(o->tmp);
        say(why, why_size, path, err);
        return 0;
    }
#else
    (void)exists;
    if (_mktemp_s(o->tmp, strlen(o->tmp) + 1) != 0 || !(o->f = fopen(o->tmp, "wb"))) {
        say(why, why_size, path, errno);
        return 0;
    }
#endif
    return 1;
}

int outfile_write(OutFile* o, const void* data, size_t n)
{
    if (o->err || !o->f)
        return 0;
    errno = 0;
    if (n > 0 && fwrite(data, 1, n, o->f) != n)
        o->err = errno ? errno : EIO;
    return !o->err;
}

int outfile_commit(OutFile* o, char* why, size_t why_size)
{
    if (!o->f) {
        say(why, why_size, o->path, EBADF);
        return 0;
    }
    errno = 0;
    if (fflush(o->f) != 0 && !o->err)
        o->err = errno ? errno : EIO;
    if (fclose(o->f) != 0 && !o->err)
        o->err = errno ? errno : EIO;
    o->f = nullptr;
    if (o->in_place) {
        if (o->err)
            say(why, why_size, o->path, o->err);
        return !o->err;
    }
#ifdef _WIN32
    if (!o->err && !MoveFileExA(o->tmp, o->path, MOVEFILE_REPLACE_EXISTING))
        o->err = EACCES;
#else
    if (!o->err && rename(o->tmp, o->path) != 0)
        o->err = errno;
#endif
    if (o->err) {
        remove(o->tmp);
        say(why, why_size, o->path, o->err);
        return 0;
    }
    return 1;
}

void outfile_abandon(OutFile* o)
{
    if (o->f)
        fclose(o->f);
    o->f = nullptr;
    if (!o->in_place && o->tmp[0])
        remove(o->tmp);
}
