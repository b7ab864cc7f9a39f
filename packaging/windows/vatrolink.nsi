; The Windows installer: installs the staged program folder for the current
; user (no admin rights) into %LOCALAPPDATA%\Programs\Vatrolink, puts the
; program and its manual into the Start menu, registers an uninstaller with
; Apps & features, and the uninstaller removes all of it again.
; Made by scripts/windows-package:
;   makensis -DVERSION=1.0.0.1 -DSTAGE=<folder> -DOUTFILE=<setup.exe>
;            -DICON=<vatrolink.ico> -DUNINSTALL_LIST=<uninstall_files.nsh> vatrolink.nsi
Unicode true
; A 64-bit installer for a 64-bit program (and the only kind that a 64-bit
; only Wine runs).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define PRODUCT "Vatrolink Configuration Tool"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vatrolink"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Vatrolink"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "2024 Vatrolink developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start menu entries start in the program's folder, where it keeps its
  ; settings file (DevInfo.cfg) and finds its manual.
  CreateDirectory "$SMPROGRAMS\Vatrolink"
  CreateShortcut "$SMPROGRAMS\Vatrolink\Vatrolink.lnk" "$INSTDIR\Vatrolink.exe" "" "$INSTDIR\Vatrolink.exe" 0
  CreateShortcut "$SMPROGRAMS\Vatrolink\Vatrolink manual.lnk" "$INSTDIR\Vatrolink_manual.pdf"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vatrolink.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Vatrolink\Vatrolink.lnk"
  Delete "$SMPROGRAMS\Vatrolink\Vatrolink manual.lnk"
  RMDir "$SMPROGRAMS\Vatrolink"
  ; Only the files it installed, never a folder's whole content: the folder
  ; may have been chosen by hand.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\DevInfo.cfg"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Made by the installer where this was the first per-user program.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
