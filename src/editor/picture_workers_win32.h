#pragma once
// The picture workers as the program runs them: threads with COM, a resolver that owns the file
// system and the drawing it uses (the workers may outlive the window), and a mailbox window that
// brings the pictures back to the interface thread.

#include <windows.h>

#include <memory>

#include "editor/picture_workers.h"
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

private:
    MailboxWindow mailbox_;
    std::unique_ptr<PictureWorkers> workers_;
};

}  // namespace win
