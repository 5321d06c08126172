; The Windows installer of gearspan: 64-bit, Unicode, in Chinese (Simplified), into
; Program Files\gearspan, with a Start-menu entry and an uninstaller that Settings > Apps
; lists. Built by scripts/package-windows:
;   makensis -DVERSION=1.0.0 -DSTAGE=dir-with-the-files -DOUTFILE=setup.exe gearspan.nsi
; Files carry no dates (SetDateSave off), so the same files give the same installer.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
SetDateSave off
ManifestDPIAware true
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define APPNAME "gearspan"
!define APPCAPTION "公法线长度计算"
!define UNINSTALLKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPNAME}"

Name "${APPCAPTION} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APPNAME}"
InstallDirRegKey HKLM "Software\${APPNAME}" "InstallDir"
BrandingText "${APPNAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=2052 "FileDescription" "${APPCAPTION} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "MIT License"

!define MUI_ICON "${STAGE}/gearspan.ico"
!define MUI_UNICON "${STAGE}/gearspan.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\gearspan.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString ShortcutName ${LANG_SIMPCHINESE} "${APPCAPTION}"
LangString UninstallShortcutName ${LANG_SIMPCHINESE} "卸载 ${APPCAPTION}"
LangString Needs64Bit ${LANG_SIMPCHINESE} "${APPCAPTION} 需要 64 位 Windows。"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "$(Needs64Bit)"
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "gearspan"
  SetOutPath "$INSTDIR"
  File "${STAGE}/gearspan.exe"
  !ifdef WITH_CLI
    File "${STAGE}/gearspan-cli.exe"
  !endif
  File "${STAGE}/README.md"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start menu's entry for every user.
  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\${APPCAPTION}"
  CreateShortcut "$SMPROGRAMS\${APPCAPTION}\$(ShortcutName).lnk" "$INSTDIR\gearspan.exe"
  CreateShortcut "$SMPROGRAMS\${APPCAPTION}\$(UninstallShortcutName).lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\${APPNAME}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALLKEY}" "DisplayName" "${APPCAPTION} (${APPNAME})"
  WriteRegStr HKLM "${UNINSTALLKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALLKEY}" "DisplayIcon" "$INSTDIR\gearspan.exe"
  WriteRegStr HKLM "${UNINSTALLKEY}" "Publisher" "${APPNAME}"
  WriteRegStr HKLM "${UNINSTALLKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALLKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALLKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALLKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALLKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APPCAPTION}\$(ShortcutName).lnk"
  Delete "$SMPROGRAMS\${APPCAPTION}\$(UninstallShortcutName).lnk"
  RMDir "$SMPROGRAMS\${APPCAPTION}"
  Delete "$INSTDIR\gearspan.exe"
  Delete "$INSTDIR\gearspan-cli.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALLKEY}"
  DeleteRegKey HKLM "Software\${APPNAME}"
SectionEnd
