#!/usr/bin/env bash
# Writes screenshots of the puzzle's screens (the game view at levels 2, 10 and 30 among them), the
# start-up menu (also with the host buttons of the channel "hwedu" and its privacy window) and the
# interface and character demos under a virtual display into DIR (default build/screenshots):
#   bash scripts/screenshots.sh [DIR]        TESSARY_BIN=path/to/tessary picks the game binary
#
# Every shot starts from a fresh data directory, with the location gate switched off and the start-up
# redirect off, so each screen opens directly. A screen that needs an earlier state (a finished first
# launch, the first level won) gets it from a headless run of the game on that directory first: the store
# then holds what the game itself wrote, and that run must leave the expected value in it. A picture that
# is not written, or a preparation that does not reach its state, fails the whole run (exit status 1)
# with the names of the screens; the other screens are still taken.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
mkdir -p "$out"
bin="${TESSARY_BIN:-build/release/tessary}"
[ -x "$bin" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target tessary tessary_desktop art previews; }
fixtures=tests/fixtures/puzzle

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
settings="$work/settings.json"
echo '{"location": {"enabled": false}, "shell": {"startupRedirect": false}, "runner": {"spotlightTips": false}}' > "$settings"
# The runner's one-time spotlight tips would take the first taps of every runner shot; only the tip shots
# have them on.
tips="$work/tips.json"
echo '{"location": {"enabled": false}, "shell": {"startupRedirect": false}}' > "$tips"
# The menu through the whole start-up flow with the desktop host simulator on the channel "hwedu"
# (the advisory is skipped there), so the host-button row shows that channel's buttons.
hwedu="$work/hwedu.json"
echo '{"location": {"enabled": false}, "host": {"simulate": true, "channel": "hwedu"}}' > "$hwedu"
failed=()

# prepare DATA LOG SCENE FRAMES INPUT EXPECT: a headless run on DATA that must leave the line EXPECT in
# the store's dump (for example "game_level": 2). INPUT may be "-".
prepare() {
    local data="$1" log="$2" scene="$3" frames="$4" input="$5" expect="$6"
    local extra=()
    [ "$input" != - ] && extra=(--input "$input")
    echo "preparing: $scene, $frames frames, input $input" >> "$log"
    "$bin" --headless --scene "$scene" --frames "$frames" --data-dir "$data" --settings "$settings" \
        "${extra[@]}" --dump-prefs > "$work/prefs.json" 2>> "$log" || true
    cat "$work/prefs.json" >> "$log"
    grep -qF "$expect" "$work/prefs.json" || { echo "the store lacks $expect" >> "$log"; return 1; }
}

# The states a shot can start from.
level2() { prepare "$1" "$2" GameScene 600 "$fixtures/level1_to_level2.txt" '"game_level": 2'; }
launched() { prepare "$1" "$2" Menu 30 - '"fristdeep": 1'; }
# A later level: a first run makes the store, then its level number is set in the store's table.
atlevel() {
    prepare "$1" "$2" GameScene 5 - '"game_level": 1' &&
        sqlite3 "$1/prefs.sqlite3" "UPDATE prefs SET ivalue = $3 WHERE key = 'game_level'"
}
level10() { atlevel "$1" "$2" 10; }
level30() { atlevel "$1" "$2" 30; }

# shot NAME SCENE FRAMES [INPUT [STATE [SETTINGS]]]: writes NAME.png after FRAMES frames of SCENE, with
# the input script INPUT ("-" for none), from a fresh data directory brought to STATE first (one of the
# functions above, "" for none), with the settings file SETTINGS (default: the one above).
shot() {
    local name="$1" scene="$2" frames="$3" input="${4:--}" state="${5:-}" config="${6:-$settings}"
    local data="$work/$name" log="$work/$name.log" picture="$out/$name.png"
    local extra=()
    [ "$input" != - ] && extra=(--input "$input")
    mkdir -p "$data"
    rm -f "$picture"
    if [ -n "$state" ] && ! "$state" "$data" "$log"; then
        failed+=("$name (could not reach the state \"$state\")")
        tail -n 20 "$log" >&2
        return
    fi
    xvfb-run -a -s "-screen 0 1080x1920x24" "$bin" --scene "$scene" --frames "$frames" --data-dir "$data" \
        --settings "$config" --screenshot "$picture" "${extra[@]}" >> "$log" 2>&1 || true
    if [ -s "$picture" ]; then
        echo "$picture"
    else
        failed+=("$name (no picture written)")
        tail -n 20 "$log" >&2
    fi
}

#    name           scene         frames input                        state
shot tutorial-step1 GameScene     90
shot win-popup      GameScene     300    "$fixtures/level1_win.txt"
shot game-view      GameScene     90     -                            level2
shot shop           GameScene     90     "$fixtures/open_shop.txt"     level2
shot settings       GameScene     90     "$fixtures/open_settings.txt" level2
shot level-10       GameScene     90     -                            level10
shot level-30       GameScene     90     -                            level30
shot loading-screen LoadingScreen 60
shot first-launch   Menu          120
shot menu           Menu          300    -                            launched
shot ui-demo        UiDemo        30
shot character-demo CharacterDemo 40
shot mechanism-gallery MechanismGallery 150
shot menu-hwedu     Menu          360    -                            launched "$hwedu"
shot privacy-window Menu          400    tests/fixtures/shell/open_privacy_window.txt launched "$hwedu"
shot runner-level   RunningScene1 235    tests/fixtures/runner/walk.txt
shot runner-revive  RunningScene1 550    tests/fixtures/runner/jump_damage_revive.txt
shot runner-time-over FlowDemo    780
shot runner-death   FlowDemo      540    tests/fixtures/runner/flow_die.txt
shot mode-chooser   ChooseMode    30
shot runner-hub     "12 - Home"   90
shot hub-wardrobe   "12 - Home"   90     tests/fixtures/runner/hub_wardrobe.txt
shot hub-levels     "12 - Home"   500    tests/fixtures/runner/hub_portal.txt
shot runner-spotlight-tip TipsDemo 340    -                                       "" "$tips"
shot runner-joystick-tip  TipsDemo 360    tests/fixtures/runner/tips_dismiss_first.txt "" "$tips"
shot runner-tutorial      TipsDemo 430    tests/fixtures/runner/tips_open_tutorial.txt "" "$tips"
shot hub-first-tip        "12 - Home" 30 -                                       "" "$tips"

if [ ${#failed[@]} -gt 0 ]; then
    printf 'screenshots.sh: screen not written: %s\n' "${failed[@]}" >&2
    exit 1
fi
