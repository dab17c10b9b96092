#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/image_list.h"
#include "unit/fakes.h"
#include "unit/picture_fakes.h"

using ::testing::ElementsAre;

namespace {

std::vector<std::string> KeysByPosition(const ImageList& list) {
    std::vector<std::string> keys;
    for (int p = 1; p <= list.Count(); ++p) keys.push_back(list.Get(list.At(p)).key);
    return keys;
}

struct Images : ::testing::Test {
    FakeFileSystem fs;
    FakePictureMaker maker;
    EntryPictureResolver resolver{fs, maker};
    ImageList list;

    void SetUp() override {
        list.SetResolver(&resolver);
        for (const char* key : {"a", "b", "c", "d"}) list.Add(key, ImageSource::Entry("", std::string("C:\\") + key));
        maker.shellIcons = {"C:\\a", "C:\\b", "C:\\c", "C:\\d"};
    }
};

}  // namespace

TEST_F(Images, PositionsCloseUpWhenAnImageIsRemoved) {
    EXPECT_EQ(list.Position("c"), 3);
    ASSERT_TRUE(list.Remove("b"));
    EXPECT_THAT(KeysByPosition(list), ElementsAre("a", "c", "d"));
    EXPECT_EQ(list.Position("c"), 2);
    EXPECT_EQ(list.Position("b"), 0);
    EXPECT_FALSE(list.Remove("b"));

    // Added again, the key takes the last position.
    list.Add("b", ImageSource::Entry("", "C:\\b"));
    EXPECT_THAT(KeysByPosition(list), ElementsAre("a", "c", "d", "b"));
}

TEST_F(Images, HoldsAtMostOneImageUnderAKey) {
    EXPECT_EQ(list.Add("a", ImageSource::Entry("", "C:\\other")), kNoImage);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Get(list.Find("a")).source.target, "C:\\a");
}

TEST_F(Images, TheEmptyKeyNamesNoImage) {
    EXPECT_FALSE(list.Exists(""));
    EXPECT_EQ(list.Position(""), 0);
    EXPECT_FALSE(list.Remove(""));
}

// Picture number n is position n + 1; pixels are made once, when first asked for.
TEST_F(Images, PictureNumbersCountFromZeroAndResolveOnce) {
    EXPECT_TRUE(maker.calls.empty());
    EXPECT_EQ(list.PicturePixels(2), FakePictureMaker::Flat(FakePictureMaker::ShellColour("C:\\c")));
    EXPECT_EQ(list.PicturePixels(2), FakePictureMaker::Flat(FakePictureMaker::ShellColour("C:\\c")));
    EXPECT_THAT(maker.calls, ElementsAre("shell:C:\\c"));
    EXPECT_TRUE(list.IsResolved(list.Find("c")));
    EXPECT_FALSE(list.IsResolved(list.Find("a")));

    list.Remove("a");
    EXPECT_EQ(list.PicturePixels(1), FakePictureMaker::Flat(FakePictureMaker::ShellColour("C:\\c")));
    EXPECT_TRUE(list.PicturePixels(4).empty());
    EXPECT_TRUE(list.PicturePixels(-1).empty());
}

TEST_F(Images, ObserversHearEveryChange) {
    struct Recorder : ImageListObserver {
        std::vector<std::string> heard;
        void OnCleared() override { heard.push_back("cleared"); }
        void OnAdded(ImageId id) override { heard.push_back("added " + std::to_string(id)); }
        void OnRemoved(ImageId id) override { heard.push_back("removed " + std::to_string(id)); }
        void OnResolved(ImageId id) override { heard.push_back("resolved " + std::to_string(id)); }
    } recorder;
    list.AddObserver(&recorder);
    list.Remove("b");
    list.Add("e", ImageSource::Fixed("new"));
    EXPECT_FALSE(list.PicturePixels(3).empty());
    list.Clear();
    EXPECT_THAT(recorder.heard, ElementsAre("removed 1", "added 4", "resolved 4", "cleared"));
}

namespace {

// Makes pixels the way the shell may: while they are made, messages are handled, and a handler
// (a hand-off that reloads the document, an edit) changes the list. `meanwhile` is that handler,
// run once, in the middle of the first picture.
struct ChangedWhileMaking : PictureResolver {
    EntryPictureResolver& inner;
    std::function<void()> meanwhile;
    explicit ChangedWhileMaking(EntryPictureResolver& resolver) : inner(resolver) {}
    Pixels Resolve(const ImageSource& source) override {
        if (meanwhile) std::exchange(meanwhile, nullptr)();
        return inner.Resolve(source);
    }
    Pixels Placeholder(const ImageSource& source) override { return inner.Placeholder(source); }
};

}  // namespace

// The pixels made for an image go to that image only: not to an image that took its place while
// they were made, and not into a list that was emptied or grew meanwhile.
TEST_F(Images, PixelsMadeWhileTheListChangesGoToTheirOwnImageOnly) {
    ChangedWhileMaking changing{resolver};
    list.SetResolver(&changing);
    struct Recorder : ImageListObserver {
        std::vector<std::string> heard;
        void OnCleared() override {}
        void OnAdded(ImageId) override {}
        void OnRemoved(ImageId) override {}
        void OnResolved(ImageId id) override { heard.push_back("resolved " + std::to_string(id)); }
    } recorder;
    list.AddObserver(&recorder);
    maker.shellIcons.insert({"C:\\new", "C:\\new0"});
    const auto newColour = FakePictureMaker::Flat(FakePictureMaker::ShellColour("C:\\new"));

    // A new document: the list is emptied and filled anew, its first image in the same slot.
    changing.meanwhile = [&] {
        list.Clear();
        list.Add("n", ImageSource::Entry("", "C:\\new"));
    };
    const ImageId first = list.Find("a");
    list.Resolve(first);
    const ImageId fresh = list.Find("n");
    ASSERT_NE(fresh, kNoImage);
    EXPECT_FALSE(list.IsResolved(fresh));
    EXPECT_EQ(list.PicturePixels(0), newColour);
    EXPECT_THAT(recorder.heard, ElementsAre("resolved " + std::to_string(fresh)));

    // Another image is removed and the list grows far beyond what it held: the image being made
    // is still there and gets its pixels.
    recorder.heard.clear();
    changing.meanwhile = [&] {
        list.Remove("n");
        for (int i = 0; i < 5000; ++i) list.Add("k" + std::to_string(i), ImageSource::Entry("", "C:\\new0"));
    };
    const ImageId kept = list.Add("m", ImageSource::Entry("", "C:\\new"));
    EXPECT_EQ(list.Resolve(kept), newColour);
    EXPECT_THAT(recorder.heard, ElementsAre("resolved " + std::to_string(kept)));
    EXPECT_EQ(list.Count(), 5001);
    EXPECT_EQ(list.Position("m"), 1);
    for (int position = 2; position <= 5001; ++position) ASSERT_FALSE(list.IsResolved(list.At(position))) << position;
}
