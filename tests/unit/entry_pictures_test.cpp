/*
 * Tests how a menu entry's picture is chosen. IsWebAddress tells URL schemes from drive letters
 * and paths, ChooseGenericIcon picks a globe, folder or document icon, and PlaceholderIcon picks
 * one from the text alone. EntryPictureResolver tries the entry's picture file first, then the
 * shell icon of its target, then the generic icon. FakePictureMaker records each attempt, so the
 * tests can check the order and which steps were skipped.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/entry_pictures.h"
#include "unit/fakes.h"
#include "unit/picture_fakes.h"

using ::testing::ElementsAre;

struct WebAddressCase {
    const char* target;
    bool web;
};

class WebAddress : public ::testing::TestWithParam<WebAddressCase> {};

// Per the cases, a scheme starts with a letter and may hold "+", while one letter before the colon
// is a drive, a leading digit or no colon means no scheme, and empty text is no address.
TEST_P(WebAddress, IsAUrlSchemeNotADrive) { EXPECT_EQ(IsWebAddress(GetParam().target), GetParam().web); }

INSTANTIATE_TEST_SUITE_P(Cases, WebAddress, ::testing::Values(
    WebAddressCase{"http://example.org/", true},
    WebAddressCase{"https://example.org/a?b=c:d", true},
    WebAddressCase{"about:blank", true},
    WebAddressCase{"mailto:someone@example.org", true},
    WebAddressCase{"svn+ssh://host/repo", true},
    WebAddressCase{"C:\\Windows", false},
    WebAddressCase{"c:", false},
    WebAddressCase{"\\\\server\\share", false},
    WebAddressCase{"www.example.org", false},
    WebAddressCase{"notes.txt", false},
    WebAddressCase{"1http://x", false},
    WebAddressCase{"", false}));

// A trailing backslash still finds the folder, while a missing path or empty text gets the
// document icon.
TEST(GenericIcons, GlobeForWebFolderForFoldersDocumentOtherwise) {
    FakeFileSystem fs;
    fs.folders = {"C:\\Games"};
    fs.files = {{"C:\\notes.txt", ""}};
    EXPECT_EQ(ChooseGenericIcon(fs, "https://example.org"), GenericIcon::Globe);
    EXPECT_EQ(ChooseGenericIcon(fs, "C:\\Games"), GenericIcon::Folder);
    EXPECT_EQ(ChooseGenericIcon(fs, "C:\\Games\\"), GenericIcon::Folder);
    EXPECT_EQ(ChooseGenericIcon(fs, "C:\\notes.txt"), GenericIcon::Document);
    EXPECT_EQ(ChooseGenericIcon(fs, "C:\\gone"), GenericIcon::Document);
    EXPECT_EQ(ChooseGenericIcon(fs, ""), GenericIcon::Document);
    // Until then, only the text counts: no file system is asked.
    EXPECT_EQ(PlaceholderIcon("https://example.org"), GenericIcon::Globe);
    // A folder path counts as a document here, since only a web address is told apart without
    // asking the file system.
    EXPECT_EQ(PlaceholderIcon("C:\\Games"), GenericIcon::Document);
}

struct Resolving : ::testing::Test {
    FakeFileSystem fs;
    FakePictureMaker maker;
    EntryPictureResolver resolver{fs, maker};
};

// Once the picture decodes, the shell icon is not asked for, though the target has one.
TEST_F(Resolving, APictureFileThatDecodesWins) {
    fs.files["C:\\pic.bmp"] = "BM";
    maker.decodable = {"C:\\pic.bmp"};
    maker.shellIcons = {"C:\\target"};
    EXPECT_EQ(resolver.Resolve(ImageSource::Entry("C:\\pic.bmp", "C:\\target")),
              FakePictureMaker::Flat(FakePictureMaker::PictureColour("C:\\pic.bmp")));
    EXPECT_THAT(maker.calls, ElementsAre("picture:C:\\pic.bmp"));
}

// A file that exists but does not decode is tried and then passed over; a missing file or an empty
// picture path goes straight to the shell icon.
TEST_F(Resolving, AMissingOrUndecodablePictureCountsAsNone) {
    fs.files["C:\\broken.jpg"] = "not a picture";
    maker.shellIcons = {"C:\\target"};
    const Pixels shell = FakePictureMaker::Flat(FakePictureMaker::ShellColour("C:\\target"));
    EXPECT_EQ(resolver.Resolve(ImageSource::Entry("C:\\broken.jpg", "C:\\target")), shell);
    EXPECT_EQ(resolver.Resolve(ImageSource::Entry("C:\\gone.bmp", "C:\\target")), shell);
    EXPECT_EQ(resolver.Resolve(ImageSource::Entry("", "C:\\target")), shell);
    // The missing file is not handed to the decoder at all.
    EXPECT_THAT(maker.calls, ElementsAre("picture:C:\\broken.jpg", "shell:C:\\target", "shell:C:\\target", "shell:C:\\target"));
}

// No shell icons are scripted here, so the generic icon follows the target; a fixed source uses
// its own named picture.
TEST_F(Resolving, WithoutPictureAndShellIconAGenericIconShows) {
    fs.folders = {"C:\\Empty"};
    EXPECT_EQ(resolver.Resolve(ImageSource::Entry("", "https://example.org")),
              FakePictureMaker::Flat(FakePictureMaker::GenericColour(GenericIcon::Globe)));
    EXPECT_EQ(resolver.Resolve(ImageSource::Entry("", "C:\\Empty")),
              FakePictureMaker::Flat(FakePictureMaker::GenericColour(GenericIcon::Folder)));
    EXPECT_EQ(resolver.Resolve(ImageSource::Entry("", "")),
              FakePictureMaker::Flat(FakePictureMaker::GenericColour(GenericIcon::Document)));
    EXPECT_EQ(resolver.Resolve(ImageSource::Fixed("save")),
              FakePictureMaker::Flat(FakePictureMaker::FixedColour("save")));
}
