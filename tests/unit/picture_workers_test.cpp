// The entries' pictures made on workers while their targets' volumes hang: the views come up at
// once with stand-ins, each picture fills in when its volume answers, in whatever order, and an
// entry edited, removed or reloaded meanwhile never shows a picture made for what it was before.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "editor/menu_views.h"
#include "editor/picture_workers.h"
#include "model/menu_items.h"
#include "unit/blocking_fakes.h"
#include "unit/views_fixture.h"

namespace {

const Pixels kDocumentStandIn = FakePictureMaker::Flat(FakePictureMaker::GenericColour(GenericIcon::Document));
const Pixels kGlobeStandIn = FakePictureMaker::Flat(FakePictureMaker::GenericColour(GenericIcon::Globe));

Pixels ShellPicture(const std::string& target) { return FakePictureMaker::Flat(FakePictureMaker::ShellColour(target)); }

struct BackgroundPictures : ::testing::Test {
    std::shared_ptr<HangingVolumes> volumes = std::make_shared<HangingVolumes>();
    std::shared_ptr<UiMailbox> mailbox = std::make_shared<UiMailbox>();
    PictureWorkers workers{std::make_shared<HangingResolver>(volumes), mailbox, {2, 32, 8}};
    FakeViews fake;  // the fixed pictures, made at once as before
    MenuViews& views = fake.views;
    ImageList& images = *fake.images;

    void SetUp() override {
        CreateMenuItems();
        views.SetPictureMaking(&workers);
    }
    void TearDown() override {
        volumes->ReleaseAll();
        gMenuItems.reset();
    }

    MenuItemPtr Store(int id, const std::string& target, const std::string& parent = "M0") {
        auto entry = std::make_shared<clsMenuItem>();
        entry->Menu_ID = id;
        entry->Menu_Key = "M" + std::to_string(id);
        entry->Parant_Menu = parent;
        entry->Caption = "Entry " + std::to_string(id);
        entry->FilePath = target;
        EXPECT_TRUE(gMenuItems->AddMenu(entry));
        return entry;
    }

    // What the launcher menu's item of an entry shows now, as a popup asks for it.
    int Picture(const std::string& key) {
        const PopupMenu& menu = *views.LauncherMenu();
        return menu.Item(menu.IndexForEntryKey(key))->picture;
    }
    Pixels Shown(const std::string& key) { return images.PicturePixels(Picture(key)); }
    bool Final(const std::string& key) { return images.PictureFinal(Picture(key)); }

    // Runs what comes back from the workers until `condition` holds (a while at most).
    template <class Condition>
    bool PumpUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            mailbox->RunPosted();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Until every worker is done and what they made has been handed over.
    bool PumpUntilQuiet() {
        return PumpUntil([&] {
            return volumes->Hanging() == 0 && workers.Pool().Busy() == 0 && workers.Pool().Queued() == 0 &&
                   mailbox->Waiting() == 0;
        });
    }
};

}  // namespace

TEST_F(BackgroundPictures, TheViewsComeUpWithStandInsAndEachPictureFillsInWhenItsVolumeAnswers) {
    volumes->Hang("\\\\192.0.2.1\\");
    volumes->Hang("\\\\nas\\");
    Store(1, "\\\\192.0.2.1\\share\\x");
    Store(2, "\\\\nas\\share\\y");
    Store(3, "Q:\\nothing");
    Store(4, "\\\\192.0.2.1\\share\\z", "M1");
    Store(5, "C:\\local.txt");
    Store(6, "https://example.org/");
    views.BuildViews();

    // Every picture the popup shows is there at once: a stand-in by the kind of target.
    for (const char* key : {"M1", "M2", "M3", "M4", "M5"}) {
        EXPECT_EQ(Shown(key), kDocumentStandIn) << key;
        EXPECT_FALSE(Final(key)) << key;
    }
    EXPECT_EQ(Shown("M6"), kGlobeStandIn);
    EXPECT_EQ(Shown("M1"), kDocumentStandIn);  // asked again: still the one request
    ASSERT_TRUE(volumes->WaitForHanging(2));
    EXPECT_EQ(workers.Pool().Threads(), 2);

    // The second share answers first: its picture, and those waiting for a worker, come in.
    volumes->Release("\\\\nas\\");
    ASSERT_TRUE(PumpUntil([&] { return Final("M2") && Final("M3") && Final("M5") && Final("M6"); }));
    EXPECT_EQ(Shown("M2"), ShellPicture("\\\\nas\\share\\y"));
    EXPECT_EQ(Shown("M3"), ShellPicture("Q:\\nothing"));
    EXPECT_EQ(Shown("M5"), ShellPicture("C:\\local.txt"));
    EXPECT_EQ(Shown("M6"), ShellPicture("https://example.org/"));
    EXPECT_FALSE(Final("M1"));
    EXPECT_FALSE(Final("M4"));
    EXPECT_EQ(Shown("M4"), kDocumentStandIn);

    volumes->Release("\\\\192.0.2.1\\");
    ASSERT_TRUE(PumpUntil([&] { return Final("M1") && Final("M4"); }));
    EXPECT_EQ(Shown("M1"), ShellPicture("\\\\192.0.2.1\\share\\x"));
    EXPECT_EQ(Shown("M4"), ShellPicture("\\\\192.0.2.1\\share\\z"));
    // Each target was asked for once.
    const auto calls = volumes->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "\\\\192.0.2.1\\share\\x"), 1);
}

