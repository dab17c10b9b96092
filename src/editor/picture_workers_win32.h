#pragma once
// The picture workers as the program runs them: threads with COM, a resolver that owns the file
// system and the drawing it uses (the workers may outlive the window), and a mailbox window that
// brings the pictures back to the interface thread.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "editor/picture_workers.h"
#include "editor/pictures_win32.h"
#include "win/mailbox_window.h"

namespace win {

// A resolver for the workers over the real file system and the platform's drawing; it owns both.
[[nodiscard]] std::shared_ptr<PictureResolver> MakeWorkerPictureResolver(HMODULE module);

class WindowsPictureWorkers {
public:
    // `module` holds the picture resources (the program itself).
    explicit WindowsPictureWorkers(HMODULE module, PictureWorkerLimits limits = {});
    // The mailbox closes first: no picture is handed over after this, and the workers end on
    // their own, without being waited for.
    ~WindowsPictureWorkers();
    WindowsPictureWorkers(const WindowsPictureWorkers&) = delete;
    WindowsPictureWorkers& operator=(const WindowsPictureWorkers&) = delete;

    // What the image list hands its requests to; null when no mailbox window could be made (the
    // pictures are then made on the interface thread, as before there were workers).
    [[nodiscard]] PictureMaking* Making() { return workers_.get(); }

    // The item dialog's preview of an entry's picture, made on the same workers: the picture file
    // decoded at most `maxSide` on a side, or else the target's icon as the tree shows it. `done`
    // runs on the interface thread with it (nothing: the file is no picture) unless the program
    // closes first. False when nothing was started (the workers are full, or there are none).
    [[nodiscard]] bool StartPreview(const ImageSource& source, int maxSide,
                                    std::function<void(std::optional<PictureData>)> done);

private:
    MailboxWindow mailbox_;
    std::shared_ptr<PictureResolver> resolver_;
    std::unique_ptr<PictureWorkers> workers_;
};

}  // namespace win
