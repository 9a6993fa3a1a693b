; The Windows installer: kestrova-<version>-windows-x86_64-setup.exe, made by
; scripts/dist.sh with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DSTAGE=<folder> -DICON=<.ico> -DOUTFILE=<exe> kestrova.nsi
; For the current user by default, without administrator rights, into
; %LOCALAPPDATA%\Programs\Kestrova, with the user's own Start menu and
; uninstall entry (HKCU); an administrator may choose all users instead
; (Program Files\Kestrova, HKLM). /S installs silently for the current user,
; /S /AllUsers for all users; /D= names another folder. Installing again, the same version or a newer one,
; replaces the files in place. The uninstaller removes exactly what this
; installed and leaves a user's own files (a gear list saved there) alone.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

; MultiUser: "highest available" rights, so that a user without
; administrator rights is never asked for them and installs for themselves.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "Kestrova"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!include "MultiUser.nsh"
!include "MUI2.nsh"

!define PRODUCT "Kestrova"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova"
!define MENU_FOLDER "$SMPROGRAMS\Kestrova 挂轮计算"

Name "Kestrova 挂轮计算 ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Kestrova ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "Kestrova"
VIAddVersionKey /LANG=2052 "FileDescription" "Kestrova 挂轮计算 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "Kestrova"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrova.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--user-folder"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Kestrova"
  SetOutPath "$INSTDIR"
  File "${STAGE}\kestrova.exe"
  File "${STAGE}\kestrova-setup.exe"
  File "${STAGE}\kestrova-jobs.exe"
  File "${STAGE}\kestrova-cli.exe"
  File "${STAGE}\挂轮库.txt"
  File "${STAGE}\机床.toml"
  File "${STAGE}\工件清单.csv"
  File "${STAGE}\使用说明.txt"
  File "${STAGE}\LICENSE"
  File "${STAGE}\libcsv.dll"
  File "${STAGE}\libcsv-LICENSE.txt"
  File "${STAGE}\kestrova.html"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start the programs with --user-folder: they work in the
  ; user's Documents\Kestrova, with copies of the example gear list and
  ; machine and job list that a user without admin rights may edit (the install folder is
  ; not theirs to write). The uninstaller leaves that folder alone.
  SetOutPath "$INSTDIR"
  CreateDirectory "${MENU_FOLDER}"
  CreateShortCut "${MENU_FOLDER}\挂轮计算.lnk" "$INSTDIR\kestrova.exe" "--user-folder" "$INSTDIR\kestrova.exe" 0
  CreateShortCut "${MENU_FOLDER}\机床调整.lnk" "$INSTDIR\kestrova-setup.exe" "--user-folder" "$INSTDIR\kestrova-setup.exe" 0
  CreateShortCut "${MENU_FOLDER}\调整总表.lnk" "$INSTDIR\kestrova-jobs.exe" "--user-folder" "$INSTDIR\kestrova-jobs.exe" 0
  ; The page opens in the default browser and needs nothing else.
  CreateShortCut "${MENU_FOLDER}\网页版.lnk" "$INSTDIR\kestrova.html"
  CreateShortCut "${MENU_FOLDER}\使用说明.lnk" "$INSTDIR\使用说明.txt"
  CreateShortCut "${MENU_FOLDER}\卸载 Kestrova.lnk" "$INSTDIR\uninstall.exe" "/$MultiUser.InstallMode"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Kestrova 挂轮计算"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Kestrova"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrova.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: the user's own files stay, and the
  ; folder with them.
  Delete "$INSTDIR\kestrova.exe"
  Delete "$INSTDIR\kestrova-setup.exe"
  Delete "$INSTDIR\kestrova-jobs.exe"
  Delete "$INSTDIR\kestrova-cli.exe"
  Delete "$INSTDIR\挂轮库.txt"
  Delete "$INSTDIR\机床.toml"
  Delete "$INSTDIR\工件清单.csv"
  Delete "$INSTDIR\使用说明.txt"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\libcsv.dll"
  Delete "$INSTDIR\libcsv-LICENSE.txt"
  Delete "$INSTDIR\kestrova.html"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${MENU_FOLDER}\挂轮计算.lnk"
  Delete "${MENU_FOLDER}\机床调整.lnk"
  Delete "${MENU_FOLDER}\调整总表.lnk"
  Delete "${MENU_FOLDER}\网页版.lnk"
  Delete "${MENU_FOLDER}\使用说明.lnk"
  Delete "${MENU_FOLDER}\卸载 Kestrova.lnk"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
