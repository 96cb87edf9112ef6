# SPDX-License-Identifier: MIT
# The checks that packages of several kinds share, sourced by
# packaging/check. Each prints the problems it finds, nothing when there is
# none. They read $version, $package, $programs, $scratch and $toolchain
# (the row's toolchain file, "-" for this machine), and run a
# program through the words of the array $runner (qemu-user for a foreign
# machine, empty for this one).

# unstripped NAME SECTIONS PATTERN: the sections in readelf -S's list
# SECTIONS whose names match PATTERN, which a stripped program leaves out.
unstripped() {
    local left
    left=$(grep -oE " \.($3) " <<<"$2" | tr -d ' ' | tr '\n' ' ')
    [[ -z $left ]] || echo "$1: not stripped: $left"
}

# hardened_programs FOLDER: built as Debian builds programs:
# position-independent, relocations read-only after start (full RELRO:
# GNU_RELRO and BIND_NOW), a stack protector, no symbol table or compiler
# notes, the C library the only one loaded (with its loader, which holds
# the stack protector's guard on ARM).
hardened_programs() {
    local program file header dynamic segments symbols sections needed
    for program in "${programs[@]}"; do
        file=$1/$program
        header=$(readelf -h "$file") && dynamic=$(readelf -d "$file") &&
            segments=$(readelf -lW "$file") && symbols=$(readelf -sW --dyn-syms "$file") &&
            sections=$(readelf -SW "$file") || return
        [[ $header =~ Type:\ *DYN ]] || echo "$program: not position-independent"
        [[ $dynamic =~ FLAGS_1[^$'\n']*PIE ]] || echo "$program: no PIE flag"
        [[ $dynamic =~ BIND_NOW ]] || echo "$program: no BIND_NOW"
        [[ $segments =~ GNU_RELRO ]] || echo "$program: no RELRO segment"
        [[ $symbols =~ __stack_chk_fail ]] || echo "$program: no stack protector"
        needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | tr '\n' ' ')
        [[ $needed =~ ^'libc.so.6 '(ld-linux[-a-z0-9_]*\.so\.[0-9]+ )?$ ]] || echo "$program: loads $needed"
        unstripped "$program" "$sections" 'symtab|comment|note|debug_[a-z]+'
    done
}

# checksec_rows KIND MACHINE FOLDER [BUILT]: checksec's row for each program
# in FOLDER, of the KIND of package for MACHINE, each kept in
# $scratch/checksec.txt: full RELRO, the stack
# protector, a stack that cannot be executed, and PIE. checksec finds the
# stack protector by its symbol, which a statically linked program has in
# its symbol table alone: for a stripped one that column comes from the
# same program as built, in BUILT/PROGRAM/PROGRAM. On armv7 the tarball's
# programs are linked at a fixed address (Debian's C library for armhf has
# no rcrt1.o, the start of a static PIE), and checksec reads no BIND_NOW
# from a program without a dynamic section, which has no lazy binding to
# make read-only: "Partial RELRO" and "No PIE" are what is expected there.
checksec_rows() {
    local kind=$1 machine=$2 folder=$3 built=${4:-} program row relro canary nx pie
    local want_relro='Full RELRO' want_pie='PIE enabled'
    if [[ $kind == tarball && $machine == armv7 ]]; then
        want_relro='Partial RELRO' want_pie='No PIE'
    fi
    for program in "${programs[@]}"; do
        row=$(checksec --format=csv --file="$folder/$program") || return
        IFS=, read -r relro canary nx pie _ <<<"$row"
        if [[ -n $built ]]; then
            row=$(checksec --format=csv --file="$built/$program/$program") || return
            IFS=, read -r _ canary _ <<<"$row"
        fi
        echo "$kind $machine $program: $relro, $canary, $nx, $pie" >>"$scratch/checksec.txt"
        [[ $relro == "$want_relro" ]] || echo "$program: $relro, not $want_relro"
        [[ $canary == 'Canary found' ]] || echo "$program: $canary"
        [[ $nx == 'NX enabled' ]] || echo "$program: $nx"
        [[ $pie == "$want_pie" ]] || echo "$program: $pie, not $want_pie"
    done
}

# plain_texts LINE_END README LICENSE: both plain ASCII with every line
# ended by LINE_END (crlf or lf), the licence LICENSE word for word, the
# README naming the version on its first line.
plain_texts() {
    python3 - "$version" "$@" <<'PYTHON'
import os, sys
version, line_end, readme, licence = sys.argv[1:]
end, end_name = {"crlf": (b"\r\n", "CR LF"), "lf": (b"\n", "LF")}[line_end]
texts = {path: open(path, "rb").read() for path in (readme, licence)}
for path, text in texts.items():
    name = os.path.basename(path)
    if any(b > 0x7E or (b < 0x20 and b not in b"\r\n") for b in text):
        print(f"{name}: not plain ASCII")
    rest = text.replace(end, b"")
    if not text.endswith(end) or b"\r" in rest or b"\n" in rest:
        print(f"{name}: not every line ends in {end_name}")
if texts[licence].replace(end, b"\n") != open("LICENSE", "rb").read():
    print(f"{os.path.basename(licence)} differs from LICENSE")
if version.encode() not in texts[readme].split(end)[0]:
    print(f"{os.path.basename(readme)}: the first line does not name version {version}")
PYTHON
}

