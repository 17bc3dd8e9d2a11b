// io.h: how the tools read and write files. They read as the game reads: regular files only,
// never waiting on a pipe or a device, and never more than a bound. They write as a compiler
// does: into a temporary file beside the target, every write and the close checked, renamed
// into place only when whole, so a full disk or a failed run leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>

#include "files.h"

// The largest BMP file a tool reads: a picture of the largest side the game loads, at
// 32 bits a pixel, with room for any header and palette.
constexpr size_t IO_PICTURE_MAX = size_t(PICTURE_MAX_SIDE) * PICTURE_MAX_SIDE * 4u + 65536u;

// Reads the regular file path (a link to one too) into out, at most limit bytes. A longer
// file is refused, unless cut is 1: then its first limit bytes are read and the rest is
// never touched (a level file is read to its record's size, as the game reads it).
// 1 on success; 0 with why set to "PATH: reason" (the operating system's where it has one).
int io_read(const char* path, size_t limit, int cut, std::string* out, std::string* why);

// 1 when path names a regular file (a link to one too) that opens for reading; 0 with why
// set as io_read sets it. For files a loader of the game's opens by name itself.
int io_readable(const char* path, std::string* why);

// Loads the BMP file path as the game loads a picture (its header checked before SDL
// decodes it, in the file's own pixel format), read by io_read; null with why set to
// "PATH: reason" when it cannot be read or is refused. The caller frees the surface.
SDL_Surface* io_load_picture(const char* path, std::string* why);

// Writes size bytes to path through a temporary file in the same folder, renamed over path
// once every byte is written and the file is closed. An existing file keeps its permissions;
// a new one gets 0666 less the umask; a symbolic link at path is replaced by the file, as
// the rename does. A device or a pipe already at path (/dev/null) is written in place,
// since it cannot be replaced. 1 on success; 0 with why set to
// "cannot write PATH: reason", the temporary file removed and the old file untouched.
int io_write(const char* path, const void* data, size_t size, std::string* why);

// Writes the surface as SDL_SaveBMP writes it, made in memory and put in place with io_write;
// 1 on success, 0 with why set ("cannot write PATH: reason").
int io_save_bmp(const char* path, SDL_Surface* surface, std::string* why);

// Writes size bytes to the standard output stream and flushes it, so that a redirection
// onto a full disk is an error rather than a cut file. 1 on success; 0 with why set.
int io_write_stdout(const void* data, size_t size, std::string* why);
