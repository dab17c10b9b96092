/* Resource and control numbers of the item details dialog `frmMenu` (res/app.rc; the kind list's
   pictures are drawn by assets/tools/make_icons.py). Read by the resource compiler as well: plain
   defines only. OK and Cancel are IDOK and IDCANCEL. */
#pragma once

#define IDD_ITEM_DIALOG 400

#define IDC_ITEM_HEADING 401
#define IDC_ITEM_CAPTION_LABEL 402
#define IDC_ITEM_CAPTION 403       /* txtCaption */
#define IDC_ITEM_KIND_LABEL 404
#define IDC_ITEM_KIND 405          /* cboFileType */
#define IDC_ITEM_PATH_LABEL 406    /* lblFolder */
#define IDC_ITEM_PATH 407          /* txtFilepath */
#define IDC_ITEM_BROWSE_FILE 408   /* cmdBrowseFile */
#define IDC_ITEM_ICON_LABEL 409
#define IDC_ITEM_ICON 410          /* imgIcon */
#define IDC_ITEM_BROWSE 411        /* cmdBrowse */
#define IDC_ITEM_DELETE_IMAGE 412  /* cmdDeleteImage */
#define IDC_ITEM_RULE 413

/* The kind list's pictures: 16 x 16, 24-bit, magenta where the list shows through. */
#define IDB_KIND_FOLDER 421
#define IDB_KIND_FILE 422
#define IDB_KIND_WEBSITE 423
