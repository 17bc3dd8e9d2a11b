// test_util.cpp: file and tool helpers the unit tests share.
#include "test_util.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game.h"

namespace test_util {

// The rest of f, from where it stands; f is closed.
static std::string read_rest(FILE* f)
{
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

std::string read_file(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    return f ? read_rest(f) : std::string();
}

bool write_file(const std::string& path, const void* data, size_t n)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        ADD_FAILURE() << "cannot write " << path;
        return false;
    }
    const bool whole = n == 0 || fwrite(data, 1, n, f) == n;
    if (fclose(f) != 0 || !whole) {
        ADD_FAILURE() << "short write to " << path;
        return false;
    }
    return true;
}

bool write_file(const std::string& path, const std::string& data)
{
    return write_file(path, data.data(), data.size());
}

namespace {

// Each test runs in a process of its own, side by side with others in one folder: the
// process id and a count keep every run's capture files apart.
std::string capture_path(const char* stream)
{
    static int runs = 0;
    return std::string(BD_TMP) + "/run_" + std::to_string(getpid()) + "_" +
           std::to_string(runs++) + "." + stream;
}

int exit_status(int rc)
{
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string take_file(const std::string& path)
{
    std::string text = read_file(path);
    remove(path.c_str());
    return text;
}

}  // namespace

std::string shell_word(const std::string& path)
{
    std::string word = "'";
    for (char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string name_too_long(const std::string& path)
{
    // At most the path less its leading '/', its extension giving way to the picture's.
    const size_t bytes = path.size() - (path.compare(0, 1, "/") == 0 ? 1 : 0);
    if (bytes <= NAME_MAX)
        return std::string();
    return path + ": a file name made of this path would be " + std::to_string(bytes) +
           " bytes, over this machine's " + std::to_string(NAME_MAX) + " (the build path is too long)";
}

std::string level_path_too_long(const std::string& path)
{
    if (path.size() < PATH_SIZE)
        return std::string();
    return path + ": " + std::to_string(path.size()) + " bytes, over the game's " +
           std::to_string(PATH_SIZE - 1) + "-byte level path (the build path is too long)";
}

int run_tool(const std::string& command, std::string* out, std::string* err)
{
    const std::string o = capture_path("out");
    const std::string e = capture_path("err");
    const int rc = system((command + " >" + shell_word(o) + " 2>" + shell_word(e)).c_str());
    const std::string out_text = take_file(o);
    const std::string err_text = take_file(e);
    if (out)
        *out = out_text;
    if (err)
        *err = err_text;
    return exit_status(rc);
}

int run_tool_merged(const std::string& command, std::string* out)
{
    const std::string o = capture_path("out");
    const int rc = system((command + " >" + shell_word(o) + " 2>&1").c_str());
    *out = take_file(o);
    return exit_status(rc);
}

int open_descriptors()
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        n++;
    }
    return n;
}

std::string caught_stderr(void (*f)())
{
    // An unnamed file, so tests running side by side in one folder never share it.
    FILE* t = tmpfile();
    if (!t) {
        ADD_FAILURE() << "no temporary file to catch stderr in";
        f();
        return std::string();
    }
    fflush(stderr);
    const int saved = dup(2);
    dup2(fileno(t), 2);
    f();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    rewind(t);
    return read_rest(t);
}

const picture_format_name picture_formats[6] = {
    {PIC_RGB24, "24-bit"},
    {PIC_ARGB32, "32-bit with alpha"},
    {PIC_RGB565, "16-bit 565"},
    {PIC_XRGB1555, "15-bit 555"},
    {PIC_PAL8, "8-bit palettized"},
    {PIC_PAL8_NO_WHITE, "8-bit palettized without white"},
};

SDL_Surface* picture_as(picture_format format, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = nullptr;
    switch (format) {
    case PIC_RGB24: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0xFF00, 0xFF, 0); break;
    case PIC_ARGB32:
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
        break;
    case PIC_RGB565: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case PIC_XRGB1555: s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 15, 0x7C00, 0x03E0, 0x001F, 0); break;
    case PIC_PAL8:
    case PIC_PAL8_NO_WHITE: {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
        // Every entry is set: SDL starts a palette all white.
        const Uint8 light = format == PIC_PAL8 ? 255 : 250;
        SDL_Color colours[256] = {
            {0, 0, 0, 0}, {light, light, light, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {r, g, b, 0},
        };
        if (r == 255 && g == 255 && b == 255)
            colours[5] = colours[1];
        if (s)
            SDL_SetColors(s, colours, 0, 256);
        break;
    }
    }
    EXPECT_NE(s, nullptr) << SDL_GetError();
    if (s)
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

std::filesystem::path make_temp_dir(const char* prefix)
{
    std::string pattern = std::string(BD_TMP) + "/" + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << pattern << ": cannot make the folder";
        return {};
    }
    return pattern;
}

std::vector<std::filesystem::path> saved_frames()
{
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().rfind("SDL_window", 0) == 0)
            out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

SDL_Surface* load_rgb32(const std::filesystem::path& bmp)
{
    SDL_Surface* s = SDL_LoadBMP(bmp.c_str());
    if (!s)
        return nullptr;
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (rgb)
        SDL_BlitSurface(s, nullptr, rgb, nullptr);
    SDL_FreeSurface(s);
    return rgb;
}

}  // namespace test_util
