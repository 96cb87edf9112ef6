# SPDX-License-Identifier: MIT
# The check of a Debian package, sourced by packaging/check: its control
# fields, owners, modes and md5sums, the programs (PIE, full RELRO,
# BIND_NOW, stack protector, stripped, the C library their only library),
# the changelog and the copyright, lintian --pedantic with every severity
# failing but the overridden tags, the manual pages, and the programs run.
# check_deb FILE MACHINE, with $runner set for MACHINE.

control_fields() {
    local deb=$1 machine=$2 field expected value
    while IFS='|' read -r field expected; do
        value=$(dpkg-deb -f "$deb" "$field")
        [[ $value =~ ^$expected$ ]] || echo "$field: \"$value\", expected /^$expected\$/"
    done <<EOF
Package|$package
Version|${version//./\\.}
Architecture|$machine
Section|utils
Priority|optional
Maintainer|[^<>]+ <[^<>@]+@[^<>@]+>
Depends|libc6 \\(>= [0-9.]+\\)
EOF
    # A synopsis and a long description of several lines.
    local description
    description=$(dpkg-deb -f "$deb" Description)
    [[ $(wc -l <<<"$description") -ge 3 ]] || echo "Description too short: $description"
}

# Every entry, with its owner and mode: root's, 0755 for folders and
# programs, 0644 for the rest.
deb_contents() {
    local doc=./usr/share/doc/$package
    diff <(dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }') - <<EOF
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/riravurare
-rwxr-xr-x root/root ./usr/bin/ririvur
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root $doc/
-rw-r--r-- root/root $doc/changelog.gz
-rw-r--r-- root/root $doc/copyright
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/$package
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/riravurare.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/ririvur.1.gz
EOF
}

# md5sums names every file once, and every sum is right.
md5sums_match() {
    local data=$scratch/deb/data
    diff <(awk '{ print $2 }' "$scratch/deb/control/md5sums" | sort) \
        <(cd "$data" && find . -type f | sed 's|^\./||' | sort) | sed 's/^/md5sums vs files: /'
    (cd "$data" && md5sum --quiet -c "$scratch/deb/control/md5sums")
}

# Installed-Size in KiB: at least the files' bytes, at most a 4 KiB block
# for each file and folder.
installed_size() {
    local size
    size=$(dpkg-deb -f "$1" Installed-Size)
    (cd "$scratch/deb/data" && find . -mindepth 1 -printf '%y %s\n') | awk -v size="$size" '
        $1 == "d" { most += 4 }
        $1 == "f" { least += int(($2 + 1023) / 1024); most += 4 * int(($2 + 4095) / 4096) }
        END { if (size !~ /^[0-9]+$/ || size < least || size > most)
                  printf "Installed-Size %s, expected %d to %d\n", size, least, most }'
}

# The changelog is a Debian changelog whose latest entry is this version.
changelog_version() {
    local entry
    entry=$(zcat "$scratch/deb/data/usr/share/doc/$package/changelog.gz" |
        dpkg-parsechangelog -l - -S Version) || return
    [[ $entry == "$version" ]] || echo "changelog's latest entry is $entry, the package $version"
}

# The copyright's licence paragraph is LICENSE's text, word for word.
copyright_has_licence() {
    python3 - "$scratch/deb/data/usr/share/doc/$package/copyright" LICENSE <<'EOF'
import re, sys
copyright, licence = (open(p).read() for p in sys.argv[1:])
if not copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"):
    print("copyright: no Format line first")
holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
if f"\nCopyright: {holder}\n" not in copyright:
    print(f"copyright: no field Copyright: {holder}")
body = re.search(r"^License: Expat\n((?: .*\n)+)", copyright, re.M)
if not body:
    print("copyright: no License: Expat paragraph")
    sys.exit()
if any(not l.strip() for l in body.group(1).splitlines()):
    print("copyright: a blank line of the licence is not written as \" .\"")
text = "".join("\n" if l == " .\n" else l[1:] for l in body.group(1).splitlines(True))
if text.strip() != licence.split(f"Copyright (c) {holder}\n", 1)[1].strip():
    print("copyright: the licence text differs from LICENSE")
EOF
}

# Errors, warnings, pedantic and informational tags all fail, but for the
# overrides that the package carries with their reasons.
lintian_clean() {
    lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic \
        "$1" 2>&1 | grep -v '^running with root privileges is not recommended!$'
    return "${PIPESTATUS[0]}"
}

check_deb() {
    local deb=$1 machine=$2
    rm -rf "$scratch/deb"
    mkdir -p "$scratch/deb"
    if ! dpkg-deb -x "$deb" "$scratch/deb/data" || ! dpkg-deb -e "$deb" "$scratch/deb/control"; then
        fail "unpacking $deb"
        return
    fi
    check "control fields" control_fields "$deb" "$machine"
    check "owners and modes of every entry" deb_contents "$deb"
    check "md5sums" md5sums_match
    check "Installed-Size" installed_size "$deb"
    check "programs hardened, stripped, linked against the C library alone" \
        hardened_programs "$scratch/deb/data/usr/bin"
    check "checksec: full RELRO, canary, NX, PIE" checksec_rows deb "$machine" "$scratch/deb/data/usr/bin"
    check "changelog of version $version" changelog_version
    check "machine-readable copyright holding LICENSE" copyright_has_licence
    check "lintian --pedantic" lintian_clean "$deb"
    check "manual pages under mandoc -Tlint and man --warnings" manual_pages "$scratch/deb/data/usr/share/man/man1"
    run_checks "$scratch/deb/data/usr/bin"
    rm -rf "$scratch/deb-programs-$machine"
    cp -a "$scratch/deb/data/usr/bin" "$scratch/deb-programs-$machine"
}
