// The argument-text finder: any command line, with any path of the running executable. The
// answer is always the tail of the line, and a line made of the program's path (quoted, or
// unquoted as the system writes it), one blank and some text answers that text exactly.
//
// Input: the executable's path, a zero byte, the command line. Without a zero byte the whole
// input is the command line and the path is a usual one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/argument_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Halves halves = fuzz::SplitAtZero(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view module = halves.split ? halves.first : "C:\\Program Files\\Tovrin Kits\\TovrinKits.exe";
    const std::string_view line = halves.split ? halves.second : halves.first;

    const std::string found = ArgumentText(line, module);
    FUZZ_CHECK(found.size() <= line.size() && line.substr(line.size() - found.size()) == found,
               "the argument text is the tail of the line");

    // The same text after the program's path, quoted and unquoted.
    const std::string_view text = line;
    if (module.find('"') == std::string_view::npos) {
        const std::string quoted = "\"" + std::string(module) + "\" " + std::string(text);
        FUZZ_CHECK(ArgumentText(quoted, module) == text, "after the quoted path: " + quoted);
    }
    if (!module.empty() && module.front() != '"') {
        const std::string unquoted = std::string(module) + " " + std::string(text);
        FUZZ_CHECK(ArgumentText(unquoted, module) == text, "after the unquoted path: " + unquoted);
    }
    return 0;
}
