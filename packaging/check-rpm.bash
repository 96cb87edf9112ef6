# SPDX-License-Identifier: MIT
# The check of an RPM, sourced by packaging/check: its header fields, its
# entries with owners and modes, its requirements (those rpmbuild found in
# the programs, the C library's alone), rpmlint with the configuration in
# packaging/rpmlint.toml, the programs (hardened and stripped as in the
# Debian package) and the manual pages taken out with rpm2cpio; the programs
# must be the .deb's of the same machine but for the build ID, so that the
# end-to-end cases run on those cover them, and run with fixed answers.
# check_rpm FILE MACHINE, with $runner set for MACHINE, after check_deb of
# that machine.

rpm_fields() {
    local rpm=$1 machine=$2 field expected value
    while IFS='|' read -r field expected; do
        value=$(rpm -qp --queryformat "%{$field}" "$rpm")
        [[ $value =~ ^$expected$ ]] || echo "$field: \"$value\", expected /^$expected\$/"
    done <<EOF
NAME|$package
VERSION|${version//./\\.}
ARCH|$machine
LICENSE|MIT
SUMMARY|[A-Z][^.]+
PACKAGER|[^<>]+ <[^<>@]+@[^<>@]+>
CHANGELOGNAME|.* - ${version//./\\.}-[0-9]+
EOF
    local description
    description=$(rpm -qp --queryformat '%{DESCRIPTION}' "$rpm")
    [[ $(wc -l <<<"$description") -ge 3 ]] || echo "Description too short: $description"
}

# Every entry, with its owner and mode, the licence marked as one; the
# folders of the system (/usr/bin, the manual's) belong to the system.
rpm_contents() {
    local licences=/usr/share/licenses/$package
    diff <(rpm -qp --queryformat '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]' "$1") - <<EOF
-rwxr-xr-x root/root /usr/bin/riravurare
-rwxr-xr-x root/root /usr/bin/ririvur
drwxr-xr-x root/root $licences
-rw-r--r-- root/root $licences/LICENSE
-rw-r--r-- root/root /usr/share/man/man1/riravurare.1.gz
-rw-r--r-- root/root /usr/share/man/man1/ririvur.1.gz
EOF
    diff <(rpm -qp --licensefiles "$1") - <<<"$licences/LICENSE" | sed 's/^/licence files: /'
}

# What rpmbuild found the programs to need: the C library and its loader,
# with the symbol versions they call, and rpm's own features. Listed in
# the log; a requirement of anything else is a fault.
rpm_requirements() {
    local requires
    requires=$(rpm -qp --requires "$1") || return
    printf '%s\n' "$requires" >"$scratch/rpm-requires-$2.txt"
    grep -vE '^(libc\.so\.6|ld-linux[-a-z0-9_.]*\.so\.[0-9]+)\(.*\)(\(64bit\))?$|^rtld\(GNU_HASH\)$|^rpmlib\([A-Za-z]+\) <= [0-9.-]+$' \
        <<<"$requires" | sed 's/^/requires: /'
    grep -q '^libc\.so\.6()' <<<"$requires" || echo "no requirement of libc.so.6"
}

# No error and no warning but those packaging/rpmlint.toml filters, each
# with its reason there.
rpmlint_clean() {
    local out
    out=$(rpmlint -c packaging/rpmlint.toml "$1" 2>&1)
    grep -q ' 0 errors, 0 warnings' <<<"$out" || grep -E ': [EW]: ' <<<"$out"
}

check_rpm() {
    local rpm=$1 machine=$2 data=$scratch/rpm
    rm -rf "$data"
    mkdir -p "$data"
    if ! (cd "$data" && rpm2cpio "$rpm" | cpio -idm --quiet); then
        fail "unpacking $rpm"
        return
    fi
    check "header fields" rpm_fields "$rpm" "$machine"
    check "owners and modes of every entry" rpm_contents "$rpm"
    check "requirements: the C library alone ($scratch/rpm-requires-$machine.txt)" rpm_requirements "$rpm" "$machine"
    check "rpmlint" rpmlint_clean "$rpm"
    check "programs hardened, stripped, linked against the C library alone" hardened_programs "$data/usr/bin"
    check "checksec: full RELRO, canary, NX, PIE" checksec_rows rpm "$machine" "$data/usr/bin"
    check "manual pages under mandoc -Tlint and man --warnings" manual_pages "$data/usr/share/man/man1"
    # Built with the .deb's flags by the same compiler: the same programs,
    # so that what the .deb's passed holds for these, fixed runs aside.
    local deb_machine=${DEB_MACHINE[$machine]}
    check "programs the .deb's for $deb_machine, byte for byte but for the build ID" \
        same_programs "$data/usr/bin" "$scratch/deb-programs-$deb_machine"
    check "runs of the packaged programs with fixed answers${runner[*]:+ under ${runner[0]}}" fixed_runs "$data/usr/bin"
}

# Debian's name of each machine an RPM is built for.
declare -A DEB_MACHINE=([x86_64]=amd64 [aarch64]=arm64)
