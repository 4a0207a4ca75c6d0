; The Windows installer of both programs, made with NSIS (makensis) by
; packaging/windows/build-installer, which passes VERSION and OUTFILE and
; writes files.nsh (the installed files, from the portable zip's folder).
;
; NSIS rather than an MSI from wixl: wixl builds no user interface (it has no
; WixUI dialog sets, and a <UIRef> stops it), so an MSI of it could not show
; the licence on an interactive install. NSIS has Modern UI with its licence
; page, the per-user/all-users logic of MultiUser.nsh, Unicode texts and a
; Russian language file, and its output is a single .exe that repeats byte
; for byte from the same inputs.
;
; Install modes:
;   - a user without administrator rights installs for himself, into the
;     user's programs folder (%LOCALAPPDATA%\Programs), with no UAC prompt;
;   - an administrator (the installer asks to be elevated) installs for all
;     users into Program Files, or chooses "only for me" on the mode page;
;   - silently: /S, with /CurrentUser or /AllUsers, and /D=FOLDER last.
; Installing again (the same version: a repair; another one: an upgrade)
; first runs the uninstaller of what is there, so the files of the old
; version go and one uninstall entry remains.

Unicode true
Target amd64-unicode          ; the programs are x86-64 only
ManifestDPIAware true
ManifestSupportedOS all
SetCompressor /SOLID lzma
SetCompressorDictSize 32
CRCCheck on

!ifndef VERSION | OUTFILE
  !error "build-installer passes VERSION and OUTFILE"
!endif

!define PRODUCT "Power supply calculators"
!define PUBLISHER "Power supply calculators"
!define PROGRAMS_LIST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${PROGRAMS_LIST_KEY}\power-supply-calculators"
!define UNINSTALLER "uninstall.exe"
!define RECTIFIER "Выпрямитель"
!define FUSE "Предохранитель"
; The programs' descriptions, as in their desktop entries.
!define RECTIFIER_DESCRIPTION "Расчёт мостового выпрямителя со сглаживающим конденсатором и подбор диодов"
!define FUSE_DESCRIPTION "Расчёт плавкой вставки из медной, латунной, алюминиевой или железной проволоки"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

; The installer's own version record.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программ «${RECTIFIER}» и «${FUSE}»"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 The Power Supply Calculators developers, лицензия MIT"

; --- Install mode -------------------------------------------------------------
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
; The uninstaller takes its mode from the entry that names its folder (below).
!define MULTIUSER_NOUNINSTALL
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; Installed already in this mode: the same folder again.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION KeepCommandLineFolder
!define MULTIUSER_INIT_TEXT_ADMINREQUIRED "Для установки $(^Name) нужны права администратора."
!define MULTIUSER_INIT_TEXT_POWERREQUIRED "Для установки $(^Name) нужны права опытного пользователя или администратора."
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "У вашей учётной записи нет прав на установку $(^Name) для всех пользователей компьютера."
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

; --- Pages --------------------------------------------------------------------
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Лицензии Qt, встроенных в программы библиотек и среды выполнения MinGW-w64 устанавливаются вместе с программами, в папку licences. Если вы принимаете условия, нажмите кнопку $\"Принимаю$\"."
!insertmacro MUI_PAGE_LICENSE "stage\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"

Var CommandLineFolder

; REMOVE_MADE_PARENTS FOLDER HIGHEST: removes the folders above FOLDER up to
; HIGHEST, the highest one the installation made ("": none), each only if
; it is empty.
!macro REMOVE_MADE_PARENTS FOLDER HIGHEST
  StrCpy $R1 "${HIGHEST}"
  StrCpy $R2 "${FOLDER}"
  ${DoWhile} $R1 != ""
    ${GetParent} "$R2" $R2
    ${If} $R2 == ""
      ${ExitDo}
    ${EndIf}
    RMDir "$R2"
    ${If} $R2 == $R1
      ${ExitDo}
    ${EndIf}
  ${Loop}
!macroend

; /D=FOLDER sets $INSTDIR before .onInit; the mode's default folder must not
; replace it.
Function KeepCommandLineFolder
  ${If} $CommandLineFolder != ""
    StrCpy $INSTDIR $CommandLineFolder
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $CommandLineFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
FunctionEnd

; --- Installing ---------------------------------------------------------------
Section "-Программы" SectionPrograms
  SetShellVarContext current
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}

  ; What is installed in this mode already (this version or another) goes
  ; first, through its own uninstaller: it knows its files.
  ; Run in place (_?=), it cannot remove itself, and so neither its folder
  ; nor the folders above that the installation made: that is done here.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $3 SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "Удаление установленной версии из $0"
    ExecWait '"$0\${UNINSTALLER}" /S _?=$0' $1
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
    !insertmacro REMOVE_MADE_PARENTS "$0" $3
  ${EndIf}

  ; The folders that this installation makes above its own (the user's
  ; programs folder may not exist yet, or /D names a new path): the
  ; uninstaller removes them again, if they are empty then.
  StrCpy $1 "$INSTDIR"
  StrCpy $2 ""
  ${DoWhile} $1 != ""
    ${GetParent} "$1" $1
    ${If} $1 == ""
    ${OrIf} ${FileExists} "$1\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $2 "$1"
  ${Loop}

  !include /CHARSET=UTF8 "files.nsh"

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; Start-menu shortcuts, straight in the programs list; the working folder is
  ; the installation folder ($OUTDIR).
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${RECTIFIER}.lnk" "$INSTDIR\${RECTIFIER}.exe" "" \
    "$INSTDIR\${RECTIFIER}.exe" 0 SW_SHOWNORMAL "" "${RECTIFIER_DESCRIPTION}"
  CreateShortcut "$SMPROGRAMS\${FUSE}.lnk" "$INSTDIR\${FUSE}.exe" "" \
    "$INSTDIR\${FUSE}.exe" 0 SW_SHOWNORMAL "" "${FUSE_DESCRIPTION}"

  ; The uninstall entry. A user's own list of installed programs is a key
  ; that Windows makes only with the first per-user installation; when this
  ; one makes it, its entry says so, and the uninstaller removes it again
  ; once our entry was the last in it.
  ClearErrors
  EnumRegKey $0 SHCTX "${PROGRAMS_LIST_KEY}" 0
  ${If} ${Errors}
    StrCpy $3 1
  ${Else}
    StrCpy $3 0
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${RECTIFIER}.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  ${If} $2 != ""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder" "$2"
  ${EndIf}
  ${If} $3 = 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "CreatedProgramsList" 1
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Ярлыки на рабочем столе" SectionDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${RECTIFIER}.lnk" "$INSTDIR\${RECTIFIER}.exe" "" \
    "$INSTDIR\${RECTIFIER}.exe" 0 SW_SHOWNORMAL "" "${RECTIFIER_DESCRIPTION}"
  CreateShortcut "$DESKTOP\${FUSE}.lnk" "$INSTDIR\${FUSE}.exe" "" \
    "$INSTDIR\${FUSE}.exe" 0 SW_SHOWNORMAL "" "${FUSE_DESCRIPTION}"
  ; So that the uninstaller removes desktop shortcuts only when it made them.
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "DesktopShortcuts" 1
SectionEnd

