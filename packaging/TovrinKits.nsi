; The Windows installer of Tovrin Kits: a per-user install that needs no administrator, a
; Start-menu shortcut, an entry in the user's installed programs, and an uninstaller that removes
; the program, its shell entries and its settings but keeps the user's menus unless told otherwise.
;
; Built by package.cmake, which passes:
;   VERSION (1.2.3), VERSION_QUAD (1.2.3.0), OUTFILE, PROGRAM_ICON,
;   INSTALL_FILES and REMOVE_FILES (the program folder's files: File and Delete lines),
;   ESTIMATED_SIZE_KB.
;
; Switches: /S installs (or uninstalls) silently; /D=<folder>, last and unquoted, picks the folder.

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Tovrin Kits"
!define PUBLISHER "Tovrin Kits"
!define EXE "TovrinKits.exe"
!define UNINSTALLER "Uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TovrinKits"
; Where the program keeps its settings (HKEY_CURRENT_USER\Software\<application>\<section>).
!define SETTINGS_KEY "Software\Tovrinkits"
; The program's shell entries and the menu-file association, as the program writes them.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "TovrinKits"
!define FOLDER_COMMAND_KEY "Folder\Shell\Add To Tovrinkit"
!define BROWSER_ADD_KEY "Software\Microsoft\Internet Explorer\MenuExt\Add To Tovrinkit"
!define BROWSER_MENU_KEY "Software\Microsoft\Internet Explorer\MenuExt\Tovrinkit Menu"
!define MENU_EXTENSION ".TKM"
!define MENU_CLASS "TovrinKits.Project"
; The class of the program's main window; WM_CLOSE to it saves a changed menu and ends the program.
!define MAIN_WINDOW_CLASS "TovrinKitsMain"
; How long a running copy gets to save its menu and end.
!define CLOSE_PATIENCE_MS 15000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\TovrinKits"
; An update goes where the earlier version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define MUI_ICON "${PROGRAM_ICON}"
!define MUI_UNICON "${PROGRAM_ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; --- A copy of the program running from this folder -------------------------------------------

; FindRunningCopy: $R0 = the main window of a copy whose exe is $INSTDIR\TovrinKits.exe (0 when
; none runs), $R1 = its process id. A copy started from another folder is left alone.
; CloseRunningCopy: asks the copy in $R0/$R1 to end as a close request from outside does (the
; program saves a changed menu first) and waits; $R2 = 1 when it ended.
!macro RUNNING_COPY_FUNCTIONS un
Function ${un}FindRunningCopy
    Push $R2
    Push $R3
    StrCpy $R0 0
    StrCpy $R1 0
    ${Do}
        FindWindow $R0 "${MAIN_WINDOW_CLASS}" "" "" $R0
        ${If} $R0 = 0
            ${Break}
        ${EndIf}
        System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R1)'
        ; PROCESS_QUERY_LIMITED_INFORMATION
        System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i R1) p .R2'
        ${If} $R2 P<> 0
            StrCpy $R3 ""
            System::Call 'kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R3, *i ${NSIS_MAX_STRLEN})'
            System::Call 'kernel32::CloseHandle(p R2)'
            ; Paths compare without regard to letter case, as the file system does.
            ${If} $R3 == "$INSTDIR\${EXE}"
                ${Break}
            ${EndIf}
        ${EndIf}
    ${Loop}
    ${If} $R0 = 0
        StrCpy $R1 0
    ${EndIf}
    Pop $R3
    Pop $R2
FunctionEnd

Function ${un}CloseRunningCopy
    Push $R3
    StrCpy $R2 0
    ; SYNCHRONIZE, to wait for the end.
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R1) p .R3'
    System::Call 'user32::PostMessageW(p R0, i ${WM_CLOSE}, p 0, p 0)'
    ${If} $R3 P<> 0
        System::Call 'kernel32::WaitForSingleObject(p R3, i ${CLOSE_PATIENCE_MS}) i .R2'
        System::Call 'kernel32::CloseHandle(p R3)'
        ${If} $R2 = 0  ; WAIT_OBJECT_0
            StrCpy $R2 1
        ${Else}
            StrCpy $R2 0
        ${EndIf}
    ${Else}
        ; The process is gone already, or cannot be waited for: the window tells.
        Sleep 500
        IsWindow $R0 +2
        StrCpy $R2 1
    ${EndIf}
    Pop $R3
FunctionEnd

