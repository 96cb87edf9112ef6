# SPDX-License-Identifier: MIT
# The check of a Windows ZIP, sourced by packaging/check: its entries, the
# README.txt and the licence in plain ASCII with CR LF line ends, console
# programs. Nothing runs them here: tests/wine/run does, under Wine.
# check_zip FILE MACHINE.

zip_entries() {
    local top=$package-$version-$2
    diff <(python3 -c 'import sys, zipfile; print("\n".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$1") - <<EOF
$top/LICENSE.txt
$top/README.txt
$top/bin/riravurare.exe
$top/bin/ririvur.exe
EOF
}

# The texts as Windows reads them; console programs.
zip_texts_and_programs() {
    local top=$1 program headers
    plain_texts crlf "$top/README.txt" "$top/LICENSE.txt"
    for program in "${programs[@]}"; do
        headers=$(x86_64-w64-mingw32-objdump -p "$top/bin/$program.exe") || return
        [[ $headers =~ Subsystem[^$'\n']*'(Windows CUI)' ]] || echo "$program.exe: not a console program"
    done
}

check_zip() {
    local zip=$1 machine=$2
    rm -rf "$scratch/zip"
    if ! python3 -m zipfile -e "$zip" "$scratch/zip"; then
        fail "unpacking $zip"
        return
    fi
    check "entries" zip_entries "$zip" "$machine"
    check "README.txt and LICENSE.txt, console programs" \
        zip_texts_and_programs "$scratch/zip/$package-$version-$machine"
}