Section "-Размер"
  ; The size of the installed files, in KiB, as the list of programs shows it.
  SectionGetSize ${SectionPrograms} $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; --- Uninstalling ---------------------------------------------------------------
; The mode follows the entry that names this uninstaller's folder: a per-user
; installation and one for all users can stand side by side.
Function un.onInit
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext current
  ${ElseIf} $1 == $INSTDIR
    UserInfo::GetAccountType
    Pop $2
    ${If} $2 != "Admin"
      MessageBox MB_OK|MB_ICONSTOP "$(^Name) установлен для всех пользователей. Удалить его может только администратор." /SD IDOK
      SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "DesktopShortcuts"
  ${If} $0 = 1
    Delete "$DESKTOP\${RECTIFIER}.lnk"
    Delete "$DESKTOP\${FUSE}.lnk"
  ${EndIf}
  Delete "$SMPROGRAMS\${RECTIFIER}.lnk"
  Delete "$SMPROGRAMS\${FUSE}.lnk"

  !include /CHARSET=UTF8 "unfiles.nsh"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only if empty: whatever the user put there stays.
  RMDir "$INSTDIR"
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder"
  !insertmacro REMOVE_MADE_PARENTS "$INSTDIR" $1

  ReadRegDWORD $2 SHCTX "${UNINSTALL_KEY}" "CreatedProgramsList"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${If} $2 = 1
    DeleteRegKey /ifempty SHCTX "${PROGRAMS_LIST_KEY}"
  ${EndIf}
SectionEnd
