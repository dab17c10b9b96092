/* Resource and control numbers of the settings dialog `frmSettings` (res/app.rc). Read by the
   resource compiler as well: plain defines only. */
#pragma once

#define IDD_SETTINGS 400
#define IDI_SETTINGS_PICTURE 401

#define IDC_SETTINGS_FRAME 410
#define IDC_SETTINGS_PICTURE 411
#define IDC_LBL_STARTUP 412
#define IDC_CHK_STARTUP 413
#define IDC_LBL_IE 414
#define IDC_CHK_IE 415
#define IDC_LBL_FE 416
#define IDC_CHK_FE 417
