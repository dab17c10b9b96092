#pragma once
// The hand-off of a later copy's argument text to the running copy: the payload that is sent,
// what the receiver accepts, and the order in which received texts are carried out.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The marker property and the mutex by which copies of the program find one another.
inline constexpr char kInstanceMarker[] = "TovrinKitsFindWindowString_APPLICATION";
inline constexpr char kInstanceMutex[] = "TovrinKitsFindWindowString_APPLICATION_MUTEX";

// Milliseconds a later copy waits for the running copy to take the hand-off.
inline constexpr unsigned kHandOffTimeoutMs = 5000;
// How long a later copy looks for the marked window of a copy that is still starting.
inline constexpr unsigned kFindWindowPatienceMs = 5000;
// No command line is longer than this: a larger payload is not a command line and is ignored.
inline constexpr uint32_t kMaxPayloadBytes = 64 * 1024;

// The bytes sent for an argument text in the code page: the text itself, no terminator; one
// zero byte for an empty text.
[[nodiscard]] std::string HandOffPayload(std::string_view codePageText);

// Whether a later copy sends its text (true) or only brings the running window forward.
[[nodiscard]] bool ShouldSendHandOff(bool runningWindowVisible, std::string_view argumentText);

// What creating the instance mutex told this copy.
enum class FirstInstance {
    Yes,      // this copy created the mutex and holds it
    No,       // another copy holds it
    Unknown,  // the mutex is unusable; only a marked window can tell
};

// The answer from what the mutex creation returned: whether it gave a handle, and the last error.
[[nodiscard]] FirstInstance DecideFirstInstance(bool gotHandle, uint32_t lastError);

// The running copy's window as a later copy reaches it.
class RunningWindow {
public:
    virtual ~RunningWindow() = default;
    [[nodiscard]] virtual bool Visible() const = 0;
    // Passes this copy's right to take the foreground on to the running copy.
    virtual void AllowForeground() = 0;
    virtual void SendHandOff(std::string_view payload) = 0;
    // Restores the window if it is minimised and brings it to the foreground.
    virtual void Restore() = 0;
};

// A later copy's whole part once the running window is found: its argument text (in the code
// page) goes over, or the window only comes forward.
void HandOver(RunningWindow& running, std::string_view argumentText);

// Whether the receiver reads a payload of `cbData` bytes (a signed 32-bit count on the wire).
[[nodiscard]] bool AcceptPayloadSize(int32_t cbData);

// Carries out command texts one at a time, in the order they arrive. Texts that arrive before
// start-up processing has finished, or while another text is being carried out (a message box
// lets messages through), wait their turn instead of running inside the other one.
class CommandQueue {
public:
    using Runner = std::function<void(const std::string&)>;
    explicit CommandQueue(Runner run) : run_(std::move(run)) {}

    // Runs the program's own argument text, then whatever arrived meanwhile.
    void RunStartup(const std::string& ownText);
    // A handed-over text: run now, or queued behind what is running.
    void Receive(std::string text);

    // The window that carries the commands out is going: what waits is dropped and nothing
    // more is run.
    void Close();

    [[nodiscard]] bool Busy() const { return busy_ || !started_; }

private:
    void Drain();
    void RunOne(const std::string& text);

    Runner run_;
    std::deque<std::string> waiting_;
    bool started_ = false;
    bool busy_ = false;
    bool closed_ = false;
};
