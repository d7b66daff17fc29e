#!/bin/bash
# install_modules.sh SOURCE_DIR DIR: puppeteer-core and what it needs, from
# npm, into DIR/node_modules, exactly as SOURCE_DIR/package-lock.json pins
# them (no browser is downloaded). Done again only when the lock changes.
set -euo pipefail
source_dir=$1 dir=$2
command -v npm >/dev/null || {
  echo "npm is missing: install it (apt-get install npm) to run the web tests" >&2
  exit 1
}
mkdir -p "$dir"
stamp=$dir/node_modules/.drifnox-package-lock.json
if [ -f "$stamp" ] && cmp -s "$stamp" "$source_dir/package-lock.json"; then
  echo "node modules up to date in $dir"
  exit 0
fi
cp "$source_dir/package.json" "$source_dir/package-lock.json" "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
cp "$source_dir/package-lock.json" "$stamp"