// A volume that has not answered yet is made one picture at a time: a share that hangs holds one
// worker, and the pictures of the local disk come in meanwhile.
TEST_F(BackgroundPictures, AShareThatHangsHoldsOneWorkerWhileTheLocalPicturesComeIn) {
    volumes->Hang("\\\\nas\\");
    for (int id = 1; id <= 5; ++id) Store(id, "\\\\nas\\share\\" + std::to_string(id));
    for (int id = 6; id <= 10; ++id) Store(id, "C:\\local" + std::to_string(id) + ".txt");
    views.BuildViews();
    for (int id = 1; id <= 10; ++id) EXPECT_EQ(Shown("M" + std::to_string(id)), kDocumentStandIn) << id;

    ASSERT_TRUE(PumpUntil([&] {
        bool all = true;
        for (int id = 6; id <= 10; ++id) all = Final("M" + std::to_string(id)) && all;
        return all;
    }));
    EXPECT_EQ(Shown("M8"), ShellPicture("C:\\local8.txt"));
    EXPECT_EQ(volumes->Hanging(), 1);
    for (int id = 1; id <= 5; ++id) EXPECT_FALSE(Final("M" + std::to_string(id))) << id;
}

// Edited: the entry's new image shows its new target; removed: its image goes and nothing else
// takes the old picture.
TEST_F(BackgroundPictures, AnEntryEditedOrRemovedMeanwhileNeverShowsTheOldPicture) {
    volumes->Hang("\\\\nas\\");
    MenuItemPtr edited = Store(1, "\\\\nas\\share\\old.txt");
    Store(2, "\\\\nas\\share\\gone.txt");
    Store(3, "C:\\kept.txt");
    views.BuildViews();
    for (const char* key : {"M1", "M2", "M3"}) EXPECT_FALSE(Shown(key).empty());
    ASSERT_TRUE(volumes->WaitForHanging(1));  // the second waits behind it, for the same share

    edited->FilePath = "\\\\nas\\share\\new.txt";
    views.EditMenu(edited);
    ASSERT_TRUE(views.RemoveEntryImage("M2"));
    ASSERT_TRUE(gMenuItems->RemoveMenu("M2"));
    views.RefreshMenu(true);
    EXPECT_EQ(Shown("M1"), kDocumentStandIn);

    volumes->ReleaseAll();
    ASSERT_TRUE(PumpUntil([&] { return Final("M1") && Final("M3"); }));
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_EQ(Shown("M1"), ShellPicture("\\\\nas\\share\\new.txt"));
    EXPECT_EQ(Shown("M3"), ShellPicture("C:\\kept.txt"));
    EXPECT_FALSE(images.Exists("M2"));
    for (ImageId image : images.InOrder()) {
        const ImageList::Image& stored = images.Get(image);
        if (stored.pixels) {
            EXPECT_NE(*stored.pixels, ShellPicture("\\\\nas\\share\\old.txt")) << stored.key;
            EXPECT_NE(*stored.pixels, ShellPicture("\\\\nas\\share\\gone.txt")) << stored.key;
        }
    }
}

// A hand-off reloads the document while pictures of the old one hang: the new entries stand in the
// same slots of the image list, and each shows only its own target's picture.
TEST_F(BackgroundPictures, PicturesOfADocumentThatWentAreDroppedWhenTheyComeIn) {
    volumes->Hang("\\\\nas\\");
    for (int id = 1; id <= 3; ++id) Store(id, "\\\\nas\\share\\old" + std::to_string(id));
    views.BuildViews();
    for (const char* key : {"M1", "M2", "M3"}) EXPECT_FALSE(Shown(key).empty());
    ASSERT_TRUE(volumes->WaitForHanging(1));

    CreateMenuItems();
    for (int id = 1; id <= 3; ++id) Store(id, "C:\\new" + std::to_string(id));
    views.BuildViews();
    volumes->ReleaseAll();
    ASSERT_TRUE(PumpUntilQuiet());
    ASSERT_TRUE(PumpUntil([&] {
        bool all = true;
        for (const char* key : {"M1", "M2", "M3"}) all = !Shown(key).empty() && Final(key) && all;
        return all;
    }));
    for (int id = 1; id <= 3; ++id) {
        const std::string key = "M" + std::to_string(id);
        EXPECT_EQ(Shown(key), ShellPicture("C:\\new" + std::to_string(id))) << key;
    }
}

