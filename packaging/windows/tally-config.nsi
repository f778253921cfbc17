; The Windows installer: per machine under Program Files, a Start-menu entry, a firewall rule for
; the programs, an uninstaller and an entry in "Installed apps" (Add or remove programs).
; Command line: /S silent; /NOFIREWALL leaves the firewall component out (and removes the rule an
; earlier install added). Exit code 3: installed, but the firewall rule could not be added.
; Made by scripts/windows/make-installer.sh, which passes:
;   VERSION   the version, e.g. 43.5.2022
;   STAGE     the staged folder (the zip's content)
;   OUTFILE   the installer to write
;   FILES_NSH the list of staged files, for the uninstaller to remove exactly those

; A 64-bit installer for a 64-bit program: it runs on every Windows the program runs on, and under a
; 64-bit-only wine, where ./test-windows tries it.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "FileFunc.nsh"

!define APP "tally-config"
!define APP_NAME "Tally Config"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"

!define MUI_ICON "${STAGE}/logo_ico.ico"
!define MUI_UNICON "${STAGE}/logo_ico.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP_NAME} installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${APP} developers"

Section "${APP_NAME}" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start-menu entry starts the tool in $INSTDIR (the output path at this point), the folder
  ; that holds logo_ico.ico, which every window reads from its working folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${APP}.exe" "" "$INSTDIR\logo_ico.ico" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${APP} developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\logo_ico.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Nodes answer to UDP port 5454 of the computer; without an inbound rule Windows Firewall drops their
; replies until the operator answers its prompt. The rule lets in what a search needs and no more:
; UDP to local port 5454, from the local subnet, for the two programs that search (one rule each,
; under one name). Every network profile: a studio network without internet access is usually
; classed "Public". A rule of an earlier install goes first, so a reinstall leaves one.
!define NETSH '"$SYSDIR\netsh.exe" advfirewall firewall'
!define RULE 'dir=in action=allow protocol=UDP localport=5454 remoteip=localsubnet profile=any enable=yes'

LangString FirewallFailed ${LANG_ENGLISH} "The Windows Firewall rule for UDP port 5454 could not be added ($R2).$\r$\nThe nodes' replies may be blocked: allow tally-config in Windows Security > Firewall & network protection > Allow an app through firewall."
LangString FirewallFailed ${LANG_RUSSIAN} "Не удалось добавить правило брандмауэра Windows для UDP-порта 5454 ($R2).$\r$\nОтветы устройств могут не доходить до программы: разрешите tally-config в разделе «Безопасность Windows > Брандмауэр и защита сети > Разрешить работу с приложением через брандмауэр»."

; Adds the rule for one program; on failure leaves in $R2 what went wrong, empty when it worked.
!macro AddFirewallRule PROGRAM
  nsExec::ExecToStack '${NETSH} add rule name="${APP_NAME}" program="$INSTDIR\${PROGRAM}" ${RULE}'
  Pop $0
  Pop $1
  ${If} $0 != 0
    StrCpy $R2 "${PROGRAM}: netsh $0 $1"
    DetailPrint "Firewall rule for ${PROGRAM} not added: netsh returned $0: $1"
  ${Else}
    DetailPrint "Firewall rule for ${PROGRAM} added"
  ${EndIf}
!macroend

Section "Windows Firewall: allow UDP 5454 from the local subnet" SecFirewall
  nsExec::Exec '${NETSH} delete rule name="${APP_NAME}"'
  Pop $0
  StrCpy $R2 ""
  !insertmacro AddFirewallRule "${APP}.exe"
  !insertmacro AddFirewallRule "tally-cli.exe"
  ${If} $R2 != ""
    SetErrorLevel 3
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(FirewallFailed)" /SD IDOK
  ${EndIf}
SectionEnd

; The firewall component unticked (or /NOFIREWALL): a rule an earlier install added goes, so the
; computer holds only what this install promises. netsh reports an error when there is no such rule.
Section "-Without the firewall rule"
  ${IfNot} ${SectionIsSelected} ${SecFirewall}
    nsExec::Exec '${NETSH} delete rule name="${APP_NAME}"'
    Pop $0
  ${EndIf}
SectionEnd

Section "Uninstall"
  nsExec::Exec '${NETSH} delete rule name="${APP_NAME}"'
  Pop $0
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  !include "${FILES_NSH}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; After the sections: .onInit unticks one of them by its index.
Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${APP_NAME} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  ; The uninstall entry and Program Files of a 64-bit program live in the 64-bit views.
  SetRegView 64
  SetShellVarContext all
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NOFIREWALL" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecFirewall}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd
