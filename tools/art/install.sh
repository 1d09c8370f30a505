#!/usr/bin/env bash
# Installs what the artwork tool needs (Debian packages; only the missing ones).
# Build-time only: the program and its build use the committed output.
set -euo pipefail
source "$(dirname "$0")/../setup.sh"
install_packages python3 python3-pil fonts-dejavu-core fonts-liberation fonts-liberation2
