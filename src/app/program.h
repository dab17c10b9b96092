#pragma once

#include <windows.h>

// The start-up routine: the first copy runs the editor window, a later copy hands over its
// argument text and ends. Answers the process exit code.
int Main(HINSTANCE instance);
