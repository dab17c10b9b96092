#pragma once
// The state of the open menu document that the editor's operations share.

#include <string>

struct DocumentState {
    std::string CurrentFile;  // empty for a new, untitled menu
    bool IsDirty = false;     // changed since it was opened, saved or started
    // A file that was opened but did not load whole (unreadable, not a menu file, or elements
    // that could not be taken in). Before the document is first saved over it, its bytes are kept
    // beside it; empty once kept, and for every document that loaded whole.
    std::string UnreadableOriginal;
};
