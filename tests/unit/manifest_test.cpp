// The visual-style manifest: where it goes, its exact bytes, and that an existing one is never
// touched.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/manifest.h"

using ::testing::ElementsAre;

namespace {

// Logs every call in order. CreateNew fails when refuseCreate is set or the path already exists,
// so it never overwrites a file. MarkAsSystemFile only reports !refuseMark and changes nothing.
class FakeManifestFiles : public shell::ManifestFiles {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> calls;
    bool refuseCreate = false;
    bool refuseMark = false;

    bool Exists(const std::string& path) override {
        calls.push_back("exists " + path);
        return files.contains(path);
    }
    bool CreateNew(const std::string& path, std::string_view bytes) override {
        calls.push_back("create " + path);
        if (refuseCreate || files.contains(path)) return false;
        files[path] = std::string(bytes);
        return true;
    }
    bool MarkAsSystemFile(const std::string& path) override {
        calls.push_back("mark " + path);
        return !refuseMark;
    }
    void InitCommonControls() override { calls.push_back("init controls"); }
};

// The folder and name are joined with exactly one backslash, whether or not the folder ends in
// one. ".exe.manifest" is then appended, or only ".manifest" when the name already ends in ".exe"
// in any case. "exe" lacks the dot and so takes the full suffix, while ".exe" takes only
// ".manifest".
TEST(Manifest, ThePathTakesOneBackslashAndTheExecutablesName) {
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Tovrin Kits", "TovrinKits", "C:\\Program Files\\Tovrin Kits\\TovrinKits.exe.manifest"},
        // A drive's root, with or without its backslash: never two.
        {"C:\\", "TovrinKits", "C:\\TovrinKits.exe.manifest"},
        {"C:", "TovrinKits", "C:\\TovrinKits.exe.manifest"},
        {"\\\\server\\share\\", "Tk", "\\\\server\\share\\Tk.exe.manifest"},
        // Renamed: the manifest follows the name.
        {"D:\\Tk", "Launcher", "D:\\Tk\\Launcher.exe.manifest"},
        // A name that itself ends in ".exe", in any letter case, takes only ".manifest".
        {"D:\\Tk", "Tk.exe", "D:\\Tk\\Tk.exe.manifest"},
        {"D:\\Tk", "Tk.EXE", "D:\\Tk\\Tk.EXE.manifest"},
        {"D:\\Tk", "exe", "D:\\Tk\\exe.exe.manifest"},
        {"D:\\Tk", ".exe", "D:\\Tk\\.exe.manifest"},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::ManifestPath(c.folder, c.name), c.path) << c.folder << " " << c.name;
}

// The manifest is written with ManifestText and marked only when the existence check fails.
// Initialising the controls always comes last.
TEST(Manifest, AMissingManifestIsWrittenAndMarkedThenTheControlsInitialised) {
    FakeManifestFiles files;
    shell::InitXPTheme(files, "C:\\Tk", "TovrinKits");
    const std::string path = "C:\\Tk\\TovrinKits.exe.manifest";
    EXPECT_THAT(files.calls, ElementsAre("exists " + path, "create " + path, "mark " + path, "init controls"));
    EXPECT_EQ(files.files[path], shell::ManifestText());

    // Once there, later calls only initialise the controls.
    files.calls.clear();
    shell::InitXPTheme(files, "C:\\Tk", "TovrinKits");
    EXPECT_THAT(files.calls, ElementsAre("exists " + path, "init controls"));
}

// Existence alone decides: the contents are never read or compared.
TEST(Manifest, AnExistingFileOfAnyContentIsLeftAlone) {
    FakeManifestFiles files;
    const std::string path = "C:\\Tk\\TovrinKits.exe.manifest";
    files.files[path] = "not a manifest at all";
    shell::InitXPTheme(files, "C:\\Tk", "TovrinKits");
    EXPECT_THAT(files.calls, ElementsAre("exists " + path, "init controls"));
    EXPECT_EQ(files.files[path], "not a manifest at all");
}

// A refused create skips the marking, and a refused mark still leaves the written file in place.
// In both cases the controls are still initialised last.
TEST(Manifest, AFailedWriteOrMarkStillInitialisesTheControls) {
    FakeManifestFiles files;
    files.refuseCreate = true;  // a folder that cannot be written
    shell::InitXPTheme(files, "C:\\Tk", "TovrinKits");
    EXPECT_THAT(files.calls, ElementsAre("exists C:\\Tk\\TovrinKits.exe.manifest",
                                         "create C:\\Tk\\TovrinKits.exe.manifest", "init controls"));

    FakeManifestFiles unmarked;
    unmarked.refuseMark = true;
    shell::InitXPTheme(unmarked, "C:\\Tk", "TovrinKits");
    EXPECT_EQ(unmarked.calls.back(), "init controls");
    EXPECT_EQ(unmarked.files.size(), 1u);
}

}  // namespace
