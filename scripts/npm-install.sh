#!/usr/bin/env bash
# Installs a folder's npm packages, unless they are newer than its lock file.
set -euo pipefail
cd "$1"
[ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --loglevel error
