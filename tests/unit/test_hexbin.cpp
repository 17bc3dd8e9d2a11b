// hexbin, the maker of binary test files: hex text to bytes, and the faults it names.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

using test_util::shell_word;

struct HexCase {
    const char* text;
    int status;
    const char* want;  // the bytes on success, a piece of the message otherwise
};

TEST(Hexbin, SpellsBytesAndNamesItsFaults)
{
    const std::string dir = test_util::make_temp_dir("hexbin").string();
    const std::string in = dir + "/in.hex", out = dir + "/out.bin";
    const HexCase cases[] = {
        {"42 4d # the magic\n7e\r\n\t0A # a\n", 0, "BM~\n"},
        {"# nothing but a comment", 0, ""},
        {"42 4\n", 1, "in.hex:1:4: a lone hex digit: a byte takes two"},
        {"42\n 4g\n", 1, "in.hex:2:3: 'g' is not a hex digit"},
        {"42\x1b", 1, "in.hex:1:3: '\\x1B' is not a hex digit"},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(test_util::write_file(in, std::string(c.text)));
        std::string err;
        EXPECT_EQ(test_util::run_tool(shell_word(std::string(BD_TOOLS_DIR) + "/hexbin") + " " +
                                          shell_word(in) + " " + shell_word(out),
                                      nullptr, &err),
                  c.status);
        if (c.status == 0) {
            EXPECT_EQ(test_util::read_file(out), c.want);
        } else {
            EXPECT_NE(err.find(c.want), std::string::npos) << err;
        }
    }
}

}  // namespace
