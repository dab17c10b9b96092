#include <windows.h>
#include <commctrl.h>
#include <wincodec.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/image_list_win32.h"
#include "editor/picture_workers.h"
#include "editor/picture_workers_win32.h"
#include "editor/picture_resources.h"
#include "editor/pictures_win32.h"
#include "win/com_apartment.h"
#include "win/com_ptr.h"
#include "win/mailbox_window.h"
#include "win/text.h"
#include "unit/blocking_fakes.h"
#include "win32/scratch_folder.h"

namespace {

struct Rgb {
    int r, g, b;
};

std::uint32_t At(const Pixels& p, int x, int y) { return p.at(static_cast<std::size_t>(y) * kPictureSize + x); }
int Alpha(std::uint32_t p) { return static_cast<int>(p >> 24); }

// Close to an opaque colour, with room for what a lossy format changes.
::testing::AssertionResult IsColour(std::uint32_t pixel, Rgb want, int tolerance) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (Alpha(pixel) == 255 && std::abs(r - want.r) <= tolerance && std::abs(g - want.g) <= tolerance &&
        std::abs(b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "pixel %08X", pixel);
    return ::testing::AssertionFailure() << text;
}

constexpr Rgb kRed{220, 30, 30}, kBlue{30, 60, 200}, kGreen{30, 180, 60};

// A 32 x 32 picture, red on the left half and blue on the right, written by WIC's encoder for the
// container: the formats the item dialog offers, made on the platform that reads them.
void WriteHalves(IWICImagingFactory* factory, const GUID& container, const std::string& path) {
    win::ComPtr<IWICStream> stream;
    ASSERT_HRESULT_SUCCEEDED(factory->CreateStream(stream.Put()));
    ASSERT_HRESULT_SUCCEEDED(stream->InitializeFromFilename(win::Widen(path).c_str(), GENERIC_WRITE));
    win::ComPtr<IWICBitmapEncoder> encoder;
    ASSERT_HRESULT_SUCCEEDED(factory->CreateEncoder(container, nullptr, encoder.Put()));
    ASSERT_HRESULT_SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    win::ComPtr<IWICBitmapFrameEncode> frame;
    ASSERT_HRESULT_SUCCEEDED(encoder->CreateNewFrame(frame.Put(), nullptr));
    ASSERT_HRESULT_SUCCEEDED(frame->Initialize(nullptr));
    ASSERT_HRESULT_SUCCEEDED(frame->SetSize(32, 32));

    const bool indexed = container == GUID_ContainerFormatGif;
    WICPixelFormatGUID format = indexed ? GUID_WICPixelFormat8bppIndexed : GUID_WICPixelFormat24bppBGR;
    ASSERT_HRESULT_SUCCEEDED(frame->SetPixelFormat(&format));
    ASSERT_TRUE(format == (indexed ? GUID_WICPixelFormat8bppIndexed : GUID_WICPixelFormat24bppBGR));
    std::vector<BYTE> bits;
    UINT stride = 0;
    if (indexed) {
        win::ComPtr<IWICPalette> palette;
        ASSERT_HRESULT_SUCCEEDED(factory->CreatePalette(palette.Put()));
        WICColor colours[] = {0xFF000000u | kRed.r << 16 | kRed.g << 8 | kRed.b,
                              0xFF000000u | kBlue.r << 16 | kBlue.g << 8 | kBlue.b};
        ASSERT_HRESULT_SUCCEEDED(palette->InitializeCustom(colours, 2));
        ASSERT_HRESULT_SUCCEEDED(frame->SetPalette(palette.Get()));
        stride = 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) bits.push_back(x < 16 ? 0 : 1);
    } else {
        stride = 32 * 3;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Rgb c = x < 16 ? kRed : kBlue;
                bits.insert(bits.end(), {static_cast<BYTE>(c.b), static_cast<BYTE>(c.g), static_cast<BYTE>(c.r)});
            }
    }
    ASSERT_HRESULT_SUCCEEDED(frame->WritePixels(32, stride, static_cast<UINT>(bits.size()), bits.data()));
    ASSERT_HRESULT_SUCCEEDED(frame->Commit());
    ASSERT_HRESULT_SUCCEEDED(encoder->Commit());
}

