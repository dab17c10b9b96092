#pragma once
// A window as a target of drags from other programs: a drop target object of our own that hands
// each of the system's calls to a handler, and its registration with the window.

#include <windows.h>
#include <ole2.h>

namespace win {

class DropTargetHandler {
public:
    virtual ~DropTargetHandler() = default;
    // Each answers the effect the drop would have at that screen point, one of those allowed.
    virtual DWORD DragEnter(IDataObject& data, POINT screen, DWORD allowed) = 0;
    virtual DWORD DragOver(IDataObject& data, POINT screen, DWORD allowed) = 0;
    virtual void DragLeave() = 0;
    virtual DWORD Drop(IDataObject& data, POINT screen, DWORD allowed) = 0;
};

// The system holds references of its own to the object; the handler is reached only while it is
// attached, so that a call that comes after its owner has gone does nothing.
class DropTarget final : public IDropTarget {
public:
    // A new object holding one reference, for the caller.
    static DropTarget* Create(DropTargetHandler& handler);
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    void Detach() { handler_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;
    // IDropTarget
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) noexcept override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) noexcept override;
    HRESULT STDMETHODCALLTYPE DragLeave() noexcept override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) noexcept override;

private:
    explicit DropTarget(DropTargetHandler& handler) : handler_(&handler) {}
    ~DropTarget();
    void Hold(IDataObject* data);

    LONG references_ = 1;
    DropTargetHandler* handler_;
    IDataObject* data_ = nullptr;  // the drag's data, from DragEnter until DragLeave or Drop
};

// Registers a drop target with a window for as long as this object lives (or until Revoke); OLE
// must be set up on the thread.
class DropTargetRegistration {
public:
    DropTargetRegistration(HWND window, DropTargetHandler& handler);
    ~DropTargetRegistration();
    DropTargetRegistration(const DropTargetRegistration&) = delete;
    DropTargetRegistration& operator=(const DropTargetRegistration&) = delete;

    [[nodiscard]] bool Registered() const { return registered_; }
    // Ends the registration while the window still exists; the object is released by the system.
    void Revoke();
    // The object itself, as the system calls it.
    [[nodiscard]] IDropTarget* Target() const { return target_; }

private:
    HWND window_;
    DropTarget* target_;
    bool registered_ = false;
};

// OLE on this thread for as long as the object lives, when it could be set up.
class OleSession {
public:
    OleSession() : initialized_(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleSession() {
        if (initialized_) OleUninitialize();
    }
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;
    [[nodiscard]] bool Initialized() const { return initialized_; }

private:
    bool initialized_;
};

}  // namespace win
