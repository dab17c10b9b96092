/*
 * Scripted versions of the item dialog's window and owner record what the dialog does to them.
 * FakeItemDialogView keeps every text, kind entry and preview set through ItemDialogView. It
 * answers file and folder pickers from queues a test fills beforehand, and logs each picker
 * request and each note. Preview is the value the preview area is compared against, and PrintTo
 * makes failures readable. FakeDialogOwner hands out one FakeOwnerPlacement through
 * PlacementOfWindow; that placement reports a fixed placement and screen and records each
 * PlaceInBand call.
 */
#pragma once
// The item dialog's window and the main window as the dialog sees them, scripted and recorded.

#include <deque>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/dispatcher.h"
#include "editor/item_dialog.h"
#include "editor/window_placement.h"

// What the preview shows.
struct Preview {
    // The order must match the kinds array in PrintTo, which indexes it by the enum's integer
    // value.
    enum class Kind { Empty, Picture, TargetIcon };
    Kind kind = Kind::Empty;
    std::string source;
    // Equality compares both kind and source, so a Picture and a TargetIcon carrying the same
    // string are unequal.
    bool operator==(const Preview&) const = default;
    static Preview Empty() { return {}; }
    static Preview Picture(std::string path) { return {Kind::Picture, std::move(path)}; }
    static Preview TargetIcon(std::string target) { return {Kind::TargetIcon, std::move(target)}; }
};

// gtest uses this to print Preview values in failure messages, for example picture 'C:\x.bmp'.
inline void PrintTo(const Preview& preview, std::ostream* out) {
    // Indexed by the Kind value: Empty is 0, Picture is 1, TargetIcon is 2.
    const char* kinds[] = {"empty", "picture", "target icon"};
    *out << kinds[static_cast<int>(preview.kind)] << " '" << preview.source << "'";
}

// The dialog window as a record of what it shows; pickers and message boxes answer from scripts.
class FakeItemDialogView final : public ItemDialogView {
public:
    // pathLabel starts at kPathLabelInitial, so a test can tell whether the dialog ever set the
    // label.
    std::string caption, path, pathLabel{kPathLabelInitial};
    std::vector<std::string> kinds;
    // Parallel to kinds: entry i holds the picture number passed with kinds[i].
    std::vector<int> kindPictures;
    // -1 stands for no selection until SelectKind runs or a test assigns a position.
    int selected = -1;
    bool pathButtonShown = true;
    bool hidden = false;
    int focusCalls = 0;
    Preview preview;
    std::set<std::string> loadable;  // picture files that load
    // Counts every ShowPictureFile call, whether or not the file loads; ShowEntryPicture does not
    // add to it.
    int decodedHere = 0;             // picture files decoded on the interface thread (ShowPictureFile)
    // Each picker call takes one answer from the front. A queued nullopt plays a cancel, and an
    // empty queue also answers as a cancel.
    std::deque<std::optional<std::string>> fileAnswers, folderAnswers;
    struct FilePick {
        std::string filter, title, start;
        bool operator==(const FilePick&) const = default;
    };
    std::vector<FilePick> filePicks;
    // One (title, flags) pair per folder picker call, in call order.
    std::vector<std::pair<std::string, unsigned>> folderPicks;
    std::vector<std::pair<std::string, std::string>> notes;  // text, title

    std::string CaptionText() const override { return caption; }
    void SetCaptionText(std::string_view text) override { caption = text; }
    std::string PathText() const override { return path; }
    void SetPathText(std::string_view text) override { path = text; }
    void FocusCaption() override { ++focusCalls; }
    void AddKind(std::string_view text, int picture) override {
        kinds.emplace_back(text);
        kindPictures.push_back(picture);
    }
    // A position outside the list returns false and keeps the previous selection; for example, 3
    // with three kinds is refused.
    bool SelectKind(int position) override {
        if (position < 0 || position >= static_cast<int>(kinds.size())) return false;
        selected = position;
        return true;
    }
    int SelectedKind() const override { return selected; }
    void SetPathLabel(std::string_view text) override { pathLabel = text; }
    void ShowPathButton(bool shown) override { pathButtonShown = shown; }
    // The call is counted before the check, so a file missing from loadable still counts but
    // leaves the preview unchanged.
    bool ShowPictureFile(std::string_view file) override {
        ++decodedHere;
        if (!loadable.contains(std::string(file))) return false;
        preview = Preview::Picture(std::string(file));
        return true;
    }
    // An unloadable file empties the preview here, where ShowPictureFile keeps the old one;
    // nothing is counted and no result is given.
    void ShowEntryPicture(std::string_view file) override {
        preview = loadable.contains(std::string(file)) ? Preview::Picture(std::string(file)) : Preview::Empty();
    }
    void ShowTargetIcon(std::string_view target) override { preview = Preview::TargetIcon(std::string(target)); }
    void ClearPreview() override { preview = Preview::Empty(); }
    std::optional<std::string> PickFile(std::string_view filter, std::string_view title,
                                        std::string_view start) override {
        // The request is recorded before the answer is taken, so cancelled picks still appear in
        // filePicks.
        filePicks.push_back({std::string(filter), std::string(title), std::string(start)});
        return Next(fileAnswers);
    }
    std::optional<std::string> PickFolder(std::string_view title, unsigned flags) override {
        folderPicks.emplace_back(std::string(title), flags);
        return Next(folderAnswers);
    }
    void Notify(std::string_view text, std::string_view title) override {
        notes.emplace_back(std::string(text), std::string(title));
    }
    void HideDialog() override { hidden = true; }

private:
    // Pops and returns the front answer; with nothing scripted the call behaves as cancelled.
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class FakeOwnerPlacement final : public PlacementWindow {
public:
    // The starting placement; tests overwrite it to see which placement is read back when the
    // dialog closes.
    Placement current{1500, 1200, 6000, 7000};
    // Each PlaceInBand call as (topmost, pixels); an empty list means the window was never placed.
    std::vector<std::pair<bool, PixelRect>> placed;
    Placement Current() const override { return current; }
    // Screen, maximised state and title-bar check give constant answers, so placement results
    // depend only on current.
    Extent Screen() const override { return {19200, 14400}; }
    bool IsMaximised() const override { return false; }
    bool TitleBarOnAScreen(const PixelRect&) const override { return true; }
    void ChangeBand(bool) override {}
    void PlaceInBand(bool topmost, const PixelRect& pixels) override { placed.emplace_back(topmost, pixels); }
    void Move(const PixelRect&) override {}
    void Show() override {}
    void Hide() override {}
    void Restore() override {}
};

class FakeDialogOwner final : public DispatchWindow {
public:
    // Plain flags: KeepOnTop and DialogOpen read them and SetDialogOpen writes dialogOpen, so a
    // test sees whether the dialog counts as open.
    bool keepOnTop = false, dialogOpen = false;
    FakeOwnerPlacement placement;
    bool KeepOnTop() const override { return keepOnTop; }
    bool DialogOpen() const override { return dialogOpen; }
    void SetDialogOpen(bool open) override { dialogOpen = open; }
    void SetHandedOff(bool) override {}
    void ShowWindowAsIs() override {}
    void ShowWindowNormal() override {}
    void ShowOwn() override {}
    void RestoreWindow() override {}
    void UnloadWindow() override {}
    // Always the same member, so any placement the dialog makes is recorded on window.placement.
    PlacementWindow& PlacementOfWindow() override { return placement; }
};
