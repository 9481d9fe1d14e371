#!/usr/bin/env bash
# CI, after the tests: makes the Debian package, installs it as a fresh
# machine would, starts the installed program offscreen until its main
# window shows, checks that it laid the author's run directory out, and
# removes the package again, checking that its files are gone and the
# author's are not.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/package.sh
deb=(build/package/*.deb)
package=$(dpkg-deb --field "${deb[0]}" Package)

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./${deb[0]}"
for file in /usr/bin/wensibao /usr/bin/wensibao-cli /usr/bin/wensibao-cli-qt /usr/bin/wensibao-eval /usr/bin/wensibao-server \
            /usr/share/wensibao/tree/配置.ini /usr/share/applications/org.wensibao.wensibao.desktop \
            /usr/share/metainfo/org.wensibao.wensibao.metainfo.xml \
            /usr/share/icons/hicolor/256x256/apps/org.wensibao.wensibao.png; do
    test -e "$file" || { echo "ci-package: not installed: $file" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A user with an empty home: the default run directory is ~/wensibao.
export HOME="$scratch/home"
mkdir -p "$HOME"
unset WENSIBAO_HOME
(cd "$scratch" && QT_QPA_PLATFORM=offscreen timeout 120 /usr/bin/wensibao --check-start) | tee "$scratch/start.log"
grep -q "main window shown, run directory $HOME/wensibao" "$scratch/start.log"
(cd /usr/share/wensibao/tree && find . -type f) | while read -r file; do
    test -f "$HOME/wensibao/$file" || { echo "ci-package: not laid out: $file" >&2; exit 1; }
done
# WENSIBAO_HOME names another run directory; a file there survives.
export WENSIBAO_HOME="$scratch/书房"
mkdir -p "$WENSIBAO_HOME"
echo mine > "$WENSIBAO_HOME/配置.ini"
QT_QPA_PLATFORM=offscreen timeout 120 /usr/bin/wensibao --check-start | grep -q "run directory $WENSIBAO_HOME"
test "$(cat "$WENSIBAO_HOME/配置.ini")" = mine
test -f "$WENSIBAO_HOME/临时文件存储位/临时文本.txt"
/usr/bin/wensibao-cli works list > /dev/null

files=$(dpkg -L "$package" | while read -r f; do [ -f "$f" ] && echo "$f"; done)
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package"
for file in $files; do
    test ! -e "$file" || { echo "ci-package: left behind: $file" >&2; exit 1; }
done
test ! -e /usr/share/wensibao
test -f "$HOME/wensibao/配置.ini"
echo "ci-package: installed, started and removed $package"
