// test_util.h: file and tool helpers the unit tests share: whole files in and out, and a
// built tool run with its output caught.
#pragma once

#include <cstddef>
#include <string>

namespace test_util {

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// Makes path hold exactly the given bytes; a test failure, and false, when it cannot be
// written (ASSERT_TRUE on the result where the test cannot go on without the file).
bool write_file(const std::string& path, const void* data, size_t n);
bool write_file(const std::string& path, const std::string& data);

// Runs command through the shell with its output and error streams each caught in a file
// of its own; the exit status (-1 when it did not exit), and what each stream held where
// out or err is given.
int run_tool(const std::string& command, std::string* out, std::string* err);

// As run_tool, with both streams caught together in the order they were written.
int run_tool_merged(const std::string& command, std::string* out);

// Runs f in this process and returns what it wrote on the standard error stream.
std::string caught_stderr(void (*f)());

}  // namespace test_util
