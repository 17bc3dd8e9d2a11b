// outfile.cpp: output files written through a temporary renamed into place.
#include "outfile.h"

#include <cerrno>
#include <cstring>

#include "platform.h"

// Carries an OutFile from open through its writes to one ending, commit or abandon. Open chooses
// between a temporary and the target itself, and in_place carries that choice to the ending. The
// first error stays in err, refuses later writes and makes the commit fail.
static void say(char* why, size_t size, const char* path, int err)
{
    if (why && size)
        snprintf(why, size, "cannot write %s: %s", path, strerror(err ? err : EIO));
}

// The hidden temporary beside path: DIR/.NAME.tmp-XXXXXX.
static int temp_name(const char* path, char* out, size_t size)
{
    // Either slash ends a folder: Windows takes both.
    const char* slash = strrchr(path, '/');
    const char* back = strrchr(path, '\\');
    if (back && (!slash || back > slash))
        slash = back;
    const int dir = slash ? int(slash - path + 1) : 0;
    // For runs/a.dem, dir is 5 and the result is runs/.a.dem.tmp-XXXXXX; staying in the target's
    // folder lets the rename work within one file system.
    const int n = snprintf(out, size, "%.*s.%s.tmp-XXXXXX", dir, path, path + dir);
    return n > 0 && size_t(n) < size;
}

int outfile_open(OutFile* o, const char* path, char* why, size_t why_size)
{
    // Zeroing leaves f null after a failed open, so later writes and a commit return 0.
    memset(o, 0, sizeof *o);
    if (strlen(path) >= sizeof o->path || !temp_name(path, o->tmp, sizeof o->tmp)) {
        say(why, why_size, path, ENAMETOOLONG);
        return 0;
    }
    memcpy(o->path, path, strlen(path) + 1);
    if (platform_write_in_place(path)) {
        o->in_place = 1;
        o->f = fopen(path, "wb");
        if (!o->f) {
            say(why, why_size, path, errno);
            return 0;
        }
        return 1;
    }
    if (!(o->f = platform_create_temp(o->tmp, path))) {
        say(why, why_size, path, errno);
        return 0;
    }
    return 1;
}

int outfile_write(OutFile* o, const void* data, size_t n)
{
    if (o->err || !o->f)
        return 0;
    // Cleared so a failure that sets no errno is reported as EIO, not as an older error.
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
    // Buffered bytes may fail only now, so flush and close are both checked before the rename.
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
    if (!o->err && !platform_replace(o->tmp, o->path))
        o->err = errno ? errno : EIO;
    if (o->err) {
        platform_remove(o->tmp);
        // The reason comes from err, since the removal may have changed errno.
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
        platform_remove(o->tmp);
}
