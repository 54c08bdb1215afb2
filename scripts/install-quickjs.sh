#!/usr/bin/env bash
# Unpacks QuickJS into build/quickjs. Debian 12 has no package of it, but Debian 13's static library links
# there. It is fetched from the machine's own mirror with package lists of its own, whose signatures apt
# checks, so the system's sources stay as they are and no special right is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

destination=$PWD/build/quickjs
[ -d "$destination" ] && exit

mkdir -p build
scratch=$(mktemp -d "$destination.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p lists/partial

# shellcheck disable=SC2016 # The variable is apt's.
mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' 'Release: bookworm' 'Component: main' | sort -u | head -n 1)
[ -n "$mirror" ] || { echo "No Debian 12 mirror is set up to fetch QuickJS from." >&2; exit 1; }
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" > sources.list

private_apt() {
  apt-get -qq -o Dir::Etc::SourceList="$scratch/sources.list" -o Dir::Etc::SourceParts=- \
    -o Dir::State::Lists="$scratch/lists" -o Dir::Cache="$scratch" -o Acquire::Languages=none \
    -o APT::Sandbox::User="$(id -un)" -o APT::Update::Error-Mode=any "$@"
}

echo "Fetching QuickJS"
private_apt update
private_apt download libquickjs
dpkg --extract libquickjs_*.deb unpacked
mv --no-target-directory unpacked "$destination"
