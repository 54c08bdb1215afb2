#!/usr/bin/env bash
# Makes the Telegram bot's profile photo from the application's icon. Run it when the icon changes, and commit
# the picture. Needs the Debian packages librsvg2-bin and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."

icon=frontend/public/plivet.svg
# Telegram crops the photo to a circle, so the icon's own background fills a margin around it.
background=$(grep -om1 '#[0-9a-f]\{6\}' $icon)

rsvg-convert --width 520 --height 520 $icon |
  convert png:- -background "$background" -gravity center -extent 640x640 \
    -strip -sampling-factor 4:4:4 -quality 92 src/app/telegram/bot_photo.jpg
