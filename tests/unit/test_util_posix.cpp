// test_util_posix.cpp: the helpers of test_util.h that run POSIX tools and calls (the shell,
// file descriptors, temporary folders); test_util.cpp holds the portable rest.
#include "test_util.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace test_util {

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
