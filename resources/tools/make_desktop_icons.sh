#!/usr/bin/env bash
# Renders the program icon into resources/desktop/icons (the freedesktop
# hicolor set, 16 to 256 pixels, and the scalable SVG) and the contact sheet of
# every picture into build/default/pictures.png. Run after changing a drawing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake --build --preset default --target render_pictures >/dev/null
rm -rf "$root/resources/desktop/icons"
QT_QPA_PLATFORM=offscreen "$root/build/default/resources/render_pictures" \
  "$root/build/default/pictures.png" "$root/resources/desktop/icons"
echo "icons in resources/desktop/icons, contact sheet in build/default/pictures.png"
