; The Windows installer of VANTRO Logivo Pro, built by scripts/paquet-windows.sh with Debian's NSIS:
;   makensis -DVERSION=… -DEXE=…\vantro.exe -DICONE=…\vantro.ico -DSORTIE=…\installation.exe vantro.nsi
; Per user (no administrator rights), into the user's programs folder; Start menu and desktop shortcuts; an
; uninstaller listed among the system's programs; /S for a silent run. The user's data is never touched.

Unicode true
; 64-bit stubs: vantro.exe is a 64-bit program, and a 32-bit installer would see another registry view.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NOM "VANTRO Logivo Pro"
!define EDITEUR "VANTRO"
!define CLE_DESINSTALLATION "Software\Microsoft\Windows\CurrentVersion\Uninstall\VANTRO Logivo Pro"
!define DONNEES "$LOCALAPPDATA\VANTRO"

Name "${NOM}"
OutFile "${SORTIE}"
InstallDir "$LOCALAPPDATA\Programs\${NOM}"
InstallDirRegKey HKCU "${CLE_DESINSTALLATION}" "InstallLocation"
BrandingText "${NOM} ${VERSION}"

!include "MUI2.nsh"
!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vantro.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Ouvrir ${NOM}"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Le programme ${NOM} va être supprimé de cet ordinateur. Vos données (dossier ${DONNEES}) et vos documents enregistrés sont conservés."

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${NOM}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de ${NOM}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "${EDITEUR}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "${EDITEUR}"

Section "${NOM}"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=vantro.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\desinstaller.exe"

  CreateShortcut "$SMPROGRAMS\${NOM}.lnk" "$INSTDIR\vantro.exe" "" "$INSTDIR\vantro.exe" 0
  CreateShortcut "$DESKTOP\${NOM}.lnk" "$INSTDIR\vantro.exe" "" "$INSTDIR\vantro.exe" 0

  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayName" "${NOM}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "Publisher" "${EDITEUR}"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "DisplayIcon" "$INSTDIR\vantro.exe,0"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKCU "${CLE_DESINSTALLATION}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoModify" 1
  WriteRegDWORD HKCU "${CLE_DESINSTALLATION}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${NOM}.lnk"
  Delete "$DESKTOP\${NOM}.lnk"
  Delete "$INSTDIR\vantro.exe"
  Delete "$INSTDIR\desinstaller.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${CLE_DESINSTALLATION}"
  ; The data folder (the browser window's profile with the application's database, the sharing state) and
  ; the saved documents belong to the user: kept, and said so.
  DetailPrint "Vos données sont conservées dans ${DONNEES} et vos documents dans votre dossier Documents."
SectionEnd

Function un.onUninstSuccess
  IfSilent fin
  MessageBox MB_OK|MB_ICONINFORMATION "${NOM} a été désinstallé. Vos données restent dans ${DONNEES} et vos documents dans votre dossier Documents : une nouvelle installation les retrouve."
  fin:
FunctionEnd
