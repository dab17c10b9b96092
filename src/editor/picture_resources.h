/* Resource numbers of the editor's 16 x 16 pictures (res/pictures, drawn by
   assets/tools/make_icons.py). Read by the resource compiler as well: plain defines only. */
#pragma once

#define IDI_PICTURE_MAINMENU 201
#define IDI_PICTURE_NEW 202
#define IDI_PICTURE_OPEN 203
#define IDI_PICTURE_SAVE 204
#define IDI_PICTURE_NEWMENU 205
#define IDI_PICTURE_EDITMENU 206
#define IDI_PICTURE_REMOVEMENU 207
#define IDI_PICTURE_TOOLS 208
#define IDI_PICTURE_GLOBE 211
#define IDI_PICTURE_FOLDER 212
#define IDI_PICTURE_DOCUMENT 213
