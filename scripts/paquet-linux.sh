#!/usr/bin/env bash
# Builds build/vantro-logivo-pro_<version>_amd64.deb with dpkg-deb from the Linux build: the host in /usr/bin,
# its desktop entry, its icon in the hicolor theme, AppStream metadata, a manual page; the runtime libraries
# it links (WebKitGTK, GTK…) as dependencies, found by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/vantro ] || { echo "paquet-linux : build/vantro absent (make build)" >&2; exit 1; }
version=$(node -p 'require("./package.json").version')
paquet=vantro-logivo-pro
ici=host/paquets/linux
travail=build/paquet-linux
racine="$travail/racine"
rm -rf "$travail"
install -d -m 0755 "$racine/DEBIAN" "$racine/usr/bin" "$racine/usr/share/applications" \
  "$racine/usr/share/icons/hicolor/scalable/apps" "$racine/usr/share/metainfo" \
  "$racine/usr/share/doc/$paquet" "$racine/usr/share/man/man1"
install -m 0755 -s build/vantro "$racine/usr/bin/vantro"
install -m 0644 "$ici/com.vantro.logivo.desktop" "$racine/usr/share/applications/"
install -m 0644 assets/medias/logos/logo-vantro.svg \
  "$racine/usr/share/icons/hicolor/scalable/apps/com.vantro.logivo.svg"
date_version=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}" +%Y-%m-%d)
sed "s/@VERSION@/$version/; s/@DATE@/$date_version/" "$ici/com.vantro.logivo.metainfo.xml" \
  >"$racine/usr/share/metainfo/com.vantro.logivo.metainfo.xml"
chmod 0644 "$racine/usr/share/metainfo/com.vantro.logivo.metainfo.xml"
install -m 0644 "$ici/copyright" "$racine/usr/share/doc/$paquet/copyright"
gzip -9n <"$ici/vantro.1" >"$racine/usr/share/man/man1/vantro.1.gz"
printf '%s (%s) unstable; urgency=medium\n\n  * Version %s.\n\n -- VANTRO <contact@vantro-logivo.com>  %s\n' \
  "$paquet" "$version" "$version" "$(date -u -R -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}")" |
  gzip -9n >"$racine/usr/share/doc/$paquet/changelog.gz"
chmod 0644 "$racine/usr/share/man/man1/vantro.1.gz" "$racine/usr/share/doc/$paquet/changelog.gz"

# dpkg-shlibdeps reads the package's name from a source control file: a minimal one, apart.
mkdir -p "$travail/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$paquet" "$paquet" >"$travail/debian/control"
dependances=$(cd "$travail" && dpkg-shlibdeps -O "racine/usr/bin/vantro" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$dependances" ] || { echo "paquet-linux : dépendances introuvables" >&2; exit 1; }
rm -rf "$travail/debian"

taille=$(du -sk --exclude=DEBIAN "$racine" | cut -f1)
cat >"$racine/DEBIAN/control" <<FIN
Package: $paquet
Version: $version
Section: misc
Priority: optional
Architecture: amd64
Maintainer: VANTRO <contact@vantro-logivo.com>
Installed-Size: $taille
Depends: $dependances
Suggests: chromium
Homepage: https://www.vantro-logivo.com/
Description: offline property portfolio management (French interface)
 VANTRO Logivo Pro keeps a landlord's properties, rentals, rents, works and
 documents on this computer, without any Internet server. Collaborators may
 work from their browsers on the local network. The interface is in French.
FIN
(cd "$racine" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$racine/DEBIAN/control" "$racine/DEBIAN/md5sums"
sortie="build/${paquet}_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$racine" "$sortie" >/dev/null
echo "$sortie"
