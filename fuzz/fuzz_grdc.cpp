// fuzz_grdc: the level text parser on arbitrary text, warnings collected; whatever it accepts
// must write back as text that parses to the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The parser lives with the tool; this target builds it in, as the tool does.
#include "../tools/grdc/level_text.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<_Level> a(1), b(1);
    std::string err;
    std::vector<std::string> warnings;
    if (!parse_level_text(text, &a[0], &err, &warnings))
        return 0;
    std::string back = write_level_text(&a[0]);
    if (!parse_level_text(back, &b[0], &err) || memcmp(&a[0], &b[0], sizeof(_Level)) != 0)
        abort();
    return 0;
}