// An icon file with two sizes, 32 x 32 green first and 16 x 16 red second, each 32-bit with a
// transparent corner pixel. WIC has no icon encoder; the format is small enough to write here.
void WriteTwoSizeIcon(const std::string& path) {
    auto image = [](int size, Rgb c) {
        std::vector<BYTE> data(40);
        const int header[] = {40, size, size * 2};
        std::memcpy(data.data(), header, sizeof header);
        data[12] = 1;   // planes
        data[14] = 32;  // bits
        for (int y = 0; y < size; ++y)       // bottom row first
            for (int x = 0; x < size; ++x) {
                const bool corner = x == 0 && y == size - 1;  // the top left pixel
                data.insert(data.end(), {static_cast<BYTE>(c.b), static_cast<BYTE>(c.g), static_cast<BYTE>(c.r),
                                         static_cast<BYTE>(corner ? 0 : 255)});
            }
        data.resize(data.size() + static_cast<std::size_t>(((size + 31) / 32) * 4 * size), 0);  // AND mask
        return data;
    };
    const std::vector<BYTE> big = image(32, kGreen), small = image(16, kRed);
    std::vector<BYTE> file = {0, 0, 1, 0, 2, 0};
    auto entry = [&](int size, const std::vector<BYTE>& data, std::uint32_t offset) {
        file.insert(file.end(), {static_cast<BYTE>(size), static_cast<BYTE>(size), 0, 0, 1, 0, 32, 0});
        const std::uint32_t values[] = {static_cast<std::uint32_t>(data.size()), offset};
        const auto* bytes = reinterpret_cast<const BYTE*>(values);
        file.insert(file.end(), bytes, bytes + 8);
    };
    const std::uint32_t first = 6 + 2 * 16;
    entry(32, big, first);
    entry(16, small, first + static_cast<std::uint32_t>(big.size()));
    file.insert(file.end(), big.begin(), big.end());
    file.insert(file.end(), small.begin(), small.end());
    std::ofstream(win::Widen(path).c_str(), std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                    static_cast<std::streamsize>(file.size()));
}

struct Pictures : ::testing::Test {
    win::ComApartment com;  // for the encoder that writes the test pictures
    ScratchFolder folder;
    win::WindowsPictureMaker maker{GetModuleHandleW(nullptr)};
    win::ComPtr<IWICImagingFactory> factory;

    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Put())));
    }
};

}  // namespace

TEST_F(Pictures, EveryOfferedFormatLoadsFittedToSixteen) {
    struct Format {
        const char* name;
        GUID container;
        int tolerance;
    };
    for (const Format& format : {Format{"halves.bmp", GUID_ContainerFormatBmp, 0},
                                 Format{"halves.jpg", GUID_ContainerFormatJpeg, 40},
                                 Format{"halves.gif", GUID_ContainerFormatGif, 0}}) {
        SCOPED_TRACE(format.name);
        const std::string path = folder.Path(format.name);
        WriteHalves(factory.Get(), format.container, path);
        const auto picture = maker.LoadPictureFile(path);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->size(), kPicturePixelCount);
        EXPECT_TRUE(IsColour(At(*picture, 2, 8), kRed, format.tolerance));
        EXPECT_TRUE(IsColour(At(*picture, 13, 8), kBlue, format.tolerance));
    }
}

TEST_F(Pictures, AnIconFileGivesItsSixteenPixelImageWithItsTransparency) {
    const std::string path = folder.Path("two.ico");
    WriteTwoSizeIcon(path);
    const auto picture = maker.LoadPictureFile(path);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(IsColour(At(*picture, 8, 8), kRed, 0));
    EXPECT_EQ(At(*picture, 0, 0), 0u);
}

