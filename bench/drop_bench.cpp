// How long reading a dropped file list takes: a file-drop block of N names (wide, then in the
// system code page) read as the tree's drop target reads it. Run under Wine by hand; not a test:
//   wine tk_drop_bench.exe [names ...]
#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win/ole_drop_data.h"

namespace {

template <class Unit>
HGLOBAL FileDrop(int names, bool wide) {
    DROPFILES header{};
    header.pFiles = sizeof header;
    header.fWide = wide;
    std::basic_string<Unit> list;
    for (int i = 0; i < names; ++i) {
        const std::string name = "C:\\Users\\someone\\Documents\\Projects\\folder\\file number " + std::to_string(i) + ".txt";
        list.append(name.begin(), name.end());
        list.push_back(0);
    }
    list.push_back(0);
    const SIZE_T size = sizeof header + list.size() * sizeof(Unit);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    char* bytes = static_cast<char*>(GlobalLock(block));
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, list.data(), list.size() * sizeof(Unit));
    GlobalUnlock(block);
    return block;
}

void Run(int names, bool wide) {
    HGLOBAL block = wide ? FileDrop<wchar_t>(names, true) : FileDrop<char>(names, false);
    if (!block) return;
    const auto start = std::chrono::steady_clock::now();
    const auto paths = win::ReadFileDrop(block, GlobalSize(block));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%6d names, %s: %zu read in %.3f s\n", names, wide ? "wide  " : "narrow", paths ? paths->size() : 0,
                seconds);
    GlobalFree(block);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 5000, 10000, 20000};
    for (const int names : sizes) {
        Run(names, true);
        Run(names, false);
    }
    return 0;
}
