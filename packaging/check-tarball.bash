# SPDX-License-Identifier: MIT
# The check of a Linux tarball, sourced by packaging/check: its entries with
# their owners and modes, the programs statically linked, hardened and
# stripped as the Debian package's are, the README and the licence in plain
# ASCII with LF line ends, the manual pages, and the programs run.
# check_tarball FILE MACHINE, with $runner set for MACHINE.

# Every entry, under one folder named as the tarball, with its owner and
# mode: root's by name and by number, 0755 for folders and programs, 0644
# for the rest.
tarball_contents() {
    local top=$2
    diff <(tar -tvzf "$1" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k 3) - <<EOF
drwxr-xr-x root/root $top/
-rw-r--r-- root/root $top/LICENSE
-rw-r--r-- root/root $top/README
drwxr-xr-x root/root $top/bin/
-rwxr-xr-x root/root $top/bin/riravurare
-rwxr-xr-x root/root $top/bin/ririvur
drwxr-xr-x root/root $top/share/
drwxr-xr-x root/root $top/share/man/
drwxr-xr-x root/root $top/share/man/man1/
-rw-r--r-- root/root $top/share/man/man1/riravurare.1.gz
-rw-r--r-- root/root $top/share/man/man1/ririvur.1.gz
EOF
    tar --numeric-owner -tvzf "$1" | awk '$2 != "0/0" { print $6 ": owner " $2 ", not 0/0" }'
}

# static_programs FOLDER: the programs in FOLDER run on any distribution:
# no program interpreter to start them and no library to load (a static
# PIE has a dynamic section, for its own relocation, that needs nothing);
# and stripped of their symbols, debugging information and compiler
# identification.
static_programs() {
    local program segments dynamic sections
    for program in "${programs[@]}"; do
        segments=$(readelf -lW "$1/$program") && dynamic=$(readelf -d "$1/$program") &&
            sections=$(readelf -SW "$1/$program") || return
        [[ ! $segments =~ INTERP ]] || echo "$program: names a program interpreter"
        [[ ! $dynamic =~ '(NEEDED)' ]] || echo "$program: needs a library"
        unstripped "$program" "$sections" 'symtab|comment|debug_[a-z]+'
    done
}

check_tarball() {
    local tarball=$1 machine=$2 top=$package-$version-linux-$2
    rm -rf "$scratch/tarball"
    mkdir -p "$scratch/tarball"
    if ! tar -xzf "$tarball" -C "$scratch/tarball"; then
        fail "unpacking $tarball"
        return
    fi
    check "owners and modes of every entry" tarball_contents "$tarball" "$top"
    top=$scratch/tarball/$top
    check "programs statically linked and stripped" static_programs "$top/bin"
    if [[ $machine == armv7 ]]; then
        check "checksec: RELRO, canary, NX, at a fixed address (no static PIE on armv7)" \
            checksec_rows tarball "$machine" "$top/bin" "$root/build/packages/tarball-$machine"
    else
        check "checksec: full RELRO, canary, NX, static PIE" \
            checksec_rows tarball "$machine" "$top/bin" "$root/build/packages/tarball-$machine"
    fi
    check "README and LICENSE in plain ASCII with LF line ends" plain_texts lf "$top/README" "$top/LICENSE"
    check "manual pages under mandoc -Tlint and man --warnings" manual_pages "$top/share/man/man1"
    run_checks "$top/bin"
}