// Ten thousand entries on a dead share: one worker hangs on it and a few requests wait behind it;
// the rest is refused, shows its stand-in, and is asked for again when shown again. Entries
// elsewhere still get their pictures.
TEST_F(BackgroundPictures, TenThousandEntriesOnADeadShareStayWithinTheWorkersBounds) {
    volumes->Hang("\\\\dead\\");
    constexpr int kEntries = 10000;
    for (int id = 1; id <= kEntries; ++id) Store(id, "\\\\dead\\share\\" + std::to_string(id));
    views.BuildViews();
    for (int id = 1; id <= kEntries; ++id) ASSERT_EQ(Shown("M" + std::to_string(id)), kDocumentStandIn) << id;

    ASSERT_TRUE(volumes->WaitForHanging(1));
    int waiting = 0;
    for (ImageId image : images.InOrder()) waiting += images.Get(image).waiting;
    EXPECT_EQ(waiting, 1 + 8);
    EXPECT_EQ(workers.Taken(), 1u + 8u);
    EXPECT_EQ(workers.Pool().Threads(), 1);
    EXPECT_EQ(workers.Pool().Queued(), 0u);

    views.AddMenu(Store(kEntries + 1, "C:\\local.txt"));
    EXPECT_EQ(Shown("M10001"), kDocumentStandIn);
    ASSERT_TRUE(PumpUntil([&] { return Final("M10001"); }));
    EXPECT_EQ(Shown("M10001"), ShellPicture("C:\\local.txt"));
    EXPECT_LE(workers.Pool().Threads(), 2);

    // The share answers: shown again and again, every entry gets its own picture. Each round asks
    // for the entries still without one, in order, until the workers refuse.
    volumes->ReleaseAll();
    int first = 1;
    ASSERT_TRUE(PumpUntil([&] {
        while (first <= kEntries && Final("M" + std::to_string(first))) ++first;
        for (int id = first; id <= kEntries; ++id) {
            const ImageId image = images.Find("M" + std::to_string(id));
            if (!images.IsResolved(image) && images.Request(image) == PictureRequest::Refused) break;
        }
        return first > kEntries;
    }));
    for (int id : {1, 10, 5000, kEntries}) {
        const std::string key = "M" + std::to_string(id);
        EXPECT_EQ(Shown(key), ShellPicture("\\\\dead\\share\\" + std::to_string(id))) << key;
    }
    EXPECT_LE(workers.Pool().Threads(), 2);
}

