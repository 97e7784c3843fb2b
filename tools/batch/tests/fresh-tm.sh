# Sourced by the qlx-batch tests that start from nothing: fail(), a fresh
# FOLDER (the current folder from then on) with configuration and runtime
# folders of its own, and an empty TM "tm" from en-US to de-DE.
#   tm=QLX_TM folder=FOLDER . fresh-tm.sh
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$folder" && mkdir -p "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
"$tm" create tm en-US de-DE > /dev/null || fail "no TM"
