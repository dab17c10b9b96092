/* Resource and command numbers of the main window: its menu bar, its keys and its toolbar
   (res/app.rc; the toolbar pictures are drawn by assets/tools/make_icons.py). Read by the
   resource compiler as well: plain defines only. */
#pragma once

#define IDR_MAIN_MENU 300
#define IDR_MAIN_ACCELERATORS 301

/* Commands of the menu bar, the keys and the toolbar. */
#define IDM_NEW 1001
#define IDM_OPEN 1002
#define IDM_SAVE 1003
#define IDM_SAVEAS 1004
#define IDM_EXIT 1005
#define IDM_ADDITEM 1006
#define IDM_EDITITEM 1007
#define IDM_REMOVEITEM 1008
#define IDM_SETTINGS 1009
#define IDM_FORUMS 1010
#define IDM_HELP 1011
#define IDM_PIN 1012

/* The toolbar's pictures (`imgTools`), in their order. */
#define IDI_TOOL_NEWMENU 231
#define IDI_TOOL_OPENMENU 232
#define IDI_TOOL_SAVEMENU 233
#define IDI_TOOL_NEWITEM 234
#define IDI_TOOL_EDITITEM 235
#define IDI_TOOL_DELETEITEM 236
#define IDI_TOOL_SETTINGS 237
#define IDI_TOOL_DRAGMOVE 238
#define IDI_TOOL_PINUP 239
#define IDI_TOOL_PINDOWN 240
