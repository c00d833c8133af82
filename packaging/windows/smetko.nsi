; The Windows setup program: for the current user, without administrator rights, in Czech.
;   makensis -DVERSION=1.5 -DFILES=<folder with Smetko.exe, help.chm, program.ico> -DOUTFILE=<setup> smetko.nsi
; A 64-bit setup for the 64-bit program (and a Wine without 32-bit support runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Smetko"
!define SETTINGS_KEY "Software\Smetko"

Name "Smetko ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Smetko"
; An earlier installation's folder comes first, so that an upgrade goes where it was.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
; The line above the buttons names the program, not the tool that built its setup.
BrandingText "Smetko ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${FILES}\program.ico"
!define MUI_UNICON "${FILES}\program.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Smetko.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductName" "Smetko"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_CZECH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_CZECH} "FileDescription" "Instalace programu Smetko"
VIAddVersionKey /LANG=${LANG_CZECH} "LegalCopyright" "© 2026 Smetko"
VIAddVersionKey /LANG=${LANG_CZECH} "CompanyName" "Smetko"

Section
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${FILES}\Smetko.exe"
    File "${FILES}\help.chm"
    WriteUninstaller "$INSTDIR\Odinstalovat.exe"
    CreateShortcut "$SMPROGRAMS\Smetko.lnk" "$INSTDIR\Smetko.exe" "" "$INSTDIR\Smetko.exe" 0

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Smetko"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Smetko.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Smetko"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Odinstalovat.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Odinstalovat.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    ; Only what the setup put there: a folder the user chose that holds other files stays.
    Delete "$INSTDIR\Smetko.exe"
    Delete "$INSTDIR\help.chm"
    Delete "$INSTDIR\Odinstalovat.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Smetko.lnk"
    ; The logon run's entry: left behind, Windows would start a program that is gone.
    Delete "$SMSTARTUP\Smetko.lnk"
    ; The settings and the record of runs stay unless the user says otherwise: a silent uninstall
    ; keeps them, unless told /REMOVESETTINGS.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/REMOVESETTINGS" $R1
    IfErrors 0 remove
    MessageBox MB_YESNO|MB_ICONQUESTION "Odstranit také nastavení programu Smetko a záznam o čištěních?" /SD IDNO IDNO keep
  remove:
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    ; Only the program's own files: a folder that holds anything else stays.
    Delete "$LOCALAPPDATA\Smetko\runs.log"
    Delete "$LOCALAPPDATA\Smetko\runs.log.new"
    RMDir "$LOCALAPPDATA\Smetko"
  keep:
    ; The registration last: an uninstaller that did not get this far can be run again.
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