TEST_F(Pictures, AFileThatIsNoPictureGivesNothing) {
    const std::string path = folder.Path("fake.jpg");
    std::ofstream(win::Widen(path).c_str()) << "this is not a picture";
    EXPECT_FALSE(maker.LoadPictureFile(path));
    EXPECT_FALSE(maker.LoadPictureFile(folder.Path("missing.bmp")));
}

// The picture workers call one maker from several threads at once, none of which set COM up.
TEST_F(Pictures, TheMakerTakesCallsFromSeveralThreadsAtOnce) {
    const std::string path = folder.Path("halves.bmp");
    WriteHalves(factory.Get(), GUID_ContainerFormatBmp, path);
    const auto picture = maker.LoadPictureFile(path);
    const auto icon = maker.ShellIcon("C:\\windows");
    ASSERT_TRUE(picture && icon);
    std::vector<std::optional<Pixels>> pictures(4), icons(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            pictures[i] = maker.LoadPictureFile(path);
            icons[i] = maker.ShellIcon(i % 2 ? "C:\\windows" : "C:\\windows\\");
        });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pictures[i], picture) << i;
        EXPECT_EQ(icons[i], icon) << i;
    }
}

TEST(ShellIcons, TheWindowsFolderHasADrawnIconWithTransparency) {
    Pixels box;
    ASSERT_TRUE(win::DrawFileIcon("C:\\windows", box));
    ASSERT_EQ(box.size(), kPicturePixelCount);
    int opaque = 0, clear = 0;
    for (std::uint32_t p : box) {
        opaque += Alpha(p) == 255;
        clear += Alpha(p) == 0;
        // premultiplied: no channel above the alpha
        EXPECT_LE((p >> 16) & 0xFF, p >> 24);
    }
    EXPECT_GT(opaque, 20);
    EXPECT_GT(clear, 0);
}

TEST(ShellIcons, NoIconLeavesTheBoxAsItWas) {
    Pixels box(kPicturePixelCount, 0xFF112233u);
    EXPECT_FALSE(win::DrawFileIcon("C:\\no such folder\\nothing.here", box));
    EXPECT_FALSE(win::DrawFileIcon("", box));
    EXPECT_EQ(box, Pixels(kPicturePixelCount, 0xFF112233u));
}

TEST(ProductPictures, EveryFixedAndGenericPictureIsInTheResources) {
    win::WindowsPictureMaker maker(GetModuleHandleW(nullptr));
    std::vector<Pixels> all;
    for (const char* name : {"mainmenu", "new", "open", "save", "newmenu", "editmenu", "removemenu", "tools"})
        all.push_back(maker.Fixed(name));
    for (GenericIcon icon : {GenericIcon::Globe, GenericIcon::Folder, GenericIcon::Document})
        all.push_back(maker.Generic(icon));
    for (const Pixels& picture : all) {
        ASSERT_EQ(picture.size(), kPicturePixelCount);
        int partly = 0;
        for (std::uint32_t p : picture) partly += Alpha(p) > 0 && Alpha(p) < 255;
        EXPECT_GT(partly, 0) << "drawn with smooth, partly transparent edges";
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]) << i << " " << j;
    EXPECT_TRUE(maker.Fixed("nothing").empty());
}