; EndRunningCopy: ends the copy running from this folder, after asking (silent: without asking);
; aborts when the user declines or the copy does not end.
Function ${un}EndRunningCopy
    Exch $0  ; the question's text
    ${Do}
        Call ${un}FindRunningCopy
        ${If} $R0 = 0
            ${Break}
        ${EndIf}
        MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$0" /SD IDOK IDOK close
        SetErrorLevel 1
        Abort "${PRODUCT} is still running; nothing was changed."
        close:
        DetailPrint "Closing ${PRODUCT} (process $R1)"
        Call ${un}CloseRunningCopy
        ${If} $R2 <> 1
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "${PRODUCT} has not ended yet; it may be waiting for an answer in one of its windows.$\r$\n$\r$\nClose it yourself, then choose Retry." \
                /SD IDCANCEL IDRETRY retry
            SetErrorLevel 2
            Abort "${PRODUCT} did not end."
            retry:
        ${EndIf}
    ${Loop}
    Pop $0
FunctionEnd
!macroend
!insertmacro RUNNING_COPY_FUNCTIONS ""
!insertmacro RUNNING_COPY_FUNCTIONS "un."

; --- Install ---------------------------------------------------------------------------------

Section "Install"
    SetShellVarContext current
    Push "${PRODUCT} is running from $INSTDIR. It is closed before it is updated; a changed menu is saved first."
    Call EndRunningCopy

    ; The program's files. Menus and settings of an earlier version are not touched.
    !include "${INSTALL_FILES}"

    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" "${PRODUCT}: your launcher menu"

    ; The user's installed programs.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}

    ; The first start runs the first-run tasks (start at log-on, window on top), but only for a
    ; user who has no settings of the program yet: an update, or a user who ran the zip before,
    ; keeps the choices made since.
    ClearErrors
    EnumRegKey $0 HKCU "${SETTINGS_KEY}" 0
    ${If} ${Errors}
        WriteRegStr HKCU "${SETTINGS_KEY}\Settings" "FirstLoad" "True"
    ${EndIf}

    ; Menu files open with this copy for this user. The program registers the association at
    ; every start as well; where it may not write the machine's classes, Windows puts its writes
    ; into these per-user keys once they exist.
    WriteRegStr HKCU "Software\Classes\${MENU_EXTENSION}" "" "${MENU_CLASS}"
    WriteRegStr HKCU "Software\Classes\${MENU_CLASS}" "" "TovrinKits Menu File"
    WriteRegStr HKCU "Software\Classes\${MENU_CLASS}\shell\open" "" "&Open"
    WriteRegStr HKCU "Software\Classes\${MENU_CLASS}\shell\open\command" "" '"$INSTDIR\${EXE}" /f"%1"'
    WriteRegStr HKCU "Software\Classes\${MENU_CLASS}\DefaultIcon" "" "$INSTDIR\Icons\tk05.ico"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED
SectionEnd

; --- Uninstall -------------------------------------------------------------------------------

; An entry is removed only when it names this installation: a value, or a key with the value that
; tells where it points.
!macro REMOVE_VALUE_IF_HERE root key value expected
    ClearErrors
    ReadRegStr $0 ${root} `${key}` `${value}`
    ${IfNot} ${Errors}
    ${AndIf} $0 == `${expected}`
        DeleteRegValue ${root} `${key}` `${value}`
    ${EndIf}
!macroend
!macro REMOVE_KEY_IF_HERE root key subkey expected
    ClearErrors
    ReadRegStr $0 ${root} `${key}${subkey}` ""
    ${IfNot} ${Errors}
    ${AndIf} $0 == `${expected}`
        DeleteRegKey ${root} `${key}`
    ${EndIf}
!macroend

; The association and the folder command, in one class store (HKCR, or the machine's or the
; user's "Software\Classes").
!macro REMOVE_CLASSES_IF_HERE root prefix
    ; The folder command names the exe in quotes; the plain form is taken as well.
    !insertmacro REMOVE_KEY_IF_HERE ${root} "${prefix}${FOLDER_COMMAND_KEY}" "\command" '"$INSTDIR\${EXE}" %1'
    !insertmacro REMOVE_KEY_IF_HERE ${root} "${prefix}${FOLDER_COMMAND_KEY}" "\command" "$INSTDIR\${EXE} %1"
    ClearErrors
    ReadRegStr $0 ${root} "${prefix}${MENU_CLASS}\shell\open\command" ""
    ${IfNot} ${Errors}
    ${AndIf} $0 == '"$INSTDIR\${EXE}" /f"%1"'
        DeleteRegKey ${root} "${prefix}${MENU_CLASS}"
        !insertmacro REMOVE_KEY_IF_HERE ${root} "${prefix}${MENU_EXTENSION}" "" "${MENU_CLASS}"
    ${EndIf}
!macroend

Function un.RemoveShellEntries
    !insertmacro REMOVE_VALUE_IF_HERE HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE}" /m'
    !insertmacro REMOVE_KEY_IF_HERE HKCU "${BROWSER_ADD_KEY}" "" "$INSTDIR\IE\TovrinAddTo.html"
    !insertmacro REMOVE_KEY_IF_HERE HKCU "${BROWSER_MENU_KEY}" "" "$INSTDIR\IE\Tovrinkitmenu.html"
    !insertmacro REMOVE_CLASSES_IF_HERE HKCU "Software\Classes\"
    !insertmacro REMOVE_CLASSES_IF_HERE HKLM "Software\Classes\"
    !insertmacro REMOVE_CLASSES_IF_HERE HKCR ""
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED
FunctionEnd

