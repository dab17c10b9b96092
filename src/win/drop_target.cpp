/*
 * Implements the drop target object and its registration. The object holds the drag's data from
 * DragEnter until DragLeave or Drop and forwards each system call to the attached handler; the
 * registration creates, registers, and at its end revokes, detaches and releases it.
 */
#include "win/drop_target.h"

#include <new>

#include "win/errors.h"

namespace win {

DropTarget* DropTarget::Create(DropTargetHandler& handler) {
    // Null when memory runs out; the registration then registers nothing. The count starts at one,
    // the caller's.
    return new (std::nothrow) DropTarget(handler);
}

DropTarget::~DropTarget() {
    if (data_) data_->Release();
}

HRESULT DropTarget::QueryInterface(REFIID riid, void** object) noexcept {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DropTarget::AddRef() noexcept {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG DropTarget::Release() noexcept {
    const LONG left = InterlockedDecrement(&references_);
    // The destructor is private, so the last Release is the only way the object ends.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

void DropTarget::Hold(IDataObject* data) {
    // Adding before releasing keeps the object alive when the same data is held again.
    if (data) data->AddRef();
    if (data_) data_->Release();
    data_ = data;
}

// A failure inside the handler must not cross into the system: the drag then drops nothing here.
HRESULT DropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) noexcept {
    if (!effect) return E_INVALIDARG;
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    Hold(data);
    if (!data || !handler_) return S_OK;
    try {
        *effect = handler_->DragEnter(*data, POINT{point.x, point.y}, allowed);
    } catch (...) {
        *effect = DROPEFFECT_NONE;
    }
    return S_OK;
}

HRESULT DropTarget::DragOver(DWORD, POINTL point, DWORD* effect) noexcept {
    if (!effect) return E_INVALIDARG;
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    if (!data_ || !handler_) return S_OK;
    // Held for the call: a handler that lets messages through may meet the drag's end meanwhile.
    IDataObject* data = data_;
    data->AddRef();
    try {
        *effect = handler_->DragOver(*data, POINT{point.x, point.y}, allowed);
    } catch (...) {
        *effect = DROPEFFECT_NONE;
    }
    data->Release();
    return S_OK;
}

HRESULT DropTarget::DragLeave() noexcept {
    Hold(nullptr);
    if (!handler_) return S_OK;
    try {
        handler_->DragLeave();
    } catch (...) {
        // Nothing is left to undo.
    }
    return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) noexcept {
    if (!effect) return E_INVALIDARG;
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    // Drop ends the drag, so the held data is let go; the data passed in is held for the call
    // instead.
    Hold(nullptr);
    if (!data || !handler_) return S_OK;
    data->AddRef();
    try {
        *effect = handler_->Drop(*data, POINT{point.x, point.y}, allowed);
    } catch (...) {
        *effect = DROPEFFECT_NONE;
    }
    data->Release();
    return S_OK;
}

DropTargetRegistration::DropTargetRegistration(HWND window, DropTargetHandler& handler)
    : window_(window), target_(DropTarget::Create(handler)) {
    if (target_ && window_) registered_ = SUCCEEDED(RegisterDragDrop(window_, target_));
}

DropTargetRegistration::~DropTargetRegistration() {
    Revoke();
    if (target_) {
        // Detached first: the system may still hold references and call later, and those calls
        // then reach no handler.
        target_->Detach();
        target_->Release();
        target_ = nullptr;
    }
}

void DropTargetRegistration::Revoke() {
    if (!registered_) return;
    // Cleared first, so an explicit Revoke and the destructor's call revoke the window only once.
    registered_ = false;
    IgnoreFailure(RevokeDragDrop(window_));
}

}  // namespace win
