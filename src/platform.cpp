// platform.cpp: the operating systems' differences (platform.h): a POSIX half and a Windows
// half, each whole, so the rest of the game has no #ifdef of its own.
//
// Windows: every path the game gets is UTF-8 and is opened through the wide-character
// calls, so a folder such as C:\Users\Zoë works whatever the system's code page. The data
// tree's paths are relative, and the working folder is the program's from the first line
// of SDL_main on; only the player's "--run" path is taken against the caller's folder, once,
// before the change.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

// A path the game opens or keeps; longer ones are refused, as the game's own buffers are far
// shorter.
static constexpr int WIDE_PATH = 4096;

// UTF-8 into out (WIDE_PATH wide characters); 0 for a path that is not UTF-8 or too long.
static int widen(const char* s, wchar_t* out)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s, -1, out, WIDE_PATH) > 0;
}

// A wide string as UTF-8 in a new block (kept for the whole run); null when it cannot be.
static char* narrow(const wchar_t* s)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    char* out = n > 0 ? static_cast<char*>(malloc(size_t(n))) : nullptr;
    if (out && WideCharToMultiByte(CP_UTF8, 0, s, -1, out, n, nullptr, nullptr) <= 0) {
        free(out);
        out = nullptr;
    }
    return out;
}

// Windows takes these names as devices in any folder and with any extension (NUL.grd is
// NUL); they are refused before anything is opened, as a device is on POSIX.
static int device_name(const wchar_t* path)
{
    static const wchar_t* const devices[] = {
        L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$",
        L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6", L"COM7", L"COM8", L"COM9",
        L"LPT1", L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9",
    };
    if (wcsncmp(path, L"\\\\.\\", 4) == 0)  // the device namespace itself
        return 1;
    const wchar_t* base = path;
    for (const wchar_t* p = path; *p; p++)
        if (*p == L'\\' || *p == L'/' || *p == L':')
            base = p + 1;
    size_t n = wcscspn(base, L".:");
    while (n > 0 && base[n - 1] == L' ')
        n--;
    for (const wchar_t* d : devices)
        if (wcslen(d) == n && _wcsnicmp(base, d, n) == 0)
            return 1;
    return 0;
}

// Opened without waiting: a folder does not open without backup semantics, and what did
// open is kept only when the system calls it a file on a disk (not a pipe or a character
// device) that is no folder.
FILE* platform_open_regular(const char* path, long long* size)
{
    wchar_t wide[WIDE_PATH];
    if (!path || !widen(path, wide) || device_name(wide))
        return nullptr;
    HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER bytes;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(h, &bytes)) {
        CloseHandle(h);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* f = _fdopen(fd, "rb");
    if (!f) {
        _close(fd);
        return nullptr;
    }
    *size = bytes.QuadPart;
    return f;
}

void platform_set_default(const char* name, const char* value)
{
    if (!getenv(name))
        _putenv_s(name, value);
}

void platform_set_env(const char* name, const char* value)
{
    _putenv_s(name, value);
}

int platform_write_in_place(const char*)
{
    return 0;
}

FILE* platform_create_temp(char* tmpl, const char*)
{
    wchar_t wide[WIDE_PATH];
    const size_t n = strlen(tmpl);
    if (n < 6 || !widen(tmpl, wide)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    if (_wmktemp_s(wide, wcslen(wide) + 1) != 0) {
        errno = EEXIST;
        return nullptr;
    }
    // The six letters that made the name unique are ASCII: copied back, tmpl names the
    // same file.
    const size_t w = wcslen(wide);
    for (int i = 0; i < 6; i++)
        tmpl[n - 6 + size_t(i)] = char(wide[w - 6 + size_t(i)]);
    return _wfopen(wide, L"wb");
}

int platform_replace(const char* tmp, const char* path)
{
    wchar_t from[WIDE_PATH], to[WIDE_PATH];
    if (!widen(tmp, from) || !widen(path, to)) {
        errno = ENAMETOOLONG;
        return 0;
    }
    if (!MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING)) {
        errno = EACCES;
        return 0;
    }
    return 1;
}

int platform_remove(const char* path)
{
    wchar_t wide[WIDE_PATH];
    if (!widen(path, wide)) {
        errno = ENAMETOOLONG;
        return 0;
    }
    return _wremove(wide) == 0;
}

// The C runtime turns a console's Ctrl+C into SIGINT and Ctrl+Break into SIGBREAK; a
// window program has a console only when it joins its caller's (platform_entry).
void platform_catch_stop(void (*handler)(int))
{
    signal(SIGINT, handler);
    signal(SIGTERM, handler);
    signal(SIGBREAK, handler);
}

// The error lines' file when the program's folder cannot hold one (an install under
// Program Files): %LOCALAPPDATA%\Brambledash\stderr.txt, removed at exit when empty, as the
// start-up layer removes its own.
static wchar_t moved_err[WIDE_PATH];

static void drop_empty_moved_err()
{
    fflush(stderr);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (moved_err[0] && GetFileAttributesExW(moved_err, GetFileExInfoStandard, &data) &&
        data.nFileSizeHigh == 0 && data.nFileSizeLow == 0) {
        fclose(stderr);
        DeleteFileW(moved_err);
    }
}

// The start-up layer has sent the error stream to a file when its handle is one on a disk;
// a window program's own stream has no handle at all.
static int stderr_on_disk()
{
    const int fd = _fileno(stderr);
    const intptr_t h = fd >= 0 ? _get_osfhandle(fd) : -1;
    return h != -1 && h != -2 && GetFileType(reinterpret_cast<HANDLE>(h)) == FILE_TYPE_DISK;
}

