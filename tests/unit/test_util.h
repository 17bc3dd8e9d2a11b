// test_util.h: file and tool helpers the unit tests share: whole files in and out, a
// built tool run with its output caught, pictures in each pixel format a BMP loads as, and
// the frames the dummy video driver saves.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace test_util {

// The pixel formats SDL gives the BMPs a player may save, and one palette without white.
enum picture_format {
    PIC_RGB24,       // 24-bit, what the game ships
    PIC_ARGB32,      // 32-bit with alpha
    PIC_RGB565,      // 16-bit
    PIC_XRGB1555,    // 15-bit, the usual 16-bit BMP
    PIC_PAL8,        // 8-bit palettized, white in the palette
    PIC_PAL8_NO_WHITE,  // 8-bit palettized, its lightest colour 250, 250, 250
};
struct picture_format_name {
    picture_format format;
    const char* name;
};
extern const picture_format_name picture_formats[6];

// A w x h picture in that format, filled with r, g, b. The palettes hold black, white, pure
// red, green and blue, and r, g, b; in the one without white, 250, 250, 250 takes white's
// place wherever it would be.
SDL_Surface* picture_as(picture_format format, int w, int h, Uint8 r, Uint8 g, Uint8 b);

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// Makes path hold exactly the given bytes; a test failure, and false, when it cannot be
// written (ASSERT_TRUE on the result where the test cannot go on without the file).
bool write_file(const std::string& path, const void* data, size_t n);
bool write_file(const std::string& path, const std::string& data);

// A new empty folder under BD_TMP whose name starts with prefix (tests run in parallel, so
// each gets its own); a test failure, and an empty path, when it cannot be made.
std::filesystem::path make_temp_dir(const char* prefix);

// path as one word of a shell command: build folders may be long and hold blanks, quotes or
// letters beyond ASCII, so every path a test takes from the build or the machine goes into a
// command through this (a fixed relative name the test writes itself needs it not).
std::string shell_word(const std::string& path);

// A long build path meets two limits of the machine: a file name holds at most 255 bytes
// (the checker names its pictures after the level's path, its folders joined by '_'), and the
// game takes a level path of at most 255 bytes. Each gives the reason a test meeting that
// limit skips (GTEST_SKIP() << why), or an empty string when path fits.
std::string name_too_long(const std::string& path);
std::string level_path_too_long(const std::string& path);

// Runs command through the shell with its output and error streams each caught in a file
// of its own; the exit status (-1 when it did not exit), and what each stream held where
// out or err is given.
int run_tool(const std::string& command, std::string* out, std::string* err);

// As run_tool, with both streams caught together in the order they were written.
int run_tool_merged(const std::string& command, std::string* out);

// How many file descriptors this process holds open: the same before and after a call
// that must leave no file open.
int open_descriptors();

// Runs f in this process and returns what it wrote on the standard error stream.
std::string caught_stderr(void (*f)());

// The frames the dummy driver saved in the working directory (SDL_VIDEO_DUMMY_SAVE_FRAMES
// set before SDL_Init), oldest first.
std::vector<std::filesystem::path> saved_frames();

// A BMP as a 32-bit surface with red, green and blue at 0xFF0000, 0xFF00 and 0xFF; null
// when it cannot be read. The caller frees it.
SDL_Surface* load_rgb32(const std::filesystem::path& bmp);

}  // namespace test_util