// A picture goes through the real image list and comes out drawn as it was made: straight into
// the list, blended out of it.
TEST(ImageListMirror, DrawsAPictureWithItsAlpha) {
    struct OnePicture : PictureMaker {
        Pixels picture = [] {
            Pixels p(kPicturePixelCount, 0);
            for (int x = 0; x < kPictureSize; ++x) p[static_cast<std::size_t>(8 * kPictureSize + x)] = 0x80800000u;  // half red
            p[0] = 0xFF0000FFu;
            return p;
        }();
        std::optional<Pixels> LoadPictureFile(std::string_view) override { return std::nullopt; }
        std::optional<Pixels> ShellIcon(std::string_view) override { return picture; }
        Pixels Generic(GenericIcon) override { return Pixels(kPicturePixelCount, 0xFF00FF00u); }
        Pixels Fixed(std::string_view) override { return {}; }
    } maker;
    struct NoFiles : FileSystem {
        bool IsFile(std::string_view) const override { return false; }
        bool IsFolder(std::string_view) const override { return false; }
        std::optional<std::string> ReadBytes(std::string_view) const override { return std::nullopt; }
        std::optional<std::string> ReplaceWhole(std::string_view, std::string_view) override { return std::nullopt; }
    } files;
    EntryPictureResolver resolver(files, maker);
    ImageList model;
    model.SetResolver(&resolver);
    win::ImageListMirror mirror(model, maker);
    model.Add("M1", ImageSource::Entry("", "C:\\x"));

    const int placeholder = mirror.IndexForDisplay("M1");
    ASSERT_GE(placeholder, 0);
    while (mirror.MakeQueued(std::chrono::milliseconds(50))) {}
    const int index = mirror.IndexForDisplay("M1");
    ASSERT_GE(index, 0);
    EXPECT_NE(index, placeholder);
    EXPECT_EQ(mirror.IndexForDisplay("M2"), I_IMAGENONE);

    // Drawn onto white: the half red row blends to pink, the corner is blue, the rest stays white.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kPictureSize, -kPictureSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::fill(bits, bits + kPicturePixelCount, 0xFFFFFFFFu);
    ASSERT_TRUE(ImageList_Draw(mirror.Handle(), index, dc, 0, 0, ILD_TRANSPARENT));
    GdiFlush();
    const std::uint32_t pink = bits[8 * kPictureSize + 5], corner = bits[0], plain = bits[3 * kPictureSize + 3];
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_NEAR(static_cast<int>((pink >> 16) & 0xFF), 255, 2);
    EXPECT_NEAR(static_cast<int>((pink >> 8) & 0xFF), 127, 3);
    EXPECT_EQ(corner & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(plain & 0xFFFFFF, 0xFFFFFFu);
}

namespace {

// Nothing is a file: every entry's picture is its target's shell icon.
struct NoFiles : FileSystem {
    bool IsFile(std::string_view) const override { return false; }
    bool IsFolder(std::string_view) const override { return false; }
    std::optional<std::string> ReadBytes(std::string_view) const override { return std::nullopt; }
    std::optional<std::string> ReplaceWhole(std::string_view, std::string_view) override { return std::nullopt; }
};

// Shell icons of one colour per target ("C:\1" ... "C:\9": colour 1 ... 9), the first of which is
// made the way the shell may make it: pumping messages until a timer tick has been handled.
struct PumpingShell : PictureMaker {
    std::vector<std::string> asked;
    int ticksDuringFirst = 0;

    static std::uint32_t Colour(std::string_view target) { return 0xFF000000u | (static_cast<std::uint32_t>(target.back() - '0') * 0x1F1F1Fu); }
    std::optional<Pixels> LoadPictureFile(std::string_view) override { return std::nullopt; }
    std::optional<Pixels> ShellIcon(std::string_view path) override {
        asked.emplace_back(path);
        if (asked.size() == 1) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (ticksDuringFirst == 0 && std::chrono::steady_clock::now() < deadline) {
                MSG message;
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                    if (message.message == WM_TIMER) ++ticksDuringFirst;
                    DispatchMessageW(&message);
                }
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            }
        }
        return Pixels(kPicturePixelCount, Colour(path));
    }
    Pixels Generic(GenericIcon) override { return Pixels(kPicturePixelCount, 0xFF808080u); }
    Pixels Fixed(std::string_view) override { return {}; }
};

// Pumps this thread's messages until `done` holds or the time runs out; answers `done()`.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

std::uint32_t DrawnCentre(HIMAGELIST list, int index) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kPictureSize, -kPictureSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t* bits = nullptr;
    const win::Unique<HDC, &DeleteDC> dc(CreateCompatibleDC(nullptr));
    const win::Unique<HBITMAP, &DeleteObject> bitmap(
        CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0));
    const HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    ImageList_Draw(list, index, dc.get(), 0, 0, ILD_NORMAL);
    GdiFlush();
    const std::uint32_t centre = bits[8 * kPictureSize + 8] & 0xFFFFFFu;
    SelectObject(dc.get(), old);
    return centre;
}

}  // namespace