// Closing: the workers go at once while one of them hangs, and what it makes afterwards reaches
// nobody (the mailbox is closed, the list may be gone).
TEST(PictureWorkersClosing, GoWithoutWaitingAndWhatComesLaterIsDropped) {
    auto volumes = std::make_shared<HangingVolumes>();
    volumes->Hang("\\\\nas\\");
    auto mailbox = std::make_shared<UiMailbox>();
    auto workers = std::make_unique<PictureWorkers>(std::make_shared<HangingResolver>(volumes), mailbox);
    auto list = std::make_unique<ImageList>();
    list->SetPictureMaking(workers.get());
    const ImageId image = list->Add("M1", ImageSource::Entry("", "\\\\nas\\share\\x"));
    EXPECT_EQ(list->Request(image), PictureRequest::Waiting);
    ASSERT_TRUE(volumes->WaitForHanging(1));

    list.reset();
    workers.reset();
    mailbox->Close();
    volumes->ReleaseAll();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (volumes->Hanging() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(volumes->Hanging(), 0);
    EXPECT_EQ(mailbox->RunPosted(), 0u);
}

namespace {

// An image list whose entries' pictures are made on three workers, a call that runs longer than
// `slowCall` marking its volume slow.
struct VolumeWidth {
    explicit VolumeWidth(std::chrono::milliseconds slowCall)
        : workers(std::make_shared<HangingResolver>(volumes), mailbox, {3, 32, 8, slowCall}) {
        list.SetPictureMaking(&workers);
    }
    ~VolumeWidth() { volumes->ReleaseAll(); }

    ImageId Ask(const std::string& key, const std::string& target) {
        const ImageId image = list.Add(key, ImageSource::Entry("", target));
        EXPECT_EQ(list.Request(image), PictureRequest::Waiting) << key;
        return image;
    }
    bool PumpUntilResolved(std::initializer_list<ImageId> images) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            mailbox->RunPosted();
            if (std::all_of(images.begin(), images.end(), [&](ImageId image) { return list.IsResolved(image); }))
                return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::shared_ptr<HangingVolumes> volumes = std::make_shared<HangingVolumes>();
    std::shared_ptr<UiMailbox> mailbox = std::make_shared<UiMailbox>();
    PictureWorkers workers;
    ImageList list;
};

}  // namespace

// A volume that has answered quickly (a local disk) is not made to wait for itself: its pictures
// are made on every worker but one. So when it then hangs after all, the last worker still makes
// the pictures of the other volumes.
TEST(PictureWorkerVolumes, AVolumeThatAnswersQuicklyUsesEveryWorkerButOne) {
    VolumeWidth fixture(std::chrono::seconds(60));
    ASSERT_TRUE(fixture.PumpUntilResolved({fixture.Ask("M1", "C:\\first.txt")}));

    fixture.volumes->Hang("C:\\hangs\\");
    const ImageId second = fixture.Ask("M2", "C:\\hangs\\2.txt");
    const ImageId third = fixture.Ask("M3", "C:\\hangs\\3.txt");
    const ImageId fourth = fixture.Ask("M4", "C:\\hangs\\4.txt");
    ASSERT_TRUE(fixture.volumes->WaitForHanging(2));
    const ImageId elsewhere = fixture.Ask("M5", "D:\\elsewhere.txt");
    ASSERT_TRUE(fixture.PumpUntilResolved({elsewhere}));
    EXPECT_EQ(fixture.volumes->Hanging(), 2);
    EXPECT_EQ(fixture.workers.Pool().Threads(), 3);

    fixture.volumes->ReleaseAll();
    ASSERT_TRUE(fixture.PumpUntilResolved({second, third, fourth}));
    EXPECT_EQ(*fixture.list.Get(fourth).pixels, ShellPicture("C:\\hangs\\4.txt"));
}

// Once one of its calls has run longer than the threshold, a volume's pictures are made one at a
// time again, until one of them answers quickly once more.
TEST(PictureWorkerVolumes, AVolumeWhoseCallRunsLongIsMadeOneAtATime) {
    VolumeWidth fixture(std::chrono::milliseconds(50));
    ASSERT_TRUE(fixture.PumpUntilResolved({fixture.Ask("M1", "C:\\first.txt")}));

    fixture.volumes->Hang("C:\\hangs\\");
    const ImageId second = fixture.Ask("M2", "C:\\hangs\\2.txt");
    ASSERT_TRUE(fixture.volumes->WaitForHanging(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const ImageId third = fixture.Ask("M3", "C:\\hangs\\3.txt");
    const ImageId fourth = fixture.Ask("M4", "C:\\hangs\\4.txt");
    const ImageId elsewhere = fixture.Ask("M5", "D:\\elsewhere.txt");
    ASSERT_TRUE(fixture.PumpUntilResolved({elsewhere}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fixture.volumes->Hanging(), 1);

    fixture.volumes->ReleaseAll();
    ASSERT_TRUE(fixture.PumpUntilResolved({second, third, fourth}));
    // Answering quickly again, it has several workers again.
    fixture.volumes->Hang("C:\\hangs\\");
    const ImageId fifth = fixture.Ask("M6", "C:\\hangs\\6.txt");
    const ImageId sixth = fixture.Ask("M7", "C:\\hangs\\7.txt");
    EXPECT_TRUE(fixture.volumes->WaitForHanging(2));
    fixture.volumes->ReleaseAll();
    ASSERT_TRUE(fixture.PumpUntilResolved({fifth, sixth}));
}

// A volume that answered quickly and then hangs, with many pictures asked for before it could be
// found slow, takes only its share of the requests: the pictures of the other volumes still find
// room.
TEST(PictureWorkerVolumes, AQuickVolumeThatHangsLeavesRoomForTheOthers) {
    VolumeWidth fixture(std::chrono::seconds(60));
    ASSERT_TRUE(fixture.PumpUntilResolved({fixture.Ask("M1", "C:\\first.txt")}));

    fixture.volumes->Hang("C:\\hangs\\");
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        const ImageId image = fixture.list.Add("H" + std::to_string(i), ImageSource::Entry("", "C:\\hangs\\" + std::to_string(i)));
        refused += fixture.list.Request(image) == PictureRequest::Refused;
    }
    EXPECT_GT(refused, 0);
    ASSERT_TRUE(fixture.volumes->WaitForHanging(2));
    const ImageId elsewhere = fixture.Ask("M2", "D:\\elsewhere.txt");
    ASSERT_TRUE(fixture.PumpUntilResolved({elsewhere}));
}