; The user's menus in the program folder: menu files and what the program keeps beside them (the
; copy of an unreadable menu, the leftovers of a failed save, a folder of earlier versions such as
; "Untitled.tkm.backups"). Removed only when the user says so; by default, and always in silent
; mode, they stay, and with them the folder.
; MenuEntryKind: $R0 = 1 when the entry $4 of $INSTDIR is a folder of earlier versions, 2 when it
; is another folder, 0 for a file.
Function un.MenuEntryKind
    Push $R1
    StrCpy $R0 0
    ${If} ${FileExists} "$INSTDIR\$4\*.*"
        StrCpy $R0 2
        StrCpy $R1 $4 "" -12
        ${If} $R1 == ".tkm.backups"
            StrCpy $R0 1
        ${EndIf}
    ${EndIf}
    Pop $R1
FunctionEnd

Function un.RemoveMenus
    StrCpy $1 ""  ; their names, for the question
    StrCpy $2 0   ; how many
    FindFirst $3 $4 "$INSTDIR\*.tkm*"
    ${DoWhile} $4 != ""
        Call un.MenuEntryKind
        ${If} $R0 <> 2
            IntOp $2 $2 + 1
            ${If} $2 <= 10
                ${If} $R0 = 1
                    StrCpy $1 "$1$\r$\n    $4\ (earlier versions)"
                ${Else}
                    StrCpy $1 "$1$\r$\n    $4"
                ${EndIf}
            ${EndIf}
        ${EndIf}
        FindNext $3 $4
    ${Loop}
    FindClose $3
    ${If} $2 = 0
        Return
    ${EndIf}
    ${If} $2 > 10
        StrCpy $1 "$1$\r$\n    ..."
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "The folder $INSTDIR holds menu files of yours:$1$\r$\n$\r$\nRemove them as well? Choose No to keep them (the folder then stays)." \
        /SD IDNO IDYES remove
    DetailPrint "Kept your menu files in $INSTDIR"
    Return
    remove:
    FindFirst $3 $4 "$INSTDIR\*.tkm*"
    ${DoWhile} $4 != ""
        Call un.MenuEntryKind
        ${If} $R0 = 0
            SetFileAttributes "$INSTDIR\$4" NORMAL
            Delete "$INSTDIR\$4"
        ${ElseIf} $R0 = 1
            ; Only the menu files the program keeps there; anything else keeps the folder.
            Delete "$INSTDIR\$4\*.tkm"
            RMDir "$INSTDIR\$4"
        ${EndIf}
        FindNext $3 $4
    ${Loop}
    FindClose $3
FunctionEnd

Section "Uninstall"
    SetShellVarContext current
    Push "${PRODUCT} is running. It is closed before it is removed; a changed menu is saved first."
    Call un.EndRunningCopy

    ; The installed programs' entry, the Start-menu shortcut and the settings are shared by every
    ; installation of this user; when the entry names an installation in another folder (installed
    ; there after this one), they are that one's and stay.
    StrCpy $5 1
    ClearErrors
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${IfNot} ${Errors}
    ${AndIf} $0 != ""
    ${AndIf} $0 != "$INSTDIR"
        StrCpy $5 0
        DetailPrint "Kept the entry, the shortcut and the settings of ${PRODUCT} in $0"
    ${EndIf}

    Call un.RemoveShellEntries
    ${If} $5 = 1
        DeleteRegKey HKCU "${SETTINGS_KEY}"
    ${EndIf}

    !include "${REMOVE_FILES}"
    ; Written by the program beside itself, read-only and hidden.
    SetFileAttributes "$INSTDIR\TovrinKits.exe.manifest" NORMAL
    Delete "$INSTDIR\TovrinKits.exe.manifest"
    ${If} $5 = 1
        Delete "${SHORTCUT}"
    ${EndIf}
    Call un.RemoveMenus
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"

    ${If} $5 = 1
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