// The shell pumps messages while it makes an icon, so the mirror's own timer ticks in the middle of
// making the queued pictures: every picture is still made once, and shows on its own row.
TEST(ImageListMirror, ATimerTickWhilePicturesAreMadeLeavesTheQueueWhole) {
    PumpingShell shell;
    NoFiles files;
    EntryPictureResolver resolver(files, shell);
    ImageList model;
    model.SetResolver(&resolver);
    win::ImageListMirror mirror(model, shell);
    std::vector<std::string> keys;
    for (int i = 1; i <= 9; ++i) {
        keys.push_back("M" + std::to_string(i));
        model.Add(keys.back(), ImageSource::Entry("", "C:\\" + std::to_string(i)));
    }
    for (const std::string& key : keys) ASSERT_GE(mirror.IndexForDisplay(key), 0);  // placeholders; all queued

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mirror.MakeQueued(std::chrono::milliseconds(500)) && std::chrono::steady_clock::now() < deadline) {}
    EXPECT_GE(shell.ticksDuringFirst, 1);
    EXPECT_TRUE(mirror.Idle());
    EXPECT_THAT(shell.asked, ::testing::ElementsAre("C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5", "C:\\6", "C:\\7",
                                                    "C:\\8", "C:\\9"));
    for (const std::string& key : keys) {
        const int index = mirror.IndexForDisplay(key);
        ASSERT_GE(index, 0) << key;
        EXPECT_EQ(DrawnCentre(mirror.Handle(), index), PumpingShell::Colour("C:\\" + key.substr(1)) & 0xFFFFFFu) << key;
    }
    // The timer goes quiet once the queue is empty.
    MSG message;
    for (int i = 0; i < 5; ++i) {
        Sleep(15);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    EXPECT_TRUE(mirror.Idle());
}

namespace {

// A shell whose first icon takes long enough for a hand-off to arrive: while it pumps messages,
// a timer reloads the document, which empties the image list and fills it anew.
struct ReloadedMeanwhile : PumpingShell {
    static inline std::function<void()> reload;
    static void CALLBACK Reload(HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        if (reload) std::exchange(reload, nullptr)();
    }
    std::optional<Pixels> ShellIcon(std::string_view path) override {
        // The shell reads the path before it starts working.
        const std::string target(path);
        asked.push_back(target);
        if (asked.size() == 1) {
            SetTimer(nullptr, 0, 1, Reload);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            MSG message;
            while (reload && std::chrono::steady_clock::now() < deadline) {
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            }
        }
        return Pixels(kPicturePixelCount, Colour(target));
    }
};

}  // namespace

// The entries of the new document each show their own target's picture, never one that was being
// made for an entry of the document that went.
TEST(ImageListMirror, AListEmptiedWhileAPictureIsMadeShowsEachNewEntrysOwnPicture) {
    ReloadedMeanwhile shell;
    NoFiles files;
    EntryPictureResolver resolver(files, shell);
    ImageList model;
    model.SetResolver(&resolver);
    win::ImageListMirror mirror(model, shell);
    for (int i = 1; i <= 3; ++i) model.Add("M" + std::to_string(i), ImageSource::Entry("", "C:\\" + std::to_string(i)));
    for (const char* key : {"M1", "M2", "M3"}) ASSERT_GE(mirror.IndexForDisplay(key), 0);
    const std::vector<std::string> reloaded{"N7", "N8", "N9"};
    ReloadedMeanwhile::reload = [&] {
        model.Clear();
        for (const std::string& key : reloaded) model.Add(key, ImageSource::Entry("", "C:\\" + key.substr(1)));
    };

    const auto makeAll = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mirror.MakeQueued(std::chrono::milliseconds(500)) && std::chrono::steady_clock::now() < deadline) {}
    };
    makeAll();
    ASSERT_EQ(ReloadedMeanwhile::reload, nullptr);
    for (const std::string& key : reloaded) ASSERT_GE(mirror.IndexForDisplay(key), 0) << key;  // shown now
    makeAll();
    EXPECT_TRUE(mirror.Idle());
    for (const std::string& key : reloaded) {
        const int index = mirror.IndexForDisplay(key);
        ASSERT_GE(index, 0) << key;
        EXPECT_EQ(DrawnCentre(mirror.Handle(), index), PumpingShell::Colour("C:\\" + key.substr(1)) & 0xFFFFFFu) << key;
    }
}

