# SPDX-License-Identifier: MIT
# The packages of a release, one row each, and how each is built into
# build/dist/. Sourced by packaging/build-dist and packaging/check, after
# tools/stage.bash; needs $root, the top of the tree.

# kind     machine  toolchain file in cmake/  qemu-user (for a foreign machine)
# The toolchain file of a Linux machine is named by its GNU triplet, under
# which Debian's cross toolchain keeps that machine's C library in /usr.
package_table='
deb      amd64    -                    -
deb      arm64    aarch64-linux-gnu    qemu-aarch64
deb      armhf    arm-linux-gnueabihf  qemu-arm
deb      i386     i686-linux-gnu       qemu-i386
rpm      x86_64   -                    -
rpm      aarch64  aarch64-linux-gnu    qemu-aarch64
tarball  x86_64   -                    -
tarball  aarch64  aarch64-linux-gnu    qemu-aarch64
tarball  armv7    arm-linux-gnueabihf  qemu-arm
tarball  i686     i686-linux-gnu       qemu-i386
zip      win64    mingw-w64            -
'

# What each kind of package is built with, besides a release build with
# every warning an error.
declare -A package_options=(
    [deb]='-DLINK_STATIC=OFF -DDEBIAN_PACKAGE=ON'
    [rpm]='-DLINK_STATIC=OFF -DRPM_PACKAGE=ON'
    [tarball]='-DLINK_STATIC=ON -DLINUX_TARBALL=ON'
    [zip]='-DLINK_STATIC=ON'
)

dist=$root/build/dist

# What the builds need, from Debian when missing (as root).
install_package_tools() {
    local triplet
    install_missing cmake:cmake ninja:ninja-build g++:g++ gzip:gzip dpkg-shlibdeps:dpkg-dev \
        rpmbuild:rpm x86_64-w64-mingw32-g++:g++-mingw-w64-x86-64 \
        aarch64-linux-gnu-g++-12:g++-12-aarch64-linux-gnu arm-linux-gnueabihf-g++-12:g++-12-arm-linux-gnueabihf \
        i686-linux-gnu-g++-12:g++-12-i686-linux-gnu "$@"
    install_foreign_libc
}

# dpkg-shlibdeps computes a Debian package's Depends from the symbols file
# of the C library it links against, which Debian's libc6 for that machine
# carries (the cross toolchain's copy has none): for each other machine of a
# .deb row, that libc6 is installed beside this machine's, multiarch.
install_foreign_libc() {
    local kind machine toolchain qemu missing=()
    while read -r kind machine toolchain qemu; do
        [[ $kind == deb && $toolchain != - && ! -e /var/lib/dpkg/info/libc6:$machine.symbols ]] &&
            missing+=("$machine")
    done <<<"$package_table"
    [[ ${#missing[@]} -gt 0 ]] || return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "$STAGE: libc6 for ${missing[*]} missing, and installing it needs root" >&2
        exit 2
    fi
    local start arch
    for arch in "${missing[@]}"; do
        dpkg --add-architecture "$arch"
    done
    if [[ -n ${STAGE_WANTED:-} ]]; then
        printf 'libc6:%s\n' "${missing[@]}" >>"$STAGE_WANTED"
        return
    fi
    echo "== installing libc6 for ${missing[*]} from Debian, beside this machine's"
    start=$(now)
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q >/dev/null
    apt-get install -y -q --no-install-recommends "${missing[@]/#/libc6:}" >/dev/null
    timing "installing libc6 for ${missing[*]}" "$start"
}

# The time of the last commit dates whatever the packages hold, so that two
# builds of one commit give the same bytes.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]] && git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi

# build_package KIND MACHINE TOOLCHAIN: configures, builds and packages one
# row in build/packages/KIND-MACHINE and copies the package to build/dist/,
# recording its name in package_files[KIND-MACHINE]. The source folder is
# mapped to "." in what the compiler records, so that the folder built in
# leaves no trace.
build_package() {
    local kind=$1 machine=$2 toolchain=$3 dir=$root/build/packages/$1-$2 options
    read -ra options <<<"${package_options[$kind]}"
    [[ $toolchain == - ]] || options+=(--toolchain "$root/cmake/$toolchain.cmake")
    rm -rf "$dir/_CPack_Packages"
    quietly cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWARNINGS_AS_ERRORS=ON \
        -DBUILD_TESTING=OFF "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$root=." "${options[@]}"
    quietly cmake --build "$dir" -j 2
    quietly cpack --config "$dir/CPackConfig.cmake" -B "$dir"
    local made
    made=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$STAGE_LOG")
    if [[ ! -f $made ]]; then
        echo "$STAGE: cpack made no package in $dir" >&2
        exit 1
    fi
    cp "$made" "$dist/"
    package_files[$kind-$machine]=${made##*/}
}

# The commit that build/dist/ was built from, "-dirty" after it when the
# tree had changes not committed, so that packaging/reproducible knows
# whether the folder is the last commit's; kept outside the folder, which
# holds the packages and their sums alone.
dist_commit_file=$root/build/packages/dist-commit
tree_commit() {
    local commit
    commit=$(git -C "$root" rev-parse HEAD 2>/dev/null) || return 0
    [[ -z $(git -C "$root" status --porcelain --untracked-files=no) ]] || commit+=-dirty
    echo "$commit"
}

# build_dist [KIND-MACHINE...]: every row built, or those named,
# build/dist/ holding their packages alone and SHA256SUMS of them.
declare -A package_files=()
build_dist() {
    local kind machine toolchain qemu start commit
    umask 022 # folders in the packages get 0755, as dpkg-buildpackage has it
    commit=$(tree_commit)
    rm -rf "$dist" "$dist_commit_file"
    mkdir -p "$dist"
    while read -r kind machine toolchain qemu; do
        [[ -n $kind ]] || continue
        [[ $# -eq 0 || " $* " == *" $kind-$machine "* ]] || continue
        echo "== building the $kind for $machine"
        start=$(now)
        build_package "$kind" "$machine" "$toolchain"
        timing "building the $kind for $machine" "$start"
    done <<<"$package_table"
    (cd "$dist" && LC_ALL=C sha256sum -- * >SHA256SUMS)
    echo "$commit" >"$dist_commit_file"
}

# first_of_each_kind: KIND-MACHINE of the first row of each kind, one a line.
first_of_each_kind() {
    awk 'NF && !seen[$1]++ { print $1 "-" $2 }' <<<"$package_table"
}
