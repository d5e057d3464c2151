#!/usr/bin/env bash
# The installers end to end. Debian: the .deb passes lintian with no error and installs and removes cleanly
# with dpkg (root, as in CI). Windows: the NSIS installer runs silently into a wine prefix of the build folder,
# the installed vantro.exe serves the application to Debian's Chromium (tests/paquets), and the silent
# uninstaller removes the program and keeps the data.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echec() { echo "test-paquets : $*" >&2; exit 1; }

# --- Debian -------------------------------------------------------------------------------------------------
deb=$(bash scripts/paquet-linux.sh)
lintian --fail-on error "$deb"
desktop-file-validate host/paquets/linux/com.vantro.logivo.desktop
appstreamcli validate --no-net --pedantic build/paquet-linux/racine/usr/share/metainfo/com.vantro.logivo.metainfo.xml >/dev/null
# Several worktrees may test at once on one machine: one dpkg round at a time.
exec 9>/tmp/vantro-test-paquets-deb.lock
flock 9
if dpkg-query -W -f='${Status}' vantro-logivo-pro 2>/dev/null | grep -q "install ok installed"; then
  echec "vantro-logivo-pro est déjà installé sur cette machine : retirez-le d'abord (dpkg -r vantro-logivo-pro)"
fi
$SUDO dpkg -i "$deb" >/dev/null
for f in /usr/bin/vantro /usr/share/applications/com.vantro.logivo.desktop \
  /usr/share/icons/hicolor/scalable/apps/com.vantro.logivo.svg /usr/share/metainfo/com.vantro.logivo.metainfo.xml; do
  [ -f "$f" ] || { $SUDO dpkg -r vantro-logivo-pro >/dev/null; echec "$f absent après installation"; }
done
# The installed host serves its page.
maison=$(mktemp -d)
sortie=$(echo | HOME="$maison" XDG_DATA_HOME="$maison/donnees" timeout 20 /usr/bin/vantro --sans-navigateur | head -1)
rm -rf "$maison"
[[ "$sortie" == "VANTRO_APP http://app.vantro.invalid/#vantro-pont="* ]] || {
  $SUDO dpkg -r vantro-logivo-pro >/dev/null
  echec "l'hôte installé ne répond pas : $sortie"
}
$SUDO dpkg --purge vantro-logivo-pro >/dev/null
[ ! -e /usr/bin/vantro ] || echec "/usr/bin/vantro reste après le retrait"
! dpkg-query -W vantro-logivo-pro >/dev/null 2>&1 || echec "paquet encore connu de dpkg"
flock -u 9
echo "paquet Debian : lintian sans erreur, installé puis retiré proprement"

# --- Windows ------------------------------------------------------------------------------------------------
installateur=$(bash scripts/paquet-windows.sh | tail -1)
prefixe="$PWD/build-windows/wine-paquet"
rm -rf "$prefixe"
mkdir -p "$prefixe"
# Wine links the prefix's Documents and Desktop to the user's own folders when they exist: an empty home of
# the build folder keeps everything inside it.
maison_wine="$PWD/build-windows/maison-paquet"
rm -rf "$maison_wine" && mkdir -p "$maison_wine"
export HOME="$maison_wine" VANTRO_WINEPREFIX="$prefixe"
unset XDG_DOCUMENTS_DIR XDG_DESKTOP_DIR XDG_CONFIG_HOME XDG_DATA_HOME
wine=host/cmake/wine.sh
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"
serveur_wine() { WINEPREFIX="$prefixe" "$wineserver" -w; }

bash $wine wineboot -i >/dev/null 2>&1
serveur_wine
utilisateur=$(ls "$prefixe/drive_c/users" | grep -vx Public | head -1)
profil="$prefixe/drive_c/users/$utilisateur"
# The user's folders as real folders of the prefix, never links to a folder outside it.
for d in Desktop Documents; do
  [ -L "$profil/$d" ] && rm "$profil/$d"
  mkdir -p "$profil/$d"
done

bash $wine "$installateur" /S
serveur_wine
programme="$profil/AppData/Local/Programs/VANTRO Logivo Pro"
[ -f "$programme/vantro.exe" ] || echec "vantro.exe absent de $programme"
[ -f "$programme/desinstaller.exe" ] || echec "désinstallateur absent"
[ -f "$profil/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/VANTRO Logivo Pro.lnk" ] || echec "raccourci du menu Démarrer absent"
[ -f "$profil/Desktop/VANTRO Logivo Pro.lnk" ] || echec "raccourci du bureau absent"
grep -q 'Uninstall\\\\VANTRO Logivo Pro' "$prefixe/user.reg" || echec "désinstallateur absent de la liste des programmes"
grep -q '"QuietUninstallString"=.*desinstaller.exe\\" /S' "$prefixe/user.reg" || echec "désinstallation silencieuse non déclarée"

VANTRO_PREFIXE_WINE="$prefixe" VANTRO_EXE_INSTALLE="C:\\users\\$utilisateur\\AppData\\Local\\Programs\\VANTRO Logivo Pro\\vantro.exe" \
  VANTRO_LANCEUR_WINE="$PWD/$wine" npx vitest run --config tests/paquets/vitest.config.ts
serveur_wine
[ -d "$profil/AppData/Local/VANTRO/navigateur" ] || [ -f "$profil/AppData/Local/VANTRO/instance.json" ] || echec "dossier de données absent après usage"

bash $wine "$programme/desinstaller.exe" /S
serveur_wine
# The uninstaller copies itself to the temporary folder and runs from there: wait for that copy to finish.
for _ in $(seq 60); do [ ! -e "$programme/vantro.exe" ] && break; sleep 1; done
[ ! -e "$programme/vantro.exe" ] || echec "vantro.exe reste après la désinstallation"
[ ! -e "$profil/Desktop/VANTRO Logivo Pro.lnk" ] || echec "raccourci du bureau resté"
! grep -q 'Uninstall\\\\VANTRO Logivo Pro' "$prefixe/user.reg" || echec "entrée de la liste des programmes restée"
[ -f "$profil/AppData/Local/VANTRO/instance.json" ] || echec "données de l'utilisateur supprimées"
ls "$profil/Documents/VANTRO Logivo Pro/"*.pdf >/dev/null || echec "documents de l'utilisateur supprimés"
echo "installateur Windows : installé, utilisé, désinstallé en gardant les données"
