/* Resource and control numbers of the settings dialog `frmSettings` (res/app.rc). Read by the
   resource compiler as well: plain defines only. */
#pragma once

#define IDD_SETTINGS 450
#define IDI_SETTINGS_PICTURE 451

#define IDC_SETTINGS_FRAME 460
#define IDC_SETTINGS_PICTURE 461
#define IDC_LBL_STARTUP 462
#define IDC_CHK_STARTUP 463
#define IDC_LBL_IE 464
#define IDC_CHK_IE 465
#define IDC_LBL_FE 466
#define IDC_CHK_FE 467