// The entries' pictures made on the workers: every row shows a placeholder at once, however many
// entries hang on a dead share, and each picture goes into the list when the mailbox window
// brings it back; one refused while the workers were full comes when its row is shown again.
TEST(ImageListMirror, PicturesFromTheWorkersReplaceThePlaceholdersWhenTheyComeBack) {
    auto volumes = std::make_shared<HangingVolumes>();
    volumes->Hang("\\\\dead\\");
    struct ReleaseAtEnd {
        std::shared_ptr<HangingVolumes> volumes;
        ~ReleaseAtEnd() { volumes->ReleaseAll(); }
    } releaseAtEnd{volumes};
    win::MailboxWindow mailbox;
    ASSERT_TRUE(mailbox.Ready());
    PictureWorkers workers(std::make_shared<HangingResolver>(volumes), mailbox.Mailbox(), {2, 32, 8});
    HangingPictureMaker placeholders(volumes);
    ImageList model;
    model.SetPictureMaking(&workers);
    win::ImageListMirror mirror(model, placeholders);
    constexpr int kDead = 10000;
    for (int i = 1; i <= kDead; ++i) model.Add("D" + std::to_string(i), ImageSource::Entry("", "\\\\dead\\s\\" + std::to_string(i)));
    model.Add("L", ImageSource::Entry("", "C:\\local.txt"));

    const int placeholder = mirror.IndexForDisplay("L");
    ASSERT_GE(placeholder, 0);
    for (int i = 1; i <= kDead; ++i) ASSERT_EQ(mirror.IndexForDisplay("D" + std::to_string(i)), placeholder) << i;
    const auto made = [&](const std::string& key) {
        const int index = mirror.IndexForDisplay(key);
        return index >= 0 && index != placeholder;
    };
    // The timer hands the requests over, the mailbox window brings the local picture back.
    ASSERT_TRUE(PumpUntil([&] { return made("L"); }, 10000));
    EXPECT_EQ(DrawnCentre(mirror.Handle(), mirror.IndexForDisplay("L")),
              FakePictureMaker::ShellColour("C:\\local.txt") & 0xFFFFFFu);
    EXPECT_EQ(volumes->Hanging(), 1);
    EXPECT_LE(workers.Pool().Threads(), 2);
    EXPECT_LE(workers.Taken(), 9u);

    volumes->ReleaseAll();
    for (const char* key : {"D1", "D5000", "D10000"}) {
        ASSERT_TRUE(PumpUntil([&] { return made(key); }, 10000)) << key;
        EXPECT_EQ(DrawnCentre(mirror.Handle(), mirror.IndexForDisplay(key)),
                  FakePictureMaker::ShellColour("\\\\dead\\s\\" + std::string(key + 1)) & 0xFFFFFFu)
            << key;
    }
}

namespace {

// Workers that take the first `room` requests and refuse the rest, noting what they took.
class RecordingMaking final : public PictureMaking {
public:
    explicit RecordingMaking(std::size_t room) : room_(room) {}
    Pixels Placeholder(const ImageSource&) override { return {}; }
    bool Start(const ImageSource& source, std::function<void(Pixels)>) override {
        if (started.size() >= room_) return false;
        started.push_back(source.target);
        return true;
    }
    std::vector<std::string> started;

private:
    std::size_t room_;
};

}  // namespace