static void keep_error_lines(const wchar_t* dir)
{
    const char* asked = getenv("SDL_STDIO_REDIRECT");
    if ((asked && atoi(asked) == 0) || stderr_on_disk())
        return;
    // The layer names the file in the system's code page, which may not hold every letter
    // of the folder's name: the same file by its wide name first.
    wchar_t path[WIDE_PATH];
    if (_snwprintf(path, WIDE_PATH, L"%ls\\stderr.txt", dir) > 0 && _wfreopen(path, L"w", stderr)) {
        setbuf(stderr, nullptr);
        wcscpy(moved_err, path);
        atexit(drop_empty_moved_err);
        return;
    }
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || _snwprintf(path, WIDE_PATH, L"%ls\\Brambledash", local) <= 0)
        return;
    CreateDirectoryW(path, nullptr);
    if (wcslen(path) + 12 < WIDE_PATH) {
        wcscat(path, L"\\stderr.txt");
        if (_wfreopen(path, L"w", stderr)) {
            setbuf(stderr, nullptr);
            wcscpy(moved_err, path);
            atexit(drop_empty_moved_err);
        }
    }
}

void platform_entry(int* argc, char*** argv)
{
    // A console that started the game (it shows no window of its own) can stop it with
    // Ctrl+C, as on Linux.
    AttachConsole(ATTACH_PARENT_PROCESS);

    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    char** args = wide && n > 0 ? static_cast<char**>(calloc(size_t(n) + 1, sizeof(char*))) : nullptr;
    int ok = args != nullptr;
    for (int i = 0; ok && i < n; i++)
        ok = (args[i] = narrow(wide[i])) != nullptr;
    // "--run" as the game reads it: exactly three words. The path means the caller's
    // folder, so it is made whole before the working folder changes.
    if (ok && n == 3 && strcmp(args[1], "--run") == 0) {
        wchar_t full[WIDE_PATH];
        const DWORD len = GetFullPathNameW(wide[2], WIDE_PATH, full, nullptr);
        if (len > 0 && len < WIDE_PATH)
            if (char* whole = narrow(full))
                args[2] = whole;
    }
    // With the recorded-run options the line is a list of options (demo.h), and the file
    // after each of --run, --record, --replay and --trace means the caller's folder too.
    static const char* const extended[] = {"--record", "--replay", "--trace", "--timedemo"};
    static const char* const valued[] = {"--run", "--record", "--replay", "--trace"};
    int listed = 0;
    for (int i = 1; ok && i < n; i++)
        for (const char* e : extended)
            listed |= strcmp(args[i], e) == 0;
    for (int i = 1; listed && i + 1 < n; i++) {
        int takes = 0;
        for (const char* v : valued)
            takes |= strcmp(args[i], v) == 0;
        if (!takes || strncmp(args[i + 1], "--", 2) == 0)
            continue;
        wchar_t full[WIDE_PATH];
        const DWORD len = GetFullPathNameW(wide[i + 1], WIDE_PATH, full, nullptr);
        if (len > 0 && len < WIDE_PATH)
            if (char* whole = narrow(full))
                args[i + 1] = whole;
        i++;
    }
    if (ok) {
        *argc = n;
        *argv = args;
    }
    if (wide)
        LocalFree(wide);

    wchar_t dir[WIDE_PATH];
    const DWORD len = GetModuleFileNameW(nullptr, dir, WIDE_PATH);
    if (len == 0 || len >= WIDE_PATH)
        return;
    wchar_t* slash = wcsrchr(dir, L'\\');
    if (!slash)
        return;
    // A program at a drive's root keeps its backslash: "C:" alone is that drive's own
    // current folder.
    slash[slash == dir + 2 && dir[1] == L':' ? 1 : 0] = 0;
    SetCurrentDirectoryW(dir);
    keep_error_lines(dir);
}

#else  // POSIX

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The path is looked at before it is opened, so a device is never opened at all; the open
// itself cannot wait (a pipe with no writer would hold a plain open, or the first read,
// for ever), and what was opened is looked at again, in case the path changed meanwhile.
FILE* platform_open_regular(const char* path, long long* size)
{
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    int flags = O_RDONLY | O_NONBLOCK;
#ifdef O_CLOEXEC
    flags |= O_CLOEXEC;
#endif
    const int fd = open(path, flags);
    if (fd < 0)
        return nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait; the flag goes so stdio sees an ordinary file.
    const int now = fcntl(fd, F_GETFL);
    if (now >= 0)
        fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    *size = st.st_size;
    return f;
}

void platform_set_default(const char* name, const char* value)
{
    setenv(name, value, 0);
}

void platform_set_env(const char* name, const char* value)
{
    setenv(name, value, 1);
}

int platform_write_in_place(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

FILE* platform_create_temp(char* tmpl, const char* path)
{
    const int fd = mkstemp(tmpl);
    if (fd < 0)
        return nullptr;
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
    FILE* f = nullptr;
    if (fchmod(fd, mode) != 0 || !(f = fdopen(fd, "wb"))) {
        const int err = errno;
        close(fd);
        unlink(tmpl);
        errno = err;
        return nullptr;
    }
    return f;
}

int platform_replace(const char* tmp, const char* path)
{
    return rename(tmp, path) == 0;
}

int platform_remove(const char* path)
{
    return remove(path) == 0;
}

void platform_catch_stop(void (*handler)(int))
{
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    sigaction(SIGINT, &act, nullptr);
    sigaction(SIGTERM, &act, nullptr);
}

void platform_entry(int*, char***)
{
}

#endif
