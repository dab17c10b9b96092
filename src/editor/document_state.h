#pragma once
// The state of the open menu document that the editor's operations share.

#include <string>

struct DocumentState {
    std::string CurrentFile;  // empty for a new, untitled menu
    bool IsDirty = false;     // changed since it was opened, saved or started
};
