/*
 * Sets up the Windows picture workers. A resolver owns its own file calls, file system and picture
 * maker for the worker threads. A mailbox window carries results back to the interface thread, and
 * a pool runs the work on threads that enter and leave COM. When the mailbox window is not ready,
 * no resolver or workers are made. StartPreview queues work that decodes the picture file, or else
 * resolves the target's icon, and posts the outcome through the mailbox.
 */
#include "editor/picture_workers_win32.h"

#include "editor/pictures_win32.h"
#include "win/com_apartment.h"
#include "win/file_calls.h"
#include "win/windows_file_system.h"

namespace win {

namespace {

class WorkerPictureResolver final : public PictureResolver {
public:
    explicit WorkerPictureResolver(HMODULE module) : maker_(module) {}
    Pixels Resolve(const ImageSource& source) override { return resolver_.Resolve(source); }
    Pixels Placeholder(const ImageSource& source) override { return resolver_.Placeholder(source); }

private:
    // Members are built in declaration order, and each of the ones below is built from those
    // declared above it, so this order must stay.
    FileCalls calls_;  // its own, not the process's shared ones, which go at exit while a worker may still run
    WindowsFileSystem files_{calls_};
    WindowsPictureMaker maker_;
    EntryPictureResolver resolver_{files_, maker_};
};

}  // namespace

std::shared_ptr<PictureResolver> MakeWorkerPictureResolver(HMODULE module) {
    return std::make_shared<WorkerPictureResolver>(module);
}

WindowsPictureWorkers::WindowsPictureWorkers(HMODULE module, PictureWorkerLimits limits) {
    if (!mailbox_.Ready()) return;
    resolver_ = MakeWorkerPictureResolver(module);
    workers_ = std::make_unique<PictureWorkers>(resolver_, mailbox_.Mailbox(), limits, EnterComOnThisThread,
                                                LeaveComOnThisThread);
}

WindowsPictureWorkers::~WindowsPictureWorkers() { mailbox_.Mailbox()->Close(); }

bool WindowsPictureWorkers::StartPreview(const ImageSource& source, int maxSide,
                                         std::function<void(std::optional<PictureData>)> done) {
    // There are no workers when the mailbox window could not be made.
    if (!workers_) return false;
    // The work owns what it uses: it may run, or be dropped, after the dialog and this object went.
    return workers_->Run(source, [resolver = resolver_, mailbox = mailbox_.Mailbox(), source, maxSide,
                                  done = std::move(done)]() mutable {
        std::optional<PictureData> picture;
        try {
            if (!source.picture.empty()) {
                picture = DecodePictureFile(source.picture, maxSide);
            } else {
                Pixels icon = resolver->Resolve(source);
                // An icon of any other pixel count gives nothing, so the preview never gets pixels
                // that do not fill kPictureSize by kPictureSize.
                if (icon.size() == kPicturePixelCount) picture = PictureData{kPictureSize, kPictureSize, std::move(icon)};
            }
        } catch (...) {
            picture.reset();  // nothing to show
        }
        // Posted even when nothing came out, so `done` learns of a failed decode with an empty
        // optional.
        mailbox->Post([done = std::move(done), picture = std::move(picture)]() mutable { done(std::move(picture)); });
    });
}

}  // namespace win