// After a tree is built, its top level's pictures go to the workers at once, in their order and
// as far as the workers take them, without waiting for a timer tick or a repaint. Without workers
// nothing is made there: made on the interface thread, they would hold the window up.
TEST(ImageListMirror, StartQueuedHandsThePrefetchedPicturesToTheWorkersAtOnce) {
    FakePictureMaker placeholders;
    ImageList model;
    win::ImageListMirror mirror(model, placeholders);
    std::vector<std::string> keys;
    for (int i = 1; i <= 5; ++i) {
        keys.push_back("M" + std::to_string(i));
        model.Add(keys.back(), ImageSource::Entry("", "C:\\" + std::to_string(i)));
    }
    mirror.Prefetch(std::vector<std::string_view>(keys.begin(), keys.end()));

    mirror.StartQueued();
    for (const std::string& key : keys) EXPECT_FALSE(model.IsResolved(model.Find(key))) << key;
    EXPECT_TRUE(placeholders.calls.empty());
    EXPECT_FALSE(mirror.Idle());

    RecordingMaking workers(3);
    model.SetPictureMaking(&workers);
    mirror.StartQueued();
    EXPECT_EQ(workers.started, (std::vector<std::string>{"C:\\1", "C:\\2", "C:\\3"}));
    EXPECT_FALSE(mirror.Idle()) << "the two refused wait for a picture to come back";
}

// Pictures come back from the workers one by one: those that come in at about the same time
// are told together, shortly after, so their rows are drawn in one repaint rather than one each.
TEST(ImageListMirror, PicturesThatComeBackTogetherAreShownWithOneRepaint) {
    struct HeldMaking final : PictureMaking {
        std::vector<std::function<void(Pixels)>> started;
        Pixels Placeholder(const ImageSource&) override { return FakePictureMaker::Flat(0xFF808080u); }
        bool Start(const ImageSource&, std::function<void(Pixels)> done) override {
            started.push_back(std::move(done));
            return true;
        }
    } making;
    auto volumes = std::make_shared<HangingVolumes>();
    HangingPictureMaker placeholders(volumes);
    ImageList model;
    model.SetPictureMaking(&making);
    win::ImageListMirror mirror(model, placeholders);
    int changes = 0;
    mirror.OnPicturesChanged([&](ImageId) { ++changes; });
    constexpr int kEntries = 200;
    for (int i = 1; i <= kEntries; ++i) {
        model.Add("M" + std::to_string(i), ImageSource::Entry("", "C:\\" + std::to_string(i)));
        (void)mirror.IndexForDisplay("M" + std::to_string(i));
    }
    ASSERT_TRUE(PumpUntil([&] { return making.started.size() == kEntries; }, 10000));
    ASSERT_EQ(changes, 0);

    for (auto& done : making.started) done(FakePictureMaker::Flat(0xFF00A000u));
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(PumpUntil([&] { return changes > 0; }, 10000));
    EXPECT_EQ(changes, kEntries) << "every picture that came in is told in the same round";
    for (int i = 1; i <= kEntries; ++i) EXPECT_TRUE(model.IsResolved(model.Find("M" + std::to_string(i)))) << i;
}

// The program's own workers: the shell's icon of a folder, made on a worker with the real
// platform calls and handed back through the mailbox window.
TEST(ImageListMirror, TheProgramsWorkersMakeTheShellIconOfATarget) {
    win::WindowsPictureWorkers workers(GetModuleHandleW(nullptr));
    ASSERT_NE(workers.Making(), nullptr);
    win::WindowsPictureMaker maker(GetModuleHandleW(nullptr));
    ImageList model;
    model.SetPictureMaking(workers.Making());
    win::ImageListMirror mirror(model, maker);
    model.Add("M1", ImageSource::Entry("", "C:\\windows"));
    const int placeholder = mirror.IndexForDisplay("M1");
    ASSERT_GE(placeholder, 0);
    ASSERT_TRUE(PumpUntil([&] { return model.IsResolved(model.Find("M1")); }, 20000));
    Pixels expected;
    ASSERT_TRUE(win::DrawFileIcon("C:\\windows", expected));
    EXPECT_EQ(model.Get(model.Find("M1")).pixels, expected);
    EXPECT_NE(mirror.IndexForDisplay("M1"), placeholder);
}
