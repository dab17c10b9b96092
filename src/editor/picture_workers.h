#pragma once
// The entries' pictures made on a small pool of workers: the picture file decoded, the shell's
// icon for the target, the existence checks behind the generic icon. Whatever a target's volume
// does, the interface thread only hands requests over and takes the results as they come back
// through its mailbox.
//
// Requests line up by volume (of the picture file and of the target). A volume is taken at its
// word only once it has answered: until one of its calls has come back within `slowCall`, and
// again once one has run longer, its pictures are made one at a time, so a share that hangs holds
// one worker and the pictures elsewhere go on with the others. A volume that answers quickly (the
// local disks) may use every worker but one. Each line, and all of them together, hold only so
// many requests; one that finds no room is refused and asked for again when its entry is shown
// again.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "editor/image_list.h"
#include "model/ui_mailbox.h"
#include "model/work_pool.h"

struct PictureWorkerLimits {
    int threads = 3;                   // a volume that answers quickly may use all but one
    std::size_t waiting = 64;          // requests taken beyond those being made, in all lines
    std::size_t waitingPerVolume = 8;  // of those, behind a volume that makes one at a time (and
                                       // half of them behind one that makes several)
    std::chrono::milliseconds slowCall{400};  // a call that runs longer marks its volume slow
};

class PictureWorkers final : public PictureMaking {
public:
    // `resolver` is called on the workers, several at a time, and kept by them as long as they
    // need it. Results come back through `mailbox`. The start and end hooks run on every worker
    // thread (COM).
    PictureWorkers(std::shared_ptr<PictureResolver> resolver, std::shared_ptr<UiMailbox> mailbox,
                   PictureWorkerLimits limits = {}, WorkPool::Task threadStart = {}, WorkPool::Task threadEnd = {});
    // Takes no more requests and waits for none: a worker that hangs ends on its own.
    ~PictureWorkers() override;
    PictureWorkers(const PictureWorkers&) = delete;
    PictureWorkers& operator=(const PictureWorkers&) = delete;

    [[nodiscard]] Pixels Placeholder(const ImageSource& source) override;
    [[nodiscard]] bool Start(const ImageSource& source, std::function<void(Pixels)> done) override;
    // Other work on an entry's picture (the item dialog's preview), in the line of `source`'s
    // volumes and within the same bounds. `work` owns what it uses and hands its result back
    // itself, through the mailbox. False when it was refused.
    [[nodiscard]] bool Run(const ImageSource& source, std::function<void()> work);

    [[nodiscard]] const WorkPool& Pool() const { return pool_; }
    [[nodiscard]] const std::shared_ptr<UiMailbox>& Mailbox() const { return mailbox_; }
    // Requests taken and not yet made.
    [[nodiscard]] std::size_t Taken() const;

    // The line a picture waits in: the volumes of its picture file and of its target.
    [[nodiscard]] static std::string LineOf(const ImageSource& source);

private:
    struct Lines;

    PictureWorkerLimits limits_;
    std::shared_ptr<PictureResolver> resolver_;
    std::shared_ptr<UiMailbox> mailbox_;
    std::shared_ptr<Lines> lines_;
    WorkPool pool_;
};
