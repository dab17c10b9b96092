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
    workers_ = std::make_unique<PictureWorkers>(MakeWorkerPictureResolver(module), mailbox_.Mailbox(), limits,
                                                EnterComOnThisThread, LeaveComOnThisThread);
}

WindowsPictureWorkers::~WindowsPictureWorkers() { mailbox_.Mailbox()->Close(); }

}  // namespace win
