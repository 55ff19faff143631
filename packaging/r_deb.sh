#!/usr/bin/env bash
# r_deb.sh TARBALL OUT: the Debian package r-cran-flexfit in OUT, from the R package's source
# tarball (scripts/r-tarball.sh), installed into R's site library for Debian's packages,
# /usr/lib/R/site-library, with the binary stripped, the copyright file and the changelog, and the
# run-time dependencies that dpkg-shlibdeps finds. Prints the package's path.
set -euo pipefail
tarball="$1"
out="$(mkdir -p "$2" && cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
name=r-cran-flexfit
version="$(tar -xOzf "$tarball" flexfit/DESCRIPTION | sed -n 's/^Version: //p')"
work="$out/$name"
rm -rf "$work"
stage="$work/root"
library="$stage/usr/lib/R/site-library"
mkdir -p "$library"
# Debian's own build flags (package.sh asks for hardening=+all), in place of those R was built
# with; none of them touches the arithmetic.
makevars="$work/Makevars"
{
  echo "CPPFLAGS = $(dpkg-buildflags --get CPPFLAGS)"
  echo "CXX20FLAGS = $(dpkg-buildflags --get CXXFLAGS)"
  echo "LDFLAGS = $(dpkg-buildflags --get LDFLAGS)"
} >"$makevars"
# One compile a core, as scripts/install-r.sh (R's make runs one at a time otherwise).
export MAKEFLAGS="${MAKEFLAGS:--j$(nproc)}"
R_MAKEVARS_USER="$makevars" R CMD INSTALL --no-multiarch --library="$library" "$tarball" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }
rm -f "$library/flexfit/LICENSE"  # the copyright file below holds it
so="$library/flexfit/libs/flexfit.so"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$so"

doc="$stage/usr/share/doc/$name"
mkdir -p "$doc"
install -m 644 "$here/copyright" "$doc/copyright"
gzip -9nc "$here/changelog" >"$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"

# dpkg-shlibdeps reads the binary package's name from a control file of a source package.
mkdir -p "$work/shlibs/debian"
printf 'Source: flexfit\n\nPackage: %s\nArchitecture: amd64\n' "$name" >"$work/shlibs/debian/control"
shlibs="$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"$so" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
r_version="$(dpkg-query -W -f='${Version}' r-base-core | sed 's/-[^-]*$//')"
r_api="$(dpkg-query -W -f='${Provides}' r-base-core | grep -o 'r-api-[0-9.]*' | head -n 1)"

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
  >"$stage/DEBIAN/md5sums"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: $name
Version: $version
Architecture: amd64
Maintainer: FLEXFIT maintainers <maintainers@flexfit.invalid>
Installed-Size: $size
Depends: r-base-core (>= $r_version), $r_api, r-cran-rcpp, $shlibs
Suggests: r-cran-testthat, r-cran-mass
Section: gnu-r
Priority: optional
Description: smoothing splines with derivatives and bands for R
 The R package flexfit fits the penalized smoothing splines of the flexfit
 program (penalty orders 2 to 10, SPAR given or chosen by target degrees of
 freedom, GCV or CV) and estimates the curve or one of its derivatives up to
 order 8 with pointwise confidence limits; predict evaluates the fitted
 spline's own derivatives anywhere, plot draws the fit and its band, and
 read_results reads the program's results files.
CONTROL
deb="$out/${name}_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