# manual_pages FOLDER: both pages in FOLDER, gzipped, with no message from
# mandoc's linter nor from groff, and the project's version in the header.
manual_pages() {
    local program page
    for program in "${programs[@]}"; do
        page=$1/$program.1.gz
        mandoc -Tlint "$page"
        LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >/dev/null
        # The header is the first line after the comments.
        [[ $(zcat "$page" | grep -v '^\.\\"' | head -n 1) =~ ^'.TH '.*\"$package\ $version\" ]] ||
            echo "$program.1: the header does not name version $version"
    done
}

# The end-to-end cases that packaged programs get: every table row through
# a pipe cut into pieces, where each read ends somewhere else, and the long
# sessions, through every buffer's edge to a file and a pipe. The same rows
# through a file and a whole pipe reach no other code of the programs: they
# ran in make test, with the rest of the suite.
PACKAGED_E2E_FILTER='*_ChunkedPipe:Output/*'

# e2e_on_programs FOLDER LOG: the programs in FOLDER, as packaged, behave as
# the ones that the tests build. Each pattern of the filter must select a
# case, and the run must pass one at least.
e2e_on_programs() {
    local passed
    gtest_unselected build/default/tests/e2e/e2e_test "$PACKAGED_E2E_FILTER"
    if ! E2E_RIRIVUR=$1/ririvur E2E_RIRAVURARE=$1/riravurare \
        nice build/default/tests/e2e/e2e_test --gtest_filter="$PACKAGED_E2E_FILTER" >"$2" 2>&1; then
        grep '^\[  FAILED  \]' "$2" | sort -u
        echo "see $2"
        return
    fi
    read -r passed _ <<<"$(gtest_tally "$2")"
    [[ ${passed:-0} -gt 0 ]] || echo "no case passed: see $2"
}

# same_programs FOLDER OTHER: each program in FOLDER is the one in OTHER,
# byte for byte but for its build ID, which hashes what the link was given
# and so the folder it was built in. The machine's own objcopy reads them.
same_programs() {
    local program side objcopy=objcopy
    [[ $toolchain == - ]] || objcopy=$toolchain-objcopy
    rm -rf "$scratch/same"
    mkdir -p "$scratch/same/1" "$scratch/same/2"
    for program in "${programs[@]}"; do
        for side in 1 2; do
            "$objcopy" --remove-section=.note.gnu.build-id "${!side}/$program" "$scratch/same/$side/$program" || return
        done
        cmp -s "$scratch/same/1/$program" "$scratch/same/2/$program" || echo "$program: differs from $2/$program"
    done
}

# fixed_runs FOLDER: the programs in FOLDER, started with answers from a
# pipe, end with status 0 having written exactly these bytes (ririvur's
# last verdict ends without a line feed). Apart from the suite, so that a
# fault in its harness cannot hide a program that does not run, and the
# proof that a package for another machine runs there.
fixed_runs() {
    local program answers expected status out=$scratch/run.out
    local food='\tRirivurszamlalo program\n\nAdja meg az etel nevet!\n'
    local quantity='Adja meg a mennyiseget [1-2], tort is:\n'
    local calories='Adja 100g-jaban mennyi kaloria van: [1-2000]\n'
    local number='Adjon meg egy szamot, a program kiirja a forditottjat, es az osszeguket!\n'
    while IFS='|' read -r program answers expected; do
        printf '%b' "$answers" | "${runner[@]}" "$1/$program" >"$out"
        status=$?
        [[ $status -eq 0 ]] || echo "$program, answering $answers: status $status"
        if ! cmp -s <(printf '%b' "$expected") "$out"; then
            echo "$program, answering $answers: expected (<) and written (>):"
            diff <(printf '%b' "$expected") "$out"
        fi
    done <<TABLE
ririvur|alma\n1.5\n52\n|${food}${quantity}Jo\n${calories}Jo
ririvur|alma\n2.5\n2001\n|${food}${quantity}Nem jo\n${calories}Nem jo
riravurare|100\n-5\n\n|${number}A szam forditottja: 1\nA 2 szam osszege: 101\n${number}A szam forditottja: 5\nA 2 szam osszege: 0\n${number}A szam forditottja: 0\nA 2 szam osszege: 0\n
TABLE
}

# run_checks FOLDER: what every Linux package's programs in FOLDER get:
# runs with fixed answers (under qemu-user for another machine, which runs
# nothing built for a third), and on this machine the end-to-end suite.
run_checks() {
    check "runs of the packaged programs with fixed answers${runner[*]:+ under ${runner[0]}}" fixed_runs "$1"
    if [[ ${#runner[@]} -eq 0 ]]; then
        check "end-to-end suite on the packaged programs" e2e_on_programs "$1" "$scratch/e2e.log"
    fi
}
